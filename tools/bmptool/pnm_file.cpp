// Win32 files behind a PnmSource: ReadFile with an offset in its OVERLAPPED
// record is a positioned read on a synchronous handle, so no read depends
// on a file position another one left.
#include "tools/bmptool/pnm_file.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tools/bmptool/standard_names.h"
#include "tools/hostkit/text_conversion.h"

namespace {

constexpr DWORD kLargestRead = 1u << 24;
constexpr size_t kSpoolPiece = 256 * 1024;

size_t ReadAt(HANDLE handle, uint64_t offset, uint8_t* into, size_t count) {
    size_t done = 0;
    while (done < count) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset + done);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        DWORD got = 0;
        const DWORD asked = static_cast<DWORD>(std::min<size_t>(count - done, kLargestRead));
        if (!ReadFile(handle, into + done, asked, &got, &at) || got == 0) break;
        done += got;
    }
    return done;
}

// Standard input copied into a new file of the temporary folder, deleted on
// close; INVALID_HANDLE_VALUE when that fails.
HANDLE SpoolStandardInput() {
    wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
    if (!GetTempPathW(MAX_PATH + 1, folder) || !GetTempFileNameW(folder, L"bmp", 0, name))
        return INVALID_HANDLE_VALUE;
    HANDLE spool = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (spool == INVALID_HANDLE_VALUE) {
        DeleteFileW(name);
        return spool;
    }
    std::vector<uint8_t> piece(kSpoolPiece);
    size_t got;
    while ((got = std::fread(piece.data(), 1, piece.size(), stdin)) > 0) {
        DWORD written = 0;
        if (!WriteFile(spool, piece.data(), static_cast<DWORD>(got), &written, nullptr) ||
            written != got) {
            CloseHandle(spool);
            return INVALID_HANDLE_VALUE;
        }
    }
    if (std::ferror(stdin)) {
        CloseHandle(spool);
        return INVALID_HANDLE_VALUE;
    }
    return spool;
}

}  // namespace

std::string OpenPnmFile(const std::string& name, PnmFile& file, PnmSource& source) {
    file = PnmFile{};
    const bool standard = IsStandardInput(name);
    HANDLE handle = standard ? SpoolStandardInput()
                             : CreateFileW(ToUtf16(name).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return standard ? "cannot spool standard input to the temporary folder"
                        : "cannot read the file";
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle, &size)) {
        CloseHandle(handle);
        return "cannot read the file";
    }
    file.handle = handle;
    source.size = static_cast<uint64_t>(size.QuadPart);
    source.read = [handle](uint64_t offset, uint8_t* into, size_t count) {
        return ReadAt(handle, offset, into, count);
    };
    return "";
}

void ClosePnmFile(PnmFile& file) {
    if (file.handle) CloseHandle(static_cast<HANDLE>(file.handle));
    file = PnmFile{};
}
