// The values and bytes of a page copy, and the one colour-table decision.
#include "tools/bmptool/page_copy.h"

#include <algorithm>
#include <array>

#include "tools/bmptool/ppm_decoder.h"
#include "tools/bmptool/run_length.h"

namespace {

// Turns a page as read into one ready to write, with its rows bottom-up. CopyOf first refuses
// compressions, bit counts and orientations it cannot carry, then fills in the page's values, its
// colour table and last its data. Bottom-up run-length data is copied byte for byte, top-down
// run-length data is decoded and encoded again, and uncompressed rows are copied in the order
// needed. A refusal can come after the page is partly filled, so callers must check refusal before
// using page.
constexpr size_t kRowsPerChunk = 4;
constexpr size_t kRunLengthChunk = 4096;

// The writer's colour for index i of an n-entry table under photometric.
std::array<uint8_t, 3> WrittenGrey(uint32_t photometric, uint32_t i, uint32_t n) {
    // Spreads the indices evenly over 0 to 255: entry 5 of 16 gives 5 * 255 / 15 = 85, or 170 when
    // white is zero. n must be at least 2, or this divides by zero; SetColours passes no less, as
    // indexed pages have at least one bit.
    auto grey = static_cast<uint8_t>(i * 255 / (n - 1));
    if (photometric == KEL_PHOTOMETRIC_WHITE_IS_ZERO) grey = static_cast<uint8_t>(255 - grey);
    return {grey, grey, grey};
}

void SetColours(const PageLayout& layout, PageToWrite& page) {
    const uint32_t n = 1u << layout.bitsPerSample;
    // The table holds n values of the first component, then n of the second, then n of the third.
    // In a 16-entry table, component 2 of index 5 is at 2 * 16 + 5 = 37. Multiplying by 257 widens
    // 8 bits to 16 so that 255 becomes 65535.
    page.colorMap.assign(size_t{3} * n, 0);
    bool rampHolds = layout.photometric == KEL_PHOTOMETRIC_BLACK_IS_ZERO ||
                     layout.photometric == KEL_PHOTOMETRIC_WHITE_IS_ZERO;
    for (uint32_t i = 0; i < n; ++i) {
        const std::array<uint8_t, 3> colour = IndexColour(layout, i);
        for (uint32_t c = 0; c < 3; ++c)
            page.colorMap[c * n + i] = static_cast<uint16_t>(colour[c] * 257);
        if (rampHolds && colour != WrittenGrey(layout.photometric, i, n)) rampHolds = false;
    }
    // A grey photometric survives only if each colour equals the writer's own ramp; one different
    // entry makes the page a palette page, so its colours are not lost. A page that arrives as a
    // palette stays one, even if its colours are grey.
    page.photometric = rampHolds ? layout.photometric : KEL_PHOTOMETRIC_PALETTE;
}

std::vector<size_t> EveryBytes(size_t size, size_t chunk) {
    std::vector<size_t> ends;
    // The strict comparison keeps the last end from being listed twice: 10,000 bytes in chunks of
    // 4096 end at 4096, 8192 and 10,000, and 8192 bytes end at 4096 and 8192. Empty data gives a
    // single end of 0.
    for (size_t end = chunk; end < size; end += chunk) ends.push_back(end);
    ends.push_back(size);
    return ends;
}

// Top-down run-length data decoded and encoded again bottom-up into page;
// a refusal, or empty.
std::string EncodeBottomUp(const PageLayout& layout, std::span<const uint8_t> data,
                           PageToWrite& page) {
    // Multiplied in 64 bits, since the product of two large 32-bit sizes would wrap and slip under
    // the limit.
    if (uint64_t{layout.width} * layout.height > kMaxDecodePixels)
        return "a picture of " + std::to_string(layout.width) + " x " +
               std::to_string(layout.height) + " pixels is too large to encode again";
    IndexPicture indices{layout.width, layout.height, {}};
    DecodeRunLength(data, layout.bitsPerSample, true, indices);
    RunLengthData encoded = EncodeRunLength(indices, layout.bitsPerSample);
    page.data = std::move(encoded.bytes);
    page.chunkEnds = ChunksOfRows(encoded.rowEnds, kRowsPerChunk);
    return {};
}

// The uncompressed rows of data, turned when topDown, into page; a refusal
// when data is shorter than the rows, or empty.
std::string RowsBottomUp(const PageLayout& layout, std::span<const uint8_t> data, bool topDown,
                         PageToWrite& page) {
    // The copies below do not check bounds themselves and rely on this refusal for short data.
    if (std::string refusal = CheckRowBytes(layout, data.size()); !refusal.empty()) return refusal;
    const uint64_t stride = RowStride(layout);
    const uint64_t needed = stride * layout.height;
    page.data.resize(static_cast<size_t>(needed));
    std::vector<size_t> rowEnds;
    for (uint64_t y = 0; y < layout.height; ++y) {
        // For three top-down rows, output rows 0, 1 and 2 come from rows 2, 1 and 0.
        const uint64_t from = topDown ? layout.height - 1 - y : y;
        std::copy(data.begin() + static_cast<ptrdiff_t>(from * stride),
                  data.begin() + static_cast<ptrdiff_t>((from + 1) * stride),
                  page.data.begin() + static_cast<ptrdiff_t>(y * stride));
        rowEnds.push_back(static_cast<size_t>((y + 1) * stride));
    }
    page.chunkEnds = ChunksOfRows(rowEnds, kRowsPerChunk);
    return {};
}

}  // namespace

