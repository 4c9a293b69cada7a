// Loading KELBMP.dll the way the toolkit's host does, and the texts bmptool
// prints for the driver's statuses.
#include "tools/bmptool/driver_host.h"

// Loads the driver library, has its setup export fill the table of entry points, and turns status
// codes into text. The host receives the module handle only after the table is filled, so a failed
// load leaves it empty and unloading it then frees nothing.
uint32_t LoadDriver(DriverHost& host) {
    host = DriverHost{};
    HMODULE module = LoadLibraryW(L"KELBMP.dll");
    if (!module) return GetLastError();
    auto setup = reinterpret_cast<KelIFSetupExProc>(GetProcAddress(module, "KelIFSetupEx"));
    if (!setup) {
        FreeLibrary(module);
        return ERROR_PROC_NOT_FOUND;
    }
    uint32_t version = 0;
    setup(&version, host.slots, KELBMP_SLOT_COUNT);
    host.module = module;
    return 0;
}

void UnloadDriver(DriverHost& host) {
    if (host.module) FreeLibrary(host.module);
    host = DriverHost{};
}

std::string StatusName(int32_t code) {
    const KelBmpStatusInfo* row = KelBmpFindStatus(code);
    return row ? row->name : "ERR_UNKNOWN";
}

std::string StatusText(const DriverHost& host, int32_t code) {
    const KelBmpStatusInfo* row = KelBmpFindStatus(code);
    std::string meaning = row ? row->meaning : "status not known to the driver";
    if (host.module && (code == ERR_BMP_BIT_DEPTH || code == ERR_BMP_COLOR_FORMAT)) {
        char text[256] = {};
        // The string's id is the negated status, so -15001 loads string 15001; a result of 0 keeps
        // the meaning from the status table.
        if (LoadStringA(host.module, static_cast<UINT>(-code), text, sizeof text) > 0) meaning = text;
    }
    return StatusName(code) + " (" + std::to_string(code) + "): " + meaning;
}
