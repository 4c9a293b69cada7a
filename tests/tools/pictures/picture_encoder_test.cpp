// What bmptool hands the writer, checked without the driver: PNM pictures
// read, pictures encoded in each pixel format and decoded again by the PPM
// decoder, run-length data at its limits, the fixed palettes, and the pages
// that copy makes of pages it has read.
#include "tools/bmptool/pictures/picture_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "kelbmp_tags.h"
#include "tools/bmptool/pictures/colour_table.h"
#include "tools/bmptool/pictures/page_copy.h"
#include "tools/bmptool/pictures/pixel_decoder.h"
#include "tools/bmptool/pictures/pnm_reader.h"
#include "tools/bmptool/pictures/run_length.h"

namespace {

// The bytes are copied by iterator, so a zero byte inside a raster is kept and the length stays
// that of the string.
std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Asks colour for the pixels row by row, left to right, and appends three samples for each. The
// result has no row padding, so pixel (x, y) starts at (y * width + x) * 3, and the tests below
// rely on that when they step through rgb by threes.
RgbPicture Picture(uint32_t width, uint32_t height, std::function<Rgb(uint32_t, uint32_t)> colour) {
    RgbPicture picture{width, height, {}};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const Rgb c = colour(x, y);
            picture.rgb.insert(picture.rgb.end(), c.begin(), c.end());
        }
    return picture;
}

Rgb Grey(uint8_t level) {
    return {level, level, level};
}

// The layout the driver would report for a written page of this format.
PageTags LayoutOf(const RgbPicture& picture, const PixelFormat& format,
                    const EncodedPicture& encoded) {
    PageTags layout;
    layout.width = picture.width;
    layout.height = picture.height;
    layout.bitsPerSample = format.bitsPerSample;
    layout.samplesPerPixel = format.samplesPerPixel;
    layout.photometric = format.photometric;
    layout.compression = format.runLength ? KEL_COMPRESSION_RLE : KEL_COMPRESSION_NONE;
    layout.orientation = KEL_ORIENTATION_BOTTOM_UP;
    layout.colorMap = encoded.colorMap;
    // The ColorMap is three runs of equal length, one per channel, so a third of its size is the
    // number of entries. With 48 values the run is 16, and an empty map gives 0.
    layout.colorMapRun = static_cast<uint32_t>(encoded.colorMap.size() / 3);
    return layout;
}

// The fields are bits per sample, samples per pixel, photometric and whether the data is
// run-length encoded.
constexpr PixelFormat kBinary{1, 1, KEL_PHOTOMETRIC_WHITE_IS_ZERO, false};
constexpr PixelFormat kGrey4{4, 1, KEL_PHOTOMETRIC_BLACK_IS_ZERO, false};
constexpr PixelFormat kGrey8Rle{8, 1, KEL_PHOTOMETRIC_BLACK_IS_ZERO, true};
constexpr PixelFormat kGrey4WhiteIsZeroRle{4, 1, KEL_PHOTOMETRIC_WHITE_IS_ZERO, true};
constexpr PixelFormat kPalette4{4, 1, KEL_PHOTOMETRIC_PALETTE, false};
constexpr PixelFormat kPalette4Rle{4, 1, KEL_PHOTOMETRIC_PALETTE, true};
constexpr PixelFormat kPalette8Rle{8, 1, KEL_PHOTOMETRIC_PALETTE, true};
constexpr PixelFormat kColour24{8, 3, KEL_PHOTOMETRIC_BGR, false};

// A distinct colour for each index below 256: 37 is odd, so i * 37 + 5 does not repeat within one
// byte. The products are meant to wrap. Colour(1) is (42, 91, 242), and Colour(7) is (8, 125,
// 164), since 264 and 637 are cut to their low bytes.
Rgb Colour(uint32_t i) {
    return {static_cast<uint8_t>(i * 37 + 5), static_cast<uint8_t>(i * 91),
            static_cast<uint8_t>(255 - i * 13)};
}

struct RoundTripCase {
    // Becomes part of the GoogleTest name through the lambda of the instantiation, so it must be
    // unique within its list and made of letters and digits.
    const char* name;
    PixelFormat format;
    RgbPicture picture;
    RgbPicture expected;  // empty: the picture itself
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const RoundTripCase& c, std::ostream* out) {
    *out << c.name;
}

