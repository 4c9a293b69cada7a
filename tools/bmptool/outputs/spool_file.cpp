// Spool files as temporary files that delete themselves on close, and the
// row spool over one, buffered in pieces of about a megabyte.
#include "tools/bmptool/outputs/spool_file.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "tools/bmptool/interruption.h"
#include "tools/bmptool/outputs/whole_file.h"
#include "tools/hostkit/text_conversion.h"

namespace {

constexpr uint64_t kPiece = 1 << 20;

// Once a write has failed nothing more is written, yet the buffer is emptied either way, so the
// caller can reuse it.
bool FlushRows(RowSpool& spool) {
    if (!spool.failed &&
        !WriteFileBytes(spool.file.handle, spool.buffer.data(), spool.buffer.size()))
        spool.failed = true;
    spool.buffer.clear();
    return !spool.failed;
}

}  // namespace

bool WriteFileBytes(HANDLE file, const uint8_t* bytes, uint64_t count) {
    while (count > 0) {
        // Capping each part at kPiece keeps a 64-bit count within WriteFile's DWORD: 2.5 MiB goes
        // out as 1, 1 and 0.5 MiB.
        const DWORD part = static_cast<DWORD>(std::min<uint64_t>(count, kPiece));
        DWORD put = 0;
        if (!WriteFile(file, bytes, part, &put, nullptr) || put != part) return false;
        bytes += part;
        count -= part;
    }
    return true;
}

size_t ReadFileAt(HANDLE file, uint64_t offset, uint8_t* into, size_t count) {
    size_t done = 0;
    while (done < count) {
        OVERLAPPED at{};
        // The 64-bit offset travels in two halves: 5 GiB becomes Offset 0x40000000 and OffsetHigh
        // 1.
        at.Offset = static_cast<DWORD>(offset + done);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        DWORD got = 0;
        const DWORD asked = static_cast<DWORD>(std::min<uint64_t>(count - done, kPiece));
        // The end of the file and a failure both just stop the loop; callers tell a short read by
        // comparing the count returned.
        if (!ReadFile(file, into + done, asked, &got, &at) || got == 0) break;
        done += got;
    }
    return done;
}

bool CopyStandardInputTo(HANDLE file) {
    std::vector<uint8_t> piece(kPiece);
    size_t got;
    while ((got = std::fread(piece.data(), 1, piece.size(), stdin)) > 0)
        if (!WriteFileBytes(file, piece.data(), got)) return false;
    // fread returns 0 at the end of input and on an error alike; only ferror tells a complete copy
    // from a broken one.
    return !std::ferror(stdin);
}

std::wstring SpoolFolder() {
    if (const wchar_t* given = _wgetenv(L"KELBMP_TMPDIR"); given && *given) {
        std::wstring folder = given;
        if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
        // A given folder that is too long yields "", so making a spool fails rather than moving
        // quietly to the system's folder.
        return folder.size() <= MAX_PATH ? folder : std::wstring();
    }
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    // When the buffer is too small GetTempPathW returns the size needed, so a larger length means
    // folder holds no usable path.
    if (length == 0 || length > MAX_PATH) return {};
    return std::wstring(folder, length);
}

std::string ShownSpoolName(const std::wstring& folder) {
    // Wine's kernel32 names the Unix file of a Windows name; the text it
    // returns is the process heap's to free.
    typedef char*(__cdecl * UnixName)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (char* name = unixName ? unixName(folder.c_str()) : nullptr) {
        std::string shown = name;
        HeapFree(GetProcessHeap(), 0, name);
        if (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/') &&
            (shown.empty() || shown.back() != '/'))
            shown += '/';
        return shown;
    }
    return ToUtf8(folder);
}

