// The values and bytes of a page copy, and the one colour-table decision.
#include "tools/bmptool/pictures/page_copy.h"

#include <algorithm>
#include <array>

#include "tools/bmptool/pictures/pixel_decoder.h"
#include "tools/bmptool/pictures/run_length.h"

namespace {

// The writer's colour for index i of an n-entry table under photometric.
std::array<uint8_t, 3> WrittenGrey(uint32_t photometric, uint32_t i, uint32_t n) {
    auto grey = static_cast<uint8_t>(i * 255 / (n - 1));
    if (photometric == KEL_PHOTOMETRIC_WHITE_IS_ZERO) grey = static_cast<uint8_t>(255 - grey);
    return {grey, grey, grey};
}

// The ColorMap of page.tags.bitsPerSample bits: entry i is the colour the read
// page gives index i, the entries past the read page's 2^bits black. The
// photometric stays as read when the writer's grey ramp gives the same
// colours, else 3 (Palette).
void SetColours(const PageTags& layout, PageToWrite& page) {
    const uint32_t read = 1u << layout.bitsPerSample;
    const uint32_t n = 1u << page.tags.bitsPerSample;
    page.tags.colorMap.assign(size_t{3} * n, 0);
    bool rampHolds = read == n && (layout.photometric == KEL_PHOTOMETRIC_BLACK_IS_ZERO ||
                                   layout.photometric == KEL_PHOTOMETRIC_WHITE_IS_ZERO);
    for (uint32_t i = 0; i < read; ++i) {
        const std::array<uint8_t, 3> colour = IndexColour(layout, i);
        for (uint32_t c = 0; c < 3; ++c)
            page.tags.colorMap[c * n + i] = static_cast<uint16_t>(colour[c] * 257);
        if (rampHolds && colour != WrittenGrey(layout.photometric, i, n)) rampHolds = false;
    }
    page.tags.photometric = rampHolds ? layout.photometric : KEL_PHOTOMETRIC_PALETTE;
}

// The bits per index the copy is written with: the read page's, except
// where the driver would refuse to read that depth back: 2, 3, 5, 6 and 7
// bits (core headers have them; an info header of that depth is refused)
// become 4 or 8, and 1 bit whose two colours are not black and white (a
// table of one entry, or of other colours) becomes 4, a table of its
// colours.
uint32_t WrittenBits(const PageTags& layout) {
    const uint32_t bits = layout.bitsPerSample;
    if (bits == 1) {
        constexpr std::array<uint8_t, 3> kBlack{0, 0, 0}, kWhite{255, 255, 255};
        const std::array<uint8_t, 3> zero = IndexColour(layout, 0), one = IndexColour(layout, 1);
        const bool blackAndWhite =
            (zero == kBlack && one == kWhite) || (zero == kWhite && one == kBlack);
        return blackAndWhite ? 1 : 4;
    }
    if (bits == 4 || bits == 8) return bits;
    return bits < 4 ? 4 : 8;
}

// Row of width indices of bits each, rewritten at written (4 or 8) bits.
void WidenRow(const uint8_t* row, uint32_t width, uint32_t bits, uint32_t written, uint8_t* out) {
    for (uint64_t x = 0; x < width; ++x) {
        const uint32_t index = IndexAt(row, x, bits);
        if (written == 8)
            out[x] = static_cast<uint8_t>(index);
        else
            out[x / 2] = static_cast<uint8_t>(x % 2 ? out[x / 2] | index : index << 4);
    }
}

std::vector<size_t> EveryBytes(size_t size, size_t chunk) {
    std::vector<size_t> ends;
    for (size_t end = chunk; end < size; end += chunk) ends.push_back(end);
    ends.push_back(size);
    return ends;
}

// Top-down run-length data decoded and encoded again bottom-up into page;
// a refusal, or empty.
std::string EncodeBottomUp(const PageTags& layout, std::span<const uint8_t> data,
                           PageToWrite& page) {
    if (uint64_t{layout.width} * layout.height > kMaxDecodePixels)
        return "a picture of " + std::to_string(layout.width) + " x " +
               std::to_string(layout.height) + " pixels is too large to encode again";
    IndexPicture indices{layout.width, layout.height, {}};
    DecodeRunLength(data, layout.bitsPerSample, true, indices);
    RunLengthData encoded = EncodeRunLength(indices, layout.bitsPerSample);
    page.data = std::move(encoded.bytes);
    page.chunkEnds = ChunksOfRows(encoded.rowEnds, kRowsPerWrite);
    return {};
}

// The uncompressed rows of data, turned when topDown and widened to
// page.tags.bitsPerSample, into page; a refusal when data is shorter than the
// rows, or empty.
std::string RowsBottomUp(const PageTags& layout, std::span<const uint8_t> data, bool topDown,
                         PageToWrite& page) {
    if (std::string refusal = CheckRowBytes(layout, data.size()); !refusal.empty()) return refusal;
    const uint64_t stride = RowStride(layout);
    PageTags written = layout;
    written.bitsPerSample = page.tags.bitsPerSample;
    const uint64_t outStride = RowStride(written);
    // data holds every row, so RowBytes fits in memory; the widened rows are
    // at most 8/bits times as long, and past size_t only on a page that the
    // format cannot hold anyway.
    const uint64_t needed = RowBytes(written);
    if (needed > SIZE_MAX / 2) return "the widened rows need " + std::to_string(needed) + " bytes";
    page.data.assign(static_cast<size_t>(needed), 0);
    std::vector<size_t> rowEnds;
    for (uint64_t y = 0; y < layout.height; ++y) {
        const uint64_t from = topDown ? layout.height - 1 - y : y;
        CopyRow(layout, written.bitsPerSample, data.data() + from * stride,
                page.data.data() + y * outStride);
        rowEnds.push_back(static_cast<size_t>((y + 1) * outStride));
    }
    page.chunkEnds = ChunksOfRows(rowEnds, kRowsPerWrite);
    return {};
}

}  // namespace

