// The built-in table's slot functions, serving local files. A file opened for
// update is held with read access until its first write, so that documents
// that are only read never contend for write access. Positions are signed
// 32-bit: files of 2 GiB or more are refused at open.

#include <windows.h>

#include <cwchar>

#include "io/builtin_streams.h"
#include "io/stream_record.h"
#include "io/system_error.h"
#include "kelbmp_status.h"

namespace {

constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr wchar_t kFilePrefix[] = L"file://";
constexpr size_t kFilePrefixUnits = 7;
constexpr LONGLONG kLargestPosition = 0x7FFFFFFF;

const wchar_t* AsWide(const void* name) { return static_cast<const wchar_t*>(name); }

// Access of the open mode's bits 0-1.
DWORD AccessOfMode(uint32_t mode) {
    switch (mode & 3) {
        case 0: return GENERIC_READ;
        case 1: return GENERIC_WRITE;
        default: return kReadWrite;
    }
}

// Share mode of the open mode's bits 4-7.
DWORD ShareOfMode(uint32_t mode) {
    switch (mode & 0xF0) {
        case 0x10: return 0;
        case 0x20: return FILE_SHARE_READ;
        case 0x30: return FILE_SHARE_WRITE;
        default: return kShareAll;
    }
}

// The path behind a "file://" prefix of any case, or the name itself.
const wchar_t* WithoutFilePrefix(const wchar_t* name) {
    for (size_t i = 0; i < kFilePrefixUnits; ++i) {
        wchar_t c = name[i];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != kFilePrefix[i]) return name;
    }
    return name + kFilePrefixUnits;
}

