// The slot functions of the built-in I/O tables (kelbmp_iofns.h gives the
// contract of each slot). The W forms take UTF-16 names; the A forms take
// ANSI names, convert them and run the W forms.
#pragma once

#include <cstdint>

#include "kelbmp_iofns.h"

extern "C" {
int32_t KEL_IO_CALL StreamCreateW(const void* name, uint32_t second, uint32_t third,
                                  uint32_t fourth, uint32_t attributes);
int32_t KEL_IO_CALL StreamOpenW(const void* name, uint32_t second, uint32_t third,
                                const void* base, uint32_t mode);
int32_t KEL_IO_CALL StreamDeleteW(const void* name, uint32_t second);
int32_t KEL_IO_CALL StreamCreateA(const void* name, uint32_t second, uint32_t third,
                                  uint32_t fourth, uint32_t attributes);
int32_t KEL_IO_CALL StreamOpenA(const void* name, uint32_t second, uint32_t third,
                                const void* base, uint32_t mode);
int32_t KEL_IO_CALL StreamDeleteA(const void* name, uint32_t second);
int32_t KEL_IO_CALL StreamClose(int32_t stream);
int32_t KEL_IO_CALL StreamWrite(int32_t stream, const void* bytes, uint32_t count);
int32_t KEL_IO_CALL StreamRead(int32_t stream, void* buffer, uint32_t count);
int32_t KEL_IO_CALL StreamSeek(int32_t stream, int32_t offset, uint32_t origin);
}

// Bits of the create attributes.
inline constexpr uint32_t CREATE_READ_ONLY = 0x0001;
inline constexpr uint32_t CREATE_HIDDEN = 0x0002;
inline constexpr uint32_t CREATE_SYSTEM = 0x0004;
inline constexpr uint32_t CREATE_FAIL_IF_EXISTS = KEL_CREATE_FAIL_IF_EXISTS;
