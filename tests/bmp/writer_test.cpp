// Writing a page through the loaded DLL: the headers and colour table the
// writer derives from the tags, the bytes as given, and reading the file
// back through the same instance.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "support/document_fixture.h"
#include "support/stored_document.h"
#include "support/temp_dir.h"
#include "tools/hostkit/page_tags.h"
#include "tools/hostkit/bmp_builder.h"

namespace {

struct Rational {
    uint32_t numerator;
    uint32_t denominator;
};

// The values a host sets on a page opened for writing.
struct PageValues {
    // The defaults describe 3 samples of 8 bits, 2 x 2 pixels. A row is 6 bytes padded to 8, so a
    // full page is the 16 bytes that the edge tests write.
    uint32_t bitsPerSample = 8;
    uint32_t samplesPerPixel = 3;
    uint32_t photometric = KEL_PHOTOMETRIC_BGR;
    uint32_t width = 2;
    uint32_t height = 2;
    // Without a value the tag is left as the page came, which is not the same as setting it; the
    // header field is expected to be 0 then.
    std::optional<uint32_t> compression;
    Rational xResolution{0, 0};
    Rational yResolution{0, 0};
    // An empty vector leaves the ColorMap tag untouched, which the test of a missing palette
    // relies on.
    std::vector<uint16_t> colorMap;  // 3 runs
};

// Creates a document at path, through the host's table when one is given,
// and opens its page for writing.
struct WrittenDocument {
    DocumentFixture document;
    // Filled in by the constructor and given back by Close(), which a test has to call itself
    // before it looks at the finished file.
    PageRecord* page = nullptr;

    // The I/O table and the file format are set between building the fixture and calling Open().
    // The checks are EXPECTs because an ASSERT returns from its function, which GoogleTest does
    // not support in a constructor.
    WrittenDocument(const LoadedDriver& driver, const std::wstring& path,
                    const KelIOFns* table = nullptr)
        : document(driver, path, KEL_OPEN_ALLOW_CREATE | KEL_OPEN_NO_OPEN) {
        if (table) {
            EXPECT_EQ(driver.SetIOFns()(document.instance, table), 0);
        }
        KeltTagSetValue(KeltListFindTag(document.options, TAG_FILE_FORMAT), KEL_FORMAT_BMP);
        EXPECT_EQ(document.Open(), 0);
        // The document has no page yet. The count turns to 1 once the written page is closed, as
        // WriteAndReadBack checks.
        EXPECT_EQ(driver.DocPageCount()(document.instance), 0);
        EXPECT_EQ(driver.PageOpen()(document.instance, &page, 0, KELBMP_PAGE_WRITE), 0);
    }

