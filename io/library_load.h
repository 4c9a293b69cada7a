// Loading a library that may be missing, the one way the driver does it.
#pragma once

#include <windows.h>

// LoadLibraryW with the process's error mode set to SEM_NOOPENFILEERRORBOX
// for the call and restored afterwards, so that a missing library shows the
// user no system box. Null when it cannot be loaded.
inline HMODULE LoadLibraryQuietly(const wchar_t* name) {
    const UINT previous = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryW(name);
    SetErrorMode(previous);
    return module;
}