std::wstring NewSpoolName() {
    const std::wstring folder = SpoolFolder();
    // Held before the file is made: once it exists, nothing is allocated
    // that could fail and leave it behind.
    std::wstring name(MAX_PATH + 1, L'\0');
    // With 0 as its number GetTempFileNameW picks an unused name and creates the file, which
    // reserves the name until it is opened or deleted.
    if (folder.empty() || !GetTempFileNameW(folder.c_str(), L"bmt", 0, name.data())) return {};
    name.resize(std::wcslen(name.c_str()));
    return name;
}

bool OpenSpoolFile(SpoolFile& spool) {
    spool.path = NewSpoolName();
    if (spool.path.empty()) return false;
    // CREATE_ALWAYS reopens the empty file that NewSpoolName left; share mode 0 keeps every other
    // open out while this handle lives.
    spool.handle = CreateFileW(spool.path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                               nullptr);
    if (spool.handle != INVALID_HANDLE_VALUE) return true;
    // Without the handle there is no delete on close, so the reserved file has to be removed by
    // name.
    DeleteFileW(spool.path.c_str());
    spool.path.clear();
    return false;
}

SpoolFile::~SpoolFile() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

bool CopyFileToStandardOutput(const std::wstring& path) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::vector<uint8_t> piece(kPiece);
    bool good = true;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, piece.data(), static_cast<DWORD>(piece.size()), &got, nullptr)) {
            good = false;
            break;
        }
        if (got == 0) break;
        if (Interrupted() || !WriteStandardOutput({piece.data(), got})) {
            good = false;
            break;
        }
    }
    CloseHandle(file);
    return good;
}

bool OpenRowSpool(RowSpool& spool, uint64_t rowBytes) {
    spool.rowBytes = rowBytes;
    return OpenSpoolFile(spool.file);
}

bool AppendSpooledRow(RowSpool& spool, const uint8_t* row) {
    if (spool.failed) return false;
    // Flushing before a row would overflow the piece keeps rows whole: with 3000-byte rows the
    // buffer holds 349 (1047000 bytes), and the 350th flushes them first.
    if (spool.buffer.size() + spool.rowBytes > kPiece && !FlushRows(spool)) return false;
    // A row this long always made the check above flush, so the buffer is empty and writing
    // directly keeps the rows in order.
    if (spool.rowBytes > kPiece) {
        spool.failed = !WriteFileBytes(spool.file.handle, row, spool.rowBytes);
    } else {
        spool.buffer.insert(spool.buffer.end(), row, row + spool.rowBytes);
    }
    ++spool.rows;
    return !spool.failed;
}

bool ReadSpooledRowsLastFirst(RowSpool& spool, bool (*take)(void* context, const uint8_t* row),
                              void* context) {
    // Rows still buffered must reach the file before it is read back. The buffer then holds blocks
    // read, so no row may be appended after this call.
    if (!FlushRows(spool)) return false;
    // The inner max avoids dividing by zero for empty rows; the outer one still reads one row at a
    // time when a row exceeds kPiece.
    const uint64_t perBlock = std::max<uint64_t>(1, kPiece / std::max<uint64_t>(1, spool.rowBytes));
    spool.buffer.resize(static_cast<size_t>(std::min(perBlock, spool.rows) * spool.rowBytes));
    for (uint64_t end = spool.rows; end > 0;) {
        // Blocks are taken from the end: 1000 rows at 349 per block are read as rows 651 to 999,
        // 302 to 650, then 0 to 301.
        const uint64_t first = end > perBlock ? end - perBlock : 0;
        const size_t bytes = static_cast<size_t>((end - first) * spool.rowBytes);
        if (ReadFileAt(spool.file.handle, first * spool.rowBytes, spool.buffer.data(), bytes) !=
            bytes)
            return false;
        // row is one past the row handed over, so the unsigned count can stop at first even when
        // that is 0.
        for (uint64_t row = end; row > first; --row)
            if (!take(context, spool.buffer.data() + (row - 1 - first) * spool.rowBytes))
                return false;
        end = first;
    }
    return true;
}
