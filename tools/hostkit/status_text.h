// The names and texts of the driver's statuses as a host prints them, from
// the one status table (kelbmp_status.h) and, for the two texts the driver
// owns, the module's string table.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// String id of module's string table, in the ANSI code page, as LoadStringA
// gives it; "" when the table has none. Read through the kernel's resource
// calls: LoadStringA's library costs a host program its start-up.
std::string ModuleString(HMODULE module, UINT id);

// The status's name ("ERR_BMP_BIT_DEPTH"), "OK" for 0, or "ERR_UNKNOWN" for
// a code the driver does not list.
std::string StatusName(int32_t code);

// The meaning alone: with the driver's module, the string-table text of
// -15001 and -15002 when it has one; otherwise the table's meaning.
std::string StatusMeaning(int32_t code, HMODULE module = nullptr);

// "NAME (CODE): meaning". With the driver's module, the meaning of -15001
// and -15002 is its string-table text when it has one; otherwise the
// meaning the table gives; 0 reads "OK (0): success". An unlisted code reads
// "ERR_UNKNOWN (CODE): status not known to the driver". Two codes never
// share a text, so comparing texts compares codes.
std::string StatusText(int32_t code, HMODULE module = nullptr);

// "CALL: NAME (CODE): meaning", the line for a call that failed.
std::string FailedCallText(const std::string& call, int32_t code, HMODULE module = nullptr);
