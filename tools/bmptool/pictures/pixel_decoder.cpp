// Pixel decoding: palette and grey lookups, row unpacking, and run-length
// pages through the walker of run_length.h.
#include "tools/bmptool/pictures/pixel_decoder.h"

#include <tmmintrin.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "kelbmp_tags.h"
#include "tools/bmptool/pictures/run_length.h"

namespace {

// Five BGR pixels turned into RGB by one byte shuffle, where the processor
// has one (SSSE3, in every x86 processor of the last fifteen years): on a
// large 24-bit page that takes a third of the time of the word loop below.
// Each step reads and writes 16 bytes for 15, so it stops 6 pixels short of
// the row's end. Returns the pixels done.
__attribute__((target("ssse3"))) uint32_t ShuffleBgrRow(const uint8_t* row, uint8_t* rgb,
                                                          uint32_t width) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    uint32_t x = 0;
    for (; x + 6 <= width; x += 5, row += 15, rgb += 15) {
        const __m128i bgr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb), _mm_shuffle_epi8(bgr, order));
    }
    return x;
}

bool HasByteShuffle() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return has;
}

// Colours and pixel layout are settled before any pixel is read. CheckLayout picks the pixel kind
// or refuses, and Palette then gives the colour of each of the 256 byte values, so the pixel loops
// only look colours up. DecodePage also checks the size before it allocates, then takes one of two
// paths: run-length data is expanded to a picture of indices and mapped through the table, while
// uncompressed data goes row by row through a RowDecoder. MakeRowDecoder must have filled that
// decoder before DecodeRow uses it.
struct Palette {
    const PageTags& layout;

    std::array<uint8_t, 3> operator()(uint32_t index) const {
        const uint32_t n = layout.colorMapRun;
        // The map holds all reds, then all greens, then all blues: with n = 16, index 2 reads
        // entries 2, 18 and 34. A map shorter than three runs is passed over entirely, and the
        // index falls through to the grey ramp or black.
        if (index < n && layout.colorMap.size() >= size_t{3} * n) {
            return {static_cast<uint8_t>(layout.colorMap[index] >> 8),
                    static_cast<uint8_t>(layout.colorMap[n + index] >> 8),
                    static_cast<uint8_t>(layout.colorMap[2 * n + index] >> 8)};
        }
        if (layout.photometric == KEL_PHOTOMETRIC_WHITE_IS_ZERO ||
            layout.photometric == KEL_PHOTOMETRIC_BLACK_IS_ZERO) {
            // bitsPerSample must be at least 1, or top is 0 and the division below fails;
            // CheckLayout ensures this before the tables are built.
            const uint32_t top = (1u << layout.bitsPerSample) - 1;
            // Tables are filled up to index 255 at every depth, so an index above top is held at
            // top. At 4 bits top is 15 and index 5 gives 5 * 255 / 15 = 85, or 170 once inverted
            // for WhiteIsZero.
            uint32_t grey = (index > top ? top : index) * 255 / top;
            if (layout.photometric == KEL_PHOTOMETRIC_WHITE_IS_ZERO) grey = 255 - grey;
            const auto g = static_cast<uint8_t>(grey);
            return {g, g, g};
        }
        return {0, 0, 0};
    }
};

std::string Describe(const PageTags& layout) {
    return std::to_string(layout.bitsPerSample) + " bits per sample x " +
           std::to_string(layout.samplesPerPixel) + " samples per pixel, photometric " +
           std::to_string(layout.photometric);
}

// Row y of the data is picture row PictureRow(y).
uint32_t PictureRow(const PageTags& layout, uint32_t y) {
    // y must be below height, or the subtraction wraps. With 480 rows stored bottom-up, data row 0
    // is picture row 479.
    return layout.orientation == KEL_ORIENTATION_TOP_DOWN ? y : layout.height - 1 - y;
}

std::string DecodeRows(const PageTags& layout, const RowDecoder& decoder,
                       std::span<const uint8_t> data, RgbPicture& picture) {
    // The length is checked once for all rows, because DecodeRow takes bare pointers and checks no
    // bounds.
    if (std::string refusal = CheckRowBytes(layout, data.size()); !refusal.empty()) return refusal;
    const uint64_t stride = RowStride(layout);
    for (uint32_t y = 0; y < layout.height; ++y)
        DecodeRow(decoder, data.data() + stride * y,
                  &picture.rgb[size_t{PictureRow(layout, y)} * picture.width * 3]);
    return {};
}

