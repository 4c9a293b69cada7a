// A test I/O function table that a test installs through KelBmpSetIOFns as a
// host would: it forwards every slot to another table (the driver's built-in
// wide one), logs each call with its arguments and result, counts opens and
// closes, and injects a fault (a status, or a short read) into a chosen call.
//
// Slots take no context, so the state is process-wide: one table at a time.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kelbmp_iofns.h"

// Slot kinds, as bits of a mask.
enum IoSlotBit : uint32_t {
    IO_CREATE = 1u << 0,
    IO_DELETE = 1u << 1,
    IO_OPEN = 1u << 2,
    IO_CLOSE = 1u << 3,
    IO_WRITE = 1u << 4,
    IO_READ = 1u << 5,
    IO_SEEK = 1u << 6,
    IO_ANY = (1u << 7) - 1,
};

// One call as the driver made it. Fields a slot does not take stay 0.
struct IoCall {
    IoSlotBit slot = IO_ANY;
    std::string name;     // create, delete, open: UTF-8 of a wide name, the bytes of an ANSI one
    int32_t stream = 0;   // close, read, write, seek: the handle the driver passed
    uint32_t second = 0;  // create, delete, open
    uint32_t third = 0;   // create, open
    uint32_t fourth = 0;  // create
    uintptr_t base = 0;   // open: the base pointer's value
    uint32_t mode = 0;    // open: mode; create: attributes
    uint32_t count = 0;   // read, write: bytes asked
    int32_t offset = 0;   // seek
    uint32_t origin = 0;  // seek
    int32_t result = 0;   // what the driver got back
    bool injected = false;  // the result is the fault plan's, not the forwarded table's
};

enum FaultKind : uint32_t {
    FAULT_STATUS,      // the call returns `status` without reaching the forwarded table
                       // (a close is still forwarded, so that nothing real stays open)
    FAULT_SHORT_READ,  // a read asks the forwarded table for half the count (1 byte: none)
                       // and returns what it got; other slots fail as with FAULT_STATUS
    FAULT_TORN_WRITE,  // a write hands the forwarded table the first half of its bytes,
                       // then returns `status`; other slots fail as with FAULT_STATUS
};

// Which calls fail: among the calls whose slot is in `slots`, whatever the
// kind, the nth (1-based) alone, or, when persistent, the nth and every one
// after it. nth 0: none.
struct FaultPlan {
    uint32_t slots = 0;
    uint32_t nth = 0;
    bool persistent = false;
    FaultKind kind = FAULT_STATUS;
    int32_t status = 0;
};

struct TestIoState {
    KelIOFns forward{};           // the wide table every call goes on to
    uint16_t version = KEL_IO_WIDE;  // the form the table presents: 4 wide, 3 narrow
    std::vector<IoCall> calls;
    uint32_t opens = 0;    // opens that gave the driver a handle
    uint32_t creates = 0;  // creates that gave the driver a handle
    uint32_t closes = 0;   // close calls, whatever their result
    FaultPlan plan;
    uint32_t counted = 0;   // calls of the plan's slots so far
    uint32_t injected = 0;  // faults delivered so far
    bool fixedHandle = false;
    int32_t handle = 0;                   // what open and create return when fixedHandle
    std::map<int32_t, int32_t> forwarded;  // handle the driver holds -> the forwarded table's
};

// The process-wide state; tests read the log and the counters here.
TestIoState& TestIo();

// Starts afresh: forwards to `forward` (a wide table), presents the table in
// the form `version` (KEL_IO_WIDE, or KEL_IO_NARROW: names arrive in ANSI and
// are converted before they go on), logs, and injects nothing.
void TestIoReset(const KelIOFns& forward, uint16_t version = KEL_IO_WIDE);
// The record to hand to KelBmpSetIOFns.
KelIOFns TestIoTable();
// Replaces the fault plan and starts counting again.
void TestIoFault(const FaultPlan& plan);
void TestIoNoFaults();
// From now on open and create return `handle` for each stream they open; the
// slots map it back to the forwarded table's handle.
void TestIoFixedHandle(int32_t handle);

// The logged calls whose slot is in the mask, in order.
std::vector<IoCall> TestIoCalls(uint32_t slots);
// Every opened or created stream has been closed.
bool TestIoBalanced();
// One line per call: "open("C:\x.bmp", 0x60000, 0x7, base 0x..., mode 0x23) -> 1234".
std::string DescribeCall(const IoCall& call);
std::string TestIoTrace();
