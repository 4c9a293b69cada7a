// A host's I/O function table that buffers another one. The driver reads a
// header field, a colour-table entry or a run of pixels per call and writes
// its headers the same way; every one of those calls on the built-in table
// is a system call, which under Wine costs more than the conversion of a
// small page. This table serves them from a 64 KB buffer per stream and
// passes every open, create, delete and close to the table beneath.
//
// Stream handles are this table's own (0 to kBufferedStreams - 1), each
// standing for one handle of the table beneath; a stream belongs to one
// thread at a time, as the driver's instances do, and any number of
// threads may open and close streams at once.
#pragma once

#include "kelbmp_iofns.h"

// The number of streams open through the table at once; one more open or
// create is refused with ERR_NO_MEMORY (and the stream beneath closed).
inline constexpr int32_t kBufferedStreams = 1024;

// The buffered table over beneath, a wide (version 4) table: the table a
// host hands KelBmpSetIOFnsW. Every call of it works on the table of the
// latest call of BufferedTable, so a program uses one table beneath.
KelIOFns BufferedTable(const KelIOFns& beneath);