PageCopy CopyHeader(const PageTags& layout) {
    PageCopy copy;
    PageToWrite& page = copy.page;
    const bool indexed =
        layout.samplesPerPixel == 1 && layout.bitsPerSample >= 1 && layout.bitsPerSample <= 8;
    const bool runLength = layout.compression == KEL_COMPRESSION_RLE;
    if (runLength && !(indexed && (layout.bitsPerSample == 4 || layout.bitsPerSample == 8))) {
        copy.refusal = "Compression 50006 at bit count " +
                       std::to_string(uint64_t{layout.bitsPerSample} * layout.samplesPerPixel) +
                       " (Huffman or RLE24 data) cannot be carried";
        return copy;
    }
    if (!runLength && layout.compression != KEL_COMPRESSION_NONE) {
        copy.refusal = "no copy for compression " + std::to_string(layout.compression);
        return copy;
    }
    const bool topDown = layout.orientation == KEL_ORIENTATION_TOP_DOWN;
    if (!topDown && layout.orientation != KEL_ORIENTATION_BOTTOM_UP) {
        copy.refusal = "no copy for orientation " + std::to_string(layout.orientation);
        return copy;
    }

    if (layout.width == 0 || layout.height == 0) {
        // The copy would hold no pixel bytes, and the driver reads no BMP
        // whose data offset is its length.
        copy.refusal = "an empty picture (" + std::to_string(layout.width) + " x " +
                       std::to_string(layout.height) + ") has no BMP that reads back";
        return copy;
    }

    page.tags.width = layout.width;
    page.tags.height = layout.height;
    page.tags.bitsPerSample = indexed ? WrittenBits(layout) : layout.bitsPerSample;
    if (page.tags.bitsPerSample != layout.bitsPerSample)
        copy.note = "written at " + std::to_string(page.tags.bitsPerSample) +
                    " bits per pixel: the driver reads no BMP of " +
                    std::to_string(layout.bitsPerSample) +
                    (layout.bitsPerSample == 1 ? " bit with a table other than black and white"
                                               : " bits per pixel") +
                    "; every pixel keeps its colour";
    page.tags.samplesPerPixel = layout.samplesPerPixel;
    // The writer takes any bit count and reports success, but the driver
    // reads back only these; a depth of 0 (an OS/2 header may say so) has
    // rows of no bytes, and its copy would be a file header alone.
    const uint64_t writtenCount = uint64_t{page.tags.bitsPerSample} * page.tags.samplesPerPixel;
    if (writtenCount != 1 && writtenCount != 4 && writtenCount != 8 && writtenCount != 24 &&
        writtenCount != 32) {
        copy.refusal = "no copy for a bit count of " + std::to_string(writtenCount) +
                       ": the driver reads back BMP files of 1, 4, 8, 24 and 32 bits per pixel";
        return copy;
    }
    page.tags.photometric = layout.photometric;
    page.tags.compression = layout.compression;
    if (layout.hasResolution) {
        page.tags.xResolution[0] = layout.xResolution[0], page.tags.xResolution[1] = layout.xResolution[1];
        page.tags.yResolution[0] = layout.yResolution[0], page.tags.yResolution[1] = layout.yResolution[1];
    } else {
        page.tags.xResolution[1] = page.tags.yResolution[1] = 1;
    }
    if (indexed) {
        SetColours(layout, page);
    } else if (layout.samplesPerPixel != 3 && layout.bitsPerSample >= 1 &&
               layout.bitsPerSample <= 8) {
        // The writer's colour table for a page of 8 bits x 4 samples.
        page.tags.colorMap.assign(size_t{3} << layout.bitsPerSample, 0);
    }
    return copy;
}

void CopyRow(const PageTags& layout, uint32_t writtenBits, const uint8_t* row, uint8_t* out) {
    if (writtenBits == layout.bitsPerSample)
        std::copy_n(row, static_cast<size_t>(RowStride(layout)), out);
    else
        WidenRow(row, layout.width, layout.bitsPerSample, writtenBits, out);
}

PageCopy CopyOf(const PageTags& layout, std::span<const uint8_t> data) {
    PageCopy copy = CopyHeader(layout);
    if (!copy.refusal.empty()) return copy;
    PageToWrite& page = copy.page;
    const bool runLength = layout.compression == KEL_COMPRESSION_RLE;
    const bool topDown = layout.orientation == KEL_ORIENTATION_TOP_DOWN;
    if (runLength && !topDown) {
        page.data.assign(data.begin(), data.end());
        page.chunkEnds = EveryBytes(page.data.size(), kRunLengthPerWrite);
    } else if (runLength) {
        copy.refusal = EncodeBottomUp(layout, data, page);
    } else {
        copy.refusal = RowsBottomUp(layout, data, topDown, page);
    }
    return copy;
}
