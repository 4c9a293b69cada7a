// An I/O function table whose streams are byte buffers in this process, so
// that the native fuzz targets feed the driver from memory. Names are not
// looked at: open gives a stream over the document last staged, create an
// empty stream, and delete is refused with ERR_CANNOT_OPEN.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kelbmp_iofns.h"

// The table, wide (version 4). Its handles are 1, 2, 3, ...; a stream is
// positioned at 0 when it opens, reading past its end gives fewer bytes and
// writing past its end fills the gap with zeros.
const KelIOFns& MemoryStreamTable();

// Keeps a copy of count bytes as the document that every later call of the
// table's open opens, each time as a stream of its own.
void MemoryStreamStage(const uint8_t* bytes, size_t count);
// The bytes a stream holds now; empty for a handle not open.
const std::vector<uint8_t>& MemoryStreamBytes(int32_t stream);
// How the failing call fails: with ERR_READ_FAILED, ERR_WRITE_FAILED or
// ERR_SEEK_FAILED, or short: half the bytes read, a write that stores half
// and fails, a positioning one byte before the target.
enum class MemoryFault : uint8_t { kError, kShort };
// Makes the call-th read, write or positioning from now (1 the next; 0 none)
// fail as fault says; the calls after it work again.
void MemoryStreamFailCall(uint32_t call, MemoryFault fault);
// True once the chosen call has failed.
bool MemoryStreamFaultInjected();

// Streams opened and not closed yet: 0 after a target's run that closed
// everything it opened.
size_t MemoryStreamsOpen();
// Forgets every stream, the staged document and the chosen failure and
// starts the handles at 1 again, so that nothing of one input reaches the next.
void MemoryStreamReset();
