// A fresh folder under Windows' temp folder, removed with what it holds.
#pragma once

#include <windows.h>

#include <string>

// Gives each test a scratch folder that lives as long as the object, and moves whole files between
// disk and byte strings. The constructor creates the folder, File builds paths inside it without
// creating anything, and the destructor deletes the tree depth first. The two free functions take
// full paths and share no state with the struct.
struct TempDir {
    std::wstring path;

    // Test programs run side by side: the folder's name holds the process id
    // and a count, and a name somebody else took is passed over.
    TempDir() {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        // Shared by all instances in the process and raised atomically, so two folders made within
        // the same tick still get different names.
        static LONG made = 0;
        for (;;) {
            wchar_t unique[MAX_PATH];
            wsprintfW(unique, L"%skb%lu-%ld-%lu", base, GetCurrentProcessId(),
                      InterlockedIncrement(&made), GetTickCount());
            if (CreateDirectoryW(unique, nullptr)) {
                path = unique;
                return;
            }
        }
    }
    // A copy would have its destructor remove the folder while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() { RemoveTree(path); }

    std::wstring File(const std::wstring& name) const { return path + L"\\" + name; }

    static void RemoveTree(const std::wstring& folder) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring full = folder + L"\\" + name;
                // DeleteFileW refuses a read-only file, so the attributes are cleared first.
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveTree(full);
                else
                    DeleteFileW(full.c_str());
            } while (FindNextFileW(search, &found));
            // The search handle must be closed before the folder is removed, since
            // RemoveDirectoryW needs it unused and empty.
            FindClose(search);
        }
        RemoveDirectoryW(folder.c_str());
    }
};

// Writes bytes to a new file; returns false when it cannot.
inline bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                              nullptr);
    CloseHandle(file);
    // A partial write counts as failure too.
    return ok && written == bytes.size();
}

// Returns an empty string both for an empty file and for one that cannot be opened.
inline std::string ReadWholeFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) && read > 0) bytes.append(chunk, read);
    CloseHandle(file);
    return bytes;
}
