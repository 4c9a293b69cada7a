// The local-file backend. A file opened for update is held with read access
// until its first write, so that documents that are only read never contend
// for write access. Positions are signed 32-bit: files of 2 GiB or more are
// refused at open, and no move reaches 2 GiB.

#include "io/local_file.h"

#include <windows.h>

#include <cwchar>

#include "io/builtin_streams.h"
#include "io/name_prefixes.h"
#include "io/stream_record.h"
#include "io/system_error.h"
#include "kelbmp_status.h"

namespace {

constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr LONGLONG kLargestPosition = 0x7FFFFFFF;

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
    return BeginsWithAnyCase(name, kFilePrefix) ? name + kFilePrefix.units : name;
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

void SetOpenMode(StreamRecord* record, uint32_t mode) {
    record->access = AccessOfMode(mode);
    record->share = ShareOfMode(mode);
    record->deferredWrite = (record->access & GENERIC_WRITE) ? 1 : 0;
}

// The name is not kept: a created file is held with its final access from
// the start. A name open would refuse for its length is refused here too, so
// that nothing is written that cannot be opened again by its name.
int32_t LocalFileCreate(StreamRecord* record, const wchar_t* name, uint32_t attributes) {
    if (wcslen(name) >= kStreamNameUnits) return ERR_CREATE_FAILED;
    record->deferredWrite = 0;
    const DWORD access = (attributes & CREATE_READ_ONLY) ? GENERIC_READ : kReadWrite;
    const DWORD disposition = (attributes & CREATE_FAIL_IF_EXISTS) ? CREATE_NEW : CREATE_ALWAYS;
    DWORD fileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (attributes & CREATE_READ_ONLY) fileAttributes |= FILE_ATTRIBUTE_READONLY;
    if (attributes & CREATE_HIDDEN) fileAttributes |= FILE_ATTRIBUTE_HIDDEN;
    if (attributes & CREATE_SYSTEM) fileAttributes |= FILE_ATTRIBUTE_SYSTEM;
    record->file =
        CreateFileW(name, access, kShareAll, nullptr, disposition, fileAttributes, nullptr);
    if (record->file == INVALID_HANDLE_VALUE) return MapSystemError(ERR_CREATE_FAILED);
    return 0;
}

int32_t LocalFileOpen(StreamRecord* record, const wchar_t* name) {
    const wchar_t* path = WithoutFilePrefix(name);
    if (wcslen(path) >= kStreamNameUnits) return ERR_CANNOT_OPEN;
    wcscpy(record->name, path);
    const DWORD openAccess = record->deferredWrite ? GENERIC_READ : record->access;
    record->file = OpenExisting(record->name, openAccess, record->share);
    if (record->file == INVALID_HANDLE_VALUE) return ERR_CANNOT_OPEN;
    if (TooLargeToPosition(record->file)) return ERR_CANNOT_OPEN;
    return 0;
}

int32_t LocalFileRead(StreamRecord* record, void* buffer, uint32_t count) {
    DWORD read = 0;
    if (!ReadFile(record->file, buffer, count, &read, nullptr))
        return MapSystemError(ERR_READ_FAILED);
    return static_cast<int32_t>(read);
}

int32_t LocalFileWrite(StreamRecord* record, const void* bytes, uint32_t count) {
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

// A move from the start can never reach 2 GiB, and one from the current
// position that does is undone by the same distance; a move from the end
// notes where the stream stood first, since the file's length may have grown
// past 2 GiB since it was opened.
int32_t LocalFileSeek(StreamRecord* record, int32_t offset, uint32_t origin) {
    LONGLONG before = 0;
    const bool noteFirst = origin != FILE_BEGIN && origin != FILE_CURRENT;
    if (noteFirst && !MoveFilePointer(record->file, 0, FILE_CURRENT, &before))
        return MapSystemError(ERR_SEEK_FAILED);
    LONGLONG reached = 0;
    if (!MoveFilePointer(record->file, offset, origin, &reached))
        return MapSystemError(ERR_SEEK_FAILED);
    if (reached > kLargestPosition) {
        LONGLONG restored = 0;
        if (noteFirst)
            MoveFilePointer(record->file, before, FILE_BEGIN, &restored);
        else
            MoveFilePointer(record->file, -LONGLONG{offset}, FILE_CURRENT, &restored);
        return ERR_SEEK_FAILED;
    }
    return static_cast<int32_t>(reached);
}

int32_t LocalFileClose(StreamRecord* record) {
    if (record->file != INVALID_HANDLE_VALUE && !CloseHandle(record->file))
        return MapSystemError(ERR_CLOSE_FAILED);
    record->file = nullptr;
    return 0;
}

int32_t LocalFileDelete(const wchar_t* name) {
    if (DeleteFileW(name)) return 0;
    return MapSystemError(ERR_DELETE_FAILED);
}
