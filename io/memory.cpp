// Records on the local heap and scratch blocks on the global heap.

#include "io/memory.h"

#include <windows.h>

#ifdef KELBMP_ALLOCATION_PROBE
// Test builds count every allocation and can make one fail, as the system
// does when memory runs out.
#include "io/allocation_probe.h"
#define KELBMP_PROBE_ALLOCATION()               \
    if (!ProbeAllocation()) {                   \
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);  \
        return nullptr;                         \
    }
#define KELBMP_PROBE_RELEASE(block) \
    if (block) ProbeRelease()
#else
#define KELBMP_PROBE_ALLOCATION()
#define KELBMP_PROBE_RELEASE(block)
#endif

void* AllocRecordBlock(uint32_t size) {
    KELBMP_PROBE_ALLOCATION();
    return LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, size);
}

void FreeRecordBlock(void* record) {
    KELBMP_PROBE_RELEASE(record);
    if (record) LocalFree(record);
}

void* AllocBlock(uint32_t size, uint32_t flags) {
    KELBMP_PROBE_ALLOCATION();
    // For fixed memory the handle is the address.
    return GlobalAlloc((flags & BLOCK_ZERO_FILL) ? GMEM_ZEROINIT : GMEM_FIXED, size);
}

int32_t FreeBlock(void* block) {
    KELBMP_PROBE_RELEASE(block);
    GlobalFree(block);
    return 0;
}

void* AllocConvertedBlock(uint32_t bytes) {
    KELBMP_PROBE_ALLOCATION();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes);  // 0x2002
    return block ? GlobalLock(block) : nullptr;
}

void FreeConvertedBlock(const void* converted) {
    KELBMP_PROBE_RELEASE(converted);
    if (!converted) return;
    HGLOBAL block = GlobalHandle(converted);
    GlobalUnlock(block);
    GlobalFree(block);
}
