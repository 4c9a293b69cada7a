// KELBMP.dll as bmptool loads it: LoadLibrary, KelIFSetupEx for the whole
// entry table, and the names and texts of the statuses the driver returns.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "kelbmp.h"

struct DriverHost {
    HMODULE module = nullptr;
    KelBmpEntry slots[KELBMP_SLOT_COUNT] = {};
};

// Loads KELBMP.dll from the program's search path and fills host's entry
// table. Returns 0, or a Windows error code (LoadLibrary's, or
// ERROR_PROC_NOT_FOUND when KelIFSetupEx is missing) with host left empty.
uint32_t LoadDriver(DriverHost& host);

// Frees the module of a loaded host; an empty host is left alone.
void UnloadDriver(DriverHost& host);

// The table entry of slot, cast to its function type.
template <typename Proc>
Proc DriverEntry(const DriverHost& host, KelBmpSlot slot) {
    return reinterpret_cast<Proc>(host.slots[slot]);
}

// The status's name ("ERR_BMP_BIT_DEPTH"), or "ERR_UNKNOWN" for a code the
// driver does not list.
std::string StatusName(int32_t code);

// "NAME (CODE): meaning", the meaning of -15001 and -15002 being the module's
// string-table text when it has one, else the meaning kelbmp_status.h gives.
// An unlisted code reads "ERR_UNKNOWN (CODE): status not known to the driver".
std::string StatusText(const DriverHost& host, int32_t code);
