// The scheme backend: a stream served by a host library's own I/O table.
// The record only remembers the entry and the library's handle; every call
// goes to the library's table with the arguments as the built-in slot
// received them.
#pragma once

#include <cstdint>

struct SchemeEntry;
struct StreamRecord;

// Names of any length go to the library, which decides what it serves: the
// record keeps a name only when it holds it (259 units at most), and nothing
// reads a scheme stream's name back.

// Creates the named stream through the library. Returns 0, or mapped
// ERR_CREATE_FAILED when the table has no create slot or its create gives no
// handle above 0.
int32_t SchemeCreate(StreamRecord* record, const wchar_t* name, uint32_t second, uint32_t third,
                     uint32_t fourth, uint32_t attributes);
// Opens the named stream through the library, the mode passed as given.
// Returns 0 or ERR_CANNOT_OPEN: no open slot, or no handle above 0.
int32_t SchemeOpen(StreamRecord* record, const wchar_t* name, uint32_t second, uint32_t third,
                   const void* base, uint32_t mode);

// The library's results unchanged, or mapped ERR_NOT_AVAILABLE when its
// table lacks the slot.
int32_t SchemeRead(StreamRecord* record, void* buffer, uint32_t count);
int32_t SchemeWrite(StreamRecord* record, const void* bytes, uint32_t count);
int32_t SchemeSeek(StreamRecord* record, int32_t offset, uint32_t origin);
// Whether the library's table can close a stream at all; a stream it
// cannot close stays open.
bool SchemeCanClose(const StreamRecord* record);
// The library's close result, whatever it is: the stream is gone from the
// library's side either way.
int32_t SchemeClose(StreamRecord* record);
// Deletes the named stream through the entry's library: its result, or
// mapped ERR_NOT_AVAILABLE without a delete slot. Never a file.
int32_t SchemeDelete(SchemeEntry* entry, const wchar_t* name, uint32_t second);
