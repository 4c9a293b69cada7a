// KELBMP.dll loaded once for a whole test program, as a host holds it, with
// its warning box and its reading of version blocks redirected into records
// that the tests read. Loading once matters: the driver reads the tag
// library's version once per load.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/import_patch.h"
#include "tools/hostkit/loaded_driver.h"

struct CapturedWarning {
    HWND owner;
    std::string message;
    std::string title;
    UINT style;
};

struct CatalogueCapture {
    std::vector<CapturedWarning> warnings;
    uint32_t versionSizeCalls = 0;  // GetFileVersionInfoSizeA calls made by the driver
    decltype(&GetFileVersionInfoSizeA) versionSize = nullptr;
};

inline CatalogueCapture capture;

inline int WINAPI CaptureMessageBox(HWND owner, LPCSTR message, LPCSTR title, UINT style) {
    capture.warnings.push_back(
        {owner, message ? message : "(null)", title ? title : "(null)", style});
    return IDOK;
}

inline DWORD WINAPI CountVersionSize(LPCSTR path, LPDWORD handle) {
    ++capture.versionSizeCalls;
    return capture.versionSize(path, handle);
}

inline BOOL WINAPI RefuseVersionBlock(LPCSTR, DWORD, DWORD, LPVOID) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return FALSE;
}

struct CatalogueHost {
    LoadedDriver driver;

    CatalogueHost() {
        if (!PatchLookUp(driver.module, "MessageBoxA", reinterpret_cast<void*>(&CaptureMessageBox)))
            throw std::runtime_error("KELBMP.dll imports no GetProcAddress");
        capture.versionSize = reinterpret_cast<decltype(&GetFileVersionInfoSizeA)>(PatchImport(
            driver.module, "GetFileVersionInfoSizeA", reinterpret_cast<void*>(&CountVersionSize)));
        if (!capture.versionSize)
            throw std::runtime_error("KELBMP.dll imports no GetFileVersionInfoSizeA");
        // KELBMP_VERSION_BLOCK_UNREADABLE: the system sizes the version block
        // but then fails to read it.
        if (GetEnvironmentVariableA("KELBMP_VERSION_BLOCK_UNREADABLE", nullptr, 0) != 0 &&
            !PatchImport(driver.module, "GetFileVersionInfoA",
                         reinterpret_cast<void*>(&RefuseVersionBlock)))
            throw std::runtime_error("KELBMP.dll imports no GetFileVersionInfoA");
    }
};

// The one loaded driver, patched before its first catalogue call.
inline const LoadedDriver& Catalogue() {
    static CatalogueHost host;
    return host.driver;
}

inline uint32_t Word(const void* address) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
}

// The address a 32-bit word holds, as the tag library reads it.
template <typename T>
T* Pointer(uint32_t word) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(word));
}
