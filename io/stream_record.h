// The record behind every stream of the built-in backends, its kind, and the
// mapping between it and the handle the table hands out.
#pragma once

#include <windows.h>

#include <cstdint>

struct SchemeEntry;

inline constexpr uint32_t kStreamNameUnits = 260;  // 259 units and the NUL

struct StreamRecord {
    SchemeEntry* scheme;     // the host library serving this stream; null for files and URLs
    int32_t foreignHandle;   // that library's own handle
    HANDLE file;             // local file; null or INVALID_HANDLE_VALUE when none is held
    void* session;           // internet session
    void* url;               // internet URL handle; non-null marks a URL stream
    HMODULE internetModule;  // internet library loaded for this stream
    void* readFn;            // InternetReadFile, looked up on first use
    void* seekFn;            // InternetSetFilePointer, looked up on first use
    int32_t ftp;             // 1: an ftp URL whose position is emulated
    int32_t ftpPosition;     // bytes delivered since the URL handle was opened
    int32_t ftpLength;       // length of an ftp resource once learned; 0 unknown
    int32_t deferredWrite;   // 1 while a file opened for update is still held read-only
    wchar_t name[kStreamNameUnits];  // file name or URL opened, or the name given to a scheme
    uint32_t access;         // Win32 access asked at open
    uint32_t share;          // Win32 share mode asked at open
    int32_t lostUrl;         // 1: an ftp URL that could not be opened again; still a URL stream
};

// What serves a stream, tested in this order by every built-in slot: a
// scheme library's table, then the internet library, else a local file.
enum class StreamKind { Scheme, Url, LocalFile };

inline StreamKind KindOfStream(const StreamRecord* record) {
    if (record->scheme) return StreamKind::Scheme;
    if (record->url || record->lostUrl) return StreamKind::Url;
    return StreamKind::LocalFile;
}

// A zero-filled record of the local heap, or null.
StreamRecord* AllocStreamRecord();
// The one release of a record: whatever its kind still holds (a file handle
// left by a failed open or create, the internet library's handles and the
// library itself), then the record itself.
void ReleaseStreamRecord(StreamRecord* record);

// Handles are the record's address shifted right by one: records are at least
// 2-byte aligned, and an unsigned shift keeps every 32-bit address positive.
inline int32_t HandleOfRecord(const StreamRecord* record) {
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(record) >> 1);
}
inline StreamRecord* RecordOfHandle(int32_t handle) {
    return reinterpret_cast<StreamRecord*>(static_cast<uintptr_t>(static_cast<uint32_t>(handle))
                                           << 1);
}
