// The host calls of kelramn.dll, looked up in the build the program meets,
// for tests that put, look at and remove the blocks the driver's "mem:" names
// reach. The library is loaded on first use only, so that a test whose
// subject is the driver's own loading can keep it from being loaded first.
#pragma once

#include <windows.h>

#include <cstdint>
#include <type_traits>

struct KelramnBlockCalls {
    int32_t(__stdcall* put)(const wchar_t*, const void*, uint32_t) = nullptr;
    int32_t(__stdcall* size)(const wchar_t*, uint32_t*) = nullptr;
    int32_t(__stdcall* copy)(const wchar_t*, uint32_t, void*, uint32_t, uint32_t*) = nullptr;
    int32_t(__stdcall* remove)(const wchar_t*) = nullptr;
};

// The calls the library has; all null when there is no library, and each
// null that the build does not export.
inline const KelramnBlockCalls& KelramnBlocks() {
    static KelramnBlockCalls calls = [] {
        KelramnBlockCalls found;
        HMODULE library = LoadLibraryW(L"kelramn");
        if (!library) return found;
        auto find = [&](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(
                GetProcAddress(library, name));
        };
        find(found.put, "KelRamPutBlock");
        find(found.size, "KelRamGetBlockSize");
        find(found.copy, "KelRamCopyBlock");
        find(found.remove, "KelRamRemoveBlock");
        return found;
    }();
    return calls;
}
