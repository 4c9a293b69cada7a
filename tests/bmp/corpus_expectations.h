// What the driver must make of each BMP Suite file: the status of document
// open, worked out from the file's header fields by the reader's rules, and
// for a chosen few the page tags a host receives.
#pragma once

#include <cstdint>
#include <vector>

#include "kelbmp.h"

struct CorpusFile {
    const char* path;    // below the corpus folder, '/' between the parts
    int32_t openStatus;  // what KelBmpDocOpen returns and KelBmpError then reports
    const char* reason;  // why the reader refuses the file, or what an accepted file tests
};

// Every file of the corpus. The reader's checks, in the order it makes them:
// the 14-byte file header is whole, the signature is "BM", the pixel data
// offset and then the header size lie below the file length, the header size
// is 12 or at least 40, the header and its extension are whole, an info
// header's bit count is 1, 4, 8, 24 or 32, there are at most 256 colour table
// entries (the larger of colours used and important, 2^bits when both are 0,
// none at 24 and 32 bits), the table is whole, and a 1-bit table of 2
// entries is black and white. No file of the corpus is short in its headers
// or its colour table.
inline constexpr CorpusFile kCorpusFiles[] = {
    {"b/badbitcount.bmp", ERR_BMP_BIT_DEPTH, "bit count 30000 in an info header"},
    {"b/badbitssize.bmp", 0, "wrong image size field, which the reader ignores"},
    {"b/baddens1.bmp", 0, "30000000 pixels per metre across, 3 down: no resolution tags"},
    {"b/baddens2.bmp", 0, "3 pixels per metre across, 30000000 down: no resolution tags"},
    {"b/badfilesize.bmp", 0, "wrong file size field, which the reader ignores"},
    {"b/badheadersize.bmp", 0, "header size 66: 26 bytes skipped, colour table at offset 80"},
    {"b/badpalettesize.bmp", ERR_BAD_FORMAT,
     "colours used 305402420: more than 256 colour table entries"},
    {"b/badplanes.bmp", 0, "30000 planes, which the reader ignores"},
    {"b/badrle.bmp", 0, "broken RLE8 data, carried encoded"},
    {"b/badrle4.bmp", 0, "broken RLE4 data, carried encoded"},
    {"b/badrle4bis.bmp", 0, "broken RLE4 data, carried encoded"},
    {"b/badrle4ter.bmp", 0, "broken RLE4 data, carried encoded"},
    {"b/badrlebis.bmp", 0, "broken RLE8 data, carried encoded"},
    {"b/badrleter.bmp", 0, "broken RLE8 data, carried encoded"},
    {"b/badwidth.bmp", 0, "width -127, taken as stored"},
    {"b/pal8badindex.bmp", 0, "pixels index past the 101 entries; rows are not looked at"},
    {"b/reallybig.bmp", 0, "3000000 x 2000000 claimed in 24630 bytes; sizes not checked"},
    {"b/rgb16-880.bmp", ERR_BMP_BIT_DEPTH, "bit count 16 in an info header"},
    {"b/rletopdown.bmp", 0, "RLE8 with a negative height: top-down, carried encoded"},
    {"b/shortfile.bmp", 0, "cut off in its pixel data; headers and colour table whole"},

    {"g/pal1.bmp", 0, "1 bit, black then white"},
    {"g/pal1bg.bmp", ERR_BMP_COLOR_FORMAT,
     "1 bit with 2 entries, blue (64,64,255) and green (64,255,64): not black and white"},
    {"g/pal1wb.bmp", 0, "1 bit, white then black"},
    {"g/pal4.bmp", 0, "4 bits, 12 entries"},
    {"g/pal4gs.bmp", 0, "4 bits, 12 grey entries"},
    {"g/pal4rle.bmp", 0, "RLE4"},
    {"g/pal8-0.bmp", 0, "colours used 0: 256 entries"},
    {"g/pal8.bmp", 0, "8 bits, 252 entries"},
    {"g/pal8gs.bmp", 0, "8 bits, 252 grey entries"},
    {"g/pal8nonsquare.bmp", 0, "72 x 36 dots per inch"},
    {"g/pal8os2.bmp", 0, "core header, 256 entries of 3 bytes"},
    {"g/pal8rle.bmp", 0, "RLE8"},
    {"g/pal8topdown.bmp", 0, "negative height: top-down"},
    {"g/pal8v4.bmp", 0, "108-byte header"},
    {"g/pal8v5.bmp", 0, "124-byte header"},
    {"g/pal8w124.bmp", 0, "width 124"},
    {"g/pal8w125.bmp", 0, "width 125"},
    {"g/pal8w126.bmp", 0, "width 126"},
    {"g/rgb16-565.bmp", ERR_BMP_BIT_DEPTH, "bit count 16 in an info header"},
    {"g/rgb16-565pal.bmp", ERR_BMP_BIT_DEPTH, "bit count 16 in an info header"},
    {"g/rgb16.bmp", ERR_BMP_BIT_DEPTH, "bit count 16 in an info header"},
    {"g/rgb16bfdef.bmp", ERR_BMP_BIT_DEPTH, "bit count 16 in an info header"},
    {"g/rgb24.bmp", 0, "24 bits"},
    {"g/rgb24pal.bmp", 0, "24 bits with colours used 256: no colour table read"},
    {"g/rgb32.bmp", 0, "32 bits"},
    {"g/rgb32bf.bmp", 0, "32 bits with bitfields: compressed, masks not read"},
    {"g/rgb32bfdef.bmp", 0, "32 bits with bitfields: compressed, masks not read"},

    {"q/pal1huffmsb.bmp", 0, "64-byte header, Huffman: compressed, white then black"},
    {"q/pal1p1.bmp", 0, "1 bit with 1 entry: no black-and-white check"},
    {"q/pal2.bmp", ERR_BMP_BIT_DEPTH, "bit count 2 in an info header"},
    {"q/pal2color.bmp", ERR_BMP_BIT_DEPTH, "bit count 2 in an info header"},
    {"q/pal4rlecut.bmp", 0, "RLE4 cut short, carried encoded"},
    {"q/pal4rletrns.bmp", 0, "RLE4 with deltas, carried encoded"},
    {"q/pal8offs.bmp", 0, "100 bytes between colour table and pixel data"},
    {"q/pal8os2-hs.bmp", 0, "core header"},
    {"q/pal8os2-sz.bmp", 0, "core header"},
    {"q/pal8os2sp.bmp", 0,
     "core header with 252 entries: all 256 read, the last 4 from the pixel data"},
    {"q/pal8os2v2-16.bmp", ERR_BAD_FORMAT, "header size 16: neither 12 nor at least 40"},
    {"q/pal8os2v2-40sz.bmp", 0, "OS/2 2.x fields in a 40-byte header"},
    {"q/pal8os2v2-sz.bmp", 0, "64-byte header"},
    {"q/pal8os2v2.bmp", 0, "64-byte header"},
    {"q/pal8oversizepal.bmp", ERR_BAD_FORMAT,
     "colours used 300: more than 256 colour table entries"},
    {"q/pal8rlecut.bmp", 0, "RLE8 cut short, carried encoded"},
    {"q/pal8rletrns.bmp", 0, "RLE8 with deltas, carried encoded"},
    {"q/rgb16-231.bmp", ERR_BMP_BIT_DEPTH, "bit count 16 in an info header"},
    {"q/rgb16-3103.bmp", ERR_BMP_BIT_DEPTH, "bit count 16 in an info header"},
    {"q/rgb16faketrns.bmp", ERR_BMP_BIT_DEPTH, "bit count 16 in an info header"},
    {"q/rgb24jpeg.bmp", ERR_BMP_BIT_DEPTH, "bit count 0 (JPEG data) in an info header"},
    {"q/rgb24largepal.bmp", 0, "24 bits with colours used 300: no colour table read"},
    {"q/rgb24lprof.bmp", 0, "124-byte header, linked profile"},
    {"q/rgb24png.bmp", ERR_BMP_BIT_DEPTH, "bit count 0 (PNG data) in an info header"},
    {"q/rgb24prof.bmp", 0, "124-byte header, embedded profile after the pixels"},
    {"q/rgb24prof2.bmp", 0, "124-byte header, embedded profile after the pixels"},
    {"q/rgb24rle24.bmp", 0, "64-byte header, RLE24: compressed, carried encoded"},
    {"q/rgb32-111110.bmp", 0, "32 bits with bitfields"},
    {"q/rgb32-7187.bmp", 0, "32 bits with bitfields"},
    {"q/rgb32-xbgr.bmp", 0, "124-byte header, 32 bits with bitfields"},
    {"q/rgb32fakealpha.bmp", 0, "32 bits"},
    {"q/rgb32h52.bmp", 0, "52-byte header"},
    {"q/rgba16-1924.bmp", ERR_BMP_BIT_DEPTH, "bit count 16 in an info header"},
    {"q/rgba16-4444.bmp", ERR_BMP_BIT_DEPTH, "bit count 16 in an info header"},
    {"q/rgba16-5551.bmp", ERR_BMP_BIT_DEPTH, "bit count 16 in an info header"},
    {"q/rgba32-1.bmp", 0, "124-byte header, 32 bits with bitfields"},
    {"q/rgba32-1010102.bmp", 0, "124-byte header, 32 bits with bitfields"},
    {"q/rgba32-2.bmp", 0, "124-byte header, 32 bits with bitfields"},
    {"q/rgba32-61754.bmp", 0, "124-byte header, 32 bits with bitfields"},
    {"q/rgba32-81284.bmp", 0, "124-byte header, 32 bits with bitfields"},
    {"q/rgba32abf.bmp", 0, "32 bits with alpha bitfields (compression 6)"},
    {"q/rgba32h56.bmp", 0, "56-byte header"},
    {"q/rgba64.bmp", ERR_BMP_BIT_DEPTH, "bit count 64 in an info header"},

    {"x/ba-bm.bmp", ERR_BAD_FORMAT, "signature \"BA\" (bitmap array), not \"BM\""},
};

