// The local-file backend: the work of a stream on a Win32 file, over the
// stream record that the built-in slots made. It exports nothing; the slot
// layer decides which names and records are local files.
#pragma once

#include <cstdint>

struct StreamRecord;

// Stores the access and share mode of an open mode (access in bits 0-1,
// sharing in bits 4-7) in the record; write access marks the record for a
// deferred write, so that the file is held read-only until its first write.
void SetOpenMode(StreamRecord* record, uint32_t mode);

// Creates a new or emptied file, open for reading and writing unless the
// attributes ask for a read-only file. Returns 0, or mapped ERR_CREATE_FAILED,
// or ERR_CREATE_FAILED for a name of 260 units or more, which open could not
// open again.
int32_t LocalFileCreate(StreamRecord* record, const wchar_t* name, uint32_t attributes);
// Opens an existing file with the record's access (read-only while a write
// is deferred), dropping a "file://" prefix of any case. Returns 0 or
// ERR_CANNOT_OPEN whatever the cause: missing, refused, a name longer than
// 259 units, or a file of 2 GiB or more. A file handle already taken stays in
// the record for its release.
int32_t LocalFileOpen(StreamRecord* record, const wchar_t* name);

// Reads up to count bytes. Returns the count read, short only at the end of
// the file, or mapped ERR_READ_FAILED.
int32_t LocalFileRead(StreamRecord* record, void* buffer, uint32_t count);
// Returns 0 when all count bytes were written. A stream opened for update
// takes write access first; when the file can be had only read-only again
// the result is ERR_CANNOT_WRITE and the stream stays readable where it
// stood. A short write or a full disk gives ERR_DISK_FULL; other failures
// mapped ERR_CANNOT_WRITE (or the statuses of taking write access).
int32_t LocalFileWrite(StreamRecord* record, const void* bytes, uint32_t count);
// Moves by a signed offset from origin 0 (start), 1 (current) or 2 (end).
// Returns the new position, or mapped ERR_SEEK_FAILED: before the start, or
// at 2 GiB or beyond, where a position would read as a status. A refused
// move leaves the stream where it stood.
int32_t LocalFileSeek(StreamRecord* record, int32_t offset, uint32_t origin);
// Closes the file. Returns 0, the file handle then gone from the record, or
// mapped ERR_CLOSE_FAILED with the file still open for another try. A stream
// whose file was lost while taking write access has nothing left to close.
int32_t LocalFileClose(StreamRecord* record);
// Deletes a file by name. Returns 0 or mapped ERR_DELETE_FAILED.
int32_t LocalFileDelete(const wchar_t* name);
