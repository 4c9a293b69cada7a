// bmptool's pixel decoder and the PNM topnm writes, on small hand-made pages: the run-length rules at the
// picture's edges and at the end of the data, lookups past the ColorMap run,
// row order, and the pages it refuses; the PNM kind a page's colours choose
// and its rows in P4 and P5. The corpus comparison covers whole
// files; these are the cases ImageMagick cannot judge.
#include <gtest/gtest.h>

#include "kelbmp_tags.h"
#include "tools/bmptool/pictures/pixel_decoder.h"
#include "tools/bmptool/pictures/pnm_writer.h"

namespace {

// Colour of palette entry i in these pages: R = i, G = 2i, B = 3i.
constexpr uint32_t P(uint32_t i) { return i << 16 | (2 * i) << 8 | 3 * i; }
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
// v must fit in 8 bits, or it would spill into the next channel. Grey(170) is 0xAAAAAA.
constexpr uint32_t Grey(uint32_t v) { return v << 16 | v << 8 | v; }

// The colour map is laid out in planes, all reds, then all greens, then all blues, so entry i is
// found at i, run + i and 2 * run + i. Its values match P(i) up to i = 85, where blue reaches 255;
// beyond that blue no longer fits its channel, so pages that look colours up in this map should
// keep to small indices. A run of 0 leaves the map empty, which the ramp cases rely on.
PageTags Indexed(uint32_t bits, uint32_t photometric, uint32_t compression,
                   uint32_t orientation, uint32_t width, uint32_t height, uint32_t run) {
    PageTags layout;
    layout.width = width;
    layout.height = height;
    layout.bitsPerSample = bits;
    layout.samplesPerPixel = 1;
    layout.photometric = photometric;
    layout.compression = compression;
    layout.orientation = orientation;
    layout.colorMapRun = run;
    layout.colorMap.resize(size_t{3} * run);
    for (uint32_t i = 0; i < run; ++i) {
        // Multiplying by 257 repeats the byte in both halves of the 16-bit value, so 0xFF becomes
        // 0xFFFF and the high byte is the 8-bit colour.
        layout.colorMap[i] = static_cast<uint16_t>(i * 257);
        layout.colorMap[run + i] = static_cast<uint16_t>(2 * i * 257);
        layout.colorMap[2 * run + i] = static_cast<uint16_t>(3 * i * 257);
    }
    return layout;
}

PageTags Rle(uint32_t bits, uint32_t orientation, uint32_t width, uint32_t height) {
    // The map covers every index the depth can hold, 256 or 16 entries, so no run-length case
    // depends on the rule for indices past the map.
    return Indexed(bits, KEL_PHOTOMETRIC_PALETTE, KEL_COMPRESSION_RLE, orientation, width, height,
                   bits == 8 ? 256 : 16);
}

// Pages whose samples are the colours themselves, so no map is set. Rows are stored bottom-up: in
// BgrRowsBottomUp the first stored pixel, bytes 1 2 3, is expected last, as 0x030201.
PageTags Direct(uint32_t samples, uint32_t photometric, uint32_t compression, uint32_t width,
                  uint32_t height) {
    PageTags layout;
    layout.width = width;
    layout.height = height;
    layout.bitsPerSample = 8;
    layout.samplesPerPixel = samples;
    layout.photometric = photometric;
    layout.compression = compression;
    layout.orientation = KEL_ORIENTATION_BOTTOM_UP;
    return layout;
}

constexpr uint32_t kTop = KEL_ORIENTATION_TOP_DOWN;
constexpr uint32_t kBottom = KEL_ORIENTATION_BOTTOM_UP;
constexpr uint32_t kNone = KEL_COMPRESSION_NONE;
constexpr uint32_t kRle = KEL_COMPRESSION_RLE;

// One page and its outcome, either pixels or a refusal. A non-empty refusal selects the refusal
// checks, and pixels is then not looked at.
struct DecodeCase {
    const char* name;
    PageTags layout;
    std::vector<uint8_t> data;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, top row first; empty when refused
    std::string refusal;           // how the refusal starts
};

// Uncompressed rows are padded to four bytes, which is why the one-row pages carry trailing zeros.
// In the run-length pages, pixels that the data skips or never reaches are expected as index 0,
// thus P(0).
std::vector<DecodeCase> Cases() {
    // In the first case the run 6,1 fills the four pixels of the bottom row and loses two, 0,0
    // ends the line, and 2,2 starts the row above. In the 3-bit case 0x1E 0x80 reads as 000 111
    // 101, indices 0, 7 and 5, and 5 * 255 / 7 gives 182, or 0xB6. In the white-is-zero case index
    // 5 lies past a map of one entry, so it becomes 255 - 5 * 17 = 170.
    return {
        {"Rle8RunPastRightEdgeIsDropped", Rle(8, kBottom, 4, 2),
         {6, 1, 0, 0, 2, 2, 0, 1},
         {P(2), P(2), P(0), P(0), P(1), P(1), P(1), P(1)}, ""},
        {"Rle8DeltaSkipsAndDataEndsWithoutEndOfBitmap", Rle(8, kTop, 3, 2),
         {1, 5, 0, 2, 1, 1, 1, 7},
         {P(5), P(0), P(0), P(0), P(0), P(7)}, ""},
        {"Rle8DeltaPastBottomWritesNothing", Rle(8, kBottom, 2, 2),
         {0, 2, 0, 5, 2, 3},
         {P(0), P(0), P(0), P(0)}, ""},
        {"Rle8OddAbsoluteRunIsPadded", Rle(8, kTop, 4, 1),
         {0, 3, 1, 2, 3, 0, 1, 4},
         {P(1), P(2), P(3), P(4)}, ""},
        {"Rle8EndOfBitmapStops", Rle(8, kTop, 2, 1),
         {1, 3, 0, 1, 1, 4},
         {P(3), P(0)}, ""},
        {"Rle4NibblesAlternateAndCutAbsoluteRunStops", Rle(4, kTop, 6, 1),
         {3, 0x56, 0, 4, 0x12},
         {P(5), P(6), P(5), P(1), P(2), P(0)}, ""},
        {"IndexPastRunIsWhiteIsZeroRamp", Indexed(4, 0, kNone, kTop, 3, 1, 1),
         {0x05, 0xF0, 0, 0},
         {P(0), Grey(170), kBlack}, ""},
        {"IndexPastRunIsBlackForPalette", Indexed(4, 3, kNone, kTop, 3, 1, 1),
         {0x05, 0xF0, 0, 0},
         {P(0), kBlack, kBlack}, ""},
        {"ThreeBitIndexSpansTwoBytes", Indexed(3, 1, kNone, kTop, 3, 1, 0),
         {0x1E, 0x80, 0, 0},
         {kBlack, kWhite, 0xB6B6B6}, ""},
        {"SixBitIndicesOfCoreHeaders", Indexed(6, 1, kNone, kTop, 2, 1, 0),
         {0xFC, 0x10, 0, 0},
         {kWhite, 0x040404}, ""},
        {"BlackIsZeroRampWithoutMap", Indexed(1, 1, kNone, kTop, 2, 1, 0),
         {0x80, 0, 0, 0},
         {kWhite, kBlack}, ""},
        {"BgrRowsBottomUp", Direct(3, KEL_PHOTOMETRIC_BGR, kNone, 1, 2),
         {1, 2, 3, 0, 4, 5, 6, 0},
         {0x060504, 0x030201}, ""},
        {"BgrxFourthByteDropped", Direct(4, KEL_PHOTOMETRIC_BGRX, kNone, 1, 1),
         {1, 2, 3, 9},
         {0x030201}, ""},
        {"ShortUncompressedDataRefused", Indexed(8, 3, kNone, kBottom, 4, 2, 256),
         {0, 0, 0, 0, 0, 0, 0}, {}, "truncated: 7 of 8 pixel bytes"},
        {"CompressedThirtyTwoBitsRefused", Direct(4, KEL_PHOTOMETRIC_BGRX, kRle, 1, 1),
         {1, 2, 3, 4}, {}, "Compression 50006 at 32 bits per pixel"},
        {"HugePictureRefused", Rle(8, kBottom, 1u << 20, 1u << 20),
         {0, 1}, {}, "a picture of 1048576 x 1048576 pixels is too large"},
    };
}

class PpmDecoder : public testing::TestWithParam<DecodeCase> {};

TEST_P(PpmDecoder, DecodesOrRefuses) {
    const DecodeCase& c = GetParam();
    const DecodeResult result = DecodePage(c.layout, c.data);
    // Only the start of the message is compared, so its wording may go on after the expected text.
    // substr shortens its count when the message is shorter, so a missing refusal fails the
    // comparison instead of throwing.
    if (!c.refusal.empty()) {
        EXPECT_EQ(result.refusal.substr(0, c.refusal.size()), c.refusal);
        EXPECT_TRUE(result.picture.rgb.empty());
        return;
    }
    ASSERT_EQ(result.refusal, "");
    // This has to stop the test on failure: it also proves the size a multiple of three, which the
    // reads at i + 1 and i + 2 below need.
    ASSERT_EQ(result.picture.rgb.size(), c.pixels.size() * 3);
    // Bytes are packed back into 0xRRGGBB so that a failure prints whole pixels in the form the
    // cases use.
    std::vector<uint32_t> pixels;
    for (size_t i = 0; i < result.picture.rgb.size(); i += 3)
        pixels.push_back(uint32_t{result.picture.rgb[i]} << 16 |
                         uint32_t{result.picture.rgb[i + 1]} << 8 | result.picture.rgb[i + 2]);
    EXPECT_EQ(pixels, c.pixels);
}

INSTANTIATE_TEST_SUITE_P(Pages, PpmDecoder, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                             // The name becomes part of the test's name, so it must be unique in
                             // its list and made of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// A 1-row page of width pixels and the given colour map (0xRRGGBB entries).
PageTags Mapped(uint32_t bits, uint32_t photometric, uint32_t width,
                  const std::vector<uint32_t>& colours) {
    // The run of 0 makes Indexed leave the map empty; it is then filled here with the given
    // colours in the same plane order. The list may be shorter than the depth allows, as in
    // map_4bit_black_white with 2 entries for 16 indices.
    PageTags layout = Indexed(bits, photometric, kNone, kTop, width, 1, 0);
    const uint32_t run = static_cast<uint32_t>(colours.size());
    layout.colorMapRun = run;
    layout.colorMap.resize(size_t{3} * run);
    for (uint32_t i = 0; i < run; ++i) {
        // The shift binds tighter than the mask, so this takes the red byte and widens it: 0x40
        // becomes 0x4040.
        layout.colorMap[i] = static_cast<uint16_t>((colours[i] >> 16 & 0xFF) * 257);
        layout.colorMap[run + i] = static_cast<uint16_t>((colours[i] >> 8 & 0xFF) * 257);
        layout.colorMap[2 * run + i] = static_cast<uint16_t>((colours[i] & 0xFF) * 257);
    }
    return layout;
}

// The length of out serves twice, as the expected row size and as the size of the buffer decoded
// into.
struct KindCase {
    const char* name;
    PageTags layout;
    std::vector<uint8_t> row;  // one delivered row
    PnmKind kind;
    std::vector<uint8_t> out;  // the row in that kind
};

std::vector<KindCase> KindCases() {
    const uint32_t greyPair = KEL_PHOTOMETRIC_BLACK_IS_ZERO;
    // A set bit in P4 is black. In map_1bit_white_black the second byte 0x7F holds two pixels, 01,
    // and six stray bits, which must come out cleared as 0x40. With both entries black, three
    // pixels give 0xE0 whatever their indices. The 8-bit case uses just its two grey entries, yet
    // the coloured third one makes the page Colour.
    return {
        // indices 1011 0000 01: black is index 0, so P4's bits are the
        // indices turned over, the two bits past the last pixel 0.
        {"ramp_1bit_black_is_zero", Indexed(1, greyPair, kNone, kTop, 10, 1, 0),
         {0xB0, 0x40, 0, 0}, PnmKind::Bitmap, {0x4F, 0x80}},
        {"ramp_1bit_white_is_zero", Indexed(1, KEL_PHOTOMETRIC_WHITE_IS_ZERO, kNone, kTop, 10, 1, 0),
         {0xB0, 0x40, 0, 0}, PnmKind::Bitmap, {0xB0, 0x40}},
        {"map_1bit_white_black", Mapped(1, KEL_PHOTOMETRIC_PALETTE, 10, {kWhite, kBlack}),
         {0xB0, 0x7F, 0, 0}, PnmKind::Bitmap, {0xB0, 0x40}},
        {"map_1bit_black_black", Mapped(1, KEL_PHOTOMETRIC_PALETTE, 3, {kBlack, kBlack}),
         {0xA0, 0, 0, 0}, PnmKind::Bitmap, {0xE0}},
        {"map_1bit_two_greys", Mapped(1, KEL_PHOTOMETRIC_PALETTE, 3, {Grey(0x40), Grey(0xC0)}),
         {0x40, 0, 0, 0}, PnmKind::Grey, {0x40, 0xC0, 0x40}},
        {"map_1bit_grey_and_white", Mapped(1, KEL_PHOTOMETRIC_PALETTE, 2, {Grey(1), kWhite}),
         {0x40, 0, 0, 0}, PnmKind::Grey, {1, 0xFF}},
        {"map_1bit_one_colour", Mapped(1, KEL_PHOTOMETRIC_PALETTE, 2, {kBlack, 0x00FF00}),
         {0x40, 0, 0, 0}, PnmKind::Colour, {0, 0, 0, 0, 0xFF, 0}},
        // Only two entries at 4 bits: the indices past them are black, grey
        // too; bmptopnm would write P4, bmptool keeps P4 for 1-bit pages.
        {"map_4bit_black_white", Mapped(4, KEL_PHOTOMETRIC_PALETTE, 3, {kBlack, kWhite}),
         {0x01, 0x20, 0, 0}, PnmKind::Grey, {0, 0xFF, 0}},
        {"ramp_4bit", Indexed(4, greyPair, kNone, kTop, 2, 1, 0), {0x0F, 0, 0, 0}, PnmKind::Grey,
         {0, 0xFF}},
        {"map_8bit_greys_then_one_colour",
         Mapped(8, KEL_PHOTOMETRIC_PALETTE, 2, {Grey(9), Grey(200), 0x010203}), {1, 0, 0, 0},
         PnmKind::Colour, {200, 200, 200, 9, 9, 9}},
        {"bgr_24bit_of_greys", Direct(3, KEL_PHOTOMETRIC_BGR, kNone, 1, 1), {7, 7, 7, 0},
         PnmKind::Colour, {7, 7, 7}},
    };
}

class PnmKinds : public testing::TestWithParam<KindCase> {};

TEST_P(PnmKinds, SmallestKindAndItsRow) {
    const KindCase& c = GetParam();
    RowDecoder decoder;
    // The decoder must be filled first, since the kind, the row size and the decoding below all
    // depend on it.
    ASSERT_EQ(MakeRowDecoder(c.layout, decoder), "");
    // The row is not passed in, so the kind follows from the page's tags and map, not from the
    // pixels present. That is why a 24-bit page of greys is still Colour.
    ASSERT_EQ(SmallestPnmKind(c.layout, decoder), c.kind);
    // Checked before decoding, because the buffer has exactly this many bytes.
    ASSERT_EQ(PnmRowBytes(c.kind, decoder.width), c.out.size());
    // The 0xAA filling exposes bytes or padding bits left unwritten: the last byte 0x80 of the
    // first case would not match if its low six bits kept 101010.
    std::vector<uint8_t> out(c.out.size(), 0xAA);
    DecodePnmRow(decoder, c.kind, c.row.data(), out.data());
    EXPECT_EQ(out, c.out);
}

INSTANTIATE_TEST_SUITE_P(Pages, PnmKinds, testing::ValuesIn(KindCases()),
                         [](const testing::TestParamInfo<KindCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PnmHeader, AsNetpbmWritesIt) {
    // P4 has no maxval line, as its samples are single bits; the other two kinds state 255.
    EXPECT_EQ(PnmHeaderText(PnmKind::Bitmap, 10, 3), "P4\n10 3\n");
    EXPECT_EQ(PnmHeaderText(PnmKind::Grey, 10, 3), "P5\n10 3\n255\n");
    EXPECT_EQ(PnmHeaderText(PnmKind::Colour, 10, 3), "P6\n10 3\n255\n");
}

// Rows of every width up to 40 pixels, and one of a large page's width:
// each of the decoder's loops (five pixels, four, one, the last) ends at
// each place, and no byte past a row is written.
TEST(DirectRows, EveryWidthSwapsEachPixelAndStaysInItsRow) {
    for (uint32_t samples : {3u, 4u}) {
        for (uint32_t width = 1; width <= 41; ++width) {
            // Width 41 is never decoded as such; the loop's last turn stands for the 8000-pixel
            // row.
            const uint32_t pixels = width == 41 ? 8000 : width;
            const uint32_t photometric = samples == 3 ? KEL_PHOTOMETRIC_BGR : KEL_PHOTOMETRIC_BGRX;
            RowDecoder decoder;
            ASSERT_EQ(MakeRowDecoder(Direct(samples, photometric, kNone, pixels, 1), decoder), "");
            // Each row alone in its buffer, guards past their ends: 0xEE
            // past the row read, 0x5A past the row written.
            std::vector<uint8_t> row(size_t{samples} * pixels + 16, 0xEE);
            // Since 7 is odd, the bytes take 256 different values before repeating, so a pixel
            // shifted or a channel left in place shows up as a mismatch.
            for (size_t i = 0; i < size_t{samples} * pixels; ++i)
                row[i] = static_cast<uint8_t>(i * 7 + 1);
            std::vector<uint8_t> rgb(size_t{3} * pixels + 16, 0x5A);
            DecodeRow(decoder, row.data(), rgb.data());
            // Output channel c comes from input byte 2 - c of the same pixel. For pixel 1, red at
            // rgb[3] is row[5] with three samples and row[6] with four, where row[7] is dropped.
            for (uint32_t x = 0; x < pixels; ++x)
                for (uint32_t c = 0; c < 3; ++c)
                    ASSERT_EQ(rgb[3 * x + c], row[size_t{samples} * x + 2 - c])
                        << samples << " samples, width " << pixels << ", pixel " << x;
            // The 16 guard bytes must still hold their filling, which catches a loop that stores
            // more than the row's last pixel needs.
            for (size_t i = size_t{3} * pixels; i < rgb.size(); ++i)
                ASSERT_EQ(rgb[i], 0x5A) << "written past the row of width " << pixels;
        }
    }
}

TEST(PpmBytes, IsBinaryP6WithMaxval255) {
    const RgbPicture picture{2, 1, {1, 2, 3, 4, 5, 6}};
    const std::vector<uint8_t> bytes = PpmBytes(picture);
    const std::string header = "P6\n2 1\n255\n";
    // The header takes 11 bytes and the two pixels 6, so 17 in all. A failure stops here, before
    // the iterators below could step outside the vector.
    ASSERT_EQ(bytes.size(), header.size() + 6);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + header.size()), header);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + header.size(), bytes.end()), picture.rgb);
}

}  // namespace
