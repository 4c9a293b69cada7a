// Making and removing the benchmark's folder.

#include "bench/run_folder.h"

#include <windows.h>

RunFolder::RunFolder() {
    wchar_t base[MAX_PATH];
    if (GetTempPathW(MAX_PATH, base) == 0) return;
    // A name another run already took is passed over.
    for (DWORD attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name = std::wstring(base) + L"kelbmp-bench-" +
                                  std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(attempt);
        if (CreateDirectoryW(name.c_str(), nullptr)) {
            path = name;
            return;
        }
    }
}

RunFolder::~RunFolder() {
    if (path.empty()) return;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(File(L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        // "." and ".." are folders: deleting them as files fails and does nothing.
        do DeleteFileW(File(found.cFileName).c_str());
        while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(path.c_str());
}
