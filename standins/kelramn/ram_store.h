// The process-wide state of kelramn.dll: blocks by name, streams by handle,
// and the one lock around both. Every call here is whole and throws nothing;
// the contracts and statuses are those of kelramn.h, with names already in
// UTF-16 and pointers other than buffers already checked.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr uint32_t kRamCreateReadOnly = 0x0001;   // create: the stream refuses writes
inline constexpr uint32_t kRamCreateExclusive = 0x8000;  // create: fail when the block exists
inline constexpr uint32_t kRamOpenAccess = 0x0003;       // open: bits of the access; 0 read only

int32_t RamCreate(std::wstring_view name, uint32_t attributes) noexcept;
int32_t RamOpen(std::wstring_view name, uint32_t mode) noexcept;
int32_t RamRemove(std::wstring_view name) noexcept;
int32_t RamClose(int32_t stream) noexcept;
int32_t RamWrite(int32_t stream, const void* bytes, uint32_t count) noexcept;
int32_t RamRead(int32_t stream, void* buffer, uint32_t count) noexcept;
int32_t RamSeek(int32_t stream, int32_t offset, uint32_t origin) noexcept;

int32_t RamPut(std::wstring_view name, const void* bytes, uint32_t count) noexcept;
int32_t RamSize(std::wstring_view name, uint32_t& size) noexcept;
int32_t RamCopy(std::wstring_view name, uint32_t offset, void* buffer, uint32_t count,
                uint32_t& copied) noexcept;
