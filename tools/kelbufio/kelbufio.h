// kelbufio, the buffered I/O function table of the KELBMP kit: a table a
// host hands KelBmpSetIOFnsW (or KelBmpSetIOFns) in place of the driver's
// built-in one, which buffers the table beneath it. The driver reads a
// header field or a colour-table entry a call, writes its headers the same
// way, and moves before every read and write of pixel data; on the built-in
// table each of those calls is a system call (some 350 to open a small page
// of 256 colours). This table serves them from a buffer of
// KELBUFIO_BUFFER_BYTES per stream and passes each create, open, delete and
// close to the table beneath, so the same page costs a few calls there.
// A static library (lib/libkelbufio.a, CMake target KELBMP::kelbufio) for
// hosts in C99 or C++11 and later; it needs no DLL of its own.
//
// Streams. A stream opened or created through the buffered table has a
// handle of this table's own, 0 to KELBUFIO_STREAMS - 1, standing for one
// handle of the table beneath; one more open or create while every handle is
// taken is refused with ERR_NO_MEMORY (-4500), the stream beneath closed
// again, as it is when its buffer cannot be allocated. A failure of the table
// beneath reaches the caller as its own status, never as a success: bytes
// held for writing that a later write, move or close cannot store make that
// call fail with the status beneath. A read is short only where the stream
// beneath ends or fails, as the driver expects. Handles that are not the
// buffered table's own, or already closed, are refused with
// ERR_INVALID_HANDLE (-4510).
//
// Threads. Any number of threads may open, create and close streams at once;
// one stream belongs to one thread at a time, as one driver instance does.
#pragma once

#include <stdint.h>

#include "kelbmp_common.h"
#include "kelbmp_iofns.h"

// Streams open through the buffered table at once.
#define KELBUFIO_STREAMS ((uint32_t)1024)
// Bytes each open stream buffers: 64 KiB, allocated when it opens.
#define KELBUFIO_BUFFER_BYTES ((uint32_t)65536)

KELBMP_EXTERN_C_BEGIN

// Fills *buffered with the buffered table over *beneath, which is copied:
// the create, open and delete slots of the buffered table call the table of
// the latest KelBufIOMakeTable of the process, and every stream keeps the
// table that opened it until it is closed. Typically beneath is the
// driver's built-in wide table (KelBmpGetIOFnsW of a new instance). The
// buffered table has beneath's version word, so it takes names in the form
// beneath takes them, and its reserved and extra words are 0. beneath's
// create, open, close, write, read and seek slots must be filled; its delete
// slot may be null, and delete then answers ERR_NOT_AVAILABLE (-4518).
// Returns 0, or ERR_INVALID_ARGUMENT (-4501), with *buffered unchanged, for
// a null argument or a missing slot. Call it before the threads that use the
// table start, or between their streams: a stream open meanwhile stays with
// the table it was opened on.
int32_t KelBufIOMakeTable(const KelIOFns* beneath, KelIOFns* buffered);

KELBMP_EXTERN_C_END