// The pixel kind of layout and whether its compression and orientation
// decode; "" or the refusal.
std::string CheckLayout(const PageTags& layout, PixelKind& kind) {
    const uint32_t bits = layout.bitsPerSample;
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
        return "no decoding for " + Describe(layout);
    }
    const bool runLength = layout.compression == KEL_COMPRESSION_RLE;
    if (runLength && !(kind == PixelKind::Indexed && (bits == 8 || bits == 4)))
        return "Compression 50006 at " + std::to_string(uint64_t{bits} * layout.samplesPerPixel) +
               " bits per pixel (Huffman or RLE24 data) has no decoding";
    if (!runLength && layout.compression != KEL_COMPRESSION_NONE)
        return "no decoding for compression " + std::to_string(layout.compression);
    if (layout.orientation != KEL_ORIENTATION_TOP_DOWN &&
        layout.orientation != KEL_ORIENTATION_BOTTOM_UP)
        return "no decoding for orientation " + std::to_string(layout.orientation);
    return {};
}

std::string SizeRefusal(const PageTags& layout, const char* what) {
    return "a picture of " + std::to_string(layout.width) + " x " + std::to_string(layout.height) +
           " pixels is " + what;
}

// RLE8 (bits 8) or RLE4 (bits 4) data into picture through the palette.
void DecodeRunLengthPage(const PageTags& layout, std::span<const uint8_t> data,
                         RgbPicture& picture) {
    IndexPicture indices;
    indices.width = layout.width;
    indices.height = layout.height;
    DecodeRunLength(data, layout.bitsPerSample, layout.orientation == KEL_ORIENTATION_TOP_DOWN,
                    indices);
    // One entry for every value a byte can hold, so the lookup below needs no range test.
    std::array<std::array<uint8_t, 3>, 256> colours;
    for (uint32_t i = 0; i < colours.size(); ++i) colours[i] = Palette{layout}(i);
    uint8_t* rgb = picture.rgb.data();
    // copy_n returns the end of what it wrote, which moves rgb on to the next pixel.
    for (uint8_t index : indices.indices) rgb = std::copy_n(colours[index].data(), 3, rgb);
}

}  // namespace

// Two bytes are joined into 16 bits and the index is shifted down from them. With bits = 3 and x =
// 2, the index starts at bit 6, so within is 6, the shift is 16 - 6 - 3 = 7 and the mask is 7. The
// second byte is read only when the index spills into it, so the last index of a row does not read
// past the row's end.
uint32_t IndexAt(const uint8_t* row, uint64_t x, uint32_t bits) {
    const uint64_t bit = x * bits;
    const uint32_t within = static_cast<uint32_t>(bit % 8);
    const uint32_t pair =
        (uint32_t{row[bit / 8]} << 8) | (within + bits > 8 ? row[bit / 8 + 1] : 0u);
    return (pair >> (16 - within - bits)) & ((1u << bits) - 1);
}

std::array<uint8_t, 3> IndexColour(const PageTags& layout, uint32_t index) {
    return Palette{layout}(index);
}

std::string MakeRowDecoder(const PageTags& layout, RowDecoder& decoder) {
    if (std::string refusal = CheckLayout(layout, decoder.kind); !refusal.empty()) return refusal;
    if (layout.width == 0 || layout.height == 0) return SizeRefusal(layout, "empty");
    // Run-length rows arrive as one byte per index even for RLE4, so DecodeRow must not unpack
    // them. The colours still follow the layout's own bitsPerSample.
    decoder.bits = layout.compression == KEL_COMPRESSION_RLE ? 8 : layout.bitsPerSample;
    decoder.width = layout.width;
    if (decoder.kind == PixelKind::Indexed)
        for (uint32_t i = 0; i < decoder.colours.size(); ++i) decoder.colours[i] = IndexColour(layout, i);
    return {};
}