    // To be called before the first Write, because the headers and the colour table are derived
    // from these tags at that point. The tags are already in the page's list, so they are looked
    // up and given values, not created.
    void Set(const PageValues& v) {
        KeltList tags = document.driver.PageTags()(page);
        auto set = [&](uint32_t number, uint32_t value) {
            KeltTagSetValue(KeltListFindTag(tags, number), value);
        };
        set(TAG_BITS_PER_SAMPLE, v.bitsPerSample);
        set(TAG_SAMPLES_PER_PIXEL, v.samplesPerPixel);
        set(TAG_PHOTOMETRIC, v.photometric);
        set(TAG_IMAGE_WIDTH, v.width);
        set(TAG_IMAGE_LENGTH, v.height);
        if (v.compression) set(TAG_COMPRESSION, *v.compression);
        // Each pair is one KELT_RATIONAL. Both are set even when they are 0/0, and the file then
        // says 0 pixels per metre.
        const uint32_t x[2] = {v.xResolution.numerator, v.xResolution.denominator};
        const uint32_t y[2] = {v.yResolution.numerator, v.yResolution.denominator};
        KeltTagSetValues(KeltListFindTag(tags, TAG_X_RESOLUTION), 0, KELT_RATIONAL, 1, x);
        KeltTagSetValues(KeltListFindTag(tags, TAG_Y_RESOLUTION), 0, KELT_RATIONAL, 1, y);
        if (!v.colorMap.empty())
            KeltTagSetValues(KeltListFindTag(tags, TAG_COLOR_MAP), 0, KELT_SHORT,
                             static_cast<uint32_t>(v.colorMap.size()), v.colorMap.data());
    }
    // Returns the number of bytes taken, or -1 on failure, in which case the status is in
    // document.Error().
    int32_t Write(const std::string& bytes) {
        return document.driver.PageWrite()(page, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    // Hands over count bytes at bytes, for a table that never reads them.
    int32_t WriteCount(const char* bytes, uint32_t count) {
        return document.driver.PageWrite()(page, bytes, count);
    }
    int32_t Close() { return document.driver.PageClose()(page); }
};

// Each byte goes through uint8_t, or a char such as 0xFF would be sign-extended over the other
// bytes. The top byte is widened to uint32_t before the shift, since 0x80 << 24 does not fit an
// int. The bytes 36 04 00 00 give 0x436 = 1078.
uint32_t Le32(const std::string& bytes, size_t at) {
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
           static_cast<uint8_t>(bytes[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}
uint32_t Le16(const std::string& bytes, size_t at) {
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8;
}

struct WriterCase {
    const char* name;
    PageValues values;
    // Always 54 plus 4 bytes for each table entry in these cases: 256 entries give 1078, 16 give
    // 118, 2 give 62 and none gives 54.
    uint32_t dataOffset;
    // Bits per sample times samples per pixel; the test also sizes its pixel data by it.
    uint32_t bitCount;
    uint32_t compression;
    // The header's count, which may differ from the entries really in the table: at 16 bits it is
    // 65536 while only two entries are written.
    uint32_t coloursUsed;
    // The dots per inch times 39.37 with the fraction dropped: 300 gives 11811, and 72 gives 2834
    // where the exact product is 2834.64.
    uint32_t xPixelsPerMetre;
    uint32_t yPixelsPerMetre;
    std::vector<std::array<uint8_t, 3>> table;  // expected entries (blue, green, red); empty: not checked
    int32_t readBack = 0;  // page open for reading the finished file
};

void PrintTo(const WriterCase& c, std::ostream* out) { *out << c.name; }

PageValues Values(std::function<void(PageValues&)> change) {
    PageValues values;
    change(values);
    return values;
}

// Lays the colours out as the ColorMap tag wants them, with the reds, the greens and the blues
// each in one run. In a run of 256 the green of entry 3 is at 259. The callback returns red,
// green, blue, the reverse of the order in the file's table.
std::vector<uint16_t> ColorMapOf(uint32_t run, std::function<std::array<uint16_t, 3>(uint32_t)> rgb) {
    std::vector<uint16_t> values(3 * run);
    for (uint32_t i = 0; i < run; ++i) {
        const auto c = rgb(i);
        values[i] = c[0], values[run + i] = c[1], values[2 * run + i] = c[2];
    }
    return values;
}

// Even grey steps from 0 to 255, or from 255 down to 0 when inverted: 16 entries step by 17 and
// 256 entries by 1. It needs at least two entries, because it divides by entries - 1.
std::vector<std::array<uint8_t, 3>> Ramp(uint32_t entries, bool inverted) {
    std::vector<std::array<uint8_t, 3>> table;
    for (uint32_t i = 0; i < entries; ++i) {
        uint8_t g = static_cast<uint8_t>(i * 255 / (entries - 1));
        if (inverted) g = static_cast<uint8_t>(255 - g);
        table.push_back({g, g, g});
    }
    return table;
}

class Writer : public testing::TestWithParam<WriterCase> {
protected:
    LoadedDriver driver;
    TempDir dir;
};

// Writes the case's page into the document name in two chunks, closes it and
// reads it back through the same instance.
void WriteAndReadBack(const LoadedDriver& driver, const WriterCase& c, const std::wstring& name,
                      const std::string& pixels) {
    // An ASSERT in this function ends only this function, so the test has to ask HasFatalFailure()
    // after each call.
    WrittenDocument written(driver, name);
    written.Set(c.values);
    // Half of the data may end inside a row: the 12 bytes of a 3 x 1 page are written as 6 and 6.
    // The headers may go out with the first chunk only; a second set would show up in the file
    // size.
    const std::string first = pixels.substr(0, pixels.size() / 2);
    ASSERT_EQ(written.Write(first), static_cast<int32_t>(first.size()));
    ASSERT_EQ(written.Write(pixels.substr(first.size())),
              static_cast<int32_t>(pixels.size() - first.size()));
    ASSERT_EQ(written.Close(), 0);
    EXPECT_EQ(driver.DocPageCount()(written.document.instance), 1);

    PageRecord* page = nullptr;
    // Opened on the instance that has just written the page, so the reader sees the file while
    // that document is still open.
    ASSERT_EQ(driver.PageOpen()(written.document.instance, &page, 0, KELBMP_PAGE_READ),
              c.readBack);
    // A case such as 16 bits writes a file that the reader refuses, so there are no tags or pixels
    // to compare.
    if (c.readBack != 0) return;
    KeltList tags = driver.PageTags()(page);
    EXPECT_EQ(TagValues(KeltListFindTag(tags, TAG_IMAGE_WIDTH)), std::vector<uint32_t>{c.values.width});
    EXPECT_EQ(TagValues(KeltListFindTag(tags, TAG_IMAGE_LENGTH)), std::vector<uint32_t>{c.values.height});
    EXPECT_EQ(written.document.ReadAll(page), pixels);
    driver.PageClose()(page);
}

// The page is written to a file and, alike, to a "mem:" block.
TEST_P(Writer, HeadersFollowTheTagsAndTheFileReadsBack) {
    const WriterCase& c = GetParam();
    const std::wstring path = dir.File(L"written.bmp");
    // The case name becomes part of the block's name, which keeps the cases apart. Building the
    // wstring from a char range widens character by character, which is enough for plain ASCII
    // names.
    const std::wstring block =
        StoredName(Storage::Memory, dir, L"writer/" + std::wstring(c.name, c.name + std::strlen(c.name)));
    // Serves only to work out the padded size of the pixel data. A row of 33 pixels at 1 bit takes
    // 5 bytes, padded to 8, so two rows make 16 bytes.
    BmpImage shape;
    shape.width = static_cast<int32_t>(c.values.width);
    shape.height = static_cast<int32_t>(c.values.height);
    shape.bitCount = static_cast<uint16_t>(c.bitCount);
    std::string pixels(shape.Stride() * shape.Rows(), '\0');
    // As 7 is odd, the pattern goes through 256 different bytes before it repeats, so moved or
    // swapped data does not match.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<char>(i * 7 + 1);
    WriteAndReadBack(driver, c, path, pixels);
    if (HasFatalFailure()) return;
    WriteAndReadBack(driver, c, block, pixels);
    if (HasFatalFailure()) return;
    // The block is compared after its document is gone, so it outlasts the document and has to be
    // removed by name below.
    EXPECT_TRUE(StoredBytes(Storage::Memory, block) == ReadWholeFile(path))
        << "the block differs from the file";
    RemoveStored(Storage::Memory, block);
    const std::string file = ReadWholeFile(path);
    ASSERT_EQ(file.size(), c.dataOffset + pixels.size());
    EXPECT_EQ(file.substr(0, 2), "BM");
    // Offsets 2 to 13 belong to the 14-byte file header. The 40-byte info header starts at 14 with
    // its own size, and ends at 54.
    EXPECT_EQ(Le32(file, 2), file.size()) << "file size";
    EXPECT_EQ(Le32(file, 6), 0u) << "reserved";
    EXPECT_EQ(Le32(file, 10), c.dataOffset);
    EXPECT_EQ(Le32(file, 14), 40u);
    EXPECT_EQ(Le32(file, 18), c.values.width);
    EXPECT_EQ(Le32(file, 22), c.values.height);
    EXPECT_EQ(Le16(file, 26), 1u) << "planes";
    EXPECT_EQ(Le16(file, 28), c.bitCount);
    EXPECT_EQ(Le32(file, 30), c.compression);
    // Expected to be 0 in each case, also in those that declare a compression.
    EXPECT_EQ(Le32(file, 34), 0u) << "image size";
    EXPECT_EQ(Le32(file, 38), c.xPixelsPerMetre);
    EXPECT_EQ(Le32(file, 42), c.yPixelsPerMetre);
    EXPECT_EQ(Le32(file, 46), c.coloursUsed);
    EXPECT_EQ(Le32(file, 50), 0u) << "colours important";
    for (size_t i = 0; i < c.table.size(); ++i) {
        // The table follows the two headers directly, 14 + 40 = 54, with blue, green, red and a
        // zero byte for each entry, so entry 1 starts at 58.
        const size_t at = 54 + 4 * i;
        EXPECT_EQ(static_cast<uint8_t>(file[at]), c.table[i][0]) << "entry " << i;
        EXPECT_EQ(static_cast<uint8_t>(file[at + 1]), c.table[i][1]) << "entry " << i;
        EXPECT_EQ(static_cast<uint8_t>(file[at + 2]), c.table[i][2]) << "entry " << i;
        EXPECT_EQ(file[at + 3], '\0') << "entry " << i;
    }
    // The pixels have to arrive as handed over, even in the compression rows: the tag changes the
    // header field, and the writer does not encode.
    EXPECT_EQ(file.substr(c.dataOffset), pixels);
}

const std::vector<WriterCase> kWriterCases = {
    {"rgb24_2x2", {}, 54, 24, 0, 0, 0, 0, {}},
    {"rgb24_odd_width_3x1", Values([](PageValues& v) { v.width = 3, v.height = 1; }), 54, 24, 0, 0, 0, 0, {}},
    {"palette8_from_color_map", Values([](PageValues& v) {
         v.samplesPerPixel = 1, v.photometric = KEL_PHOTOMETRIC_PALETTE;
         v.colorMap = ColorMapOf(256, [](uint32_t i) { return std::array<uint16_t, 3>{uint16_t(i << 8 | 0xFF), 0x12FF, uint16_t((255 - i) << 8)}; }); }),
     1078, 8, 0, 256, 0, 0, [] {
         std::vector<std::array<uint8_t, 3>> table;
         for (uint32_t i = 0; i < 256; ++i) table.push_back({uint8_t(255 - i), 0x12, uint8_t(i)});
         return table;
     }()},
    {"grey4_black_is_zero", Values([](PageValues& v) { v.bitsPerSample = 4, v.samplesPerPixel = 1, v.photometric = 1, v.width = 5; }),
     118, 4, 0, 16, 0, 0, Ramp(16, false)},
    {"grey4_white_is_zero", Values([](PageValues& v) { v.bitsPerSample = 4, v.samplesPerPixel = 1, v.photometric = 0; }),
     118, 4, 0, 16, 0, 0, Ramp(16, true)},
    {"grey8_black_is_zero", Values([](PageValues& v) { v.samplesPerPixel = 1, v.photometric = 1, v.width = 1, v.height = 1; }),
     1078, 8, 0, 256, 0, 0, Ramp(256, false)},
    {"binary_white_is_zero", Values([](PageValues& v) { v.bitsPerSample = 1, v.samplesPerPixel = 1, v.photometric = 0, v.width = 9; }),
     62, 1, 0, 2, 0, 0, {{255, 255, 255}, {0, 0, 0}}},
    {"binary_black_is_zero", Values([](PageValues& v) { v.bitsPerSample = 1, v.samplesPerPixel = 1, v.photometric = 1, v.width = 33; }),
     62, 1, 0, 2, 0, 0, {{0, 0, 0}, {255, 255, 255}}},
    {"depth16_white_and_black", Values([](PageValues& v) { v.bitsPerSample = 16, v.samplesPerPixel = 1, v.photometric = 3; }),
     62, 16, 0, 65536, 0, 0, {{255, 255, 255}, {0, 0, 0}}, ERR_BMP_BIT_DEPTH},  // written, not read
    // 32-bit pixels carry their own colours: no table, and colours used 0,
    // since 2 to the power of the depth does not fit the field.
    {"depth32_one_sample_has_no_table", Values([](PageValues& v) { v.bitsPerSample = 32, v.samplesPerPixel = 1, v.photometric = 3; }),
     54, 32, 0, 0, 0, 0, {}},
    {"bgrx32_as_the_reader_describes_it", Values([](PageValues& v) { v.samplesPerPixel = 4, v.photometric = KEL_PHOTOMETRIC_BGRX; }),
     54, 32, 0, 0, 0, 0, {}},
    // A 1-bit table that is not black and white stays writable, though the
    // driver's own reader refuses it.
    {"binary_coloured_palette", Values([](PageValues& v) {
         v.bitsPerSample = 1, v.samplesPerPixel = 1, v.photometric = KEL_PHOTOMETRIC_PALETTE;
         v.colorMap = {0xFF00, 0x1200, 0x8000, 0x3400, 0x0000, 0x5600}; }),
     62, 1, 0, 2, 0, 0, {{0x00, 0x80, 0xFF}, {0x56, 0x34, 0x12}}, ERR_BMP_COLOR_FORMAT},
    {"rle_at_8_writes_1", Values([](PageValues& v) { v.samplesPerPixel = 1, v.photometric = 1, v.compression = KEL_COMPRESSION_RLE; }),
     1078, 8, 1, 256, 0, 0, {}},
    {"rle_at_4_writes_2", Values([](PageValues& v) { v.bitsPerSample = 4, v.samplesPerPixel = 1, v.photometric = 1, v.compression = KEL_COMPRESSION_RLE; }),
     118, 4, 2, 16, 0, 0, {}},
    {"other_compression_writes_0", Values([](PageValues& v) { v.compression = 5; }), 54, 24, 0, 0, 0, 0, {}},
    {"resolution_300_and_150_over_2", Values([](PageValues& v) { v.xResolution = {300, 1}, v.yResolution = {150, 2}; }),
     54, 24, 0, 0, 11811, 2952, {}},
    {"resolution_72_and_96", Values([](PageValues& v) { v.xResolution = {72, 1}, v.yResolution = {96, 1}; }),
     54, 24, 0, 0, 2834, 3779, {}},
    {"resolution_zero_denominator_is_72", Values([](PageValues& v) { v.xResolution = {144, 0}, v.yResolution = {0, 0}; }),
     54, 24, 0, 0, 78, 0, {}},
    {"resolution_fraction_dropped", Values([](PageValues& v) { v.xResolution = {301, 2}, v.yResolution = {0x80000000u, 0xFFFFFFFFu}; }),
     54, 24, 0, 0, 5905, 21474836, {}},  // the one quotient that overflows wraps, without a fault
};

INSTANTIATE_TEST_SUITE_P(Pages, Writer, testing::ValuesIn(kWriterCases),
                         [](const auto& info) { return std::string(info.param.name); });

class WriterEdges : public testing::Test {
protected:
    LoadedDriver driver;
    TempDir dir;
    // Uses dir, so it has to stay declared after it; members are initialised in the order of their
    // declaration.
    std::wstring path = dir.File(L"edge.bmp");
};

// A close finishes a page only once a pixel byte follows its headers: a file
// of headers alone, or of no headers, is one no reader reads. The refused
// close writes nothing and leaves the page open, so that the host can still
// hand its bytes over and close again; a page it gives up goes with the
// instance.
TEST_F(WriterEdges, AClosedPageNeedsAPixelByteBehindItsHeaders) {
    for (const bool headers : {false, true}) {
        SCOPED_TRACE(headers ? "headers written by an empty write" : "nothing written");
        {
            WrittenDocument written(driver, path);
            written.Set(PageValues{});
            if (headers) {
                ASSERT_EQ(written.Write(""), 0);
            }
            EXPECT_EQ(written.Close(), ERR_BAD_FORMAT);
            EXPECT_EQ(written.document.Error(), ERR_BAD_FORMAT);
            EXPECT_EQ(driver.DocPageCount()(written.document.instance), 0);
            EXPECT_EQ(written.Close(), ERR_BAD_FORMAT) << "the page is still there to close";
        }
        EXPECT_EQ(ReadWholeFile(path).size(), headers ? 54u : 0u);
        {
            WrittenDocument written(driver, path);
            written.Set(PageValues{});
            if (headers) {
                ASSERT_EQ(written.Write(""), 0);
            }
            ASSERT_EQ(written.Close(), ERR_BAD_FORMAT);
            ASSERT_EQ(written.Write(std::string(16, 'p')), 16);
            ASSERT_EQ(written.Close(), 0);
            EXPECT_EQ(driver.DocPageCount()(written.document.instance), 1);
        }
        const std::string file = ReadWholeFile(path);
        ASSERT_EQ(file.size(), 70u);
        EXPECT_EQ(Le32(file, 2), 70u);
        EXPECT_EQ(Le32(file, 10), 54u);
    }
}

TEST_F(WriterEdges, AShorterRewriteAfterResetKeepsTheLongerSize) {
    {
        WrittenDocument written(driver, path);
        written.Set(PageValues{});
        ASSERT_EQ(written.Write(std::string(16, 'a')), 16);
        // The reset takes the page back to the start of its pixel data and does not cut the file,
        // so the next 8 bytes replace the first half of the 16.
        EXPECT_EQ(driver.PageReset()(written.page), 0);
        ASSERT_EQ(written.Write(std::string(8, 'b')), 8);
        ASSERT_EQ(written.Close(), 0);
    }
    const std::string file = ReadWholeFile(path);
    // 54 header bytes plus the 16 of the longer first write. The size field follows the file's
    // real length and not the bytes written since the reset.
    ASSERT_EQ(file.size(), 70u);
    EXPECT_EQ(Le32(file, 2), 70u);
    EXPECT_EQ(file.substr(54), std::string(8, 'b') + std::string(8, 'a'));
}

TEST_F(WriterEdges, WritePageTagsAreElevenEmptyTagsInOrder) {
    WrittenDocument written(driver, path);
    KeltList tags = driver.PageTags()(written.page);
    const uint32_t order[] = {TAG_COLOR_MAP_RUN, TAG_COLOR_MAP,       TAG_PHOTOMETRIC,
                              TAG_BITS_PER_SAMPLE, TAG_IMAGE_WIDTH,   TAG_IMAGE_LENGTH,
                              TAG_COMPRESSION,   TAG_ORIENTATION,     TAG_SAMPLES_PER_PIXEL,
                              TAG_X_RESOLUTION,  TAG_Y_RESOLUTION};
    ASSERT_EQ(KeltListGetCount(tags), 11);
    for (int32_t i = 0; i < 11; ++i) {
        KeltTag tag = KeltListGetTag(tags, i);
        EXPECT_EQ(KeltListFindTag(tags, order[i]), tag) << i;
        uint32_t count = 9;
        KeltTagGetCount(tag, &count);
        EXPECT_EQ(count, order[i] == TAG_PHOTOMETRIC ? 1u : 0u) << order[i];
    }
    EXPECT_EQ(TagValues(KeltListFindTag(tags, TAG_PHOTOMETRIC)), std::vector<uint32_t>{0});
}

TEST_F(WriterEdges, ReadingPageOneOfAnUnfinishedDocumentIsRefused) {
    WrittenDocument written(driver, path);
    PageRecord* page = nullptr;
    EXPECT_EQ(driver.PageOpen()(written.document.instance, &page, 1, KELBMP_PAGE_READ),
              ERR_NO_SUCH_PAGE);
    EXPECT_EQ(written.document.Error(), 0);
}

// A palette page whose ColorMap has no values yet: the first write fails
// with the tag library's status and writes no pixel data; once the host sets
// the ColorMap the same write succeeds and the file reads back.
TEST_F(WriterEdges, APaletteMissingAtTheFirstWriteIsTakenOnceSet) {
    {
        WrittenDocument written(driver, path);
        PageValues values;
        values.bitsPerSample = 1;
        values.samplesPerPixel = 1;
        values.photometric = KEL_PHOTOMETRIC_PALETTE;
        written.Set(values);
        const std::string rows(8, '\x80');  // two rows of one pixel each, padded
        // The missing ColorMap shows up here and not in Set, because the colour table is derived
        // at the first write.
        EXPECT_EQ(written.Write(rows), -1);
        EXPECT_LT(written.document.Error(), 0);
        // Three runs of two values: the first of each run is 0xFFFF and makes entry 0 white, the
        // second is 0 and makes entry 1 black.
        std::vector<uint16_t> map = {0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0};  // white, black
        KeltList tags = driver.PageTags()(written.page);
        KeltTagSetValues(KeltListFindTag(tags, TAG_COLOR_MAP), 0, KELT_SHORT, 6, map.data());
        ASSERT_EQ(written.Write(rows), 8);
        ASSERT_EQ(written.Close(), 0);
    }
    const std::string file = ReadWholeFile(path);
    // File header, info header, two table entries and one set of rows. Anything left behind by the
    // failed write would make the file longer or move the pixels.
    ASSERT_EQ(file.size(), 14u + 40u + 8u + 8u);
    EXPECT_EQ(Le32(file, 10), 62u);
    // The length is given explicitly because the text contains zero bytes, at which the string
    // would otherwise end.
    EXPECT_EQ(file.substr(54, 8), std::string("\xFF\xFF\xFF\0\0\0\0\0", 8));
    EXPECT_EQ(file.substr(62), std::string(8, '\x80'));
}

// Depths the colour table cannot index (16 bits and one sample) get a white
// and a black entry, and the page's PhotometricInterpretation then says
// white is zero.
TEST_F(WriterEdges, A16BitPageIsWhiteIsZeroAfterTheFirstWrite) {
    WrittenDocument written(driver, path);
    PageValues values;
    values.bitsPerSample = 16;
    values.samplesPerPixel = 1;
    // Starts from the opposite value, so the white-is-zero read below can only come from the
    // write.
    values.photometric = KEL_PHOTOMETRIC_BLACK_IS_ZERO;
    written.Set(values);
    // A row of two 16-bit pixels is 4 bytes and needs no padding, so the two rows make 8.
    ASSERT_EQ(written.Write(std::string(8, '\0')), 8);
    KeltList tags = driver.PageTags()(written.page);
    EXPECT_EQ(TagValues(KeltListFindTag(tags, TAG_PHOTOMETRIC)),
              std::vector<uint32_t>{KEL_PHOTOMETRIC_WHITE_IS_ZERO});
    ASSERT_EQ(written.Close(), 0);
    const std::string file = ReadWholeFile(path);
    EXPECT_EQ(Le16(file, 28), 16u);
    EXPECT_EQ(file.substr(54, 8), std::string("\xFF\xFF\xFF\0\0\0\0\0", 8));
}

// ---------------------------------------------------------------------------
// Pages BMP readers would not read as their tags describe them: the first
// write refuses them before the stream moves, every later write and the
// close refuse them again, and the created document stays empty.

struct RefusedCase {
    const char* name;
    PageValues values;
    int32_t status;  // what the first write records
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedPage : public testing::TestWithParam<RefusedCase> {
protected:
    LoadedDriver driver;
    TempDir dir;
};

TEST_P(RefusedPage, IsRefusedBeforeAnythingIsWritten) {
    const RefusedCase& c = GetParam();
    const std::wstring path = dir.File(L"refused.bmp");
    {
        WrittenDocument written(driver, path);
        written.Set(c.values);
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_EQ(written.Write(std::string(16, 'p')), -1) << attempt;
            EXPECT_EQ(written.document.Error(), c.status) << attempt;
        }
        EXPECT_EQ(written.Close(), ERR_BAD_FORMAT);
        EXPECT_EQ(driver.DocPageCount()(written.document.instance), 0);
    }
    EXPECT_EQ(ReadWholeFile(path), "") << "the created document holds no byte";
}

PageValues Palette(uint32_t bits, uint32_t samples) {
    PageValues v;
    v.bitsPerSample = bits, v.samplesPerPixel = samples, v.photometric = KEL_PHOTOMETRIC_PALETTE;
    v.colorMap.assign(3 * (size_t{1} << bits), 0x8000);
    return v;
}

PageValues Changed(PageValues v, std::function<void(PageValues&)> change) {
    change(v);
    return v;
}

const RefusedCase kRefusedCases[] = {
    // The tag library's own refusal, now before the headers instead of in the table.
    {"palette8_without_color_map", Changed(Palette(8, 1), [](PageValues& v) { v.colorMap.clear(); }), ERR_TAG_VALUE},
    {"palette8_color_map_a_value_short", Changed(Palette(8, 1), [](PageValues& v) { v.colorMap.pop_back(); }), ERR_TAG_VALUE},
    {"palette1_without_color_map", Changed(Palette(1, 1), [](PageValues& v) { v.colorMap.clear(); }), ERR_TAG_VALUE},
    // No run-length form: compression 3 would claim colour masks.
    {"rle_at_1", Changed(Palette(1, 1), [](PageValues& v) { v.compression = KEL_COMPRESSION_RLE; }), ERR_BAD_FORMAT},
    {"rle_at_16", Values([](PageValues& v) { v.bitsPerSample = 16, v.samplesPerPixel = 1, v.compression = KEL_COMPRESSION_RLE; }), ERR_BAD_FORMAT},
    {"rle_at_24", Values([](PageValues& v) { v.compression = KEL_COMPRESSION_RLE; }), ERR_BAD_FORMAT},
    {"rle_at_32", Values([](PageValues& v) { v.samplesPerPixel = 4, v.photometric = KEL_PHOTOMETRIC_BGRX, v.compression = KEL_COMPRESSION_RLE; }), ERR_BAD_FORMAT},
    // A palette depth whose table has entries for BitsPerSample alone.
    {"bits4_samples2", Palette(4, 2), ERR_BAD_FORMAT},
    {"bits2_samples4", Palette(2, 4), ERR_BAD_FORMAT},
    {"bits1_samples8", Palette(1, 8), ERR_BAD_FORMAT},
    {"bits2_samples2", Palette(2, 2), ERR_BAD_FORMAT},
    {"bits1_samples4", Palette(1, 4), ERR_BAD_FORMAT},
    // Depths no reader takes.
    {"depth_0", Values([](PageValues& v) { v.bitsPerSample = 0, v.samplesPerPixel = 1; }), ERR_BAD_FORMAT},
    {"depth_2", Palette(2, 1), ERR_BAD_FORMAT},
    {"depth_12", Values([](PageValues& v) { v.bitsPerSample = 12, v.samplesPerPixel = 1; }), ERR_BAD_FORMAT},
    {"depth_64", Values([](PageValues& v) { v.bitsPerSample = 16, v.samplesPerPixel = 4; }), ERR_BAD_FORMAT},
    {"depth_65537_is_1_in_16_bits", Values([](PageValues& v) { v.bitsPerSample = 65537, v.samplesPerPixel = 1, v.photometric = 0; }), ERR_BAD_FORMAT},
    // A width the signed field holds as negative.
    {"width_2_to_31", Values([](PageValues& v) { v.width = 0x80000000u; }), ERR_BAD_FORMAT},
    {"width_2_to_32_minus_1", Values([](PageValues& v) { v.width = 0xFFFFFFFFu; }), ERR_BAD_FORMAT},
};

INSTANTIATE_TEST_SUITE_P(Pages, RefusedPage, testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A negative ImageLength stays how a host asks for top-down rows: written as
// given, and read back as the height with Orientation 1.
TEST_F(WriterEdges, ANegativeHeightIsWrittenAsGiven) {
    const std::string rows(24, 'r');  // 3 rows of 2 pixels, padded
    {
        WrittenDocument written(driver, path);
        written.Set(Values([](PageValues& v) { v.height = static_cast<uint32_t>(-3); }));
        ASSERT_EQ(written.Write(rows), 24);
        ASSERT_EQ(written.Close(), 0);
        PageRecord* page = nullptr;
        ASSERT_EQ(driver.PageOpen()(written.document.instance, &page, 0, KELBMP_PAGE_READ), 0);
        KeltList tags = driver.PageTags()(page);
        EXPECT_EQ(TagValues(KeltListFindTag(tags, TAG_IMAGE_LENGTH)), std::vector<uint32_t>{3});
        EXPECT_EQ(TagValues(KeltListFindTag(tags, TAG_ORIENTATION), KELT_SHORT),
                  std::vector<uint32_t>{KEL_ORIENTATION_TOP_DOWN});
        EXPECT_EQ(written.document.ReadAll(page), rows);
        driver.PageClose()(page);
    }
    EXPECT_EQ(static_cast<int32_t>(Le32(ReadWholeFile(path), 22)), -3);
}

// The driver's own description of a 32-bit page, written back as read: a
// 32-bit page without a colour table that reads back with the same tags and
// bytes.
TEST_F(WriterEdges, AThirtyTwoBitPageWrittenWithItsOwnTagsReadsBackAlike) {
    BmpImage image;
    image.width = 3;
    image.bitCount = 32;
    image.xPixelsPerMetre = image.yPixelsPerMetre = 2835;
    image.pixels = std::string("0123456789abcdefghijklmn", 24);
    const std::wstring source = dir.File(L"source.bmp");
    ASSERT_TRUE(WriteWholeFile(source, image.Bytes()));

    auto readPage = [&](const std::wstring& name, std::vector<TagEntry>& tags, std::string& bytes) {
        DocumentFixture document(driver, name);
        ASSERT_EQ(document.Open(), 0);
        PageRecord* page = nullptr;
        ASSERT_EQ(driver.PageOpen()(document.instance, &page, 0, KELBMP_PAGE_READ), 0);
        tags = DumpTags(driver.PageTags()(page));
        bytes = document.ReadAll(page);
        driver.PageClose()(page);
    };
    std::vector<TagEntry> first, second;
    std::string bytes, again;
    readPage(source, first, bytes);
    if (HasFatalFailure()) return;
    EXPECT_EQ(PageTagsFrom(first).photometric, KEL_PHOTOMETRIC_BGRX);
    {
        WrittenDocument written(driver, path);
        uint32_t refused = 0;
        ASSERT_EQ(SetPageTags(driver.PageTags()(written.page), PageTagsFrom(first), refused), 0);
        ASSERT_EQ(written.Write(bytes), 24);
        ASSERT_EQ(written.Close(), 0);
    }
    const std::string file = ReadWholeFile(path);
    EXPECT_EQ(Le32(file, 10), 54u) << "no colour table";
    EXPECT_EQ(Le16(file, 28), 32u);
    EXPECT_EQ(Le32(file, 30), 0u) << "uncompressed";
    EXPECT_EQ(Le32(file, 46), 0u) << "colours used";
    readPage(path, second, again);
    if (HasFatalFailure()) return;
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i].number, first[i].number) << i;
        EXPECT_EQ(second[i].fieldType, first[i].fieldType) << first[i].number;
        EXPECT_EQ(second[i].values, first[i].values) << first[i].number;
    }
    EXPECT_EQ(again, bytes);
}

// A stream whose positions reach near 2 GiB without a file behind them: it
// keeps the bytes of writes that end within its first KB (the headers) and
// only counts the others, whose bytes it never reads. Positions are 64-bit,
// so a write past 2 GiB would show as a length beyond it.
struct HoleStream {
    static constexpr int64_t kKept = 1024;
    std::string head = std::string(kKept, '\0');
    int64_t position = 0;
    int64_t length = 0;
    uint32_t writes = 0;
};
// The table holds plain functions and the test looks at the stream from outside, so the state is
// shared here. HoleCreate starts it afresh, so only one such document can be in use at a time.
HoleStream hole;

// The handle is the constant 1, and the functions below ignore it, as there is just one stream.
int32_t KEL_IO_CALL HoleCreate(const void*, uint32_t, uint32_t, uint32_t, uint32_t) {
    hole = HoleStream{};
    return 1;
}
int32_t KEL_IO_CALL HoleOpen(const void*, uint32_t, uint32_t, const void*, uint32_t) {
    return ERR_CANNOT_OPEN;
}
int32_t KEL_IO_CALL HoleClose(int32_t) { return 0; }
int32_t KEL_IO_CALL HoleWrite(int32_t, const void* bytes, uint32_t count) {
    ++hole.writes;
    // Compares the end of the write, not its start: a write that begins in the kept part but ends
    // beyond it is counted and not copied.
    if (hole.position + count <= HoleStream::kKept)
        std::memcpy(&hole.head[static_cast<size_t>(hole.position)], bytes, count);
    hole.position += count;
    // The length only grows, so going back to fill in the file header at close does not shorten
    // it.
    hole.length = std::max(hole.length, hole.position);
    return 0;
}
int32_t KEL_IO_CALL HoleRead(int32_t, void*, uint32_t) { return -1; }
// Origins 0, 1 and 2 count from the start, the current position and the end. The sum is made in 64
// bits, and a target below 0 or above 2 GiB - 1 is refused before the position moves, since the
// return value has to fit an int32_t.
int32_t KEL_IO_CALL HoleSeek(int32_t, int32_t offset, uint32_t origin) {
    const int64_t from[] = {0, hole.position, hole.length};
    const int64_t target = (origin <= 2 ? from[origin] : 0) + offset;
    if (target < 0 || target > 0x7FFFFFFF) return ERR_SEEK_FAILED;
    hole.position = target;
    return static_cast<int32_t>(target);
}

// The entries are positional, so their order has to match the members of KelIOFns.
const KelIOFns kHoleTable = {KEL_IO_WIDE, 0,        HoleCreate, nullptr, HoleOpen,
                             HoleClose,   HoleWrite, HoleRead,   HoleSeek, {0, 0, 0, 0}, 0};

constexpr int64_t kLargestFile = 0x7FFFFFFF;  // 2 GiB - 1: the largest file a stream can position in

struct FarWriteCase {
    const char* name;
    uint32_t first;  // bytes of the first write, behind the 54 header bytes
    uint32_t next;   // bytes of the write that follows it
    bool refused;    // the second write would end past 2 GiB - 1
};

// 2147483647 - 54 - 10 = 2147483583. After the headers and a first write of this size the stream
// stands at 2147483637, so 10 more bytes end exactly at the limit and 11 go one past it.
constexpr uint32_t kRoomForTen = static_cast<uint32_t>(kLargestFile - 54 - 10);

// The two huge counts would slip through narrower sums: as int32_t they are negative, and 54 + 16
// + 0xFFFFFFFF wraps to 69 in 32 bits.
const FarWriteCase kFarWrites[] = {
    {"ends_at_2GiB_minus_1", kRoomForTen, 10, false},
    {"would_end_at_2GiB", kRoomForTen, 11, true},
    {"count_of_2GiB", 16, 0x80000000u, true},
    {"count_of_4GiB_minus_1", 16, 0xFFFFFFFFu, true},
};

class FarWrite : public testing::TestWithParam<FarWriteCase> {};

// The writer refuses bytes that would take the file to 2 GiB: the driver
// could not open it again. Nothing reaches the table, the page takes bytes
// that still fit, and the file's size at close is one the driver can read.
TEST_P(FarWrite, NoFileOf2GiBOrMoreIsWritten) {
    const FarWriteCase& c = GetParam();
    LoadedDriver driver;
    // Far smaller than most counts passed with it. That works because a write ending past the
    // first KB is never copied, a refused one never gets to HoleWrite, and the remaining ones are
    // at most 16 bytes.
    static const char bytes[16] = {};
    // The smaller of 16 and the room left after the first write: 10 behind kRoomForTen, 16 behind
    // a first write of 16.
    const uint32_t fitting =
        static_cast<uint32_t>(std::min<int64_t>(16, kLargestFile - 54 - c.first));
    {
        WrittenDocument written(driver, L"C:\\hole.bmp", &kHoleTable);
        written.Set(PageValues{});
        ASSERT_EQ(written.WriteCount(bytes, c.first), static_cast<int32_t>(c.first));
        // Taken after the first write, so the writes for the headers are already counted and only
        // the refused one could change it.
        const uint32_t writesBefore = hole.writes;
        if (c.refused) {
            EXPECT_EQ(written.WriteCount(bytes, c.next), -1);
            EXPECT_EQ(written.document.Error(), ERR_WRITE_FAILED);
            EXPECT_EQ(hole.writes, writesBefore) << "nothing reached the table";
            // The page has to remain usable after a refusal and go on at the same position, which
            // the length checked below confirms.
            EXPECT_EQ(written.WriteCount(bytes, fitting), static_cast<int32_t>(fitting));
        } else {
            EXPECT_EQ(written.WriteCount(bytes, c.next), static_cast<int32_t>(c.next));
        }
        EXPECT_EQ(written.Close(), 0);
    }
    // c.first is widened before the sum so that it is made in 64 bits. With kRoomForTen and 10
    // more bytes it is 2147483647, the limit itself.
    EXPECT_EQ(hole.length, 54 + int64_t{c.first} + (c.refused ? fitting : c.next));
    EXPECT_LE(hole.length, kLargestFile);
    // The size field lies within the kept first KB, so the value filled in at close can be read
    // from head.
    EXPECT_EQ(Le32(hole.head, 2), static_cast<uint32_t>(hole.length)) << "the size at close";
}

// A first call whose bytes would take the file past 2 GiB - 1 is refused
// before any header is written, and the page then takes bytes that fit.
TEST(FarFirstWrite, IsRefusedBeforeAnyHeader) {
    LoadedDriver driver;
    static const char bytes[16] = {};
    {
        WrittenDocument written(driver, L"C:\\hole.bmp", &kHoleTable);
        written.Set(PageValues{});
        EXPECT_EQ(written.WriteCount(bytes, static_cast<uint32_t>(kLargestFile - 54 + 1)), -1);
        EXPECT_EQ(written.document.Error(), ERR_WRITE_FAILED);
        EXPECT_EQ(hole.writes, 0u) << "no header reached the table";
        EXPECT_EQ(hole.length, 0);
        EXPECT_EQ(written.WriteCount(bytes, 16), 16);
        EXPECT_EQ(written.Close(), 0);
    }
    EXPECT_EQ(hole.length, 54 + 16);
    EXPECT_EQ(Le32(hole.head, 2), 70u);
}

INSTANTIATE_TEST_SUITE_P(Positions, FarWrite, testing::ValuesIn(kFarWrites),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
