// The page-writing rules as a host can know them: the written headers from
// the tags, the pages BMP readers would not read as the tags describe them,
// and the reading rules applied to the result.

#include "bmp/write_model.h"

#include "kelbmp.h"
#include "tools/hostkit/row_stride.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

// Low byte first; anything above the low sixteen bits is dropped, so PutLe32 can build its four
// bytes from two calls, low half first.
void PutLe16(std::string& out, uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}
void PutLe32(std::string& out, uint32_t value) {
    PutLe16(out, value & 0xFFFF);
    PutLe16(out, value >> 16);
}

// Whole dots per inch (the fraction dropped, a zero denominator taken as
// 72, in signed 32-bit arithmetic) to pixels per metre in unsigned 32-bit
// arithmetic, 3937 inches to 100 metres.
uint32_t PixelsPerMetreOf(const uint32_t rational[2]) {
    // Both values are read as signed but divided in 64 bits, so 0x80000000 over 0xFFFFFFFF, the
    // lowest int32 over -1, gives 2147483648 instead of overflowing. A resolution never set, 0/0,
    // becomes 0/72 and so 0.
    const int64_t numerator = static_cast<int32_t>(rational[0]);
    const int64_t divisor = rational[1] == 0 ? 72 : static_cast<int32_t>(rational[1]);
    const auto dotsPerInch = static_cast<uint32_t>(numerator / divisor);
    // The product wraps at 32 bits before the division, and the result is cut, not rounded: 72
    // dots per inch give 283464 / 100 = 2834.
    return static_cast<uint32_t>(dotsPerInch * 3937u) / 100u;
}

// The reader's conversion back, rounded to nearest, kept in 16 bits.
uint32_t DotsPerInchOf(uint32_t pixelsPerMetre) {
    // Adding 1967, just under half of 3937, undoes the cut made when writing: 2834 gives 285367 /
    // 3937 = 72, where plain division would give 71.
    return static_cast<uint16_t>(static_cast<uint32_t>(pixelsPerMetre * 100u + 1967u) / 3937u);
}

// Takes 64 bits so that a product of two tags cannot wrap onto an accepted depth: 0x20000001 times
// 8 would be 8 in 32 bits.
bool IsDepthReadersTake(uint64_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Small tables are widened to runs of 16 or 256, so even a two-colour table reads back with a run
// of 16; 0, 1, 16 and 256 stay as they are.
uint32_t RunOf(uint32_t colours) {
    if (colours >= 2 && colours <= 15) return 16;
    if (colours >= 17 && colours <= 255) return 256;
    return colours;
}

// The reader's photometric interpretation of a written page.
uint32_t PhotometricRead(const ModelPage& page) {
    if (page.bitCount == 24) return KEL_PHOTOMETRIC_BGR;
    if (page.bitCount == 32) return KEL_PHOTOMETRIC_BGRX;
    const Rgb black{0, 0, 0}, white{255, 255, 255};
    if (page.table.size() <= 1) return KEL_PHOTOMETRIC_BLACK_IS_ZERO;
    if (page.table.size() == 2 && page.table[0] == black && page.table[1] == white)
        return KEL_PHOTOMETRIC_BLACK_IS_ZERO;
    if (page.table.size() == 2 && page.table[0] == white && page.table[1] == black)
        return KEL_PHOTOMETRIC_WHITE_IS_ZERO;
    return KEL_PHOTOMETRIC_PALETTE;
}

// The table, or the status that refuses the page for it.
int32_t TableOf(const PageTags& host, ModelPage& page) {
    const uint32_t bits = host.bitsPerSample;
    if (host.samplesPerPixel == 3 || page.bitCount == 32) return 0;
    // Tests the bits of one sample, not the page's bit count, so a single 24-bit sample gets this
    // two-entry table while three 8-bit samples get none.
    if (bits == 0 || bits > 8) {
        page.whiteBlack = true;
        page.table = {{255, 255, 255}, {0, 0, 0}};
        return 0;
    }
    const uint32_t entries = uint32_t{1} << bits;
    // A palette depth's readers take 2 to the power of the bit count entries.
    if (page.bitCount <= 8 && entries != (uint32_t{1} << page.bitCount)) return ERR_BAD_FORMAT;
    if (host.photometric == KEL_PHOTOMETRIC_BLACK_IS_ZERO ||
        host.photometric == KEL_PHOTOMETRIC_WHITE_IS_ZERO) {
        for (uint32_t i = 0; i < entries; ++i) {
            // There are at least two entries here, so the divisor is never 0. At 4 bits the step
            // is 255 / 15 = 17: entry 1 is 17, or 238 when white is zero.
            auto grey = static_cast<uint8_t>(i * 255 / (entries - 1));
            if (host.photometric == KEL_PHOTOMETRIC_WHITE_IS_ZERO) grey = 255 - grey;
            page.table.push_back({grey, grey, grey});
        }
        return 0;
    }
    // The tag library refuses the first value past the ColorMap's count.
    if (host.colorMap.size() < 3 * size_t{entries}) return ERR_TAG_VALUE;
    // The ColorMap holds all reds, then all greens, then all blues, each run entries long; the
    // high byte of each 16-bit value is kept.
    for (uint32_t i = 0; i < entries; ++i)
        page.table.push_back({static_cast<uint8_t>(host.colorMap[i] >> 8),
                              static_cast<uint8_t>(host.colorMap[entries + i] >> 8),
                              static_cast<uint8_t>(host.colorMap[2 * entries + i] >> 8)});
    return 0;
}

void ModelReadBack(const PageTags& host, uint32_t xPixelsPerMetre, uint32_t yPixelsPerMetre,
                   ModelPage& page) {
    const Rgb black{0, 0, 0}, white{255, 255, 255};
    // Such a page is still written in full; only reading it back is refused, so readBack keeps its
    // defaults.
    if (page.bitCount == 16) {
        page.readStatus = ERR_BMP_BIT_DEPTH;
        return;
    }
    // Indexing the table is in bounds: a bit count of 1 means one bit per sample, for which
    // TableOf has filled two entries or refused the page.
    if (page.bitCount == 1 && !((page.table[0] == black && page.table[1] == white) ||
                                (page.table[0] == white && page.table[1] == black))) {
        page.readStatus = ERR_BMP_COLOR_FORMAT;
        return;
    }
    PageTags& t = page.readBack;
    const auto height = static_cast<int32_t>(host.height);
    t.width = host.width;
    // Negated as unsigned, so 0x80000000 stays 0x80000000 rather than overflowing a signed
    // negation.
    t.height = height < 0 ? 0u - host.height : host.height;
    t.orientation = height < 0 ? KEL_ORIENTATION_TOP_DOWN : KEL_ORIENTATION_BOTTOM_UP;
    const bool bgr = page.bitCount == 24 || page.bitCount == 32;
    t.bitsPerSample = bgr ? 8 : static_cast<uint32_t>(page.bitCount);
    t.samplesPerPixel = page.bitCount == 24 ? 3 : page.bitCount == 32 ? 4 : 1;
    t.compression = page.runLength ? KEL_COMPRESSION_RLE : KEL_COMPRESSION_NONE;
    t.photometric = PhotometricRead(page);
    // A 24-bit page may carry a table in the file, but none is reported for it.
    const uint32_t colours = bgr ? 0 : static_cast<uint32_t>(page.table.size());
    t.colorMapRun = RunOf(colours);
    if (colours != 0) {
        // Runs are colorMapRun long, not colours long, and the unused tail stays zero: with two
        // colours there are 48 values, and entry 1's green is at 16 + 1 = 17.
        t.colorMap.assign(3 * size_t{t.colorMapRun}, 0);
        for (uint32_t i = 0; i < colours; ++i)
            for (uint32_t c = 0; c < 3; ++c)
                t.colorMap[c * t.colorMapRun + i] = static_cast<uint16_t>(page.table[i][c] * 257);
    }
    const uint32_t x = DotsPerInchOf(xPixelsPerMetre), y = DotsPerInchOf(yPixelsPerMetre);
    // One axis reading as 0, after the cut to 16 bits, discards both.
    t.hasResolution = x != 0 && y != 0;
    if (t.hasResolution) {
        t.xResolution[0] = x, t.xResolution[1] = 1;
        t.yResolution[0] = y, t.yResolution[1] = 1;
    }
}

}  // namespace