// The pictures sit at the edges of the formats. The first has 520 equal pixels in a row, which
// takes at least three encoded runs (255 + 255 + 10), then noise. The odd widths exercise row
// padding: 33 pixels at 4 bits fill 17 bytes of a 20-byte row.
std::vector<RoundTripCase> RoundTripCases() {
    // An empty picture stands for "decodes to what was encoded", and the test tells it by its
    // empty rgb.
    auto same = RgbPicture{};
    return {
        {"Rle8RunsLongerThan255AndNoise", kPalette8Rle,
         Picture(600, 3,
                 [](uint32_t x, uint32_t y) { return x < 520 ? Colour(y) : Colour(x % 7); }),
         same},
        {"Rle8StretchesOfOneAndTwoBetweenRuns", kPalette8Rle,
         Picture(11, 2,
                 [](uint32_t x, uint32_t) {
                     // The row is 0 0 0 1 2 2 3 4 3 4 3: a run of three, one single pixel, a pair,
                     // then pixels that never repeat. An absolute run cannot hold fewer than 3
                     // pixels, because the counts 0, 1 and 2 after a zero byte are escapes, so the
                     // single pixel and the pair need care.
                     return Colour(x < 3 ? 0 : x == 3 ? 1 : x < 6 ? 2 : 3 + x % 2);
                 }),
         same},
        {"Rle4OddStretchesAndLongRuns", kPalette4Rle,
         Picture(300, 4,
                 [](uint32_t x, uint32_t y) {
                     // Rows 0 to 2 start with 257 equal pixels, two more than one run can count,
                     // and go on with a pattern of period 5. In row 3 each seventh pixel is raised
                     // by 9, which cuts the long run into stretches of one and six. The indices
                     // used are 0 to 4 and 9 to 13, ten colours, so they fit the 16 entries
                     // exactly.
                     return Colour((x < 257 ? y : x) % 5 + (x % 7 == 0 && y == 3 ? 9 : 0));
                 }),
         same},
        {"Rle4SinglePixelRows", kPalette4Rle,
         Picture(1, 3, [](uint32_t, uint32_t y) { return Colour(y); }), same},
        {"Rle4AlternatingPixels", kPalette4Rle,
         Picture(9, 1, [](uint32_t x, uint32_t) { return Colour(x % 2); }), same},
        {"GreyRle8WholeRamp", kGrey8Rle,
         Picture(
             256, 2,
             [](uint32_t x, uint32_t y) { return Grey(static_cast<uint8_t>(y ? 255 - x : x)); }),
         same},
        {"Grey4WhiteIsZeroRle", kGrey4WhiteIsZeroRle,
         Picture(17, 2,
                 [](uint32_t x, uint32_t) { return Grey(static_cast<uint8_t>(17 * (x % 16))); }),
         same},
        {"Grey4RoundsToTheNearestLevel", kGrey4,
         Picture(4, 1,
                 [](uint32_t x, uint32_t) {
                     // Four-bit greys are the multiples of 17. The samples lie on both sides of
                     // the midpoints 8.5 and 25.5.
                     return Grey(std::array<uint8_t, 4>{8, 9, 25, 26}[x]);
                 }),
         Picture(4, 1,
                 [](uint32_t x, uint32_t) {
                     // 8 falls to 0 and 9 rises to 17; 25 falls to 17 and 26 rises to 34.
                     return Grey(std::array<uint8_t, 4>{0, 17, 17, 34}[x]);
                 })},
        {"BinaryThresholdIsLuma128", kBinary,
         Picture(
             4, 1,
             [](uint32_t x, uint32_t) {
                 // The two greys sit directly on either side of the threshold. Pure red has luma
                 // 76 and turns black, pure green has luma 150 and turns white, so a plain average
                 // of the channels, 85 for both, would fail here.
                 return std::array<Rgb, 4>{Grey(127), Grey(128), Rgb{255, 0, 0}, Rgb{0, 255, 0}}[x];
             }),
         Picture(4, 1, [](uint32_t x, uint32_t) { return Grey(x % 2 ? 255 : 0); })},
        {"Grey8OfColoursIsLuma",
         {8, 1, KEL_PHOTOMETRIC_BLACK_IS_ZERO, false},
         Picture(3, 1,
                 [](uint32_t x, uint32_t) {
                     return std::array<Rgb, 3>{Rgb{255, 0, 0}, Rgb{0, 255, 0}, Rgb{10, 20, 30}}[x];
                 }),
         Picture(3, 1,
                 [](uint32_t x, uint32_t) {
                     // These agree with 0.299 R + 0.587 G + 0.114 B rounded to the nearest
                     // integer: 76.2 gives 76, 149.7 gives 150, and 2.99 + 11.74 + 3.42 = 18.15
                     // gives 18.
                     return Grey(std::array<uint8_t, 3>{76, 150, 18}[x]);
                 })},
        {"Palette4SixteenColoursOddWidth", kPalette4,
         Picture(33, 3, [](uint32_t x, uint32_t y) { return Colour((x + y) % 16); }), same},
        {"Colour24OddWidth", kColour24,
         Picture(5, 2,
                 [](uint32_t x, uint32_t y) {
                     // Blue is at least 200 while red stays below 5 and green below 2, so a
                     // swapped channel order shows at once. Five pixels take 15 bytes, which
                     // leaves one byte of padding in each row.
                     return Rgb{uint8_t(x), uint8_t(y), uint8_t(x * y + 200)};
                 }),
         same},
    };
}

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

