// Streams of a scheme library, through the dispatch into its table.

#include "io/scheme_stream.h"

#include <cwchar>

#include "io/dispatch.h"
#include "io/scheme_table.h"
#include "io/stream_record.h"
#include "io/system_error.h"
#include "kelbmp_status.h"

namespace {

// Forwards stream operations to the I/O table of the library that serves the stream. The record's
// scheme must already be set, as FindScheme does, because TableOf follows it directly. Create or
// open then stores the library's handle, and read, write, seek and close pass it back.
const KelIOFns* TableOf(const StreamRecord* record) { return record->scheme->table; }

// A name too long for the record is not kept, rather than kept cut.
void KeepName(StreamRecord* record, const wchar_t* name) {
    if (std::wcslen(name) < kStreamNameUnits) std::wcscpy(record->name, name);
}

}  // namespace

int32_t SchemeCreate(StreamRecord* record, const wchar_t* name, uint32_t second, uint32_t third,
                     uint32_t fourth, uint32_t attributes) {
    const KelIOFns* table = TableOf(record);
    // A missing slot counts as handle 0, so it takes the same failure path as a library that
    // refuses the name.
    record->foreignHandle =
        table->create ? IOFnsCreate(table, name, second, third, fourth, attributes) : 0;
    if (record->foreignHandle <= 0) return MapSystemError(ERR_CREATE_FAILED);
    KeepName(record, name);
    return 0;
}

int32_t SchemeOpen(StreamRecord* record, const wchar_t* name, uint32_t second, uint32_t third,
                   const void* base, uint32_t mode) {
    const KelIOFns* table = TableOf(record);
    record->foreignHandle = table->open ? IOFnsOpen(table, name, second, third, base, mode) : 0;
    // Unlike create, this leaves the last error out of the result, so the caller sees one status
    // whatever the cause.
    if (record->foreignHandle <= 0) return ERR_CANNOT_OPEN;
    KeepName(record, name);
    return 0;
}

int32_t SchemeRead(StreamRecord* record, void* buffer, uint32_t count) {
    const KelIOFns* table = TableOf(record);
    if (!table->read) return MapSystemError(ERR_NOT_AVAILABLE);
    return IOFnsRead(table, record->foreignHandle, buffer, count);
}

int32_t SchemeWrite(StreamRecord* record, const void* bytes, uint32_t count) {
    const KelIOFns* table = TableOf(record);
    if (!table->write) return MapSystemError(ERR_NOT_AVAILABLE);
    return IOFnsWrite(table, record->foreignHandle, bytes, count);
}

int32_t SchemeSeek(StreamRecord* record, int32_t offset, uint32_t origin) {
    const KelIOFns* table = TableOf(record);
    if (!table->seek) return MapSystemError(ERR_NOT_AVAILABLE);
    return IOFnsSeek(table, record->foreignHandle, offset, origin);
}

bool SchemeCanClose(const StreamRecord* record) { return TableOf(record)->close != nullptr; }

int32_t SchemeClose(StreamRecord* record) {
    // No slot test here: ask SchemeCanClose first.
    return IOFnsClose(TableOf(record), record->foreignHandle);
}

int32_t SchemeDelete(SchemeEntry* entry, const wchar_t* name, uint32_t second) {
    // Deleting needs no open stream, so this works from the entry; one returned by FindScheme has
    // a non-null table.
    if (!entry->table->remove) return MapSystemError(ERR_NOT_AVAILABLE);
    return IOFnsDelete(entry->table, name, second);
}