ModelPage ModelWrittenPage(const PageTags& host, uint64_t pixelBytes) {
    ModelPage page;
    page.bitCount = host.samplesPerPixel == 0
                        ? uint64_t{host.bitsPerSample}
                        : uint64_t{host.bitsPerSample} * host.samplesPerPixel;
    const bool asksRunLength = host.compression == KEL_COMPRESSION_RLE;
    // Only the width is refused for its sign; a negative height passes and means rows from the top
    // down.
    if (static_cast<int32_t>(host.width) < 0 || !IsDepthReadersTake(page.bitCount) ||
        (asksRunLength && page.bitCount != 4 && page.bitCount != 8)) {
        page.refusal = ERR_BAD_FORMAT;
        return page;
    }
    page.runLength = asksRunLength;
    // Needs page.bitCount already set, since the table's size is checked against it.
    page.refusal = TableOf(host, page);
    if (page.refusal != 0) return page;

    const uint32_t xPixelsPerMetre = PixelsPerMetreOf(host.xResolution);
    const uint32_t yPixelsPerMetre = PixelsPerMetreOf(host.yResolution);
    const auto bitCount = static_cast<uint32_t>(page.bitCount);
    // Counts the entries really written: 54 + 1024 = 1078 for 256 entries, 62 for two.
    const uint32_t dataStart = 54 + 4 * static_cast<uint32_t>(page.table.size());
    std::string& h = page.headers;
    h = "BM";
    PutLe32(h, static_cast<uint32_t>(dataStart + pixelBytes));
    PutLe32(h, 0);
    PutLe32(h, dataStart);
    PutLe32(h, 40);
    PutLe32(h, host.width);
    PutLe32(h, host.height);
    PutLe16(h, 1);
    PutLe16(h, bitCount);
    PutLe32(h, page.runLength ? (bitCount == 8 ? 1 : 2) : 0);
    PutLe32(h, 0);
    PutLe32(h, xPixelsPerMetre);
    PutLe32(h, yPixelsPerMetre);
    // Follows the bit count, not the table: a 16-bit page states 65536 though its table is
    // smaller, so dataStart cannot be derived from this field.
    PutLe32(h, bitCount == 24 || bitCount == 32 ? 0 : uint32_t{1} << bitCount);
    PutLe32(h, 0);
    // Entries are held red first but stored blue, green, red and a zero byte.
    for (const Rgb& entry : page.table) {
        h += static_cast<char>(entry[2]);
        h += static_cast<char>(entry[1]);
        h += static_cast<char>(entry[0]);
        h += '\0';
    }
    ModelReadBack(host, xPixelsPerMetre, yPixelsPerMetre, page);
    return page;
}

uint64_t ModelStride(const ModelPage& page, uint32_t width) {
    return RowStride(page.bitCount, width);
}