// Encodes the picture, describes the result as the driver would with LayoutOf, and decodes it with
// DecodePage. A mistake that encoder and decoder share would pass here, which is why other tests
// compare the encoded bytes themselves.
TEST_P(RoundTrip, DecodesToThePicture) {
    const RoundTripCase& c = GetParam();
    const EncodedPicture encoded = EncodePicture(c.picture, c.format);
    // Fatal on purpose: after a refusal there is no data worth decoding, and the later checks
    // would only add noise.
    ASSERT_EQ(encoded.refusal, "");
    // Expected of the rounded grey and black-and-white cases too, so this flag does not promise
    // that the decoded page equals the picture. It turns false when a palette cannot hold the
    // picture's colours, as in the median cut test.
    EXPECT_TRUE(encoded.exactColours);
    // Must stop the test when it fails, because back() on an empty vector is undefined.
    ASSERT_FALSE(encoded.rowEnds.empty());
    EXPECT_EQ(encoded.rowEnds.size(), c.picture.height);
    // Row ends are offsets from the start of the data, not row lengths, so the last one equals the
    // size of the data.
    EXPECT_EQ(encoded.rowEnds.back(), encoded.data.size());
    const DecodeResult decoded = DecodePage(LayoutOf(c.picture, c.format, encoded), encoded.data);
    ASSERT_EQ(decoded.refusal, "");
    EXPECT_EQ(decoded.picture.rgb, (c.expected.rgb.empty() ? c.picture : c.expected).rgb);
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip, testing::ValuesIn(RoundTripCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The runs of RLE4 data, one row after another: (count, absolute).
std::vector<std::pair<uint32_t, bool>> Rle4Runs(const std::vector<uint8_t>& data) {
    std::vector<std::pair<uint32_t, bool>> runs;
    // Runs come as pairs of bytes, so the loop needs two bytes left before it reads. The markers 0
    // 0 (end of line) and 0 1 (end of bitmap) match neither branch and are stepped over, which
    // joins the rows into one list.
    for (size_t at = 0; at + 1 < data.size();) {
        const uint8_t count = data[at], value = data[at + 1];
        at += 2;
        if (count) {
            // An encoded run: the second byte holds the two indices that alternate. Only the
            // length matters to the caller.
            runs.emplace_back(count, false);
        } else if (value >= 3) {
            runs.emplace_back(value, true);
            // Steps over the pixels of the absolute run: two per byte rounded up, then padded to
            // an even number of bytes. 5 pixels take 3 bytes and so 4 with padding; 4 pixels take
            // 2 and need none.
            at += ((value + 1) / 2 + 1) / 2 * 2;
        }
    }
    return runs;
}

TEST(RunLength, Rle4AbsoluteRunsHoldAnEvenNumberOfPixelsAndNoRunExceeds255) {
    // The seven colours repeat every 15 pixels, and no pixel equals the one two places on, so an
    // encoded run can cover at most two pixels and absolute runs are the better choice. The width
    // of 301 exceeds one run's limit, and being odd it cannot be made of even absolute runs alone.
    const RgbPicture picture =
        Picture(301, 2, [](uint32_t x, uint32_t) { return Colour(x % 3 + x % 5); });
    const EncodedPicture encoded = EncodePicture(picture, kPalette4Rle);
    bool sawAbsolute = false;
    for (const auto& [count, absolute] : Rle4Runs(encoded.data)) {
        EXPECT_LE(count, 255u);
        if (absolute) {
            sawAbsolute = true;
            EXPECT_EQ(count % 2, 0u) << count;
        }
    }
    // Without this the parity check would pass even if the encoder never wrote an absolute run.
    EXPECT_TRUE(sawAbsolute);
}

TEST(RunLength, EveryRowEndsWithAnEndOfLineAndTheDataWithAnEndOfBitmap) {
    // The indices are given top row first, while the encoded data starts with the bottom row.
    IndexPicture picture{3, 2, {1, 1, 1, 2, 3, 4}};
    const RunLengthData encoded = EncodeRunLength(picture, 8);
    // the bottom row (2 3 4) one padded absolute run, the top row (1 1 1) one encoded run
    const std::vector<uint8_t> expected = {0, 3, 2, 3, 4, 0, 0, 0, 3, 1, 0, 0, 0, 1};
    EXPECT_EQ(encoded.bytes, expected);
    // The bottom row ends at 8: two bytes of header, three indices, one byte of padding and the
    // end of line. The top row adds 2 + 2 bytes and the end of bitmap, which counts as part of the
    // last row, so its end is 14.
    EXPECT_EQ(encoded.rowEnds, (std::vector<size_t>{8, 14}));
}

// Feeds the picture to one survey a row at a time, so counts and colours build up over the rows. y
// is widened before the multiplication to keep the offset out of 32-bit arithmetic.
ColourSurvey Survey(const RgbPicture& picture) {
    ColourSurvey survey;
    for (uint32_t y = 0; y < picture.height; ++y)
        SurveyRow(survey, picture.rgb.data() + size_t{y} * picture.width * 3, picture.width);
    return survey;
}

// Turns the planar 16-bit ColorMap back into 8-bit colours by taking the high byte of each value.
// n must be the real run length, as it also locates the channels: with 16 entries, entry 3 is at
// 3, 19 and 35.
std::vector<Rgb> EntriesOf(const EncodedPicture& encoded, uint32_t n) {
    std::vector<Rgb> entries;
    for (uint32_t i = 0; i < n; ++i)
        entries.push_back({uint8_t(encoded.colorMap[i] >> 8), uint8_t(encoded.colorMap[n + i] >> 8),
                           uint8_t(encoded.colorMap[2 * n + i] >> 8)});
    return entries;
}

// Euclidean distance in RGB. The samples are promoted to int before they are subtracted, so a
// negative difference does not wrap.
double Distance(Rgb a, Rgb b) {
    double sum = 0;
    for (int c = 0; c < 3; ++c) sum += (a[c] - b[c]) * (a[c] - b[c]);
    return std::sqrt(sum);
}

// Sixteen tight clusters of 8 colours each, at 4 bits: the median cut gives
// each cluster an entry of its own, so no pixel moves further than its
// cluster is wide.
TEST(ColourTable, MedianCutGivesEachClusterItsOwnEntry) {
    const RgbPicture picture = Picture(128, 3, [](uint32_t x, uint32_t y) {
        // Eight neighbouring columns share a centre, so the 128 columns make 16 clusters.
        const Rgb centre = Colour(x / 8);
        // Each XOR flips at most the lowest bit, so a channel takes just two adjacent values
        // within a cluster. The three low bits of x give the 8 colours, and y only swaps two of
        // them. That makes 128 colours for a table of 16 entries.
        return Rgb{uint8_t(centre[0] ^ (x & 1)), uint8_t(centre[1] ^ (x >> 1 & 1)),
                   uint8_t(centre[2] ^ (x >> 2 & 1) ^ (y & 1))};
    });
    const EncodedPicture encoded = EncodePicture(picture, kPalette4);
    EXPECT_FALSE(encoded.exactColours);
    const std::vector<Rgb> entries = EntriesOf(encoded, 16);
    // Sixteen different entries mean that none was spent twice on one cluster.
    EXPECT_EQ(std::set<Rgb>(entries.begin(), entries.end()).size(), 16u);
    // A table made by the median cut is sorted just like an exact one, by red, then green, then
    // blue.
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));
    const DecodeResult decoded = DecodePage(LayoutOf(picture, kPalette4, encoded), encoded.data);
    ASSERT_EQ(decoded.refusal, "");
    // A channel has only two adjacent values in a cluster, so an entry inside the cluster is at
    // most 1 away from them. An entry shared by two clusters would be much further off, since the
    // blues of the centres are 13 apart.
    for (size_t i = 0; i < picture.rgb.size(); i += 3)
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(int{decoded.picture.rgb[i + c]} - picture.rgb[i + c]), 1) << i / 3;
}

// A row of 300 colours: more than an 8-bit table holds.
RgbPicture ThreeHundredColours() {
    RgbPicture picture{300, 1, {}};
    for (uint32_t i = 0; i < 300; ++i) {
        // Red wraps at 256, but the colours stay distinct: colour 256 has red 0 like colour 0, yet
        // green 128 instead of 0. Blue cycles through 0, 100 and 200.
        const Rgb c = {uint8_t(i), uint8_t(i / 2), uint8_t(i % 3 * 100)};
        picture.rgb.insert(picture.rgb.end(), c.begin(), c.end());
    }
    return picture;
}

TEST(ColourTable, MedianCutOfThreeHundredColoursKeepsEachNearItsEntry) {
    const ColourSurvey survey = Survey(ThreeHundredColours());
    EXPECT_EQ(survey.distinct, 300u);
    const ColourTable table = ChooseColourTable(survey, 8);
    EXPECT_FALSE(table.exact);
    ASSERT_EQ(table.entries.size(), 256u);
    // With more colours than entries the whole table is in use, so there is no black padding as in
    // the exact case.
    EXPECT_EQ(table.used, 256u);
    EXPECT_EQ(std::set<Rgb>(table.entries.begin(), table.entries.end()).size(), 256u);
    const RgbPicture picture = ThreeHundredColours();
    for (size_t i = 0; i < picture.rgb.size(); i += 3) {
        const Rgb original{picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2]};
        // Blue splits the row into three far-apart groups. Within one group the next colour is
        // three steps on, with red 3 and green 1 or 2 higher, which is at most 3.6 away except
        // where red wraps. The limit of 4 thus leaves room for merging close neighbours but not
        // for mixing two groups.
        EXPECT_LE(Distance(table.entries[NearestEntry(table.entries, original)], original), 4.0)
            << i / 3;
    }
}

// Past kExactColours the survey counts through its set of colours seen and
// cuts its histogram: every colour stays within a cell's reach of an entry.
TEST(ColourTable, SurveyCountsExactlyPastTheRememberedColours) {
    const RgbPicture picture = Picture(100, 60, [](uint32_t x, uint32_t y) {
        // Red gives x and green gives y without wrapping (at most 198 and 236), so the 100 x 60
        // pixels are 6000 different colours. Blue flips like a chessboard, so neighbouring pixels
        // are far apart.
        return Rgb{uint8_t(x * 2), uint8_t(y * 4), uint8_t((x + y) % 2 ? 200 : 40)};
    });
    ColourSurvey survey = Survey(picture);
    SurveyRow(survey, picture.rgb.data(), picture.width);  // a row seen again adds none
    EXPECT_TRUE(survey.overflowed);
    EXPECT_EQ(survey.distinct, 6000u);
    // The repeated row adds its 100 pixels to this count but nothing to the distinct colours.
    EXPECT_EQ(survey.pixels, 6100u);
    EXPECT_FALSE(survey.allGrey);
    const ColourTable table = ChooseColourTable(survey, 8);
    for (size_t i = 0; i < picture.rgb.size(); i += 3) {
        const Rgb original{picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2]};
        // Much looser than for 300 colours, because 6000 colours now share the table and are
        // grouped by histogram cell before the cut.
        EXPECT_LE(Distance(table.entries[NearestEntry(table.entries, original)], original), 24.0)
            << i / 3;
    }
}

