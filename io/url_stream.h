// The URL backend: "http:", "https:" and "ftp:" documents, read-only, through
// the system's internet library, loaded by name for each stream and called
// only through addresses looked up by name. A resource is always read from
// the library's cache: the stream's own session works offline, and a
// resource not yet cached is downloaded once through a second session.
#pragma once

#include <cstdint>

struct StreamRecord;

// Tries to make the record a URL stream for name, combined with base (null:
// none). True when it is one, its combined URL in the record's name. False
// when the name is no URL or any step fails (no library, a missing function,
// no session, a resource that cannot be had, a combined URL longer than the
// record's name holds): the caller then opens the caller's own name as a
// local file, and whatever was acquired stays in the record for its release.
bool UrlOpen(StreamRecord* record, const wchar_t* name, const wchar_t* base);

// The count read, or -1.
int32_t UrlRead(StreamRecord* record, void* buffer, uint32_t count);
// The new position, or -1: also for a position past 0x7FFFFFFF, which a
// stream's signed 32-bit position cannot hold. An "ftp:" stream's position
// is emulated.
int32_t UrlSeek(StreamRecord* record, int32_t offset, uint32_t origin);
// URL streams are read-only: ERR_ACCESS_DENIED, the stream untouched.
int32_t UrlWrite(StreamRecord* record, const void* bytes, uint32_t count);

// Moves an "ftp:" stream by reading forward, or by reopening its URL and
// reading up to the target. Returns the position reached, which falls short
// of a target beyond the end; -1 for a target before the start (nothing
// moves), when the stream cannot be reopened here, or once its URL was lost
// to a reopen that failed.
int32_t FtpSeek(StreamRecord* record, int32_t offset, uint32_t origin);
// Opens the stream's URL again from its start. False when the library lacks
// the functions (nothing changed) or the URL could not be opened again (the
// stream has then lost its URL for good, and stays a URL stream that fails).
bool FtpReopen(StreamRecord* record);

// Closes the URL and session handles and frees the internet library that
// the record holds, if any; for URL records and for local files whose open
// tried a URL first.
void ReleaseUrlResources(StreamRecord* record);
