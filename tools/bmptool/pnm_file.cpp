// Win32 files behind a PnmSource: ReadFile with an offset in its OVERLAPPED
// record is a positioned read on a synchronous handle, so no read depends
// on a file position another one left.
#include "tools/bmptool/pnm_file.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tools/bmptool/spool_file.h"
#include "tools/bmptool/standard_names.h"
#include "tools/hostkit/text_conversion.h"

namespace {

// Opens a named picture, or standard input, and hands the caller its size and a function that
// reads at an offset. Standard input is first copied to a spool file, so that it too has a size
// and can be read at any offset. The read function holds a bare copy of the handle kept in the
// PnmFile, so it works only until ClosePnmFile.
constexpr DWORD kLargestRead = 1u << 24;
constexpr size_t kSpoolPiece = 256 * 1024;

// Returns the bytes read, fewer than count at the end of the file or after a failed read; the
// caller sees no difference between the two.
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

// Standard input copied into a spool file; an invalid handle when that
// fails.
SpoolFile SpoolStandardInput() {
    SpoolFile spool = OpenSpoolFile();
    if (spool.handle == INVALID_HANDLE_VALUE) return spool;
    std::vector<uint8_t> piece(kSpoolPiece);
    size_t got;
    while ((got = std::fread(piece.data(), 1, piece.size(), stdin)) > 0) {
        DWORD written = 0;
        if (!WriteFile(spool.handle, piece.data(), static_cast<DWORD>(got), &written, nullptr) ||
            written != got)
            break;
    }
    // got is still above 0 here only when a write failed or fell short, as the loop otherwise ends
    // on an fread of 0; ferror then tells a read error from the end of input.
    if (got > 0 || std::ferror(stdin)) CloseSpoolFile(spool);
    return spool;
}

}  // namespace

std::string OpenPnmFile(const std::string& name, PnmFile& file, PnmSource& source) {
    file = PnmFile{};
    if (IsStandardInput(name)) {
        file.spool = SpoolStandardInput();
        if (file.spool.handle == INVALID_HANDLE_VALUE)
            return "cannot spool standard input to the temporary folder";
        file.handle = file.spool.handle;
    } else {
        file.handle = CreateFileW(ToUtf16(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file.handle == INVALID_HANDLE_VALUE) return "cannot read the file";
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.handle, &size)) {
        ClosePnmFile(file);
        return "cannot read the file";
    }
    HANDLE handle = file.handle;
    source.size = static_cast<uint64_t>(size.QuadPart);
    source.read = [handle](uint64_t offset, uint8_t* into, size_t count) {
        return ReadAt(handle, offset, into, count);
    };
    return "";
}

void ClosePnmFile(PnmFile& file) {
    // For standard input both fields hold the same handle, so only one branch may close it.
    if (file.spool.handle != INVALID_HANDLE_VALUE)
        CloseSpoolFile(file.spool);
    else if (file.handle != INVALID_HANDLE_VALUE)
        CloseHandle(file.handle);
    file = PnmFile{};
}
