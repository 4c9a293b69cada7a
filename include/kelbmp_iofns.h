// The I/O function table: seven callbacks through which the driver reaches
// every document's bytes. The host may hand the driver a table of its own
// (KelBmpSetIOFnsW, after the instance is made and before KelBmpDocOpen) or
// take the driver's built-in one and call its backends itself.
//
// Every slot is __stdcall with 32-bit arguments. A negative result is a
// toolkit status code (kelbmp_status.h), which the driver records and hands
// on unchanged. Names are NUL-terminated: UTF-16 when the low 16 bits of
// `version` are KEL_IO_WIDE (4), bytes of the system's ANSI code page for any
// other value (KEL_IO_NARROW, 3, and also 0, 2, 5, ...: the driver converts
// every name for such a table, whatever its version says).
//
// Stream handles. open and create return a handle of the table's own, 0 or
// more (0 is a handle), or a negative status. The driver passes a handle
// only back to the table that returned it, to read, write and seek any
// number of times and to close once, from one thread at a time; after close
// it never uses it again. Handles of streams open at once must differ, also
// across instances that share the table (threads may then call it at once).
// A name is the driver's only for the call: copy what must outlive it.
//
// Positions and sizes are signed 32-bit: a stream stays below 2 GiB.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "kelbmp_common.h"

#define KEL_IO_CALL __stdcall

KELBMP_EXTERN_C_BEGIN

// create: makes the named stream, or empties an existing one, open for
// reading and writing at position 0. KelBmpDocOpen calls it when it creates
// a document: second is KEL_FORMAT_BMP, third the StreamParameter tag's
// value, fourth BaseLocation's. attributes: 0x0001 read-only, 0x0002 hidden,
// 0x0004 system, and KEL_CREATE_FAIL_IF_EXISTS (0x8000), which the driver
// passes when it creates after a failed open (OpenMode KEL_OPEN_ALLOW_CREATE
// without KEL_OPEN_NO_OPEN): create must then fail, with a negative status,
// when a stream of that name exists, for the document that could not be
// opened may be one that is only in use; a table that ignores the bit
// empties it. Without the bit (OpenMode with both flags) an existing stream
// is replaced. Returns a handle (>= 0) or a status, which KelBmpDocOpen
// returns.
typedef int32_t(KEL_IO_CALL* KelIOCreateProc)(const void* name, uint32_t second, uint32_t third,
                                              uint32_t fourth, uint32_t attributes);
// delete: deletes the named stream. The driver never calls it on an
// instance's table; it is there for hosts, and may be null in a host's own.
// Returns 0 or a status.
typedef int32_t(KEL_IO_CALL* KelIODeleteProc)(const void* name, uint32_t second);
// open: opens an existing stream at position 0. KelBmpDocOpen calls it
// first unless OpenMode has KEL_OPEN_NO_OPEN: second is the FileFormat
// tag's value, third StreamParameter's, base BaseLocation's (the address of
// a name in the table's form that a relative URL is combined with, or null),
// mode OpenMode without its bits 16 and 17 (access in bits 0-1, sharing in
// bits 4-7). Returns a handle or a status; a failure lets KelBmpDocOpen
// create the document instead when OpenMode allows it.
typedef int32_t(KEL_IO_CALL* KelIOOpenProc)(const void* name, uint32_t second, uint32_t third,
                                            const void* base, uint32_t mode);
// close: closes a stream: when the document closes, when the instance is
// freed, and when KelBmpDocOpen refuses a stream it opened. Its result is
// not looked at: the stream counts as closed. Returns 0 or a status.
typedef int32_t(KEL_IO_CALL* KelIOCloseProc)(int32_t stream);
// write: writes count bytes at the position and moves it past them. Returns
// 0 when all were written, else a status; any nonzero result counts as a
// failed write (ERR_WRITE_FAILED).
typedef int32_t(KEL_IO_CALL* KelIOWriteProc)(int32_t stream, const void* bytes, uint32_t count);
// read: reads up to count bytes from the position and moves it past them.
// Returns the number placed in the buffer, or a negative value. Fewer than
// count means the stream ends there: the driver asks for what it needs and
// takes a short read for the end of the document (ERR_SHORT_READ).
typedef int32_t(KEL_IO_CALL* KelIOReadProc)(int32_t stream, void* buffer, uint32_t count);
// seek: moves the position; origin 0 from the start, 1 from the current
// position, 2 from the end. Returns the new position from the start, or a
// negative value. The driver learns a document's length from seek(0, 2) at
// open, and moves before every read and write of pixel data; a result other
// than the position asked for fails that call (ERR_SEEK_FAILED).
typedef int32_t(KEL_IO_CALL* KelIOSeekProc)(int32_t stream, int32_t offset, uint32_t origin);

KELBMP_EXTERN_C_END

// Create attribute: the create fails when a stream of that name exists.
#define KEL_CREATE_FAIL_IF_EXISTS ((uint32_t)0x8000)

// Version words: the form of the names.
#define KEL_IO_NARROW ((uint16_t)3)
#define KEL_IO_WIDE ((uint16_t)4)

typedef struct KelIOFns {
    uint16_t version;      // 4 wide, 3 narrow; the only 16 bits dispatch looks at
    uint16_t unused;       // written as 0 when the driver fills a table; never read
    KelIOCreateProc create;  // every slot but remove must be filled
    KelIODeleteProc remove;  // the "delete" slot
    KelIOOpenProc open;
    KelIOCloseProc close;
    KelIOWriteProc write;
    KelIOReadProc read;
    KelIOSeekProc seek;
    uint32_t reserved[4];  // 0 in the built-in tables; copied with the table, never called
    uint32_t extra;        // carried with the table for the host; never interpreted
} KelIOFns;

#if defined(_WIN32) && !defined(_WIN64)
// The I/O function table is a 52-byte record.
KELBMP_LAYOUT_CHECK(io_fns_size, sizeof(KelIOFns) == 52);
KELBMP_LAYOUT_CHECK(io_fns_create, offsetof(KelIOFns, create) == 4);
KELBMP_LAYOUT_CHECK(io_fns_remove, offsetof(KelIOFns, remove) == 8);
KELBMP_LAYOUT_CHECK(io_fns_open, offsetof(KelIOFns, open) == 12);
KELBMP_LAYOUT_CHECK(io_fns_close, offsetof(KelIOFns, close) == 16);
KELBMP_LAYOUT_CHECK(io_fns_write, offsetof(KelIOFns, write) == 20);
KELBMP_LAYOUT_CHECK(io_fns_read, offsetof(KelIOFns, read) == 24);
KELBMP_LAYOUT_CHECK(io_fns_seek, offsetof(KelIOFns, seek) == 28);
KELBMP_LAYOUT_CHECK(io_fns_reserved, offsetof(KelIOFns, reserved) == 32);
KELBMP_LAYOUT_CHECK(io_fns_extra, offsetof(KelIOFns, extra) == 48);
#endif
