// The allocation probe of the test builds of the driver and the tag library:
// every allocation is counted, the Nth can be made to fail, and what is
// still allocated can be asked for. Only those builds compile it in
// (KELBMP_ALLOCATION_PROBE, with tests/alloc/allocation_probe.cpp); the
// product never does.
#pragma once

#include <cstdint>

// Counts one allocation; false when it is the one that must fail.
bool ProbeAllocation();
// Counts the release of an allocation that was counted.
void ProbeRelease();

// Exported by the test builds (and looked up by name by the tests).
extern "C" {
// From now on the nth allocation (1-based, counted from this call) fails,
// once; 0: none fails. The count of allocations made starts again at 0.
__declspec(dllexport) void AllocationProbeFailAt(uint32_t nth);
// The allocations made since AllocationProbeFailAt, and those still held
// (made and not released, since the module was loaded).
__declspec(dllexport) void AllocationProbeCounts(uint32_t* made, int32_t* held);
}
