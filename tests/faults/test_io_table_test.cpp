// The test I/O table's own fault plans, called slot by slot on a real file
// through the driver's built-in wide table: which call of a plan's mask
// fails, and in which form (a status, a short read, a torn write).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/hostkit/loaded_driver.h"
#include "support/named_rows.h"
#include "support/temp_dir.h"
#include "support/test_io_table.h"

namespace {

using ::PrintTo;  // the rows' names, found for rows of this namespace

// The script every case runs: create a file, write 16 bytes, position at 0,
// read 16 bytes back, close and delete it; each slot is called once, open
// never.
constexpr uint32_t kBytes = 16;

struct InterceptionCase {
    const char* name;
    FaultPlan plan;
    uint32_t injected;       // the slot of the one call that fails (0: none)
    int32_t injectedResult;  // what that call returns
    int32_t readResult;      // what the read of 16 bytes returns
};

constexpr int32_t kStatus = ERR_READ_FAILED;

const InterceptionCase kCases[] = {
    {"no_plan", {}, 0, 0, kBytes},
    {"short_read_of_reads", {IO_READ, 1, false, FAULT_SHORT_READ, kStatus}, IO_READ, kBytes / 2,
     kBytes / 2},
    // The plan counts every slot of its mask: the positioning is the first
    // call, and fails, so the read starts at the end.
    {"short_read_counts_seeks_in_its_mask", {IO_READ | IO_SEEK, 1, false, FAULT_SHORT_READ, kStatus},
     IO_SEEK, kStatus, 0},
    {"short_read_second_of_seeks_and_reads",
     {IO_READ | IO_SEEK, 2, false, FAULT_SHORT_READ, kStatus}, IO_READ, kBytes / 2, kBytes / 2},
    // Without reads in its mask the plan still fails the nth call, by status:
    // the write, so the read finds an empty file.
    {"short_read_without_reads_in_its_mask", {IO_WRITE, 1, false, FAULT_SHORT_READ, kStatus},
     IO_WRITE, kStatus, 0},
    {"torn_write_of_writes", {IO_WRITE, 1, false, FAULT_TORN_WRITE, kStatus}, IO_WRITE, kStatus,
     kBytes / 2},
    // A torn write's plan fails a read by status, not as a short read.
    {"torn_write_fails_a_read_by_status", {IO_READ, 1, false, FAULT_TORN_WRITE, kStatus}, IO_READ,
     kStatus, kStatus},
    {"status_of_seeks", {IO_SEEK, 1, false, FAULT_STATUS, kStatus}, IO_SEEK, kStatus, 0},
    // A failing close still closes: the delete that follows succeeds.
    {"status_of_close", {IO_CLOSE, 1, false, FAULT_STATUS, kStatus}, IO_CLOSE, kStatus, kBytes},
};

class Interception : public testing::TestWithParam<InterceptionCase> {
protected:
    LoadedDriver driver;
    TempDir dir;
};

TEST_P(Interception, FailsTheNthCallOfTheMaskInTheKindsForm) {
    const InterceptionCase& c = GetParam();
    TestIoReset(driver.BuiltInWide());
    TestIoFault(c.plan);
    const KelIOFns table = TestIoTable();
    const std::wstring path = dir.File(L"script.bin");
    const std::string bytes = "0123456789abcdef";
    std::string back(kBytes, '\0');

    const int32_t stream = table.create(path.c_str(), 0, 0, 0, 0);
    ASSERT_GE(stream, 0);
    table.write(stream, bytes.data(), kBytes);
    table.seek(stream, 0, 0);
    EXPECT_EQ(table.read(stream, back.data(), kBytes), c.readResult) << TestIoTrace();
    table.close(stream);
    EXPECT_EQ(table.remove(path.c_str(), 0), 0) << "the file was closed\n" << TestIoTrace();

    const std::vector<IoCall>& calls = TestIo().calls;
    std::vector<uint32_t> slots;
    for (const IoCall& call : calls) slots.push_back(call.slot);
    ASSERT_EQ(slots, (std::vector<uint32_t>{IO_CREATE, IO_WRITE, IO_SEEK, IO_READ, IO_CLOSE,
                                            IO_DELETE}))
        << TestIoTrace();
    for (const IoCall& call : calls) {
        EXPECT_EQ(call.injected, call.slot == c.injected) << DescribeCall(call);
        if (call.slot == c.injected) {
            EXPECT_EQ(call.result, c.injectedResult) << DescribeCall(call);
        }
    }
    EXPECT_EQ(TestIo().injected, c.injected ? 1u : 0u);
    if (c.readResult > 0) {
        EXPECT_EQ(back.substr(0, c.readResult), bytes.substr(0, c.readResult));
    }
    EXPECT_TRUE(TestIoBalanced()) << TestIoTrace();
}

INSTANTIATE_TEST_SUITE_P(Plans, Interception, testing::ValuesIn(kCases),
                         RowName<InterceptionCase>);

}  // namespace
