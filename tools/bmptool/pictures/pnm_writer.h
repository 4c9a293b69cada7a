// The binary PNM that topnm writes of a page: which kind it picks, P4, P5 or
// P6, as netpbm's bmptopnm picks it, and that kind's header and rows. The
// rows come from the pixel decoder (pixel_decoder.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/bmptool/pictures/page_layout.h"
#include "tools/bmptool/pictures/pixel_decoder.h"
#include "tools/bmptool/pictures/rgb_picture.h"

// The binary PNM kinds a page is written as: P4 (a bit a pixel, 1 black),
// P5 (a grey byte a pixel) and P6 (R, G, B bytes), each maxval 255.
enum class PnmKind { Bitmap, Grey, Colour };

// The smallest kind that holds every colour the page's indices can give, as
// netpbm's bmptopnm chooses: P4 for 1 bit a pixel whose two colours are each
// black or white, P5 when every colour of the indices (the colour map, and
// black or the grey ramp past it) is a grey, P6 otherwise and for every
// page of direct colour. The decoder must be made (MakeRowDecoder).
PnmKind SmallestPnmKind(const PageTags& layout, const RowDecoder& decoder);

// Bytes of one row of kind, width pixels wide: (width + 7) / 8, width or
// 3 x width.
uint64_t PnmRowBytes(PnmKind kind, uint32_t width);

// Writes row (as DecodeRow takes it) as kind: P6's R, G, B; P5's grey (the
// colour's red, equal to its green and blue); P4's bits, the first pixel in
// the high bit of the first byte, 1 for black, the bits past the last pixel 0.
void DecodePnmRow(const RowDecoder& decoder, PnmKind kind, const uint8_t* row, uint8_t* out);

// The header of a binary PNM of that kind and width x height pixels: "P4\nW
// H\n", or "P5\nW H\n255\n" and "P6\nW H\n255\n", as netpbm writes them.
std::string PnmHeaderText(PnmKind kind, uint32_t width, uint32_t height);

// The header of a binary PPM (P6, maxval 255) of width x height pixels.
std::string PpmHeader(uint32_t width, uint32_t height);

// The binary PPM (P6, maxval 255) of picture.
std::vector<uint8_t> PpmBytes(const RgbPicture& picture);
