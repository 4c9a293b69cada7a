// The length of one uncompressed BMP row, as hosts compute it for the pixel
// data they hand over or expect back.
#pragma once

#include <cstdint>

// Bytes per row: the bits of width pixels rounded up to bytes, then up to a
// multiple of 4 bytes.
constexpr uint64_t RowStride(uint64_t bitsPerPixel, uint64_t width) {
    return ((bitsPerPixel * width + 7) / 8 + 3) / 4 * 4;
}