PageCopy CopyOf(const PageLayout& layout, std::span<const uint8_t> data) {
    PageCopy copy;
    PageToWrite& page = copy.page;
    const bool indexed =
        layout.samplesPerPixel == 1 && layout.bitsPerSample >= 1 && layout.bitsPerSample <= 8;
    const bool runLength = layout.compression == KEL_COMPRESSION_RLE;
    if (runLength && !(indexed && (layout.bitsPerSample == 4 || layout.bitsPerSample == 8))) {
        copy.refusal = "Compression 50006 at bit count " +
                       std::to_string(uint64_t{layout.bitsPerSample} * layout.samplesPerPixel) +
                       " (bitfields, Huffman, RLE24, JPEG or PNG data) cannot be carried";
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

    page.width = layout.width;
    page.height = layout.height;
    page.bitsPerSample = layout.bitsPerSample;
    page.samplesPerPixel = layout.samplesPerPixel;
    page.photometric = layout.photometric;
    page.compression = layout.compression;
    if (layout.hasResolution) {
        page.xResolution[0] = layout.xResolution[0], page.xResolution[1] = layout.xResolution[1];
        page.yResolution[0] = layout.yResolution[0], page.yResolution[1] = layout.yResolution[1];
    } else {
        page.xResolution[1] = page.yResolution[1] = 1;
    }
    if (indexed) {
        // Has to follow the plain copy of photometric above, which it may replace with palette.
        SetColours(layout, page);
    } else if (layout.samplesPerPixel != 3 && layout.bitsPerSample >= 1 &&
               layout.bitsPerSample <= 8) {
        // The writer's colour table for a page of 8 bits x 4 samples.
        page.colorMap.assign(size_t{3} << layout.bitsPerSample, 0);
    }

    if (runLength && !topDown) {
        page.data.assign(data.begin(), data.end());
        // These chunks are cut by byte count alone, so a cut may fall inside a row or a run.
        page.chunkEnds = EveryBytes(page.data.size(), kRunLengthChunk);
    } else if (runLength) {
        copy.refusal = EncodeBottomUp(layout, data, page);
    } else {
        copy.refusal = RowsBottomUp(layout, data, topDown, page);
    }
    return copy;
}
