// kelramn.dll, the host's memory-stream library: named blocks of bytes held
// in memory for the whole process, reached as streams through an I/O
// function table (the driver's "mem:" names) and filled or emptied by the
// host through four calls of its own.
//
// Blocks. A block has a name (non-empty UTF-16 text, compared unit for unit,
// case kept) and up to 0x7FFFFFFF bytes. There is no prefix of the library's
// own: the driver passes the whole name, "mem:" included, and a host uses
// that same whole name with the calls below, so L"mem:page" and L"page" are
// two blocks. Blocks live until they are removed or the library is
// unloaded (the driver, once it has loaded it, never unloads it).
//
// Streams. create and open give a stream on a block, positioned at 0. Any
// number of streams may be open on one block, each with its own position;
// all see the block's current bytes. A position may lie past the end: a read
// there places 0 bytes, a write there grows the block and the gap reads as
// zeros. Sizes and positions stay below 2 GiB: a seek result is 0 to
// 0x7FFFFFFF, and a write that would end at or beyond 0x80000000 is refused.
// Handles are 1, 2, 3, ... in the order streams are made, across both tables
// and every block, never 0 and never given out twice in the process; after
// 0x7FFFFFFF streams the library makes no more (ERR_TOO_MANY_OPEN).
//
// Storage. A block is kept in pages of 64 KiB, each holding its bytes up to
// the last one written and none past it; a page never written is not kept.
// A write far past the end therefore costs the page it lands in and one
// small entry per page before it (at most 32768 entries), never the gap
// itself: a one-byte write at 0x7FFFFFFE allocates under 1 MiB, not 2 GiB.
// A call that runs out of memory fails with ERR_NO_MEMORY and leaves every
// block's bytes and every stream's position as they were.
//
// Tables. RIOGetIOFuncsW returns the wide table (version 4): names are
// UTF-16. RIOGetIOFuncs returns the narrow table (version 3): names are in
// the system's ANSI code page and are converted to UTF-16 (a byte sequence
// the code page does not define is ERR_INVALID_ARGUMENT), so both tables
// reach the same blocks and the same streams. Both are constant, live as
// long as the library and have reserved and extra words of 0. Slot
// contracts, with every status each returns (kelbmp_status.h):
//
//   create(name, second, third, fourth, attributes): makes the block, or
//     empties an existing one (its open streams keep their positions), and
//     returns a new stream on it. second, third and fourth are ignored.
//     attributes: 0x8000 fails when the block exists, 0x0001 makes the
//     returned stream read-only; the other bits are ignored.
//     ERR_INVALID_ARGUMENT  null or empty name, or an ANSI name that cannot
//                           be converted;
//     ERR_CREATE_FAILED     0x8000 given and the block exists;
//     ERR_TOO_MANY_OPEN     no handle left;
//     ERR_NO_MEMORY         (the block is then as it was).
//   open(name, second, third, base, mode): a new stream on an existing
//     block. second, third and base are ignored. mode bits 0-1 are the
//     access: 0 read only, 1, 2 or 3 read and write; the other bits (sharing
//     among them) are ignored, since streams never exclude one another.
//     ERR_INVALID_ARGUMENT  as for create;
//     ERR_FILE_NOT_FOUND    no block of that name;
//     ERR_TOO_MANY_OPEN, ERR_NO_MEMORY.
//   delete(name, second): removes the block. second is ignored.
//     ERR_INVALID_ARGUMENT  as for create;
//     ERR_FILE_NOT_FOUND    no block of that name;
//     ERR_DELETE_FAILED     a stream is open on the block (it stays whole);
//     ERR_NO_MEMORY         (an ANSI name could not be converted for lack
//                           of memory).
//   close(stream): ends the stream; its handle is never valid again.
//     ERR_INVALID_HANDLE    not a handle of an open stream.
//   write(stream, bytes, count): stores count bytes at the position, moves
//     the position past them and returns 0. A count of 0 stores nothing and
//     does not grow the block.
//     ERR_INVALID_HANDLE;
//     ERR_ACCESS_DENIED     a read-only stream (also for a count of 0);
//     ERR_INVALID_ARGUMENT  null bytes with a count above 0;
//     ERR_DISK_FULL         position + count above 0x7FFFFFFF (nothing stored);
//     ERR_NO_MEMORY         (nothing stored).
//   read(stream, buffer, count): places up to count bytes from the position
//     (fewer at the end, 0 at or past it), moves the position past them and
//     returns how many it placed.
//     ERR_INVALID_HANDLE;
//     ERR_INVALID_ARGUMENT  null buffer with a count above 0.
//   seek(stream, offset, origin): moves the position to offset from the
//     start (origin 0), the position (1) or the end (2), counted in 64 bits,
//     and returns it.
//     ERR_INVALID_HANDLE;
//     ERR_INVALID_ARGUMENT  origin above 2;
//     ERR_SEEK_FAILED       the new position would be below 0 or above
//                           0x7FFFFFFF (the position stays).
// A call checks in the order listed, so a bad handle is reported before a
// bad argument.
//
// Exports. The six calls below, undecorated, at ordinals 1 and 2 (the
// tables) and 10 to 13 (the host calls); programs link them by name through
// the library's import library.
//
// Threads. Every call may be made from any thread at any time; one lock
// around the library's state makes each call whole. Two threads using one
// stream at once are not an error, but which of their calls goes first is
// theirs to order.
//
// The header reads the same as C99 (or later) and as C++11 (or later); wchar_t
// is the 16-bit unit of Windows compilers, so L"mem:scan" is a block name.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "kelbmp_common.h"
#include "kelbmp_iofns.h"

#define KELRAM_CALL __stdcall

KELBMP_EXTERN_C_BEGIN

// The wide table (version 4, UTF-16 names). Never null.
const KelIOFns* KELRAM_CALL RIOGetIOFuncsW(void);  // 1

// The narrow table (version 3, ANSI names) over the same blocks. Never null.
const KelIOFns* KELRAM_CALL RIOGetIOFuncs(void);  // 2

// Makes the block name hold exactly count bytes copied from bytes, making
// the block when it is missing. Its open streams keep their positions and
// see the new bytes. Returns 0, ERR_INVALID_ARGUMENT (null or empty name,
// null bytes with a count above 0, a count of 0x80000000 or more) or
// ERR_NO_MEMORY (the block then as it was).
int32_t KELRAM_CALL KelRamPutBlock(const wchar_t* name, const void* bytes, uint32_t count);  // 10

// Stores the size in bytes of the block name in *size. Returns 0,
// ERR_INVALID_ARGUMENT (null or empty name, null size) or ERR_FILE_NOT_FOUND.
int32_t KELRAM_CALL KelRamGetBlockSize(const wchar_t* name, uint32_t* size);  // 11

// Copies up to count bytes of the block name, from offset on, into buffer,
// and stores in *copied how many it copied: fewer than count at the end, 0
// at or past it. Returns 0, ERR_INVALID_ARGUMENT (null or empty name, null
// copied, null buffer with a count above 0) or ERR_FILE_NOT_FOUND; *copied
// is 0 after a failure when copied is not null.
int32_t KELRAM_CALL KelRamCopyBlock(const wchar_t* name, uint32_t offset, void* buffer,
                                    uint32_t count, uint32_t* copied);  // 12

// Removes the block name, as the tables' delete does: 0, ERR_INVALID_ARGUMENT
// (null or empty name), ERR_FILE_NOT_FOUND, or ERR_DELETE_FAILED while a
// stream is open on it.
int32_t KELRAM_CALL KelRamRemoveBlock(const wchar_t* name);  // 13

KELBMP_EXTERN_C_END
