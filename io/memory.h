// The driver's one allocator: records (instance, image description, page,
// stream) as zero-filled blocks of the local heap, plain global blocks for
// scratch space, and the locked global blocks of converted names. Declared without the system headers so that the format
// core can use it as it stands.
#pragma once

#include <cstdint>

// A zero-filled record block of size bytes, or null when none can be had;
// the system's last error is then left as the allocation set it.
void* AllocRecordBlock(uint32_t size);
// Frees a block from AllocRecordBlock; null is ignored.
void FreeRecordBlock(void* record);

template <typename Record>
Record* NewRecord() {
    return static_cast<Record*>(AllocRecordBlock(sizeof(Record)));
}

template <typename Record>
void FreeRecord(Record* record) {
    FreeRecordBlock(record);
}

inline constexpr uint32_t BLOCK_ZERO_FILL = 1;
// A fixed global block, zero-filled with BLOCK_ZERO_FILL; null when none.
void* AllocBlock(uint32_t size, uint32_t flags);
// Frees a block from AllocBlock. Returns 0.
int32_t FreeBlock(void* block);

// A locked movable, shareable global block (GMEM_MOVEABLE | GMEM_DDESHARE)
// of bytes, the form converted names travel in; null when none.
void* AllocConvertedBlock(uint32_t bytes);
// Unlocks and frees a block from AllocConvertedBlock; null is ignored.
void FreeConvertedBlock(const void* converted);
