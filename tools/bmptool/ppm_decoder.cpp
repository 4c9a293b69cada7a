// The PPM decoder: palette and grey lookups, row unpacking, run-length pages
// through the walker of run_length.h, and the P6 writer.
#include "tools/bmptool/ppm_decoder.h"

#include <algorithm>
#include <array>

#include "kelbmp_tags.h"
#include "tools/bmptool/run_length.h"

namespace {

// Converts one page's data, as described by its PageLayout, into an RGB picture with the top row
// first. DecodePage settles the pixel kind and refuses layouts it cannot handle, then sizes the
// picture and passes the data to DecodeRows or DecodeRunLengthPage. Both write into that picture
// without resizing it, and both turn indices into colours through Palette. A refusal comes back as
// a sentence in the result, with an empty picture.
enum class PixelKind { Indexed, Bgr, Bgrx };

// Keeps a reference, so the layout must outlive it.
struct Palette {
    const PageLayout& layout;

    std::array<uint8_t, 3> operator()(uint32_t index) const {
        // The map holds all reds, then all greens, then all blues, as 16-bit values whose high
        // byte is used. With n = 256, index 5 reads entries 5, 261 and 517. An index past the map,
        // or a map shorter than 3 * n, falls through to the greys or to black.
        const uint32_t n = layout.colorMapRun;
        if (index < n && layout.colorMap.size() >= size_t{3} * n) {
            return {static_cast<uint8_t>(layout.colorMap[index] >> 8),
                    static_cast<uint8_t>(layout.colorMap[n + index] >> 8),
                    static_cast<uint8_t>(layout.colorMap[2 * n + index] >> 8)};
        }
        if (layout.photometric == KEL_PHOTOMETRIC_WHITE_IS_ZERO ||
            layout.photometric == KEL_PHOTOMETRIC_BLACK_IS_ZERO) {
            // top is the divisor, so bitsPerSample must be at least 1; DecodePage checks that,
            // while a caller of IndexColour has to see to it. At 4 bits index 5 gives 5 * 255 / 15
            // = 85, or 170 when white is zero.
            const uint32_t top = (1u << layout.bitsPerSample) - 1;
            uint32_t grey = (index > top ? top : index) * 255 / top;
            if (layout.photometric == KEL_PHOTOMETRIC_WHITE_IS_ZERO) grey = 255 - grey;
            const auto g = static_cast<uint8_t>(grey);
            return {g, g, g};
        }
        return {0, 0, 0};
    }
};

std::string Describe(const PageLayout& layout) {
    return std::to_string(layout.bitsPerSample) + " bits per sample x " +
           std::to_string(layout.samplesPerPixel) + " samples per pixel, photometric " +
           std::to_string(layout.photometric);
}

// Row y of the data is picture row PictureRow(y).
uint32_t PictureRow(const PageLayout& layout, uint32_t y) {
    // Anything but top-down counts as bottom-up here, which holds because DecodePage has refused
    // other orientations. With height 4, bottom-up data row 0 is picture row 3.
    return layout.orientation == KEL_ORIENTATION_TOP_DOWN ? y : layout.height - 1 - y;
}

// row is a picture row, already through PictureRow; neither coordinate is checked against the
// picture.
void Put(RgbPicture& picture, uint32_t x, uint32_t row, std::array<uint8_t, 3> colour) {
    uint8_t* at = &picture.rgb[(size_t{row} * picture.width + x) * 3];
    at[0] = colour[0];
    at[1] = colour[1];
    at[2] = colour[2];
}

std::string DecodeRows(const PageLayout& layout, PixelKind kind, std::span<const uint8_t> data,
                       RgbPicture& picture) {
    // Has to come before the loops, which read data without checking its length.
    if (std::string refusal = CheckRowBytes(layout, data.size()); !refusal.empty()) return refusal;
    const uint64_t stride = RowStride(layout);
    const Palette palette{layout};
    for (uint32_t y = 0; y < layout.height; ++y) {
        const uint8_t* row = data.data() + stride * y;
        const uint32_t out = PictureRow(layout, y);
        for (uint32_t x = 0; x < layout.width; ++x) {
            if (kind == PixelKind::Indexed) {
                Put(picture, x, out, palette(IndexAt(row, x, layout.bitsPerSample)));
            } else {
                // Pixels are stored blue, green, red, so the bytes are swapped; the fourth byte of
                // a Bgrx pixel is ignored.
                const uint8_t* pixel = row + size_t{x} * (kind == PixelKind::Bgr ? 3 : 4);
                Put(picture, x, out, {pixel[2], pixel[1], pixel[0]});
            }
        }
    }
    return {};
}

// RLE8 (bits 8) or RLE4 (bits 4) data into picture through the palette.
void DecodeRunLengthPage(const PageLayout& layout, std::span<const uint8_t> data,
                         RgbPicture& picture) {
    IndexPicture indices;
    indices.width = layout.width;
    indices.height = layout.height;
    DecodeRunLength(data, layout.bitsPerSample, layout.orientation == KEL_ORIENTATION_TOP_DOWN,
                    indices);
    const Palette palette{layout};
    // The indices are already top row first, so index i belongs at rgb offset i * 3. Pixels the
    // data never reached hold index 0 and get that index's colour, which need not be black.
    for (size_t i = 0; i < indices.indices.size(); ++i) {
        const auto colour = palette(indices.indices[i]);
        std::copy(colour.begin(), colour.end(), picture.rgb.begin() + static_cast<ptrdiff_t>(i * 3));
    }
}

}  // namespace

