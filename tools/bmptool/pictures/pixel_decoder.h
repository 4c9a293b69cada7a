// Turning a page's delivered bytes into RGB rows, top row first, using the
// page's tags as the only description of the bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/bmptool/pictures/page_layout.h"
#include "tools/bmptool/pictures/rgb_picture.h"

struct DecodeResult {
    std::string refusal;  // empty when picture holds the page
    RgbPicture picture;
};

// Pictures above this many pixels are refused rather than allocated.
inline constexpr uint64_t kMaxDecodePixels = uint64_t{1} << 26;

// The colour the layout gives palette index index: the ColorMap entry
// (16-bit values >> 8) below the ColorMap run n; at or past n the grey ramp
// of photometric 0 or 1 at the layout's bits per sample, else black.
std::array<uint8_t, 3> IndexColour(const PageTags& layout, uint32_t index);

// Index x of a row of bits-wide indices (1 to 8), the first in the high
// bits of the first byte; an index of 3, 5, 6 or 7 bits may span two bytes.
uint32_t IndexAt(const uint8_t* row, uint64_t x, uint32_t bits);

// Decodes data as the layout describes it. What is decoded:
//  - 1 to 8 bits per pixel (3, 5, 6 and 7 as core headers give them), one sample, photometric 0, 1 or 3: each
//    index below the ColorMap run n is that entry (16-bit values >> 8); an
//    index at or past n is the grey ramp of photometric 0 or 1, else black;
//  - 8 bits times 3 samples, photometric 120: B, G, R;
//  - 8 bits times 4 samples, photometric 65: B, G, R and a dropped byte;
//  - Compression 50006 at 8 bits (RLE8) or 4 bits (RLE4) per pixel: pixels
//    the run-length data does not reach stay index 0, nothing is written
//    outside the picture, and decoding stops at the end of the data;
//  - Orientation 1 (rows top-down) and 7 (bottom-up).
// Refused, with a sentence saying why: any other layout or compression,
// Compression 50006 at other depths (Huffman or RLE24 data: a bitfield page
// reaches the decoder as the 24-bit page it decodes to), a width or
// height of 0, more than kMaxDecodePixels pixels, and uncompressed data
// shorter than the rows need ("truncated: N of M pixel bytes").
DecodeResult DecodePage(const PageTags& layout, std::span<const uint8_t> data);

// How one uncompressed row becomes RGB: the pixel kind and, for indices, a
// lookup table of each index's colour, built once per page.
enum class PixelKind { Indexed, Bgr, Bgrx };

struct RowDecoder {
    PixelKind kind = PixelKind::Bgr;
    uint32_t bits = 0;   // bits per index (Indexed)
    uint32_t width = 0;  // pixels per row
    std::array<std::array<uint8_t, 3>, 256> colours{};  // IndexColour of every index
};

// The decoder of layout's uncompressed rows, or for a run-length page of
// its rows of 8-bit indices as WalkRunLength sets them; "" or the refusal
// DecodePage would give for its layout (any depth, photometric or
// compression it does not decode, an orientation other than 1 and 7, and a
// width or height of 0).
std::string MakeRowDecoder(const PageTags& layout, RowDecoder& decoder);

// Writes the width pixels of row (RowStride bytes as delivered) to rgb as
// R, G, B.
void DecodeRow(const RowDecoder& decoder, const uint8_t* row, uint8_t* rgb);
