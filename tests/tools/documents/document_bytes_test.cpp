// A document's own bytes read beside the driver, through the test table
// over the driver's built-in one: the bytes asked for, fewer where the
// document ends, at most kMostDocumentBytes whatever is asked, short reads
// gathered, and a failed open, seek or read handed back as its status with
// nothing kept and every stream closed.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "kelbmp_status.h"
#include "support/test_io_table.h"
#include "tools/bmptool/documents/document_bytes.h"
#include "tools/hostkit/loaded_driver.h"

namespace {

constexpr char kName[] = "document_bytes_test.bin";
constexpr wchar_t kWideName[] = L"document_bytes_test.bin";
constexpr uint32_t kLength = 5000;

struct DocumentBytes : ::testing::Test {
    static const LoadedDriver& Driver() {
        static const LoadedDriver driver;
        return driver;
    }
    DocumentAccess access;
    std::vector<uint8_t> bytes;

    void SetUp() override {
        std::vector<uint8_t> file(kLength);
        for (uint32_t i = 0; i < kLength; ++i) file[i] = static_cast<uint8_t>(i * 7);
        FILE* f = std::fopen(kName, "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), f), file.size());
        std::fclose(f);
        TestIoReset(Driver().BuiltInWide());
        access.driver = &Driver();
        access.table = TestIoTable();
    }
    void TearDown() override { std::remove(kName); }

    int32_t Read(uint32_t offset, uint32_t count) {
        return ReadDocumentBytes(access, kWideName, offset, count, bytes);
    }
};

TEST_F(DocumentBytes, TheBytesAskedForFewerAtTheEnd) {
    ASSERT_EQ(Read(14, 56), 0);
    ASSERT_EQ(bytes.size(), 56u);
    for (uint32_t i = 0; i < 56; ++i) EXPECT_EQ(bytes[i], static_cast<uint8_t>((14 + i) * 7)) << i;
    EXPECT_EQ(Read(kLength - 3, 56), 0);
    EXPECT_EQ(bytes.size(), 3u);
    EXPECT_EQ(Read(kLength + 100, 56), 0);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(Read(0, 0xFFFFFFFF), 0);  // what a header's size could ask
    EXPECT_EQ(bytes.size(), kMostDocumentBytes);
    EXPECT_TRUE(TestIoBalanced());
}

TEST_F(DocumentBytes, ShortReadsAreGathered) {
    TestIoFault({IO_READ, 1, false, FAULT_SHORT_READ, 0});  // the first read gives half
    ASSERT_EQ(Read(14, 56), 0);
    ASSERT_EQ(bytes.size(), 56u);
    EXPECT_EQ(bytes[55], static_cast<uint8_t>(69 * 7));
    EXPECT_TRUE(TestIoBalanced());
}

TEST_F(DocumentBytes, AFailedCallIsItsStatusAndClosesTheStream) {
    const struct {
        const char* what;
        uint32_t slots;
    } cases[] = {{"open", IO_OPEN}, {"seek", IO_SEEK}, {"read", IO_READ}};
    for (const auto& c : cases) {
        TestIoReset(Driver().BuiltInWide());
        TestIoFault({c.slots, 1, false, FAULT_STATUS, ERR_READ_FAILED});
        bytes.assign(3, 1);
        EXPECT_EQ(Read(14, 56), ERR_READ_FAILED) << c.what;
        EXPECT_TRUE(bytes.empty()) << c.what;
        EXPECT_TRUE(TestIoBalanced()) << c.what << "\n" << TestIoTrace();
    }
    // An offset past what the table's positions hold is no position.
    TestIoReset(Driver().BuiltInWide());
    EXPECT_EQ(Read(0x80000000u, 4), ERR_SEEK_FAILED);
    EXPECT_TRUE(TestIoBalanced());
}

}  // namespace