HANDLE OpenExisting(const wchar_t* name, DWORD access, DWORD share) {
    return CreateFileW(name, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// SetFilePointer with a 64-bit distance. Returns false with the system's error
// left for MapSystemError; its low part is 0xFFFFFFFF on success too, so the
// last error tells the two apart.
bool MoveFilePointer(HANDLE file, LONGLONG distance, DWORD method, LONGLONG* reached) {
    LONG high = static_cast<LONG>(distance >> 32);
    SetLastError(NO_ERROR);
    const DWORD low = SetFilePointer(file, static_cast<LONG>(distance & 0xFFFFFFFF), &high, method);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return false;
    *reached = (static_cast<LONGLONG>(high) << 32) | low;
    return true;
}

// Takes write access for a stream opened for update: closes the read-only
// handle and reopens the file with the access asked at open, at the same
// position. Returns 0, or ERR_SEEK_FAILED, ERR_CLOSE_FAILED or ERR_CANNOT_OPEN
// (mapped), or ERR_CANNOT_WRITE when only read access could be had again.
int32_t TakeWriteAccess(StreamRecord* record) {
    LONGLONG position = 0;
    if (!MoveFilePointer(record->file, 0, FILE_CURRENT, &position))
        return MapSystemError(ERR_SEEK_FAILED);
    if (!CloseHandle(record->file)) return MapSystemError(ERR_CLOSE_FAILED);
    record->file = OpenExisting(record->name, record->access, record->share);
    bool readOnly = false;
    if (record->file == INVALID_HANDLE_VALUE) {
        // The access asked at open stays in the record, so that a later write
        // asks for it again: whoever holds the file may have let it go.
        record->file = OpenExisting(record->name, GENERIC_READ, record->share);
        if (record->file == INVALID_HANDLE_VALUE) return MapSystemError(ERR_CANNOT_OPEN);
        readOnly = true;
    }
    LONGLONG restored = 0;
    if (!MoveFilePointer(record->file, position, FILE_BEGIN, &restored))
        return MapSystemError(ERR_SEEK_FAILED);
    return readOnly ? ERR_CANNOT_WRITE : 0;
}

bool TooLargeToPosition(HANDLE file) {
    LARGE_INTEGER size;
    return GetFileSizeEx(file, &size) && size.QuadPart > kLargestPosition;
}

}  // namespace

// Creates a new or emptied local file, open for reading and writing unless
// the attributes ask for a read-only file. Returns a handle, or ERR_NO_MEMORY
// or ERR_CREATE_FAILED (mapped). The name is not kept: a created file is held
// with its final access from the start.
extern "C" int32_t KEL_IO_CALL StreamCreateW(const void* name, uint32_t, uint32_t, uint32_t,
                                             uint32_t attributes) {
    StreamRecord* record = AllocStreamRecord();
    if (!record) return MapSystemError(ERR_NO_MEMORY);
    record->deferredWrite = 0;
    const DWORD access = (attributes & CREATE_READ_ONLY) ? GENERIC_READ : kReadWrite;
    const DWORD disposition = (attributes & CREATE_FAIL_IF_EXISTS) ? CREATE_NEW : CREATE_ALWAYS;
    DWORD fileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (attributes & CREATE_READ_ONLY) fileAttributes |= FILE_ATTRIBUTE_READONLY;
    if (attributes & CREATE_HIDDEN) fileAttributes |= FILE_ATTRIBUTE_HIDDEN;
    if (attributes & CREATE_SYSTEM) fileAttributes |= FILE_ATTRIBUTE_SYSTEM;
    record->file = CreateFileW(AsWide(name), access, kShareAll, nullptr, disposition,
                               fileAttributes, nullptr);
    if (record->file == INVALID_HANDLE_VALUE) {
        const int32_t status = MapSystemError(ERR_CREATE_FAILED);
        ReleaseStreamRecord(record);
        return status;
    }
    return HandleOfRecord(record);
}

// Opens an existing local file, with read access only until the first write
// when the mode asks for write access. A "file://" prefix of any case is
// dropped. Returns a handle, or mapped ERR_NO_MEMORY, or ERR_CANNOT_OPEN
// whatever the cause: the file is missing, refused, its name is longer than
// 259 units, or it is 2 GiB or more.
extern "C" int32_t KEL_IO_CALL StreamOpenW(const void* name, uint32_t, uint32_t, const void*,
                                           uint32_t mode) {
    const DWORD access = AccessOfMode(mode);
    const DWORD share = ShareOfMode(mode);
    StreamRecord* record = AllocStreamRecord();
    if (!record) return MapSystemError(ERR_NO_MEMORY);
    record->access = access;
    record->share = share;
    record->deferredWrite = 0;
    DWORD openAccess = access;
    if (access & GENERIC_WRITE) {
        record->deferredWrite = 1;
        openAccess = GENERIC_READ;
    }
    const wchar_t* path = WithoutFilePrefix(AsWide(name));
    if (wcslen(path) >= kStreamNameUnits) {
        ReleaseStreamRecord(record);
        return ERR_CANNOT_OPEN;
    }
    wcscpy(record->name, path);
    record->file = OpenExisting(record->name, openAccess, share);
    if (record->file == INVALID_HANDLE_VALUE) {
        ReleaseStreamRecord(record);
        return ERR_CANNOT_OPEN;
    }
    if (TooLargeToPosition(record->file)) {
        CloseHandle(record->file);
        ReleaseStreamRecord(record);
        return ERR_CANNOT_OPEN;
    }
    return HandleOfRecord(record);
}

// Reads up to count bytes. Returns the count read, short only at the end of
// the file, or mapped ERR_READ_FAILED.
extern "C" int32_t KEL_IO_CALL StreamRead(int32_t stream, void* buffer, uint32_t count) {
    StreamRecord* record = RecordOfHandle(stream);
    DWORD read = 0;
    if (!ReadFile(record->file, buffer, count, &read, nullptr))
        return MapSystemError(ERR_READ_FAILED);
    return static_cast<int32_t>(read);
}

// Returns 0 when all count bytes were written. A stream opened for update
// takes write access first; when the file can be had only read-only again
// the result is ERR_CANNOT_WRITE and the stream stays readable where it
// stood. A short write or a full disk gives ERR_DISK_FULL; other failures
// mapped ERR_CANNOT_WRITE (or the statuses of taking write access).
extern "C" int32_t KEL_IO_CALL StreamWrite(int32_t stream, const void* bytes, uint32_t count) {
    StreamRecord* record = RecordOfHandle(stream);
    if (record->deferredWrite == 1) {
        const int32_t status = TakeWriteAccess(record);
        if (status != 0) return status;
    }
    DWORD written = 0;
    if (!WriteFile(record->file, bytes, count, &written, nullptr)) {
        if (GetLastError() == ERROR_DISK_FULL) return ERR_DISK_FULL;
        return MapSystemError(ERR_CANNOT_WRITE);
    }
    if (written != count) return ERR_DISK_FULL;
    record->deferredWrite = 0;
    return 0;
}

// Moves by a signed offset from origin 0 (start), 1 (current) or 2 (end).
// Returns the new position, or mapped ERR_SEEK_FAILED: before the start, or
// at 2 GiB or beyond, where a position would read as a status.
extern "C" int32_t KEL_IO_CALL StreamSeek(int32_t stream, int32_t offset, uint32_t origin) {
    StreamRecord* record = RecordOfHandle(stream);
    LONGLONG reached = 0;
    if (!MoveFilePointer(record->file, offset, origin, &reached))
        return MapSystemError(ERR_SEEK_FAILED);
    if (reached > kLargestPosition) return ERR_SEEK_FAILED;
    return static_cast<int32_t>(reached);
}

// Closes the stream; the handle 0 is accepted and does nothing. Returns 0, or
// mapped ERR_CLOSE_FAILED, in which case the stream stays open for another
// try. A stream whose file was lost while taking write access has nothing
// left to close.
extern "C" int32_t KEL_IO_CALL StreamClose(int32_t stream) {
    if (stream == 0) return 0;
    StreamRecord* record = RecordOfHandle(stream);
    if (record->file != INVALID_HANDLE_VALUE && !CloseHandle(record->file))
        return MapSystemError(ERR_CLOSE_FAILED);
    ReleaseStreamRecord(record);
    return 0;
}

// Deletes a local file. Returns 0 or mapped ERR_DELETE_FAILED.
extern "C" int32_t KEL_IO_CALL StreamDeleteW(const void* name, uint32_t) {
    if (DeleteFileW(AsWide(name))) return 0;
    return MapSystemError(ERR_DELETE_FAILED);
}
