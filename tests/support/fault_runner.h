// Fault simulation over the test I/O table: the same run repeated with its
// fault moved one call later each time, until a run injects nothing. The
// rows of a fault table say which calls fail and how; the run says what must
// hold whichever call failed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "support/named_rows.h"
#include "support/test_io_table.h"

// One row of a fault table: among the calls whose slot is in `slots`, the
// nth fails in the form of `kind` with `status` (FaultPlan), once or, when
// persistent, from the nth call on.
struct FaultCase {
    const char* name;
    uint32_t slots;
    FaultKind kind;
    int32_t status;
    bool persistent;
};

// Runs run(plan) with the case's fault at call 1, 2, 3, … until a run injects
// nothing or a fatal failure ends it. Each run starts the test table afresh
// (TestIoReset, as TestDocument does) and installs the plan where its faults
// are to begin; it may lift them part-way (TestIoNoFaults). A run injected a
// fault when its log holds an injected call. Fails when the first run injects
// nothing (the case reaches no call) or faults are still coming at the 5000th.
template <typename Run>
void FailEachCallInTurn(const FaultCase& c, Run run) {
    constexpr uint32_t kLimit = 5000;
    uint32_t nth = 1;
    for (;; ++nth) {
        ASSERT_LT(nth, kLimit) << "faults keep coming";
        SCOPED_TRACE("fault at call " + std::to_string(nth));
        run(FaultPlan{c.slots, nth, c.persistent, c.kind, c.status});
        const auto& calls = TestIo().calls;
        const bool injected = std::any_of(calls.begin(), calls.end(),
                                          [](const IoCall& call) { return call.injected; });
        if (!injected || testing::Test::HasFatalFailure()) break;
    }
    EXPECT_GT(nth, 1u) << "the first run was to fail";
}
