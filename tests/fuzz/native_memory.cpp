// The driver's allocator for the native fuzz build: the same contract as
// io/memory.cpp, served by the C heap so that AddressSanitizer watches every
// record and block.

#include <cstdlib>

#include "io/memory.h"

void* AllocRecordBlock(uint32_t size) { return std::calloc(1, size); }

void FreeRecordBlock(void* record) { std::free(record); }

void* AllocBlock(uint32_t size, uint32_t flags) {
    return (flags & BLOCK_ZERO_FILL) ? std::calloc(1, size) : std::malloc(size);
}

int32_t FreeBlock(void* block) {
    std::free(block);
    return 0;
}