TEST(ColourTable, GreysHeldExactlyByEachDepth) {
    // Builds a picture of one row with a grey pixel for each level and surveys it.
    auto survey = [](std::vector<uint8_t> levels) {
        RgbPicture picture{static_cast<uint32_t>(levels.size()), 1, {}};
        for (uint8_t v : levels) picture.rgb.insert(picture.rgb.end(), {v, v, v});
        return Survey(picture);
    };
    // Black and white are levels of every depth tried, and the repeated 0 must not matter.
    const ColourSurvey blackAndWhite = survey({0, 255, 0});
    // Multiples of 17 are exact from 4 bits up; one bit has only 0 and 255.
    const ColourSurvey sixteen = survey({0, 17, 34, 255});
    // 18 lies between the 4-bit levels 17 and 34, so only 8 bits hold it.
    const ColourSurvey other = survey({0, 18});
    for (uint32_t bits : {1u, 4u, 8u}) {
        EXPECT_TRUE(HoldsGreysExactly(blackAndWhite, bits)) << bits;
        EXPECT_EQ(HoldsGreysExactly(sixteen, bits), bits >= 4) << bits;
        EXPECT_EQ(HoldsGreysExactly(other, bits), bits == 8) << bits;
    }
    const ColourSurvey colour = Survey(Picture(1, 1, [](uint32_t, uint32_t) { return Rgb{1, 2, 3}; }));
    // Even the deepest grey format cannot hold a picture with a coloured pixel.
    EXPECT_FALSE(HoldsGreysExactly(colour, 8));
}

// The cached inverse map answers for the centre of a colour's 6-bit cell:
// never further from the colour than the nearest entry is plus twice the
// distance from a colour to its cell's centre (sqrt(3) x 1.5).
TEST(ColourTable, CachedNearestIsWithinACellOfTheSearchedOne) {
    const ColourTable table = ChooseColourTable(Survey(ThreeHundredColours()), 8);
    NearestCache cache = MakeNearestCache(table.entries, table.used);
    // A cell is 4 values wide in each channel. The odd steps 5, 3 and 7 share no factor with 4, so
    // the samples reach every position within a cell, its corners included, without trying all
    // 16.7 million colours.
    for (uint32_t r = 0; r < 256; r += 5)
        for (uint32_t g = 0; g < 256; g += 3)
            for (uint32_t b = 0; b < 256; b += 7) {
                const Rgb colour{uint8_t(r), uint8_t(g), uint8_t(b)};
                const double nearest = Distance(table.entries[NearestEntry(table.entries, colour)], colour);
                // By the triangle inequality the detour through the cell's centre is paid twice,
                // there and back: 2 x 2.598, or about 5.2, above the true nearest distance. The
                // 1e-9 absorbs floating-point rounding. ASSERT stops at the first miss, as a
                // broken map could fail at thousands of colours.
                ASSERT_LE(Distance(table.entries[NearestCached(cache, r, g, b)], colour),
                          nearest + 2 * std::sqrt(3.0) * 1.5 + 1e-9)
                    << r << "," << g << "," << b;
            }
}

TEST(ColourTable, ExactColoursAreSortedAndPaddedWithBlack) {
    const RgbPicture picture = Picture(3, 1, [](uint32_t x, uint32_t) {
        return std::array<Rgb, 3>{Rgb{9, 0, 0}, Rgb{1, 2, 3}, Rgb{9, 0, 0}}[x];
    });
    const ColourTable table = ChooseColourTable(Survey(picture), 4);
    EXPECT_TRUE(table.exact);
    // The two equal pixels share one entry, and used leaves the padding out, which lets a caller
    // tell a real black from a filler.
    EXPECT_EQ(table.used, 2u);
    std::vector<Rgb> expected(16, Rgb{0, 0, 0});
    // The order comes from comparing red first, so (1, 2, 3) precedes (9, 0, 0) although the
    // picture starts with the latter.
    expected[0] = {1, 2, 3};
    expected[1] = {9, 0, 0};
    EXPECT_EQ(table.entries, expected);
}

// The mean of decoded pixels over the picture, per channel.
std::array<double, 3> Mean(const std::vector<uint8_t>& rgb) {
    // The samples are interleaved, so the index modulo 3 is the channel and a third of the size is
    // the number of pixels. rgb must hold at least one pixel, or the division is 0 by 0.
    std::array<double, 3> sums{};
    for (size_t i = 0; i < rgb.size(); ++i) sums[i % 3] += rgb[i];
    for (double& sum : sums) sum /= static_cast<double>(rgb.size() / 3);
    return sums;
}

struct DitherCase {
    const char* name;
    PixelFormat format;
    RgbPicture picture;
    double plainError;  // at least this far off on average without dithering
};

void PrintTo(const DitherCase& c, std::ostream* out) {
    *out << c.name;
}

// Without dithering, grey 100 is under the threshold of 128 and becomes 0 everywhere, 100 off the
// mean, hence the bound of 90. Grey 8 rounds to level 0 of the 4-bit levels, 8 off, hence 7.
std::vector<DitherCase> DitherCases() {
    return {
        {"BinaryMidGrey", kBinary, Picture(64, 64, [](uint32_t, uint32_t) { return Grey(100); }),
         90},
        {"Grey4BetweenLevels", kGrey4, Picture(64, 64, [](uint32_t, uint32_t) { return Grey(8); }),
         7},
        {"Palette4Gradient", kPalette4,
         Picture(256, 32,
                 [](uint32_t x, uint32_t y) {
                     // 256 x 32 different colours for 16 entries. The plain mapping need not shift
                     // the mean of a gradient, so this case sets its lower bound to 0.
                     return Rgb{uint8_t(x), uint8_t(255 - x), uint8_t(y * 8)};
                 }),
         0},
    };
}

class Dither : public testing::TestWithParam<DitherCase> {};

