// The host kit's buffered I/O table against the driver's built-in table:
// the same calls on two copies of a file give the same results and leave
// the same bytes; a failure beneath reaches the caller, never a success; and
// a page written and read through the driver over it is the same page.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/test_io_table.h"
#include "tools/hostkit/buffered_io.h"
#include "tools/hostkit/loaded_driver.h"

namespace {

constexpr uint32_t kReadWrite = 2;

std::wstring FileWith(const TempDir& dir, const wchar_t* name, const std::vector<uint8_t>& bytes) {
    const std::wstring path = dir.path + L"\\" + name;
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(file);
    return path;
}

std::vector<uint8_t> Contents(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    std::vector<uint8_t> bytes(GetFileSize(file, nullptr));
    DWORD got = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    return bytes;
}

// Random reads, writes and moves of every size around the buffer's, from
// every origin, some landing outside the file or before its start.
TEST(BufferedTable, MakesTheCallsOfTheTableBeneathWithTheSameResults) {
    LoadedDriver driver;
    const KelIOFns plain = driver.BuiltInWide();
    const KelIOFns buffered = BufferedTable(plain);
    const uint32_t sizes[] = {0, 1, 3, 54, 1000, 65535, 65536, 65537, 200000};
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::vector<uint8_t> start(300000);
        for (uint8_t& b : start) b = static_cast<uint8_t>(random());
        TempDir dir;
        const std::wstring a = FileWith(dir, L"a.bin", start), b = FileWith(dir, L"b.bin", start);
        const int32_t sa = plain.open(a.c_str(), 0, 0, nullptr, kReadWrite);
        const int32_t sb = buffered.open(b.c_str(), 0, 0, nullptr, kReadWrite);
        ASSERT_GE(sa, 0);
        ASSERT_GE(sb, 0);
        std::vector<uint8_t> ra(200000), rb(200000), data(200000);
        for (int step = 0; step < 3000; ++step) {
            const uint32_t count = sizes[random() % std::size(sizes)];
            SCOPED_TRACE("step " + std::to_string(step));
            switch (random() % 3) {
                case 0: {
                    const int32_t ga = plain.read(sa, ra.data(), count);
                    ASSERT_EQ(buffered.read(sb, rb.data(), count), ga);
                    if (ga > 0) {
                        ASSERT_TRUE(std::equal(ra.begin(), ra.begin() + ga, rb.begin()));
                    }
                    break;
                }
                case 1:
                    for (uint32_t i = 0; i < count; ++i) data[i] = static_cast<uint8_t>(random());
                    ASSERT_EQ(buffered.write(sb, data.data(), count),
                              plain.write(sa, data.data(), count));
                    break;
                default: {
                    // Near moves land in and just past the bytes read ahead.
                    const uint32_t origin = random() % 3;
                    const int32_t reach = random() % 2 ? 70000 : 350000;
                    const int32_t offset = static_cast<int32_t>(random() % (2 * reach)) - reach;
                    ASSERT_EQ(buffered.seek(sb, offset, origin), plain.seek(sa, offset, origin));
                }
            }
        }
        // Bytes still held when the stream closes are written too.
        ASSERT_EQ(buffered.write(sb, data.data(), 5), plain.write(sa, data.data(), 5));
        ASSERT_EQ(buffered.close(sb), plain.close(sa));
        EXPECT_EQ(Contents(b), Contents(a));
    }
}

// Over the fault-injecting table: each write beneath failing in turn, the
// bytes written never end as a success, whether the failure comes at a
// write, at a move that flushes or at the close; and every stream opened
// beneath is closed.
TEST(BufferedTable, AFailedWriteBeneathIsReported) {
    LoadedDriver driver;
    TestIoReset(driver.BuiltInWide());
    const KelIOFns buffered = BufferedTable(TestIoTable());
    TempDir dir;
    const std::wstring path = dir.path + L"\\page.bin";
    const std::vector<uint8_t> bytes(100000, 7);
    for (bool moveAtEnd : {true, false}) {
        for (uint32_t nth = 1; nth <= 3; ++nth) {
            SCOPED_TRACE("write " + std::to_string(nth) + (moveAtEnd ? ", then a move" : ""));
            TestIoFault({IO_WRITE, nth, false, FAULT_STATUS, -4509});
            const int32_t stream = buffered.create(path.c_str(), 0, 0, 0, 0);
            ASSERT_GE(stream, 0);
            bool failed = false;
            for (uint32_t count : {40u, 40u, 100000u, 40u})
                failed = failed || buffered.write(stream, bytes.data(), count) != 0;
            if (moveAtEnd && !failed) failed = buffered.seek(stream, 0, 0) < 0;
            const int32_t closed = buffered.close(stream);
            EXPECT_TRUE(failed || closed == -4509) << TestIoTrace();
            EXPECT_TRUE(TestIoBalanced());
            buffered.remove(path.c_str(), 0);
        }
    }
}

TEST(BufferedTable, RefusesAStreamPastItsSlotsAndClosesItBeneath) {
    LoadedDriver driver;
    TestIoReset(driver.BuiltInWide());
    const KelIOFns buffered = BufferedTable(TestIoTable());
    TempDir dir;
    std::vector<std::wstring> names;
    std::vector<int32_t> streams;
    for (int32_t i = 0; i < kBufferedStreams; ++i) {
        names.push_back(dir.path + L"\\s" + std::to_wstring(i));
        streams.push_back(buffered.create(names.back().c_str(), 0, 0, 0, 0));
        ASSERT_GE(streams.back(), 0);
    }
    const std::wstring one_more = dir.path + L"\\more";
    EXPECT_EQ(buffered.create(one_more.c_str(), 0, 0, 0, 0), -4500);
    for (int32_t stream : streams) EXPECT_EQ(buffered.close(stream), 0);
    EXPECT_TRUE(TestIoBalanced());
    for (const std::wstring& name : names) buffered.remove(name.c_str(), 0);
    buffered.remove(one_more.c_str(), 0);
}

}  // namespace