// One word a tag must hold, read in the tag's own field type (a RATIONAL
// value is two words: numerator, denominator).
struct TagWord {
    uint32_t index;
    uint32_t value;
};

struct ExpectedTag {
    uint32_t number;
    uint32_t fieldType;          // KELT_SHORT, KELT_LONG or KELT_RATIONAL
    uint32_t count;              // number of values
    std::vector<TagWord> words;  // every word of a single value; samples of a ColorMap
};

struct ExpectedPage {
    const char* path;
    std::vector<ExpectedTag> tags;  // the whole list, in list order
};

namespace corpus_tags {

inline ExpectedTag Long(uint32_t number, uint32_t value) {
    return {number, KELT_LONG, 1, {{0, value}}};
}
inline ExpectedTag Short(uint32_t number, uint32_t value) {
    return {number, KELT_SHORT, 1, {{0, value}}};
}
inline ExpectedTag Dpi(uint32_t number, uint32_t dotsPerInch) {
    return {number, KELT_RATIONAL, 1, {{0, dotsPerInch}, {1, 1}}};
}
inline ExpectedTag MapRun(uint32_t n) { return Long(TAG_COLOR_MAP_RUN, n); }
// A ColorMap of three runs of n; samples at index i (red), n + i (green), 2n + i (blue).
inline ExpectedTag ColorMap(uint32_t n, std::vector<TagWord> samples) {
    return {TAG_COLOR_MAP, KELT_SHORT, 3 * n, std::move(samples)};
}
// The tags from PhotometricInterpretation to Orientation, in list order.
inline std::vector<ExpectedTag> Picture(uint32_t photometric, uint32_t bits, uint32_t samples,
                                        uint32_t width, uint32_t length, uint32_t compression,
                                        uint32_t orientation) {
    return {Long(TAG_PHOTOMETRIC, photometric), Long(TAG_BITS_PER_SAMPLE, bits),
            Long(TAG_SAMPLES_PER_PIXEL, samples), Long(TAG_IMAGE_WIDTH, width),
            Long(TAG_IMAGE_LENGTH, length),       Long(TAG_COMPRESSION, compression),
            Short(TAG_ORIENTATION, orientation)};
}
inline std::vector<ExpectedTag> Join(std::vector<std::vector<ExpectedTag>> parts) {
    std::vector<ExpectedTag> all;
    for (auto& part : parts)
        for (auto& tag : part) all.push_back(std::move(tag));
    return all;
}

inline constexpr uint32_t kNone = KEL_COMPRESSION_NONE;
inline constexpr uint32_t kRle = KEL_COMPRESSION_RLE;
inline constexpr uint32_t kUp = KEL_ORIENTATION_BOTTOM_UP;
inline constexpr uint32_t kDown = KEL_ORIENTATION_TOP_DOWN;

// Samples of the 252-colour palette that g/pal8*.bmp share: entry 1 is
// (B 0, G 0, R 0x33), entry 6 (0, 0x2B, 0), entry 100 (0x66, 0x55, 0xCC),
// entry 250 (0xFF, 0xFF, 0xCC), entry 251 white. Each byte b reads as b * 257.
inline std::vector<TagWord> Palette252Samples() {
    return {{1, 0x3333},         {256 + 1, 0},       {512 + 1, 0},
            {256 + 6, 0x2B2B},   {6, 0},             {100, 0xCCCC},
            {256 + 100, 0x5555}, {512 + 100, 0x6666}, {250, 0xCCCC},
            {256 + 250, 0xFFFF}, {512 + 250, 0xFFFF}, {251, 0xFFFF},
            {256 + 251, 0xFFFF}, {512 + 251, 0xFFFF}, {0, 0}};
}
// The same palette stored with 256 entries, the last four black.
inline std::vector<TagWord> Palette256Samples() {
    std::vector<TagWord> samples = Palette252Samples();
    for (uint32_t run : {0u, 256u, 512u}) samples.push_back({run + 255, 0});
    return samples;
}
// A black-then-white or white-then-black map of 16 per run.
inline std::vector<TagWord> TwoEntrySamples(uint32_t first, uint32_t second) {
    return {{0, first}, {16, first}, {32, first}, {1, second}, {17, second}, {33, second}};
}

}  // namespace corpus_tags