// Error diffusion keeps the picture's mean where the plain mapping moves
// it, and every dithered pixel is still an entry of the table.
TEST_P(Dither, KeepsTheMeanOfEachChannel) {
    const DitherCase& c = GetParam();
    // The same picture and format go through the encoder twice, and only the last argument, which
    // turns dithering on, differs.
    const EncodedPicture plain = EncodePicture(c.picture, c.format, false);
    const EncodedPicture dithered = EncodePicture(c.picture, c.format, true);
    ASSERT_EQ(dithered.refusal, "");
    const DecodeResult a = DecodePage(LayoutOf(c.picture, c.format, plain), plain.data);
    const DecodeResult b = DecodePage(LayoutOf(c.picture, c.format, dithered), dithered.data);
    ASSERT_EQ(b.refusal, "");
    const std::array<double, 3> want = Mean(c.picture.rgb), before = Mean(a.picture.rgb),
                                after = Mean(b.picture.rgb);
    for (int ch = 0; ch < 3; ++ch) {
        // Shows that the plain mapping really moves the mean, so the next check proves something
        // about dithering.
        EXPECT_GE(std::abs(before[ch] - want[ch]), c.plainError) << ch;
        // In the black-and-white case about 39% of the pixels must turn white (100 / 255). The
        // tolerance of 1.5 over 4096 pixels allows some 24 white pixels too many or too few.
        EXPECT_LE(std::abs(after[ch] - want[ch]), 1.5) << ch;
    }
    // For the gradient, whose lower bound is 0, this is what shows that dithering took place.
    EXPECT_NE(plain.data, dithered.data);
}

