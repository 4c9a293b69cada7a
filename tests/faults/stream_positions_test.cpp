// What reading asks of the stream's positions: a table that answers a
// positioning with another position than the one sought (a positive result
// is no status, yet no success either), and a header far longer than any
// known form, which must cost one positioning rather than a read per byte.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "driver/document_host.h"
#include "support/named_rows.h"

namespace {

using ::PrintTo;  // the rows' names, found for rows of this namespace

// The positionings of reading g/rgb24.bmp, in order: 1 the length (from the
// end), 2 the rewind, 3 the reader's move to the start, 4 page open's move to
// the pixel data, 5 the move before the first chunk.
struct ElsewhereCase {
    const char* name;
    uint32_t nth;        // the positioning that answers `reached`
    int32_t reached;     // a position other than the one sought
    int32_t opened;      // KelBmpDocOpen's result
    int32_t pageOpened;  // KelBmpPageOpen's, when the document opened
    int32_t ending;      // the status reading the page ends with, when it opened
};

const ElsewhereCase kElsewhere[] = {
    // A length that cannot be measured is no length: the document does not open.
    {"length_fails_with_minus_1", 1, -1, ERR_SEEK_FAILED, 0, 0},
    {"length_fails_with_a_status", 1, ERR_INVALID_HANDLE, ERR_SEEK_FAILED, 0, 0},
    // The reader positions the stream itself, so the rewind's answer is not looked at.
    {"rewind_lands_at_5", 2, 5, 0, 0, ERR_END_OF_PAGE},
    {"reader_start_lands_at_5", 3, 5, ERR_SEEK_FAILED, 0, 0},
    {"pixel_data_lands_at_1", 4, 1, 0, ERR_SEEK_FAILED, 0},
    {"first_chunk_lands_at_1", 5, 1, 0, 0, ERR_SEEK_FAILED},
};

class PositionElsewhere : public testing::TestWithParam<ElsewhereCase> {};

TEST_P(PositionElsewhere, IsAFailedPositioningAndNoByteFromThereIsHandedOver) {
    const ElsewhereCase& c = GetParam();
    LoadedDriver driver;
    const std::string file = CorpusBytes(L"g\\rgb24.bmp");
    ASSERT_GT(file.size(), 54u) << "KELBMP_CORPUS must name the BMP Suite folder";
    TestDocument document(driver, MakeOptions(ToAnsi(CorpusFile(L"g\\rgb24.bmp"))));
    TestIoFault({IO_SEEK, c.nth, false, FAULT_STATUS, c.reached});

    ASSERT_EQ(document.Open(), c.opened) << TestIoTrace();
    if (c.opened != 0) {
        EXPECT_EQ(document.Error(), c.opened);
        EXPECT_TRUE(TestIoBalanced()) << "closed again: " << TestIoTrace();
        return;
    }
    PageRecord* page = nullptr;
    ASSERT_EQ(driver.PageOpen()(document.instance, &page, 0, KELBMP_PAGE_READ), c.pageOpened)
        << TestIoTrace();
    if (c.pageOpened != 0) {
        EXPECT_EQ(document.Error(), c.pageOpened);
        return;
    }
    const PageBytes read = ReadWholePage(driver, document.instance, page, 1 << 20);
    EXPECT_EQ(read.ending, c.ending) << TestIoTrace();
    EXPECT_EQ(read.bytes, c.ending == ERR_END_OF_PAGE ? PixelBytes(file) : std::string());
    EXPECT_EQ(driver.PageClose()(page), 0);
    EXPECT_EQ(document.Close(), 0);
    EXPECT_TRUE(TestIoBalanced());
}

INSTANTIATE_TEST_SUITE_P(Reading, PositionElsewhere, testing::ValuesIn(kElsewhere),
                         RowName<ElsewhereCase>);

// ---------------------------------------------------------------------------
// Header sizes far beyond the known forms, in a sparse file of 2 GiB - 1
// bytes: the header is passed over with one positioning. The longest known
// form, 124 bytes, is still read one byte per read, as a host's table has
// always seen it.

constexpr uint32_t kLargestFile = 0x7FFFFFFF;

// A sparse file of `length` bytes starting with a file header and the first
// 40 bytes of a 24-bit info header that claims headerSize bytes.
bool MakeSparseBmp(const std::wstring& path, uint32_t length, uint32_t headerSize,
                   uint32_t dataOffset) {
    std::string bytes(54, '\0');
    auto put = [&](size_t at, uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, length, 4);
    put(10, dataOffset, 4);
    put(14, headerSize, 4);
    put(18, 1, 4);   // width
    put(22, 1, 4);   // height
    put(26, 1, 2);   // planes
    put(28, 24, 2);  // bit count
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    LARGE_INTEGER end;
    end.QuadPart = length;
    const bool made = WriteFile(out, bytes.data(), 54, &written, nullptr) && written == 54 &&
                      SetFilePointerEx(out, end, nullptr, FILE_BEGIN) && SetEndOfFile(out);
    CloseHandle(out);
    return made;
}

struct LongHeaderCase {
    const char* name;
    uint32_t length;
    uint32_t headerSize;
    int32_t opened;
    uint32_t skipTo;  // where the one positioning past the header goes; 0: none is made
    uint32_t byteReads = 0;  // one-byte reads of the extension past the first 40 bytes
};

const LongHeaderCase kLongHeaders[] = {
    {"header_ends_inside_the_file", kLargestFile, 0x7FFFFF00, 0, 14 + 0x7FFFFF00},
    {"header_would_end_past_the_file", 0x7FFFFF01, 0x7FFFFF00, ERR_SHORT_READ, 0},
    {"first_size_beyond_the_longest_form", 4096, 125, 0, 14 + 125},
    {"longest_form_read_byte_by_byte", 4096, 124, 0, 0, 124 - 40},
};

class LongHeader : public testing::TestWithParam<LongHeaderCase> {};

TEST_P(LongHeader, IsPassedOverWithOnePositioning) {
    const LongHeaderCase& c = GetParam();
    LoadedDriver driver;
    TempDir dir;
    const std::wstring path = dir.File(L"long-header.bmp");
    ASSERT_TRUE(MakeSparseBmp(path, c.length, c.headerSize, c.length - 16));
    {
        TestDocument document(driver, MakeOptions(ToAnsi(path)));
        EXPECT_EQ(document.Open(), c.opened) << TestIoTrace();
        // The file header, the header size and the other 36 fields, then the
        // extension's single bytes, if any: nothing more.
        const std::vector<IoCall> reads = TestIoCalls(IO_READ);
        ASSERT_EQ(reads.size(), 3u + c.byteReads) << TestIoTrace();
        for (size_t i = 3; i < reads.size(); ++i) EXPECT_EQ(reads[i].count, 1u) << i;
        const std::vector<IoCall> seeks = TestIoCalls(IO_SEEK);
        ASSERT_EQ(seeks.size(), c.skipTo ? 4u : 3u) << TestIoTrace();
        if (c.skipTo) {
            EXPECT_EQ(static_cast<uint32_t>(seeks.back().offset), c.skipTo);
            EXPECT_EQ(seeks.back().origin, 0u);
        }
        if (c.opened == 0) {
            PageRecord* page = nullptr;
            ASSERT_EQ(driver.PageOpen()(document.instance, &page, 0, KELBMP_PAGE_READ), 0);
            const PageBytes read = ReadWholePage(driver, document.instance, page, 64);
            EXPECT_EQ(read.ending, ERR_END_OF_PAGE);
            EXPECT_EQ(read.bytes, std::string(16, '\0'));
            EXPECT_EQ(driver.PageClose()(page), 0);
        }
        EXPECT_EQ(document.Close(), 0);
    }
    DeleteFileW(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Reading, LongHeader, testing::ValuesIn(kLongHeaders),
                         RowName<LongHeaderCase>);

}  // namespace
