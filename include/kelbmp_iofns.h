// The I/O function table: seven callbacks through which the driver reaches
// every document's bytes. The host may hand the driver a table of its own or
// take the driver's built-in one and call its backends itself.
//
// Every slot is __stdcall with 32-bit arguments. A negative result is a
// toolkit status code (kelbmp_status.h). Names are NUL-terminated: UTF-16 in a
// wide table (version 4), the system's ANSI code page in a narrow table
// (version 3). Only the low 16 bits of `version` tell the two apart.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "kelbmp_common.h"

#define KEL_IO_CALL __stdcall

KELBMP_EXTERN_C_BEGIN

// Create a stream; attributes: 0x0001 read-only, 0x0002 hidden, 0x0004
// system, 0x8000 fail if it exists. Returns a handle (>= 0) or a status.
typedef int32_t(KEL_IO_CALL* KelIOCreateProc)(const void* name, uint32_t second, uint32_t third,
                                              uint32_t fourth, uint32_t attributes);
// Delete a named stream. Returns 0 or a status.
typedef int32_t(KEL_IO_CALL* KelIODeleteProc)(const void* name, uint32_t second);
// Open an existing stream; base is a name a relative URL is combined with, or
// null; mode: access in bits 0-1, sharing in bits 4-7. Returns a handle or a status.
typedef int32_t(KEL_IO_CALL* KelIOOpenProc)(const void* name, uint32_t second, uint32_t third,
                                            const void* base, uint32_t mode);
// Close a stream. Returns 0 or a status.
typedef int32_t(KEL_IO_CALL* KelIOCloseProc)(int32_t stream);
// Write count bytes. Returns 0 when all were written, else a status; never positive.
typedef int32_t(KEL_IO_CALL* KelIOWriteProc)(int32_t stream, const void* bytes, uint32_t count);
// Read up to count bytes. Returns the number placed in the buffer, or a negative value.
typedef int32_t(KEL_IO_CALL* KelIOReadProc)(int32_t stream, void* buffer, uint32_t count);
// Move the position; origin 0 start, 1 current, 2 end. Returns the new
// position from the start, or a negative value.
typedef int32_t(KEL_IO_CALL* KelIOSeekProc)(int32_t stream, int32_t offset, uint32_t origin);

KELBMP_EXTERN_C_END

// Create attribute: the create fails when a stream of that name exists.
#define KEL_CREATE_FAIL_IF_EXISTS ((uint32_t)0x8000)

#define KEL_IO_NARROW ((uint16_t)3)
#define KEL_IO_WIDE ((uint16_t)4)

typedef struct KelIOFns {
    uint16_t version;      // 4 wide, 3 narrow; the only 16 bits dispatch looks at
    uint16_t unused;       // written as 0 when the driver fills a table; never read
    KelIOCreateProc create;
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