INSTANTIATE_TEST_SUITE_P(Formats, Dither, testing::ValuesIn(DitherCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Dithering changes nothing the format holds exactly.
TEST(Dither, ExactPicturesAreUnchanged) {
    // Sixteen colours fill the 16-entry table exactly, so no pixel leaves an error to pass on to
    // its neighbours.
    const RgbPicture palette =
        Picture(33, 3, [](uint32_t x, uint32_t y) { return Colour((x + y) % 16); });
    EXPECT_EQ(EncodePicture(palette, kPalette4, true).data,
              EncodePicture(palette, kPalette4, false).data);
    const RgbPicture greys =
        Picture(17, 2, [](uint32_t x, uint32_t) { return Grey(static_cast<uint8_t>(17 * x % 256)); });
    EXPECT_EQ(EncodePicture(greys, kGrey4, true).data, EncodePicture(greys, kGrey4, false).data);
}

TEST(Encoder, RefusesFormatsItHasNoConversionFor) {
    const RgbPicture picture = Picture(1, 1, [](uint32_t, uint32_t) { return Grey(0); });
    EXPECT_NE(EncodePicture(picture, {8, 3, KEL_PHOTOMETRIC_BGR, true}).refusal, "");
    // The same format without run-length data is kBinary, which is accepted, so here the refusal
    // is due to the last field alone.
    EXPECT_NE(EncodePicture(picture, {1, 1, KEL_PHOTOMETRIC_WHITE_IS_ZERO, true}).refusal, "");
    EXPECT_NE(EncodePicture(picture, {8, 4, KEL_PHOTOMETRIC_BGRX, false}).refusal, "");
    EXPECT_NE(EncodePicture(picture, {2, 1, KEL_PHOTOMETRIC_PALETTE, false}).refusal, "");
}

struct PnmCase {
    const char* name;
    std::string bytes;
    std::vector<uint8_t> rgb;  // the picture when read
    uint32_t width = 0;
    // Empty means that the picture must be read; otherwise rgb and width are not looked at.
    std::string refusal;  // how the refusal starts
};

void PrintTo(const PnmCase& c, std::ostream* out) {
    *out << c.name;
}

// Samples are scaled to 255 with rounding: 7 of 15 gives 119, 500 of 1000 gives 127.5 and so 128,
// 128 of 257 gives 127. In the bitmaps a 1 is black, so 0xA0 with width 3 reads 1 0 1 as black,
// white, black. The five set bits that end 0x5F are padding and must be ignored.
std::vector<PnmCase> PnmCases() {
    // A std::string made from a bare literal ends at its first zero byte. Rasters that contain one
    // therefore pass an explicit length, which has to be changed together with the literal: 13 is
    // 11 bytes of header plus 2 samples.
    return {
        {"P4RowsPaddedToBytes",
         std::string("P4\n# comment\n3 2\n") + "\xA0\x5F",
         {0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255},
         3,
         ""},
        {"P5Maxval15Scaled",
         std::string("P5 3 1 15 ") + std::string("\x00\x07\x0F", 3),
         {0, 0, 0, 119, 119, 119, 255, 255, 255},
         3,
         ""},
        {"P6Maxval1Scaled",
         std::string("P6\t1\r1\n1\n") + std::string("\x01\x00\x01", 3),
         {255, 0, 255},
         1,
         ""},
        {"P6CommentInsideHeader", std::string("P6 1#x\n 1 255\n") + "abc", {'a', 'b', 'c'}, 1, ""},
        {"PlainPbmDigitsNeedNoSeparator", "P1 3 2\n1 0 1\n0#c\n10", {0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255}, 3, ""},
        {"PlainPgmMaxval1000", "P2 2 1 1000\n0 500\n", {0, 0, 0, 128, 128, 128}, 2, ""},
        {"PlainPpmSampleAtMaxval", "P3 1 1 15 15 7 15\n", {255, 119, 255}, 1, ""},
        {"PlainPpmSampleAboveMaxval", "P3 1 1 15 15 7 16\n", {}, 0,
         "a sample of 16 is above maxval 15 (row 0)"},
        {"PlainPgmSampleAboveMaxval", "P2 1 1 100\n255\n", {}, 0,
         "a sample of 255 is above maxval 100"},
        {"PlainPgmSampleOf32Bits", "P2 1 1 255\n4294967295\n", {}, 0,
         "a sample of 4294967295 is above maxval 255"},
        {"PlainPgmSampleAbove32Bits", "P2 1 1 255\n4294967296\n", {}, 0,
         "a sample of more than 32 bits is above maxval 255"},
        {"BinarySampleAboveMaxval", std::string("P5 2 1 100\n\x64\xff"), {}, 0,
         "a sample of 255 is above maxval 100 (row 0)"},
        {"BinarySampleAtMaxval", std::string("P5 2 1 100\n\x64\x00", 13), {255, 255, 255, 0, 0, 0},
         2, ""},
        {"SixteenBitSampleAboveMaxval", std::string("P5 1 2 1000\n\x03\xe8\x03\xe9"), {}, 0,
         "a sample of 1001 is above maxval 1000 (row 1)"},
        {"PamSampleAboveMaxval",
         "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 100\nENDHDR\n\xff", {}, 0,
         "a sample of 255 is above maxval 100"},
        {"CommentRightAfterMaxval", "P2 1 1 255#max\n7\n", {7, 7, 7}, 1, ""},
        {"CommentRightAfterBinaryMaxval", "P5 1 1 255#max\n\x07", {7, 7, 7}, 1, ""},
        {"AnyByteEndsANumber", "P2 1 1\f255\n7\n", {7, 7, 7}, 1, ""},
        {"VerticalTabBeforeANumber", "P2\v1 1 255\n7\n", {}, 0, "malformed PNM header"},
        {"FormFeedBeforeASample", "P2 1 1 255\n\f7\n", {}, 0,
         "the plain raster holds something other than a sample"},
        {"PlainPbmPackedAcrossBytes", "P1 9 1\n1 0 1 0 1 0 1 0 1",
         {0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255,
          255, 255, 0, 0, 0},
         9, ""},
        {"PamCommentAfterMagic", "P7#c\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nENDHDR\n\x07",
         {7, 7, 7}, 1, ""},
        {"PamSpacesAroundValues", "P7\n\nWIDTH\t 1 \nHEIGHT\v1\nDEPTH 1\r\nMAXVAL +255\nENDHDR x\n\x07",
         {7, 7, 7}, 1, ""},
        {"PamBlackAndWhiteMaxval255",
         "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE BLACKANDWHITE\nENDHDR\n\x01", {},
         0, "PAM TUPLTYPE BLACKANDWHITE needs MAXVAL 1, not 255"},
        {"PamCommentInsideValue", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 2#55\nENDHDR\n\x01", {}, 0,
         "malformed PAM header: MAXVAL must be a number below 2^32, not \"2#55\""},
        {"PamFieldsOnOneLine", "P7\nWIDTH 1 HEIGHT 1 DEPTH 1 MAXVAL 255 ENDHDR\n\x01", {}, 0,
         "malformed PAM header: WIDTH must be a number below 2^32, not \"1 HEIGHT 1"},
        {"PamWidthWithExponent", "P7\nWIDTH 1e3\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nENDHDR\n\x01", {}, 0,
         "malformed PAM header: WIDTH must be a number below 2^32, not \"1e3\""},
        {"PamWidthAbove32Bits", "P7\nWIDTH 4294967296\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nENDHDR\n\x01",
         {}, 0, "malformed PAM header: WIDTH must be a number below 2^32"},
        {"PamLongValue",
         "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE " + std::string(300, 'X') +
             "\nENDHDR\n\x01",
         {}, 0, "malformed PAM header: the value of TUPLTYPE is longer than 255 bytes"},
        {"PamValueOf255Bytes",
         "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE " + std::string(255, 'X') +
             "\nENDHDR\n\x01",
         {}, 0, "PAM TUPLTYPE XXX"},
        {"PamLongKey", "P7\n" + std::string(40, 'K') + " 1\nENDHDR\n", {}, 0,
         "malformed PAM header: a key longer than 16 bytes"},
        {"PamKeyTwice", "P7\nWIDTH 1\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nENDHDR\n\x01", {}, 0,
         "malformed PAM header: WIDTH is given twice"},
        {"SixteenBitSamplesBigEndian",
         std::string("P5 2 1 65535\n") + std::string("\x80\x00\xFF\xFF", 4),
         {128, 128, 128, 255, 255, 255},
         2,
         ""},
        {"SixteenBitPpmMaxval257",
         std::string("P6 1 1 257\n") + std::string("\x01\x01\x00\x80\x00\x00", 6),
         {255, 127, 0},
         1,
         ""},
        {"PamRgbAlphaDropsAlpha",
         std::string("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n") +
             "abc\x01",
         {'a', 'b', 'c'},
         1,
         ""},
        {"PamBlackAndWhiteZeroIsBlack",
         std::string("P7\n# c\nHEIGHT 1\nWIDTH 2\nDEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\nENDHDR\n") +
             std::string("\x00\x01", 2),
         {0, 0, 0, 255, 255, 255},
         2,
         ""},
        {"PamGreyAlphaWithoutTupleType",
         std::string("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 2\nMAXVAL 65535\nENDHDR\n") +
             std::string("\xFF\xFF\x00\x00", 4),
         {255, 255, 255},
         1,
         ""},
        {"PamTupleTypeDisagreesWithDepth",
         "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\nx", {}, 0,
         "PAM TUPLTYPE RGB needs DEPTH 3"},
        {"PamUnknownTupleType", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\nx",
         {}, 0, "PAM TUPLTYPE CMYK"},
        {"PamDepthFive", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 5\nMAXVAL 255\nENDHDR\nabcde", {}, 0,
         "PAM DEPTH 5"},
        {"PamWithoutEndhdr", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\n", {}, 0,
         "malformed PAM header"},
        {"PamWithoutMaxval", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nENDHDR\nx", {}, 0,
         "malformed PAM header: it has no MAXVAL"},
        {"PlainRasterEndsEarly", "P2 2 2 255\n1 2 3", {}, 0, "the raster ends early: 1 of 2 rows"},
        {"PlainRasterHoldsAWord", "P2 2 1 255\n1 x", {}, 0, "the plain raster holds something"},
        {"MaxvalAbove65535Refused", std::string("P5 1 1 65536\n") + std::string(2, '\0'), {}, 0,
         "maxval 65536"},
        {"NotPnmRefused", "P8 1 1 255\n", {}, 0, "not a PNM or PAM picture"},
        {"MaxvalZeroRefused", "P5 1 1 0\n\0", {}, 0, "maxval 0"},
        {"ShortRasterRefused", "P6 2 1 255\nabcde", {}, 0, "the raster ends early"},
        {"ZeroWidthRefused", "P5 0 4 255\n", {}, 0, "a picture of 0 x 4 pixels is empty"},
        {"HugePictureRefused",
         "P4 100000 100000\n",
         {},
         0,
         "a picture of 100000 x 100000 pixels is too large"},
        {"HeaderWithoutRasterRefused", "P5 1 1 255", {}, 0, "the raster ends early"},
        {"MissingHeightRefused", "P5 1 x", {}, 0, "malformed PNM header"},
    };
}

class Pnm : public testing::TestWithParam<PnmCase> {};

TEST_P(Pnm, ReadsOrRefuses) {
    const PnmCase& c = GetParam();
    const PnmReading reading = ReadPnm(Bytes(c.bytes));
    if (!c.refusal.empty()) {
        // Compares only the start, so a case need not spell out the whole message. A refusal that
        // is missing or shorter than expected fails too, as substr then returns what there is. The
        // full text is printed on failure.
        EXPECT_EQ(reading.refusal.substr(0, c.refusal.size()), c.refusal) << reading.refusal;
        return;
    }
    ASSERT_EQ(reading.refusal, "");
    EXPECT_EQ(reading.picture.width, c.width);
    // The height needs no check of its own: width and the number of samples determine it.
    EXPECT_EQ(reading.picture.rgb, c.rgb);
}

INSTANTIATE_TEST_SUITE_P(Files, Pnm, testing::ValuesIn(PnmCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A read page of 1 sample per pixel with the ColorMap of these entries.
PageTags ReadPage(uint32_t bits, uint32_t photometric, const std::vector<Rgb>& entries,
                    uint32_t run, uint32_t orientation = KEL_ORIENTATION_BOTTOM_UP) {
    PageTags layout;
    layout.width = 2;
    layout.height = 3;
    layout.bitsPerSample = bits;
    layout.samplesPerPixel = 1;
    layout.photometric = photometric;
    layout.compression = KEL_COMPRESSION_NONE;
    layout.orientation = orientation;
    layout.colorMapRun = run;
    // Entries past the given ones are black. entries must not be longer than run, or a channel
    // would write into the next one and the last past the end.
    layout.colorMap.assign(size_t{3} * run, 0);
    for (uint32_t i = 0; i < entries.size(); ++i)
        for (uint32_t c = 0; c < 3; ++c)
            layout.colorMap[c * run + i] = static_cast<uint16_t>(entries[i][c] * 257);
    return layout;
}

struct ColourCopyCase {
    const char* name;
    PageTags layout;
    uint32_t photometric;           // written
    std::vector<Rgb> firstEntries;  // of the written ColorMap, whose runs are 2^bits long
                                    // at the bits written
};

void PrintTo(const ColourCopyCase& c, std::ostream* out) {
    *out << c.name;
}

// The colour expected after the given entries depends on the run that was read. With a run of 16
// or 256, ReadPage has filled the rest with black, and the copy keeps it. With a run of 1, index 1
// lies past the table, and the copy makes it white.
std::vector<ColourCopyCase> ColourCopyCases() {
    const Rgb black{0, 0, 0}, white{255, 255, 255}, blue{64, 64, 255};
    return {
        {"BlackAndWhiteOneBitKeepsBlackIsZero",
         ReadPage(1, 1, {black, white}, 16),
         1,
         {black, white}},
        {"WhiteAndBlackOneBitKeepsWhiteIsZero",
         ReadPage(1, 0, {white, black}, 16),
         0,
         {white, black}},
        {"OneEntryPaletteBecomesPaletteWithWhitePastIt",
         ReadPage(1, 1, {blue}, 1),
         3,
         {blue, white}},
        {"TwoColoursAtFourBitsBecomePalette",
         ReadPage(4, 1, {black, white}, 16),
         3,
         {black, white, black}},
        {"TwoColoursAtEightBitsBecomePalette",
         ReadPage(8, 1, {black, white}, 16),
         3,
         {black, white, black}},
        {"FourBitPaletteRunOf256CutTo16",
         ReadPage(4, 3, {blue, white, blue}, 256),
         3,
         {blue, white, blue, black}},
    };
}

class ColourCopy : public testing::TestWithParam<ColourCopyCase> {};

TEST_P(ColourCopy, KeepsEveryIndexsColour) {
    const ColourCopyCase& c = GetParam();
    // Rows of two pixels take 4 bytes at these depths, so three rows need 12 and the 64 zeros are
    // more than enough.
    const PageCopy copy = CopyOf(c.layout, std::vector<uint8_t>(64, 0));
    ASSERT_EQ(copy.refusal, "");
    // Taken from the page as written, since the copy may have another depth and another run length
    // than the page read.
    const uint32_t n = 1u << copy.page.tags.bitsPerSample;
    EXPECT_EQ(copy.page.tags.photometric, c.photometric);
    // Fatal, because the loop below indexes by n. When a run of 256 is cut to 16, the green of
    // entry 1 moves from 257 to 17, so the channels have to be moved and not just truncated.
    ASSERT_EQ(copy.page.tags.colorMap.size(), size_t{3} * n);
    for (uint32_t i = 0; i < c.firstEntries.size(); ++i)
        for (uint32_t ch = 0; ch < 3; ++ch)
            EXPECT_EQ(copy.page.tags.colorMap[ch * n + i], c.firstEntries[i][ch] * 257)
                << i << "," << ch;
}

INSTANTIATE_TEST_SUITE_P(Pages, ColourCopy, testing::ValuesIn(ColourCopyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Depths the driver reads but does not read back are written at the next
// one it does, each index in its place.
struct WidenedCase {
    const char* name;
    uint32_t bits;
    std::vector<Rgb> entries;
    // Each row is padded to 4 bytes, and the indices are packed from the highest bit down.
    std::vector<uint8_t> rows;     // 2 x 3 indices as read, bottom-up
    uint32_t writtenBits;
    std::vector<uint8_t> written;  // the rows as written
};

// With a width of 2 only the first two indices of a row count. At 2 bits 0xE4 begins 11 10, so 3
// and 2 become 0x32, and the rest is dropped. At 3 bits 0x3C is 001 111, giving 0x17; index 7 is
// kept although the table has one entry. At 6 bits 0xFC 0x10 holds 63 and then 1, which spans both
// bytes.
std::vector<WidenedCase> WidenedCases() {
    const Rgb blue{0, 0, 255}, white{255, 255, 255}, black{0, 0, 0};
    return {
        {"OneBitOneEntryTableToFour", 1, {blue}, {0x40, 0, 0, 0, 0x80, 0, 0, 0, 0xC0, 0, 0, 0}, 4,
         {0x01, 0, 0, 0, 0x10, 0, 0, 0, 0x11, 0, 0, 0}},
        {"OneBitBlackAndWhiteStays", 1, {black, white}, {0x40, 0, 0, 0, 0x80, 0, 0, 0, 0xC0, 0, 0, 0},
         1, {0x40, 0, 0, 0, 0x80, 0, 0, 0, 0xC0, 0, 0, 0}},
        {"TwoBitsToFour", 2, {blue, white, blue, white}, {0x1B, 0, 0, 0, 0xE4, 0, 0, 0, 0x50, 0, 0, 0},
         4, {0x01, 0, 0, 0, 0x32, 0, 0, 0, 0x11, 0, 0, 0}},
        {"ThreeBitsSpanningBytesToFour", 3, {blue}, {0x3C, 0, 0, 0, 0xFC, 0, 0, 0, 0x04, 0, 0, 0},
         4, {0x17, 0, 0, 0, 0x77, 0, 0, 0, 0x01, 0, 0, 0}},
        {"SixBitsToEight", 6, {blue}, {0xFC, 0x10, 0, 0, 0x04, 0x30, 0, 0, 0, 0, 0, 0}, 8,
         {63, 1, 0, 0, 1, 3, 0, 0, 0, 0, 0, 0}},
    };
}

class WidenedCopy : public testing::TestWithParam<WidenedCase> {};

TEST_P(WidenedCopy, KeepsEveryIndexAtTheWrittenDepth) {
    const WidenedCase& c = GetParam();
    // The run equals the number of entries, so the table has no black filler and may be shorter
    // than the indices reach.
    const PageTags layout = ReadPage(c.bits, KEL_PHOTOMETRIC_PALETTE, c.entries,
                                       static_cast<uint32_t>(c.entries.size()));
    const PageCopy copy = CopyOf(layout, c.rows);
    ASSERT_EQ(copy.refusal, "");
    EXPECT_EQ(copy.page.tags.bitsPerSample, c.writtenBits);
    // A note is expected exactly when the depth changes, so a plain copy stays silent.
    EXPECT_EQ(copy.note.empty(), c.writtenBits == c.bits) << copy.note;
    EXPECT_EQ(copy.page.data, c.written);
}

INSTANTIATE_TEST_SUITE_P(Pages, WidenedCopy, testing::ValuesIn(WidenedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Sizes that a hostile header makes wrap or vanish are refused, not
// allocated.
TEST(PageCopy, EmptyAndWrappingPagesAreRefused) {
    struct Case {
        uint32_t width, height, bits, samples;
        const char* refusal;
    };
    const Case cases[] = {
        {0, 0x7FFFFFFF, 1, 1, "an empty picture (0 x 2147483647)"},
        {7, 0, 8, 1, "an empty picture (7 x 0)"},
        {0x80000000, 0x80000000, 8, 4, "truncated: 16 of 18446744073709551615 pixel bytes"},
    };
    for (const Case& c : cases) {
        PageTags layout = ReadPage(c.bits, KEL_PHOTOMETRIC_BGRX, {}, 0);
        layout.width = c.width;
        layout.height = c.height;
        layout.samplesPerPixel = c.samples;
        const PageCopy copy = CopyOf(layout, std::vector<uint8_t>(16, 0));
        EXPECT_EQ(copy.refusal.rfind(c.refusal, 0), 0u) << copy.refusal;
    }
}

TEST(PageCopy, TopDownRowsAreTurnedAndTheBytesPastTheRowsLeftOut) {
    PageTags layout = ReadPage(8, 3, {}, 256, KEL_ORIENTATION_TOP_DOWN);
    // Three rows of two indices and two bytes of padding, then 9 9, which belong to no row.
    const std::vector<uint8_t> data = {1, 1, 0, 0, 2, 2, 0, 0, 3, 3, 0, 0, 9, 9};
    const PageCopy copy = CopyOf(layout, data);
    ASSERT_EQ(copy.refusal, "");
    // The rows change places as whole 4-byte units, so the padding stays at the end of each.
    EXPECT_EQ(copy.page.data, (std::vector<uint8_t>{3, 3, 0, 0, 2, 2, 0, 0, 1, 1, 0, 0}));
    // ReadPage sets no resolution, and the copy then carries the pair 0 and 1.
    EXPECT_EQ(copy.page.tags.xResolution[0], 0u);
    EXPECT_EQ(copy.page.tags.xResolution[1], 1u);
}

TEST(PageCopy, BottomUpRunLengthDataIsCarriedAsRead) {
    PageTags layout = ReadPage(8, 3, {}, 256);
    layout.compression = KEL_COMPRESSION_RLE;
    // A delta (0 2 1 1), an end of line, a run of two, the end of bitmap and one stray byte.
    // Comparing byte for byte proves that the data is not decoded and encoded again; unlike
    // uncompressed rows, it also keeps what follows its end.
    const std::vector<uint8_t> data = {0, 2, 1, 1, 0, 0, 2, 7, 0, 1, 0xEE};
    const PageCopy copy = CopyOf(layout, data);
    ASSERT_EQ(copy.refusal, "");
    EXPECT_EQ(copy.page.data, data);
    EXPECT_EQ(copy.page.tags.compression, KEL_COMPRESSION_RLE);
}

TEST(PageCopy, TopDownRunLengthDataIsEncodedAgainBottomUp) {
    PageTags layout = ReadPage(4, 3, {}, 16, KEL_ORIENTATION_TOP_DOWN);
    // Run-length rows differ in length, so they cannot be swapped in place like uncompressed ones.
    // The second row has only one pixel before its end of line, and the pixel left out counts as
    // index 0.
    layout.compression = KEL_COMPRESSION_RLE;
    const std::vector<uint8_t> data = {2, 0x12, 0, 0,    1, 0x30,
                                       0, 0,    2, 0x45, 0, 1};  // rows 1 2 / 3 0 / 4 5
    const PageCopy copy = CopyOf(layout, data);
    ASSERT_EQ(copy.refusal, "");
    IndexPicture indices{2, 3, {}};
    DecodeRunLength(copy.page.data, 4, false, indices);
    // Decoding returns the rows top first, so getting the picture in its original order proves
    // that the copy was written bottom-up.
    EXPECT_EQ(indices.indices, (std::vector<uint8_t>{1, 2, 3, 0, 4, 5}));
}

TEST(PageCopy, ThirtyTwoBitPagesGetABlackColorMapForTheWritersTable) {
    // Filled in by hand because ReadPage is fixed at one sample per pixel. The ColorMap is left
    // empty, so what the copy holds was added by CopyOf.
    PageTags layout;
    layout.width = layout.height = 1;
    layout.bitsPerSample = 8;
    layout.samplesPerPixel = 4;
    layout.photometric = KEL_PHOTOMETRIC_BGRX;
    layout.compression = KEL_COMPRESSION_NONE;
    layout.orientation = KEL_ORIENTATION_BOTTOM_UP;
    const PageCopy copy = CopyOf(layout, std::vector<uint8_t>{1, 2, 3, 4});
    ASSERT_EQ(copy.refusal, "");
    // 768 is three channels of 256 entries, the table size for 8 bits per sample.
    EXPECT_EQ(copy.page.tags.colorMap, std::vector<uint16_t>(768, 0));
    EXPECT_EQ(copy.page.tags.photometric, KEL_PHOTOMETRIC_BGRX);
}

TEST(PageCopy, RefusesWhatItCannotCarry) {
    PageTags bitfields;
    bitfields.width = bitfields.height = 1;
    bitfields.bitsPerSample = 8;
    bitfields.samplesPerPixel = 4;
    bitfields.compression = KEL_COMPRESSION_RLE;
    bitfields.orientation = KEL_ORIENTATION_BOTTOM_UP;
    EXPECT_EQ(CopyOf(bitfields, std::vector<uint8_t>(4)).refusal.substr(0, 31),
              "Compression 50006 at bit count ");
    PageTags shortRows = ReadPage(8, 3, {}, 256);
    EXPECT_EQ(CopyOf(shortRows, std::vector<uint8_t>(11)).refusal.substr(0, 14),
              "truncated: 11 ");
}

}  // namespace
