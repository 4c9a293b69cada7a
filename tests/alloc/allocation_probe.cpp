// The allocation probe, and the C++ allocation functions of a test build
// routed through it: operator new fails as the probe says (the nothrow forms
// give null, the others throw std::bad_alloc), and every release is counted.

#include "io/allocation_probe.h"

#include <windows.h>

#include <cstdlib>
#include <new>

namespace {

volatile LONG made = 0;
volatile LONG failAt = 0;
volatile LONG held = 0;

void* Allocate(size_t size) {
    if (!ProbeAllocation()) return nullptr;
    void* block = std::malloc(size ? size : 1);
    if (!block) ProbeRelease();
    return block;
}

void Release(void* block) {
    if (!block) return;
    ProbeRelease();
    std::free(block);
}

}  // namespace

bool ProbeAllocation() {
    const LONG number = InterlockedIncrement(&made);
    if (number == failAt) return false;
    InterlockedIncrement(&held);
    return true;
}

void ProbeRelease() { InterlockedDecrement(&held); }

extern "C" __declspec(dllexport) void AllocationProbeFailAt(uint32_t nth) {
    InterlockedExchange(&made, 0);
    InterlockedExchange(&failAt, static_cast<LONG>(nth));
}

extern "C" __declspec(dllexport) void AllocationProbeCounts(uint32_t* madeSoFar, int32_t* stillHeld) {
    *madeSoFar = static_cast<uint32_t>(made);
    *stillHeld = held;
}

void* operator new(size_t size) {
    if (void* block = Allocate(size)) return block;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, size_t) noexcept { Release(block); }
void operator delete[](void* block, size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
