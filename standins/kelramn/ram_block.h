// One block of kelramn.dll: its bytes in 64 KiB pages, so that a write far
// past the end costs the page it lands in, never the gap before it. Knows
// nothing of names, streams or locks.
#pragma once

#include <cstdint>
#include <vector>

// Sizes and positions stay at or below this, so that they fit a stream
// table's signed 32-bit results.
inline constexpr uint32_t kRamMaxSize = 0x7FFFFFFF;
inline constexpr uint32_t kRamPageBytes = 64 * 1024;

struct RamBlock {
    uint32_t size = 0;  // bytes, at most kRamMaxSize
    // Page i holds the bytes from i * kRamPageBytes on, up to the last one
    // written there; what lies past its end, or past the last page, reads
    // as zeros.
    std::vector<std::vector<uint8_t>> pages;
    uint32_t openStreams = 0;  // streams on this block; it cannot be removed while above 0
};

// Stores count bytes at position, growing the block when they end past it.
// Returns 0, ERR_DISK_FULL when position + count would pass kRamMaxSize, or
// ERR_NO_MEMORY; after a failure the block reads as before.
int32_t RamBlockWrite(RamBlock& block, uint32_t position, const uint8_t* bytes, uint32_t count);

// Copies up to count bytes from position into buffer and returns how many:
// fewer at the end, 0 at or past it.
uint32_t RamBlockRead(const RamBlock& block, uint32_t position, uint8_t* buffer, uint32_t count);

// Makes the block hold exactly count bytes copied from bytes (count at most
// kRamMaxSize). Returns 0 or ERR_NO_MEMORY, with the block as before.
int32_t RamBlockReplace(RamBlock& block, const uint8_t* bytes, uint32_t count);

// Makes the block empty; its pages are freed.
void RamBlockEmpty(RamBlock& block);
