// Reading the binary PNM pictures that frompnm converts: PBM (P4), PGM (P5)
// and PPM (P6) with samples of one byte.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tools/bmptool/rgb_picture.h"

struct PnmReading {
    std::string refusal;  // empty when picture holds the file's first image
    RgbPicture picture;
};

// The file's first image as RGB: P4 bits of 1 black and 0 white, P5 greys,
// P6 colours, each sample v of maxval m scaled to (v * 255 + m / 2) / m
// (samples above m read as 255). Header fields may be separated by any
// whitespace and "#" comments; one whitespace byte ends the header.
// Refused, with a sentence saying why: other magic numbers (plain PNM P1 to
// P3, PAM), a missing or malformed header field, a maxval of 0 or above 255
// (samples of two bytes), a width or height of 0, more than
// kMaxDecodePixels pixels, and a raster shorter than the header says.
PnmReading ReadPnm(std::span<const uint8_t> bytes);
