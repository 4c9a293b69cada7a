// Turning an RGB picture into the pixel data of a BMP page of a given pixel
// format, as the file stores it, with the ColorMap a palette page needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/bmptool/rgb_picture.h"

// The pixel format of a page to write, as its tags state it.
struct PixelFormat {
    uint32_t bitsPerSample = 0;
    uint32_t samplesPerPixel = 0;
    uint32_t photometric = 0;
    bool runLength = false;  // Compression 50006: RLE8 at 8 bits, RLE4 at 4
};

struct EncodedPicture {
    std::string refusal;  // empty when the fields below hold the page
    std::vector<uint16_t>
        colorMap;                 // palette pages: 3 runs of 2^bits values (byte x 257); else empty
    bool exactColours = true;     // false when a fixed palette stands in for the picture's colours
    std::vector<uint8_t> data;    // the pixel data as the file stores it
    std::vector<size_t> rowEnds;  // offset after each file row, bottom row first
};

// Encodes picture in format. The formats and how each pixel is turned:
//  - 8 bits x 3 samples, photometric 120: B, G, R bytes;
//  - 1, 4 or 8 bits x 1 sample, photometric 1 (BlackIsZero) or 0
//    (WhiteIsZero): the luma g (colour_table.h) as the level
//    round(g (2^bits - 1) / 255), inverted for WhiteIsZero;
//  - 1, 4 or 8 bits x 1 sample, photometric 3 (Palette): the index of the
//    colour's nearest entry in ChooseColourTable's table, which also gives
//    the ColorMap.
// Uncompressed rows run bottom-up, each padded to a multiple of 4 bytes,
// pixels of less than a byte packed from the most significant bit.
// runLength encodes the rows with EncodeRunLength instead. Refused, with a
// sentence saying why: any other format, and runLength at other than 4 or 8
// bits per pixel.
EncodedPicture EncodePicture(const RgbPicture& picture, const PixelFormat& format);
