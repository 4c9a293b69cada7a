// Records on the local heap and scratch blocks on the global heap.

#include "io/memory.h"

#include <windows.h>

void* AllocRecordBlock(uint32_t size) { return LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, size); }

void FreeRecordBlock(void* record) {
    if (record) LocalFree(record);
}

void* AllocBlock(uint32_t size, uint32_t flags) {
    // For fixed memory the handle is the address.
    return GlobalAlloc((flags & BLOCK_ZERO_FILL) ? GMEM_ZEROINIT : GMEM_FIXED, size);
}

int32_t FreeBlock(void* block) {
    GlobalFree(block);
    return 0;
}