// Resolutions: dots per inch = (pixels per metre * 100 + 1967) / 3937, kept
// in 16 bits; 2835 gives 72, 1417 gives 36, 30000000 gives 762002, which is
// 41106 in 16 bits. The tags are there only when both directions are nonzero.
inline const std::vector<ExpectedPage> kExpectedPages = [] {
    using namespace corpus_tags;
    const std::vector<ExpectedTag> dpi72 = {Dpi(TAG_X_RESOLUTION, 72),
                                            Dpi(TAG_Y_RESOLUTION, 72)};
    return std::vector<ExpectedPage>{
        // White then black: WhiteIsZero.
        {"g/pal1wb.bmp",
         Join({{MapRun(16), ColorMap(16, TwoEntrySamples(0xFFFF, 0))},
               Picture(KEL_PHOTOMETRIC_WHITE_IS_ZERO, 1, 1, 127, 64, kNone, kUp), dpi72})},
        // Black then white; one resolution rounds to 0, so neither tag is made.
        {"b/baddens1.bmp",
         Join({{MapRun(16), ColorMap(16, TwoEntrySamples(0, 0xFFFF))},
               Picture(KEL_PHOTOMETRIC_BLACK_IS_ZERO, 1, 1, 127, 64, kNone, kUp)})},
        // Compression 3 of a 64-byte header is compressed all the same.
        {"q/pal1huffmsb.bmp",
         Join({{MapRun(16), ColorMap(16, TwoEntrySamples(0xFFFF, 0))},
               Picture(KEL_PHOTOMETRIC_WHITE_IS_ZERO, 1, 1, 127, 64, kRle, kUp), dpi72})},
        // One entry (B 0xFF, G 0x40, R 0x40): a run of 1, BlackIsZero.
        {"q/pal1p1.bmp",
         Join({{MapRun(1), ColorMap(1, {{0, 0x4040}, {1, 0x4040}, {2, 0xFFFF}})},
               Picture(KEL_PHOTOMETRIC_BLACK_IS_ZERO, 1, 1, 127, 64, kNone, kUp), dpi72})},
        // The width is handed on as stored, -127.
        {"b/badwidth.bmp",
         Join({{MapRun(16), ColorMap(16, TwoEntrySamples(0, 0xFFFF))},
               Picture(KEL_PHOTOMETRIC_BLACK_IS_ZERO, 1, 1, 0xFFFFFF81u, 64, kNone, kUp),
               dpi72})},
        // 12 entries in runs of 16: entry 1 red, 2 (0, 0x80, 0), 6 blue, 11 white.
        {"g/pal4.bmp",
         Join({{MapRun(16), ColorMap(16, {{1, 0xFFFF}, {16 + 1, 0}, {32 + 1, 0},
                                          {2, 0}, {16 + 2, 0x8080}, {32 + 2, 0},
                                          {6, 0}, {16 + 6, 0}, {32 + 6, 0xFFFF},
                                          {11, 0xFFFF}, {16 + 11, 0xFFFF}, {32 + 11, 0xFFFF}})},
               Picture(KEL_PHOTOMETRIC_PALETTE, 4, 1, 127, 64, kNone, kUp), dpi72})},
        // Core header: 256 entries of 3 bytes, no resolution.
        {"g/pal8os2.bmp",
         Join({{MapRun(256), ColorMap(256, Palette256Samples())},
               Picture(KEL_PHOTOMETRIC_PALETTE, 8, 1, 127, 64, kNone, kUp)})},
        // Colours used 0: 256 entries; 0 pixels per metre: no resolution.
        {"g/pal8-0.bmp",
         Join({{MapRun(256), ColorMap(256, Palette256Samples())},
               Picture(KEL_PHOTOMETRIC_PALETTE, 8, 1, 127, 64, kNone, kUp)})},
        {"g/pal8topdown.bmp",
         Join({{MapRun(256), ColorMap(256, Palette252Samples())},
               Picture(KEL_PHOTOMETRIC_PALETTE, 8, 1, 127, 64, kNone, kDown), dpi72})},
        {"g/pal8rle.bmp",
         Join({{MapRun(256), ColorMap(256, Palette252Samples())},
               Picture(KEL_PHOTOMETRIC_PALETTE, 8, 1, 127, 64, kRle, kUp), dpi72})},
        // The colour table follows a 124-byte header at offset 138.
        {"g/pal8v5.bmp",
         Join({{MapRun(256), ColorMap(256, Palette252Samples())},
               Picture(KEL_PHOTOMETRIC_PALETTE, 8, 1, 127, 64, kNone, kUp), dpi72})},
        {"g/pal8w124.bmp",
         Join({{MapRun(256), ColorMap(256, Palette252Samples())},
               Picture(KEL_PHOTOMETRIC_PALETTE, 8, 1, 124, 61, kNone, kUp), dpi72})},
        // 2835 and 1417 pixels per metre.
        {"g/pal8nonsquare.bmp",
         Join({{MapRun(256), ColorMap(256, Palette252Samples())},
               Picture(KEL_PHOTOMETRIC_PALETTE, 8, 1, 127, 32, kNone, kUp),
               {Dpi(TAG_X_RESOLUTION, 72), Dpi(TAG_Y_RESOLUTION, 36)}})},
        {"g/rgb24.bmp",
         Join({{MapRun(0)}, Picture(KEL_PHOTOMETRIC_BGR, 8, 3, 127, 64, kNone, kUp), dpi72})},
        // Colours used 300 at 24 bits: no colour table, no ColorMap.
        {"q/rgb24largepal.bmp",
         Join({{MapRun(0)}, Picture(KEL_PHOTOMETRIC_BGR, 8, 3, 127, 64, kNone, kUp), dpi72})},
        {"g/rgb32bf.bmp",
         Join({{MapRun(0)}, Picture(KEL_PHOTOMETRIC_BGRX, 8, 4, 127, 64, kRle, kUp), dpi72})},
    };
}();