// Works for 1 to 8 bits, where a sample spans at most two bytes. At 3 bits, x = 2 starts at bit 6
// and straddles: the pair is shifted right by 16 - 6 - 3 = 7 and masked with 7. The second byte is
// read only when the sample reaches into it, so the last sample of a row does not read past the
// row.
uint32_t IndexAt(const uint8_t* row, uint64_t x, uint32_t bits) {
    const uint64_t bit = x * bits;
    const uint32_t within = static_cast<uint32_t>(bit % 8);
    const uint32_t pair =
        (uint32_t{row[bit / 8]} << 8) | (within + bits > 8 ? row[bit / 8 + 1] : 0u);
    return (pair >> (16 - within - bits)) & ((1u << bits) - 1);
}

std::array<uint8_t, 3> IndexColour(const PageLayout& layout, uint32_t index) {
    return Palette{layout}(index);
}

DecodeResult DecodePage(const PageLayout& layout, std::span<const uint8_t> data) {
    DecodeResult result;
    const uint32_t bits = layout.bitsPerSample;
    PixelKind kind;
    if (layout.samplesPerPixel == 1 && bits >= 1 && bits <= 8 &&
        (layout.photometric == KEL_PHOTOMETRIC_WHITE_IS_ZERO ||
         layout.photometric == KEL_PHOTOMETRIC_BLACK_IS_ZERO ||
         layout.photometric == KEL_PHOTOMETRIC_PALETTE)) {
        kind = PixelKind::Indexed;
    } else if (layout.samplesPerPixel == 3 && bits == 8 &&
               layout.photometric == KEL_PHOTOMETRIC_BGR) {
        kind = PixelKind::Bgr;
    } else if (layout.samplesPerPixel == 4 && bits == 8 &&
               layout.photometric == KEL_PHOTOMETRIC_BGRX) {
        kind = PixelKind::Bgrx;
    } else {
        result.refusal = "no decoding for " + Describe(layout);
        return result;
    }

    const bool runLength = layout.compression == KEL_COMPRESSION_RLE;
    // Indexed pages pass the test above at any depth from 1 to 8 bits, but the run-length walker
    // knows only 8 and 4.
    if (runLength && !(kind == PixelKind::Indexed && (bits == 8 || bits == 4))) {
        result.refusal = "Compression 50006 at " +
                         std::to_string(uint64_t{bits} * layout.samplesPerPixel) +
                         " bits per pixel (bitfields, JPEG or PNG data) has no decoding";
        return result;
    }
    if (!runLength && layout.compression != KEL_COMPRESSION_NONE) {
        result.refusal = "no decoding for compression " + std::to_string(layout.compression);
        return result;
    }
    if (layout.orientation != KEL_ORIENTATION_TOP_DOWN &&
        layout.orientation != KEL_ORIENTATION_BOTTOM_UP) {
        result.refusal = "no decoding for orientation " + std::to_string(layout.orientation);
        return result;
    }
    const uint64_t pixels = uint64_t{layout.width} * layout.height;
    if (pixels == 0 || pixels > kMaxDecodePixels) {
        result.refusal = "a picture of " + std::to_string(layout.width) + " x " +
                         std::to_string(layout.height) + " pixels is " +
                         (pixels == 0 ? "empty" : "too large to convert");
        return result;
    }

    RgbPicture& picture = result.picture;
    picture.width = layout.width;
    picture.height = layout.height;
    // Both decoders index into rgb directly, so it must have its full size before either runs.
    picture.rgb.assign(static_cast<size_t>(pixels) * 3, 0);
    if (runLength) {
        // Sets no refusal: data that ends early still yields a picture.
        DecodeRunLengthPage(layout, data, picture);
    } else {
        result.refusal = DecodeRows(layout, kind, data, picture);
        if (!result.refusal.empty()) picture = RgbPicture{};
    }
    return result;
}

std::vector<uint8_t> PpmBytes(const RgbPicture& picture) {
    // The 255 is the maxval, matching one byte per sample. A 2 x 1 picture gives 11 header bytes
    // and 6 of pixels.
    const std::string header =
        "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), picture.rgb.begin(), picture.rgb.end());
    return bytes;
}
