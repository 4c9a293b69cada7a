// Redirects a loaded module's calls to one imported function: the tests use
// it to see the driver's warning box and its reading of version blocks
// without a box on the screen.
#pragma once

#include <windows.h>

#include <cstring>

// Points the import slot of `function` (imported by name, from any DLL) in
// module at replacement. Returns the address the slot held, or null when
// module imports no such function by name (nothing is changed then).
inline void* PatchImport(HMODULE module, const char* function, void* replacement) {
    auto* base = reinterpret_cast<uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
        // The name table; the address table alone once it has been bound.
        const DWORD names = library->OriginalFirstThunk ? library->OriginalFirstThunk
                                                        : library->FirstThunk;
        const auto* name = reinterpret_cast<const IMAGE_THUNK_DATA32*>(base + names);
        auto* slot = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + library->FirstThunk);
        for (; name->u1.AddressOfData != 0; ++name, ++slot) {
            if (name->u1.Ordinal & IMAGE_ORDINAL_FLAG32) continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
            DWORD protection = 0;
            if (!VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE,
                                &protection))
                return nullptr;
            void* previous = reinterpret_cast<void*>(static_cast<uintptr_t>(slot->u1.Function));
            slot->u1.Function = static_cast<DWORD>(reinterpret_cast<uintptr_t>(replacement));
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection, &protection);
            return previous;
        }
    }
    return nullptr;
}
