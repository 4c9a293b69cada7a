// Redirects a loaded module's calls to one imported function, or to one it
// looks up at run time: the tests use it to see the driver's warning box and
// its reading of version blocks without a box on the screen, and to stand in
// for a tag library that marks the tags it makes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>

// Points the first import slot of module that match(library name, name table
// entry) accepts at replacement. Returns the address the slot held, or null
// when no slot matches (nothing is changed then).
template <typename Match>
void* PatchImportWhere(HMODULE module, Match match, void* replacement) {
    auto* base = reinterpret_cast<uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    for (auto* library = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
        const char* libraryName = reinterpret_cast<const char*>(base + library->Name);
        // The name table; the address table alone once it has been bound.
        const DWORD names = library->OriginalFirstThunk ? library->OriginalFirstThunk
                                                        : library->FirstThunk;
        const auto* name = reinterpret_cast<const IMAGE_THUNK_DATA32*>(base + names);
        auto* slot = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + library->FirstThunk);
        for (; name->u1.AddressOfData != 0; ++name, ++slot) {
            if (!match(libraryName, *name, base)) continue;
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

// Points the import slot of `function` (imported by name, from any DLL) in
// module at replacement. Returns the address the slot held, or null when
// module imports no such function by name (nothing is changed then).
inline void* PatchImport(HMODULE module, const char* function, void* replacement) {
    return PatchImportWhere(
        module,
        [&](const char*, const IMAGE_THUNK_DATA32& name, const uint8_t* base) {
            if (name.u1.Ordinal & IMAGE_ORDINAL_FLAG32) return false;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name.u1.AddressOfData);
            return std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0;
        },
        replacement);
}

// The same for a function imported by ordinal from library (any case), as
// the driver binds the host's libraries.
inline void* PatchImportByOrdinal(HMODULE module, const char* library, uint16_t ordinal,
                                  void* replacement) {
    return PatchImportWhere(
        module,
        [&](const char* libraryName, const IMAGE_THUNK_DATA32& name, const uint8_t*) {
            return (name.u1.Ordinal & IMAGE_ORDINAL_FLAG32) &&
                   IMAGE_ORDINAL32(name.u1.Ordinal) == ordinal &&
                   lstrcmpiA(libraryName, library) == 0;
        },
        replacement);
}

// The driver binds the warning box's MessageBoxA at the first box, through
// its import of GetProcAddress. PatchLookUp makes that look-up give
// replacement for function (one function per process), and every other
// look-up the real one. False when module imports no GetProcAddress.
namespace import_patch {
inline const char* lookedUpName = nullptr;
inline void* lookedUpReplacement = nullptr;
inline decltype(&GetProcAddress) realLookUp = nullptr;

inline FARPROC WINAPI PatchedLookUp(HMODULE module, LPCSTR name) {
    if (HIWORD(reinterpret_cast<uintptr_t>(name)) != 0 && lookedUpName &&
        std::strcmp(name, lookedUpName) == 0)
        return reinterpret_cast<FARPROC>(lookedUpReplacement);
    return realLookUp(module, name);
}
}  // namespace import_patch

inline bool PatchLookUp(HMODULE module, const char* function, void* replacement) {
    import_patch::lookedUpName = function;
    import_patch::lookedUpReplacement = replacement;
    void* previous = PatchImport(module, "GetProcAddress",
                                 reinterpret_cast<void*>(&import_patch::PatchedLookUp));
    if (!previous) return false;
    if (previous != reinterpret_cast<void*>(&import_patch::PatchedLookUp))
        import_patch::realLookUp = reinterpret_cast<decltype(&GetProcAddress)>(previous);
    return true;
}