void DecodeRow(const RowDecoder& decoder, const uint8_t* row, uint8_t* rgb) {
    const uint32_t width = decoder.width;
    // Every pixel but the last is stored as 4 bytes, its colour and one the
    // next pixel overwrites: one store where 3 byte stores cost 3 times as
    // much on a large page. The last pixel has no neighbour to take that byte.
    const uint32_t allButLast = width > 0 ? width - 1 : 0;
    switch (decoder.kind) {
        case PixelKind::Indexed: {
            const uint32_t bits = decoder.bits;
            std::array<uint32_t, 256> words;  // colour i as it lies in memory, a 0 after it
            for (size_t i = 0; i < words.size(); ++i) {
                const std::array<uint8_t, 3>& c = decoder.colours[i];
                const uint8_t bytes[4] = {c[0], c[1], c[2], 0};
                std::memcpy(&words[i], bytes, 4);
            }
            uint32_t x = 0;
            if (bits == 8)
                for (; x < allButLast; ++x, rgb += 3) std::memcpy(rgb, &words[row[x]], 4);
            for (; x < width; ++x, rgb += 3)
                std::memcpy(rgb, decoder.colours[bits == 8 ? row[x] : IndexAt(row, x, bits)].data(),
                            3);
            break;
        }
        case PixelKind::Bgr:
        case PixelKind::Bgrx: {
            const uint32_t step = decoder.kind == PixelKind::Bgr ? 3 : 4;
            uint32_t x = 0;
            if (step == 3 && HasByteShuffle()) {
                x = ShuffleBgrRow(row, rgb, width);
                row += size_t{3} * x;
                rgb += size_t{3} * x;
            }
            // Four BGR pixels are three little-endian words, turned into
            // their three RGB words by shifts and masks.
            for (; step == 3 && x + 4 <= width; x += 4, row += 12, rgb += 12) {
                uint32_t in[3];
                std::memcpy(in, row, 12);
                const uint32_t out[3] = {
                    (in[0] >> 16 & 0xFFu) | (in[0] & 0xFF00u) | (in[0] & 0xFFu) << 16 |
                        (in[1] << 16 & 0xFF000000u),
                    (in[1] & 0xFFu) | (in[0] >> 16 & 0xFF00u) | (in[2] & 0xFFu) << 16 |
                        (in[1] & 0xFF000000u),
                    (in[1] >> 16 & 0xFFu) | (in[2] >> 16 & 0xFF00u) | (in[2] & 0xFF0000u) |
                        (in[2] << 16 & 0xFF000000u)};
                std::memcpy(rgb, out, 12);
            }
            // B, G, R, next byte read as one little-endian word: reversed
            // and shifted, R, G, B, 0.
            for (; x < allButLast; ++x, row += step, rgb += 3) {
                uint32_t word;
                std::memcpy(&word, row, 4);
                word = __builtin_bswap32(word) >> 8;
                std::memcpy(rgb, &word, 4);
            }
            for (; x < width; ++x, row += step, rgb += 3) {
                rgb[0] = row[2];
                rgb[1] = row[1];
                rgb[2] = row[0];
            }
            break;
        }
    }
}

DecodeResult DecodePage(const PageTags& layout, std::span<const uint8_t> data) {
    DecodeResult result;
    PixelKind kind;
    if (std::string refusal = CheckLayout(layout, kind); !refusal.empty()) {
        result.refusal = refusal;
        return result;
    }
    // Multiplied in 64 bits, since two 32-bit sides can overflow 32 bits. A picture of exactly
    // kMaxDecodePixels, such as 8192 x 8192, is still accepted.
    const uint64_t pixels = uint64_t{layout.width} * layout.height;
    if (pixels == 0 || pixels > kMaxDecodePixels) {
        result.refusal = SizeRefusal(layout, pixels == 0 ? "empty" : "too large to convert");
        return result;
    }

    RgbPicture& picture = result.picture;
    picture.width = layout.width;
    picture.height = layout.height;
    picture.rgb.assign(static_cast<size_t>(pixels) * 3, 0);
    if (layout.compression == KEL_COMPRESSION_RLE) {
        DecodeRunLengthPage(layout, data, picture);
    } else {
        RowDecoder decoder;
        // The result can be ignored: the layout and the empty sizes it would refuse have been
        // ruled out above.
        MakeRowDecoder(layout, decoder);
        result.refusal = DecodeRows(layout, decoder, data, picture);
        // A refusal leaves no half-made picture behind, only the empty one.
        if (!result.refusal.empty()) picture = RgbPicture{};
    }
    return result;
}
