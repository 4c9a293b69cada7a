// Allocation and release of stream records.

#include "io/stream_record.h"

#include "io/memory.h"
#include "io/url_stream.h"

// Allocates stream records and releases them, freeing what a record holds before the record
// itself.
static_assert(alignof(StreamRecord) >= 2, "handles drop the address's lowest bit");

StreamRecord* AllocStreamRecord() { return NewRecord<StreamRecord>(); }

void ReleaseStreamRecord(StreamRecord* record) {
    ReleaseUrlResources(record);
    // Null means no file was stored; INVALID_HANDLE_VALUE is a failed open.
    if (record->file && record->file != INVALID_HANDLE_VALUE) CloseHandle(record->file);
    FreeRecord(record);
}
