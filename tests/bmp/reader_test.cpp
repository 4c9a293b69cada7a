// The header reader and the tags of a page opened for reading, case by case,
// on small BMP images written to real files and read through the loaded DLL.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "support/document_fixture.h"
#include "support/temp_dir.h"
#include "tools/hostkit/bmp_builder.h"
#include "tools/hostkit/page_tags.h"

namespace {

// What the page's tags must say: each single-valued tag of the record with
// one value, the resolutions when hasResolution (else neither tag), and of
// the ColorMap its count and some of its values (kAbsent: no ColorMap tag).
constexpr uint32_t kAbsent = 0xFFFFFFFF;
// A default-built value expects no ColorMap. Rows with an error status pass {} here, and the test
// returns before it compares any of it.
struct PageExpect {
    PageTags tags;
    // Number of values in the whole ColorMap tag, all three colour runs together, so a run of 256
    // means 768. It is not the number of entries the file stores. While it is kAbsent the values
    // below are not looked at.
    uint32_t colorMapCount = kAbsent;
    // The map holds all reds, then all greens, then all blues, so the red, green and blue of entry
    // i stand at i, run + i and 2 * run + i. Each palette byte is widened to 16 bits by
    // multiplying with 257: 0x13 becomes 0x1313. Only the listed indexes are compared, and each
    // must be below colorMapCount.
    std::map<uint32_t, uint32_t> colorMapValues;  // index -> value
};

// One row of the tables below: how to build the file, the status that opening it must give, and
// what its page must then say.
struct ReaderCase {
    // Becomes the last part of the test's name, so it holds only letters, digits and underscores
    // and must be unique within its table.
    const char* name;
    // A function and not a finished image, so that the bytes are built when the case runs and not
    // for each row while the tables are set up.
    std::function<BmpImage()> image;
    // 0 when the file must be accepted. The same value is expected twice: as the result of the
    // open and from the error call that follows it.
    int32_t status;
    // Compared only when status is 0.
    PageExpect page;
};

// googletest finds this through the namespace of ReaderCase. Without it, a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.name; }

// Changes a default image, so a row names only what sets it apart. As info_40 shows by changing
// nothing, the default must read as a 24-bit, 2 by 2, bottom-up picture without resolution tags.
BmpImage Image(std::function<void(BmpImage&)> change) {
    BmpImage image;
    change(image);
    return image;
}

// The entries are in file order: blue, green, red. {10, 20, 30} therefore reads back as red 30 *
// 257, green 20 * 257 and blue 10 * 257.
std::vector<std::array<uint8_t, 3>> Palette(std::initializer_list<std::array<uint8_t, 3>> entries) {
    return entries;
}

// googletest makes a new fixture for each case, so no case sees the driver object or folder of
// another. The document is a local of the test body and is destroyed before both members; of
// these, dir goes first and driver last.
class Reader : public testing::TestWithParam<ReaderCase> {
protected:
    LoadedDriver driver;
    TempDir dir;
};

// Expects one tag to be missing or to hold exactly one value. The ASSERT lines leave only this
// helper, so the test goes on to the next tag after a failure here.
void ExpectValue(KeltList tags, uint32_t number, uint32_t expected, uint32_t fieldType = KELT_LONG) {
    KeltTag tag = KeltListFindTag(tags, number);
    // kAbsent doubles as a value, so a tag that really held 0xFFFFFFFF could not be expected. The
    // largest width in the tables, 0x7FFFFFFF, stays clear of it.
    if (expected == kAbsent) {
        EXPECT_EQ(tag, nullptr) << "tag " << number;
        return;
    }
    ASSERT_NE(tag, nullptr) << "tag " << number;
    const std::vector<uint32_t> values = TagValues(tag, fieldType);
    // Must come before values[0], which would read past the end of an empty vector. It also
    // catches a tag with more than one value.
    ASSERT_EQ(values.size(), 1u) << "tag " << number;
    EXPECT_EQ(values[0], expected) << "tag " << number;
}

// Like ExpectValue, but for a RATIONAL tag, whose single value fills two words.
void ExpectResolution(KeltList tags, uint32_t number, uint32_t dpi) {
    KeltTag tag = KeltListFindTag(tags, number);
    if (dpi == kAbsent) {
        EXPECT_EQ(tag, nullptr) << "tag " << number;
        return;
    }
    ASSERT_NE(tag, nullptr) << "tag " << number;
    uint32_t rational[2] = {};
    ASSERT_EQ(KeltTagGetValues(tag, 0, KELT_RATIONAL, 1, rational), 0);
    EXPECT_EQ(rational[0], dpi) << "tag " << number;
    // The denominator must be 1, so the fraction is compared as written and not by its quotient:
    // 144/2 would fail where 72/1 is wanted.
    EXPECT_EQ(rational[1], 1u) << "tag " << number;
}

// Writes the image to a file, opens it through the driver and checks the status. For an accepted
// file it then opens page 0 and compares the tags in turn: single values, resolutions, ColorMap,
// and last the flags of the whole list.
TEST_P(Reader, OpensWithTheStatusAndTagsTheRulesGive) {
    const ReaderCase& c = GetParam();
    const std::wstring path = dir.File(L"case.bmp");
    // Stops here if the file cannot be written, so that a disk problem does not look like a
    // refusal by the reader.
    ASSERT_TRUE(WriteWholeFile(path, c.image().Bytes()));
    DocumentFixture document(driver, path);
    // Has to be an ASSERT: after an unexpected refusal the page calls below would work on a
    // document that did not open.
    ASSERT_EQ(document.Open(), c.status);
    EXPECT_EQ(document.Error(), c.status);
    // A refused file has no page to look at, so for these rows the test ends with the two status
    // checks.
    if (c.status != 0) return;

    PageRecord* page = nullptr;
    ASSERT_EQ(driver.PageOpen()(document.instance, &page, 0, KELBMP_PAGE_READ), 0);
    KeltList tags = driver.PageTags()(page);
    const PageExpect& e = c.page;
    // field.field is a pointer to a member of PageTags, so the loop covers each single-valued tag
    // in kPageTagFields without naming it. Orientation is the one read as SHORT; the others are
    // read as LONG.
    for (const PageTagField& field : kPageTagFields)
        ExpectValue(tags, field.number, e.tags.*field.field,
                    field.number == TAG_ORIENTATION ? KELT_SHORT : KELT_LONG);
    // Only the numerator is passed on, since ExpectResolution itself insists on the denominator 1.
    // Without hasResolution, both tags must be missing.
    ExpectResolution(tags, TAG_X_RESOLUTION, e.tags.hasResolution ? e.tags.xResolution[0] : kAbsent);
    ExpectResolution(tags, TAG_Y_RESOLUTION, e.tags.hasResolution ? e.tags.yResolution[0] : kAbsent);
    KeltTag colorMap = KeltListFindTag(tags, TAG_COLOR_MAP);
    if (e.colorMapCount == kAbsent) {
        EXPECT_EQ(colorMap, nullptr);
    } else {
        ASSERT_NE(colorMap, nullptr);
        const std::vector<uint32_t> values = TagValues(colorMap, KELT_SHORT);
        // Checked before the values, because at() below throws for an index past the end.
        ASSERT_EQ(values.size(), e.colorMapCount);
        for (const auto& [index, value] : e.colorMapValues)
            EXPECT_EQ(values.at(index), value) << "ColorMap value " << index;
    }
    // Whatever else the list holds, no tag of it keeps flag 4: the reader clears
    // it on every tag of a page opened for reading. (The tags named above are
    // checked one by one; the list is not checked for tags beyond them.)
    const int32_t count = KeltListGetCount(tags);
    // Goes by position and not by tag number, so tags that no check above names are covered too.
    for (int32_t i = 0; i < count; ++i) {
        uint32_t flags = 0;
        KeltTagGetFlags(KeltListGetTag(tags, i), &flags);
        EXPECT_EQ(flags & KELT_FLAG_CLEARED_ON_READ, 0u);
    }
    driver.PageClose()(page);
}

// What a 24-bit picture must give: three samples of 8 bits each, uncompressed, bottom-up.
// colorMapCount stays kAbsent, so a ColorMap tag would be a failure. The length is the height
// without its sign; a top-down row changes only the orientation.
PageExpect Rgb24(uint32_t width, uint32_t length) {
    PageExpect e;
    PageTags& t = e.tags;
    t.colorMapRun = 0, t.photometric = KEL_PHOTOMETRIC_BGR, t.bitsPerSample = 8, t.samplesPerPixel = 3;
    t.width = width, t.height = length, t.compression = KEL_COMPRESSION_NONE;
    t.orientation = KEL_ORIENTATION_BOTTOM_UP;
    return e;
}

// What a 2 by 2 picture with a colour table must give: one sample of `bits` bits per pixel, the
// rest as in Rgb24. `run` is the length of one colour's part of the map after widening, not the
// number of colours in the file: 12 colours are expected as a run of 16.
PageExpect Paletted(uint32_t bits, uint32_t run, uint32_t photometric) {
    PageExpect e = Rgb24(2, 2);
    PageTags& t = e.tags;
    t.colorMapRun = run, t.photometric = photometric, t.bitsPerSample = bits, t.samplesPerPixel = 1;
    // Red, green and blue have a run each: 16 gives 48 values, 256 gives 768, and the single-entry
    // case gives 3.
    e.colorMapCount = 3 * run;
    return e;
}

// Both resolutions, in whole dots per inch.
void SetDpi(PageExpect& e, uint32_t x, uint32_t y) {
    // The flag matters as much as the numbers: without it the test would expect both resolution
    // tags to be missing.
    e.tags.hasResolution = true;
    e.tags.xResolution[0] = x, e.tags.xResolution[1] = 1;
    e.tags.yResolution[0] = y, e.tags.yResolution[1] = 1;
}

// Works on its own copy and returns it, so a row can adjust an expectation inside the table's
// initialiser.
PageExpect With(PageExpect e, std::function<void(PageExpect&)> change) {
    change(e);
    return e;
}

// One or more files for each header size the reader must accept: 12, 40, 64, 108 and 124 bytes. In
// the first row, index 256 + 7 is the green of entry 7, hence 7 * 257 = 0x0707.
const std::vector<ReaderCase> kHeaderForms = {
    {"core_12_8bit", [] { return Image([](BmpImage& b) { b.headerSize = 12, b.bitCount = 8, b.palette = GreyPalette(256); }); },
     0, With(Paletted(8, 256, KEL_PHOTOMETRIC_PALETTE), [](PageExpect& e) { e.colorMapValues = {{255, 0xFFFF}, {256 + 7, 0x0707}}; })},
    {"core_12_24bit_no_table", [] { return Image([](BmpImage& b) { b.headerSize = 12; }); }, 0, Rgb24(2, 2)},
    {"core_has_no_resolution", [] { return Image([](BmpImage& b) { b.headerSize = 12, b.xPixelsPerMetre = 2835; }); }, 0, Rgb24(2, 2)},
    {"info_40", [] { return Image([](BmpImage&) {}); }, 0, Rgb24(2, 2)},
    {"os2_64", [] { return Image([](BmpImage& b) { b.headerSize = 64, b.bitCount = 8, b.palette = GreyPalette(256); }); },
     0, With(Paletted(8, 256, KEL_PHOTOMETRIC_PALETTE), [](PageExpect& e) { e.colorMapValues = {{9, 0x0909}}; })},
    {"v4_108", [] { return Image([](BmpImage& b) { b.headerSize = 108, b.width = 3, b.height = 5; }); }, 0, Rgb24(3, 5)},
    // The colour table of a 124-byte header starts at offset 138.
    {"v5_124_table_at_138", [] { return Image([](BmpImage& b) {
         // The two entries differ in every byte, so a table read from a wrong offset, or with its
         // colours swapped, gives other values.
         b.headerSize = 124, b.bitCount = 4, b.palette = Palette({{1, 2, 3}, {0x80, 0x81, 0x82}}), b.coloursUsed = 2; }); },
     0, With(Paletted(4, 16, KEL_PHOTOMETRIC_PALETTE), [](PageExpect& e) {
         // With a run of 16, entry 1 has its red 0x82 at 1, its green 0x81 at 17 and its blue 0x80
         // at 33, each byte doubled. Index 2 lies past the two stored entries and must be 0.
         e.colorMapValues = {{0, 0x0303}, {16, 0x0202}, {32, 0x0101}, {1, 0x8282}, {17, 0x8181}, {33, 0x8080}, {2, 0}}; })},
};

// How many colours are read. With both counts 0 a table has 2 to the power of the bit depth
// entries; otherwise the larger count decides. More than 256 is refused, but 256 is accepted even
// for 4 bits, where the pixels can reach only 16. The last rows show compression 1 and 3 both
// reported as KEL_COMPRESSION_RLE.
const std::vector<ReaderCase> kColours = {
    {"8bit_used_0_important_0_has_256", [] { return Image([](BmpImage& b) { b.bitCount = 8, b.palette = GreyPalette(256); }); },
     0, Paletted(8, 256, KEL_PHOTOMETRIC_PALETTE)},
    {"8bit_used_12_important_20_has_20", [] { return Image([](BmpImage& b) {
         // Entry 19 is the last of 20 and must be read (19 * 257 = 0x1313), which would not happen
         // if coloursUsed, 12, decided. Index 20 is filled up with 0.
         b.bitCount = 8, b.coloursUsed = 12, b.coloursImportant = 20, b.palette = GreyPalette(20); }); },
     0, With(Paletted(8, 256, KEL_PHOTOMETRIC_PALETTE), [](PageExpect& e) { e.colorMapValues = {{19, 0x1313}, {20, 0}}; })},
    {"8bit_used_256_important_0", [] { return Image([](BmpImage& b) { b.bitCount = 8, b.coloursUsed = 256, b.palette = GreyPalette(256); }); },
     0, Paletted(8, 256, KEL_PHOTOMETRIC_PALETTE)},
    {"8bit_used_300_refused", [] { return Image([](BmpImage& b) { b.bitCount = 8, b.coloursUsed = 300, b.palette = GreyPalette(300); }); },
     ERR_BAD_FORMAT, {}},
    {"8bit_important_257_refused", [] { return Image([](BmpImage& b) { b.bitCount = 8, b.coloursImportant = 257, b.palette = GreyPalette(257); }); },
     ERR_BAD_FORMAT, {}},
    {"4bit_used_256_reads_all", [] { return Image([](BmpImage& b) { b.bitCount = 4, b.coloursUsed = 256, b.palette = GreyPalette(256); }); },
     0, With(Paletted(4, 256, KEL_PHOTOMETRIC_PALETTE), [](PageExpect& e) { e.colorMapValues = {{255, 0xFFFF}}; })},
    {"4bit_12_colours", [] { return Image([](BmpImage& b) { b.bitCount = 4, b.coloursUsed = 12, b.palette = GreyPalette(12); }); },
     0, With(Paletted(4, 16, KEL_PHOTOMETRIC_PALETTE), [](PageExpect& e) { e.colorMapValues = {{11, 0x0B0B}, {12, 0}, {15, 0}, {16 + 11, 0x0B0B}}; })},
    // The colour map's run at both sides of each widening: 2-15 entries make
    // a run of 16, 17-255 one of 256, and 16 and 256 stay as they are.
    {"4bit_15_colours_run_16", [] { return Image([](BmpImage& b) { b.bitCount = 4, b.coloursUsed = 15, b.palette = GreyPalette(15); }); },
     0, Paletted(4, 16, KEL_PHOTOMETRIC_PALETTE)},
    {"8bit_16_colours_run_16", [] { return Image([](BmpImage& b) { b.bitCount = 8, b.coloursUsed = 16, b.palette = GreyPalette(16); }); },
     0, Paletted(8, 16, KEL_PHOTOMETRIC_PALETTE)},
    {"8bit_17_colours_run_256", [] { return Image([](BmpImage& b) { b.bitCount = 8, b.coloursUsed = 17, b.palette = GreyPalette(17); }); },
     0, With(Paletted(8, 256, KEL_PHOTOMETRIC_PALETTE), [](PageExpect& e) { e.colorMapValues = {{16, 0x1010}, {17, 0}, {256 + 16, 0x1010}}; })},
    {"8bit_255_colours_run_256", [] { return Image([](BmpImage& b) { b.bitCount = 8, b.coloursUsed = 255, b.palette = GreyPalette(255); }); },
     0, With(Paletted(8, 256, KEL_PHOTOMETRIC_PALETTE), [](PageExpect& e) { e.colorMapValues = {{254, 0xFEFE}, {255, 0}, {512 + 254, 0xFEFE}}; })},
    // 24 and 32 bits never read a colour table, whatever the counts say.
    {"24bit_used_256_no_table", [] { return Image([](BmpImage& b) { b.coloursUsed = 256, b.dataOffset = 54 + 1024; }); }, 0, Rgb24(2, 2)},
    {"32bit_bgrx", [] { return Image([](BmpImage& b) { b.bitCount = 32, b.coloursImportant = 9; }); },
     0, With(Rgb24(2, 2), [](PageExpect& e) { e.tags.photometric = KEL_PHOTOMETRIC_BGRX, e.tags.samplesPerPixel = 4; })},
    {"32bit_bitfields_compression_3", [] { return Image([](BmpImage& b) { b.bitCount = 32, b.compression = 3, b.dataOffset = 54 + 12; }); },
     0, With(Rgb24(2, 2), [](PageExpect& e) { e.tags.photometric = KEL_PHOTOMETRIC_BGRX, e.tags.samplesPerPixel = 4, e.tags.compression = KEL_COMPRESSION_RLE; })},
    {"8bit_rle8", [] { return Image([](BmpImage& b) { b.bitCount = 8, b.compression = 1, b.palette = GreyPalette(256), b.pixels = std::string("\x02\x05\x00\x01", 4); }); },
     0, With(Paletted(8, 256, KEL_PHOTOMETRIC_PALETTE), [](PageExpect& e) { e.tags.compression = KEL_COMPRESSION_RLE; })},
};

// A 1-bit file with two entries must have exactly black and white, in either order; even 254 in a
// single byte is refused. The order picks the photometric: white first gives WHITE_IS_ZERO, black
// first BLACK_IS_ZERO. At 4 and 8 bits, two entries that are not black and white are no error but
// an ordinary palette.
const std::vector<ReaderCase> kBlackAndWhite = {
    {"1bit_white_black", [] { return Image([](BmpImage& b) { b.bitCount = 1, b.palette = Palette({{255, 255, 255}, {0, 0, 0}}); }); },
     0, With(Paletted(1, 16, KEL_PHOTOMETRIC_WHITE_IS_ZERO), [](PageExpect& e) {
         // The two entries are widened to a run of 16, so white stands at 0, 16 and 32 and black
         // right after each.
         e.colorMapValues = {{0, 0xFFFF}, {1, 0}, {16, 0xFFFF}, {17, 0}, {32, 0xFFFF}, {33, 0}}; })},
    {"1bit_black_white", [] { return Image([](BmpImage& b) { b.bitCount = 1, b.palette = Palette({{0, 0, 0}, {255, 255, 255}}); }); },
     0, Paletted(1, 16, KEL_PHOTOMETRIC_BLACK_IS_ZERO)},
    {"1bit_black_dark_grey_refused", [] { return Image([](BmpImage& b) { b.bitCount = 1, b.palette = Palette({{0, 0, 0}, {64, 64, 64}}); }); },
     ERR_BMP_COLOR_FORMAT, {}},
    {"1bit_black_almost_white_refused", [] { return Image([](BmpImage& b) { b.bitCount = 1, b.palette = Palette({{0, 0, 0}, {255, 255, 254}}); }); },
     ERR_BMP_COLOR_FORMAT, {}},
    {"1bit_one_entry_not_checked", [] { return Image([](BmpImage& b) { b.bitCount = 1, b.coloursUsed = 1, b.palette = Palette({{10, 20, 30}}); }); },
     0, With(Paletted(1, 1, KEL_PHOTOMETRIC_BLACK_IS_ZERO), [](PageExpect& e) { e.colorMapValues = {{0, 30 * 257}, {1, 20 * 257}, {2, 10 * 257}}; })},
    {"1bit_core_colour_pair_refused", [] { return Image([](BmpImage& b) { b.headerSize = 12, b.bitCount = 1, b.palette = Palette({{0, 0, 255}, {255, 255, 255}}); }); },
     ERR_BMP_COLOR_FORMAT, {}},
    // The two-entry rule of the photometric looks at the palette, not the depth.
    {"8bit_two_entries_black_white", [] { return Image([](BmpImage& b) { b.bitCount = 8, b.coloursUsed = 2, b.palette = Palette({{0, 0, 0}, {255, 255, 255}}); }); },
     0, Paletted(8, 16, KEL_PHOTOMETRIC_BLACK_IS_ZERO)},
    {"4bit_two_entries_coloured", [] { return Image([](BmpImage& b) { b.bitCount = 4, b.coloursUsed = 2, b.palette = Palette({{0, 0, 0}, {0, 0, 255}}); }); },
     0, Paletted(4, 16, KEL_PHOTOMETRIC_PALETTE)},
};

// An info header with an unsupported depth gives ERR_BMP_BIT_DEPTH, while a core header fails
// earlier, on its table size, with ERR_BAD_FORMAT. 280 is 0x118, whose low byte is 24: refusing it
// shows that an info header's bit count is taken whole, unlike a core header's.
const std::vector<ReaderCase> kDepths = {
    {"info_16bit_refused", [] { return Image([](BmpImage& b) { b.bitCount = 16; }); }, ERR_BMP_BIT_DEPTH, {}},
    {"info_2bit_refused", [] { return Image([](BmpImage& b) { b.bitCount = 2; }); }, ERR_BMP_BIT_DEPTH, {}},
    {"info_0bit_refused", [] { return Image([](BmpImage& b) { b.bitCount = 0, b.pixels = "pixels"; }); }, ERR_BMP_BIT_DEPTH, {}},
    {"info_280bit_refused", [] { return Image([](BmpImage& b) { b.bitCount = 280; }); }, ERR_BMP_BIT_DEPTH, {}},
    // A core header's table would have 65536 entries: refused by the 256 limit.
    {"core_16bit_refused", [] { return Image([](BmpImage& b) { b.headerSize = 12, b.bitCount = 16; }); }, ERR_BAD_FORMAT, {}},
    {"core_32bit_refused", [] { return Image([](BmpImage& b) { b.headerSize = 12, b.bitCount = 32; }); }, ERR_BAD_FORMAT, {}},
    {"core_64bit_refused", [] { return Image([](BmpImage& b) { b.headerSize = 12, b.bitCount = 64; }); }, ERR_BAD_FORMAT, {}},
    // Only the low byte of a core header's bit count counts: 0x108 reads as 8.
    {"core_bit_count_low_byte", [] { return Image([](BmpImage& b) { b.headerSize = 12, b.bitCount = 0x108, b.palette = GreyPalette(256); }); },
     0, Paletted(8, 256, KEL_PHOTOMETRIC_PALETTE)},
};

// Size, orientation and resolution. For 3759 pixels per metre the sum is 377867, just under 96 *
// 3937 = 377952, so 95 results; 3760 gives 377967 and so 96. The row of width 2 to the 31 minus 1
// has only three bytes of pixels and is still accepted: opening does not compare the pixel data
// with the picture's size.
const std::vector<ReaderCase> kLayout = {
    {"top_down_height_minus_100", [] { return Image([](BmpImage& b) { b.width = 1, b.height = -100; }); },
     0, With(Rgb24(1, 100), [](PageExpect& e) { e.tags.orientation = KEL_ORIENTATION_TOP_DOWN; })},
    {"bottom_up_height_100", [] { return Image([](BmpImage& b) { b.width = 1, b.height = 100; }); }, 0, Rgb24(1, 100)},
    {"resolution_2835_is_72", [] { return Image([](BmpImage& b) { b.xPixelsPerMetre = 2835, b.yPixelsPerMetre = 2835; }); },
     0, With(Rgb24(2, 2), [](PageExpect& e) { SetDpi(e, 72, 72); })},
    {"resolution_3759_3760", [] { return Image([](BmpImage& b) { b.xPixelsPerMetre = 3759, b.yPixelsPerMetre = 3760; }); },
     0, With(Rgb24(2, 2), [](PageExpect& e) { SetDpi(e, 95, 96); })},
    {"resolution_11811_is_300", [] { return Image([](BmpImage& b) { b.xPixelsPerMetre = 11811, b.yPixelsPerMetre = 2834; }); },
     0, With(Rgb24(2, 2), [](PageExpect& e) { SetDpi(e, 300, 72); })},
    // The rule rounds (ppm x 100 + 1967) / 3937 down; these sit where that
    // sum reaches a multiple of 3937 (3563) and one short of it (2500, which
    // is exactly 63.5 dots per inch), so a rounding constant one off reads
    // one dot more or less.
    {"resolution_2500_2501_at_the_half", [] { return Image([](BmpImage& b) { b.xPixelsPerMetre = 2500, b.yPixelsPerMetre = 2501; }); },
     0, With(Rgb24(2, 2), [](PageExpect& e) { SetDpi(e, 63, 64); })},
    {"resolution_3562_3563_at_the_step", [] { return Image([](BmpImage& b) { b.xPixelsPerMetre = 3562, b.yPixelsPerMetre = 3563; }); },
     0, With(Rgb24(2, 2), [](PageExpect& e) { SetDpi(e, 90, 91); })},
    {"one_resolution_zero_gives_neither", [] { return Image([](BmpImage& b) { b.xPixelsPerMetre = 2835; }); }, 0, Rgb24(2, 2)},
    {"gap_before_pixel_data", [] { return Image([](BmpImage& b) { b.dataOffset = 200; }); }, 0, Rgb24(2, 2)},
    // A width is signed in an info header: a negative one has no picture,
    // while a core header's 16 bits are a width as they stand.
    {"width_minus_1_refused", [] { return Image([](BmpImage& b) { b.width = -1, b.pixels = "pixels"; }); }, ERR_BAD_FORMAT, {}},
    {"width_minus_2_to_31_refused", [] { return Image([](BmpImage& b) { b.width = INT32_MIN, b.pixels = "pixels"; }); }, ERR_BAD_FORMAT, {}},
    {"width_2_to_31_minus_1_kept", [] { return Image([](BmpImage& b) { b.width = INT32_MAX, b.pixels = "row"; }); },
     0, Rgb24(0x7FFFFFFF, 2)},
    {"width_0_kept", [] { return Image([](BmpImage& b) { b.width = 0, b.pixels = "rows"; }); }, 0, Rgb24(0, 2)},
    {"core_width_65535", [] { return Image([](BmpImage& b) { b.headerSize = 12, b.width = 0xFFFF, b.pixels = "row"; }); },
     0, Rgb24(0xFFFF, 2)},
};

// The order of the checks: each case is wrong in the way named first, and
// possibly in later ways too.
const std::vector<ReaderCase> kOrder = {
    {"13_bytes_short", [] { return Image([](BmpImage& b) { b.truncateTo = 13; }); }, ERR_SHORT_READ, {}},
    {"14_bytes_offset_14", [] { return Image([](BmpImage& b) { b.dataOffset = 14, b.truncateTo = 14; }); }, ERR_BAD_FORMAT, {}},
    {"signature_before_everything", [] { return Image([](BmpImage& b) { b.signature = "BA", b.bitCount = 16; }); }, ERR_BAD_FORMAT, {}},
    {"signature_lower_case", [] { return Image([](BmpImage& b) { b.signature = "bm"; }); }, ERR_BAD_FORMAT, {}},
    {"data_offset_at_length", [] { return Image([](BmpImage& b) { b.dataOffset = 54 + 16, b.truncateTo = 54 + 16; }); }, ERR_BAD_FORMAT, {}},
    {"header_size_not_below_length", [] { return Image([](BmpImage& b) { b.headerSize = 72, b.dataOffset = 20, b.truncateTo = 72; }); }, ERR_BAD_FORMAT, {}},
    {"header_size_20", [] { return Image([](BmpImage& b) { b.headerSize = 20; }); }, ERR_BAD_FORMAT, {}},
    {"header_size_39", [] { return Image([](BmpImage& b) { b.headerSize = 39; }); }, ERR_BAD_FORMAT, {}},
    {"header_40_ends_after_30", [] { return Image([](BmpImage& b) { b.dataOffset = 20, b.truncateTo = 14 + 30; }); }, ERR_SHORT_READ, {}},
    {"header_124_in_130_bytes", [] { return Image([](BmpImage& b) { b.headerSize = 124, b.dataOffset = 20, b.truncateTo = 130; }); }, ERR_SHORT_READ, {}},
    {"core_header_cut", [] { return Image([](BmpImage& b) { b.headerSize = 12, b.dataOffset = 20, b.truncateTo = 22; }); }, ERR_SHORT_READ, {}},
    {"bit_depth_before_colour_count", [] { return Image([](BmpImage& b) { b.bitCount = 16, b.coloursUsed = 1000; }); }, ERR_BMP_BIT_DEPTH, {}},
    {"bit_depth_before_width", [] { return Image([](BmpImage& b) { b.bitCount = 16, b.width = -1, b.pixels = "pixels"; }); }, ERR_BMP_BIT_DEPTH, {}},
    {"width_before_short_table", [] { return Image([](BmpImage& b) { b.bitCount = 8, b.width = -1, b.palette = GreyPalette(256), b.dataOffset = 60, b.truncateTo = 70; }); }, ERR_BAD_FORMAT, {}},
    {"colour_count_before_short_table", [] { return Image([](BmpImage& b) { b.bitCount = 8, b.coloursUsed = 1000, b.dataOffset = 60, b.truncateTo = 70; }); }, ERR_BAD_FORMAT, {}},
    {"colour_table_cut", [] { return Image([](BmpImage& b) { b.bitCount = 8, b.palette = GreyPalette(256), b.dataOffset = 60, b.truncateTo = 54 + 4 * 100 + 2; }); }, ERR_SHORT_READ, {}},
    {"short_table_before_colour_format", [] { return Image([](BmpImage& b) { b.bitCount = 1, b.palette = Palette({{0, 0, 0}, {1, 1, 1}}), b.dataOffset = 56, b.truncateTo = 60; }); }, ERR_SHORT_READ, {}},
};

// Shared by all the tables. It hands googletest the row's own name in place of a running number,
// so a case keeps its name when rows are added before it.
auto CaseName = [](const testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(HeaderForms, Reader, testing::ValuesIn(kHeaderForms), CaseName);
INSTANTIATE_TEST_SUITE_P(Colours, Reader, testing::ValuesIn(kColours), CaseName);
INSTANTIATE_TEST_SUITE_P(BlackAndWhite, Reader, testing::ValuesIn(kBlackAndWhite), CaseName);
INSTANTIATE_TEST_SUITE_P(Depths, Reader, testing::ValuesIn(kDepths), CaseName);
INSTANTIATE_TEST_SUITE_P(Layout, Reader, testing::ValuesIn(kLayout), CaseName);
// These rows tell the order of two checks by their different statuses. In width_before_short_table
// the width is -1 and the 256-entry table is cut off at byte 70. A reader that fetched the table
// first would give ERR_SHORT_READ, so ERR_BAD_FORMAT proves that the width is checked before it.
// Moving a check in the reader can fail a row here although each check still works.
INSTANTIATE_TEST_SUITE_P(Order, Reader, testing::ValuesIn(kOrder), CaseName);

}  // namespace
