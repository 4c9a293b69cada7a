// The kit's buffered I/O table against the driver's built-in table: the
// same calls on two copies of a file give the same results and leave the
// same bytes; a failure beneath reaches the caller, never a success; a
// stream stays with the table it was opened on, and names reach it in its
// own form; tables it cannot serve are refused.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/test_io_table.h"
#include "tools/hostkit/loaded_driver.h"
#include "tools/hostkit/text_conversion.h"
#include "tools/kelbufio/kelbufio.h"

namespace {

constexpr uint32_t kReadWrite = 2;

// The buffered table over beneath.
KelIOFns BufferedOver(const KelIOFns& beneath) {
    KelIOFns buffered{};
    EXPECT_EQ(KelBufIOMakeTable(&beneath, &buffered), 0);
    return buffered;
}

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
TEST(KelBufIO, MakesTheCallsOfTheTableBeneathWithTheSameResults) {
    LoadedDriver driver;
    const KelIOFns plain = driver.BuiltInWide();
    const KelIOFns buffered = BufferedOver(plain);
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
TEST(KelBufIO, AFailedWriteBeneathIsReported) {
    LoadedDriver driver;
    TestIoReset(driver.BuiltInWide());
    const KelIOFns buffered = BufferedOver(TestIoTable());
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

TEST(KelBufIO, RefusesAStreamPastItsSlotsAndClosesItBeneath) {
    LoadedDriver driver;
    TestIoReset(driver.BuiltInWide());
    const KelIOFns buffered = BufferedOver(TestIoTable());
    TempDir dir;
    std::vector<std::wstring> names;
    std::vector<int32_t> streams;
    for (uint32_t i = 0; i < KELBUFIO_STREAMS; ++i) {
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

// Opened on one table, a stream keeps it when the buffered table is made
// again over another; names go beneath as they came, here in ANSI to a
// narrow table, whose version the buffered table takes.
TEST(KelBufIO, AStreamKeepsItsTableAndNamesKeepTheirForm) {
    LoadedDriver driver;
    TempDir dir;
    const std::wstring first = FileWith(dir, L"first.bin", std::vector<uint8_t>(100, 1));
    const KelIOFns plain = BufferedOver(driver.BuiltInWide());
    const int32_t early = plain.open(first.c_str(), 0, 0, nullptr, 0);
    ASSERT_GE(early, 0);

    TestIoReset(driver.BuiltInWide(), KEL_IO_NARROW);
    const KelIOFns narrow = BufferedOver(TestIoTable());
    EXPECT_EQ(narrow.version, KEL_IO_NARROW);
    const std::string second = ToAnsi(dir.path) + "\\second.bin";
    const int32_t late = narrow.create(second.c_str(), 0, 0, 0, 0);
    ASSERT_GE(late, 0);
    uint8_t bytes[100] = {};
    EXPECT_EQ(narrow.read(early, bytes, sizeof bytes), 100);
    EXPECT_EQ(bytes[99], 1);
    EXPECT_EQ(narrow.close(early), 0);
    EXPECT_EQ(narrow.write(late, bytes, sizeof bytes), 0);
    EXPECT_EQ(narrow.close(late), 0);
    const std::vector<IoCall> calls = TestIoCalls(IO_ANY);
    ASSERT_EQ(calls.size(), 3u) << TestIoTrace();  // create, write, close of the late stream
    EXPECT_EQ(calls[0].name, second);
    EXPECT_EQ(Contents(FromAnsi(second)), std::vector<uint8_t>(100, 1));
    EXPECT_EQ(narrow.close(early), ERR_INVALID_HANDLE);
}

TEST(KelBufIO, RefusesATableItCannotServe) {
    LoadedDriver driver;
    const KelIOFns whole = driver.BuiltInWide();
    KelIOFns buffered{};
    EXPECT_EQ(KelBufIOMakeTable(nullptr, &buffered), ERR_INVALID_ARGUMENT);
    EXPECT_EQ(KelBufIOMakeTable(&whole, nullptr), ERR_INVALID_ARGUMENT);
    for (int slot = 0; slot < 6; ++slot) {
        KelIOFns gap = whole;
        switch (slot) {
            case 0: gap.create = nullptr; break;
            case 1: gap.open = nullptr; break;
            case 2: gap.close = nullptr; break;
            case 3: gap.write = nullptr; break;
            case 4: gap.read = nullptr; break;
            default: gap.seek = nullptr; break;
        }
        EXPECT_EQ(KelBufIOMakeTable(&gap, &buffered), ERR_INVALID_ARGUMENT) << "slot " << slot;
        EXPECT_EQ(buffered.create, nullptr);
    }
    // Without a delete slot beneath, delete answers that it is not there.
    KelIOFns noDelete = whole;
    noDelete.remove = nullptr;
    ASSERT_EQ(KelBufIOMakeTable(&noDelete, &buffered), 0);
    EXPECT_EQ(buffered.remove(L"any.bmp", 0), ERR_NOT_AVAILABLE);
}

}  // namespace
