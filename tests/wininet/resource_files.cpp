// Whole-file reading and storing for the test wininet.dll. A resource is
// small (a test's BMP), so a URL handle holds all of it from its open on, and
// a store writes it in one go.
#include "resource_files.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <new>

namespace {

// Creates every missing folder above the file at path.
void MakeParentFolders(const std::wstring& path) {
    for (size_t slash = path.find(L'\\'); slash != std::wstring::npos;
         slash = path.find(L'\\', slash + 1)) {
        if (slash == 0 || path[slash - 1] == L':') continue;  // "\..." or "C:\"
        CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);  // existing ones fail harmlessly
    }
}

bool WriteAll(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        ok = WriteFile(file, bytes.data() + done, chunk, &written, nullptr) && written == chunk;
        done += written;
    }
    return CloseHandle(file) && ok;
}

}  // namespace

uint32_t LoadWholeFile(const std::wstring& path, std::vector<uint8_t>* bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    uint32_t error = 0;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) {
        error = GetLastError();
    } else if (size.QuadPart > INT32_MAX) {
        error = ERROR_FILE_TOO_LARGE;
    } else {
        try {
            bytes->resize(static_cast<size_t>(size.QuadPart));
        } catch (const std::bad_alloc&) {
            error = ERROR_NOT_ENOUGH_MEMORY;
        }
        size_t done = 0;
        while (error == 0 && done < bytes->size()) {
            DWORD read = 0;
            if (!ReadFile(file, bytes->data() + done, static_cast<DWORD>(bytes->size() - done),
                          &read, nullptr)) {
                error = GetLastError();
            } else if (read == 0) {
                bytes->resize(done);  // the file shrank while it was read: take what it holds
            }
            done += read;
        }
    }
    CloseHandle(file);
    return error;
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool StoreWholeFile(const std::wstring& path, const std::vector<uint8_t>& bytes, uint32_t number) {
    wchar_t suffix[48];
    swprintf(suffix, 48, L".part-%lu-%u", GetCurrentProcessId(), number);
    const std::wstring part = path + suffix;
    MakeParentFolders(path);
    if (WriteAll(part, bytes) && MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    DeleteFileW(part.c_str());
    return false;
}
