// Turning RGB rows into the pixel data of a BMP page of a given pixel
// format, as the file stores it, one row at a time in the file's order
// (bottom row first), with the ColorMap a palette page needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/bmptool/pictures/colour_table.h"
#include "tools/bmptool/pictures/rgb_picture.h"

// The pixel format of a page to write, as its tags state it.
struct PixelFormat {
    uint32_t bitsPerSample = 0;
    uint32_t samplesPerPixel = 0;
    uint32_t photometric = 0;
    bool runLength = false;  // Compression 50006: RLE8 at 8 bits, RLE4 at 4
};

// "" when format is one EncodeRow writes, else the refusal: any format but
// those listed at EncodeRow, and runLength at other than 4 or 8 bits per
// pixel.
std::string CheckPixelFormat(const PixelFormat& format);

// True for the formats whose pixels are palette indices.
bool IsPaletteFormat(const PixelFormat& format);

// The encoder of one page's rows, and what it carries from row to row.
struct RowEncoder {
    PixelFormat format;
    uint32_t width = 0;
    bool dither = false;
    ColourTable table;    // palette formats
    ExactIndex exact;     // palette formats whose table holds every colour
    NearestCache nearest;  // palette formats whose table stands in for the colours
    std::vector<uint8_t> indices;  // the row's indices
    std::vector<int16_t> errors[2];  // dithering: this row's and the next row's, x 16
    uint32_t rows = 0;               // rows encoded
};

// Makes the encoder of width-pixel rows in format (checked by
// CheckPixelFormat first); for a palette format survey is the picture's and
// gives the table (ChooseColourTable). dither diffuses each pixel's error
// (Floyd-Steinberg, 7/16 on, 3/16, 5/16 and 1/16 to the next row; rows in the
// file's order, alternately left to right and right to left) over the
// colours of a table that stands in for the picture's, and over the levels
// of a grey or Binary page; it changes nothing that the format holds exactly.
RowEncoder MakeRowEncoder(const PixelFormat& format, uint32_t width, const ColourSurvey* survey,
                          bool dither);

// Appends the encoding of one row (width pixels, R G B each) to out, rows
// given bottom row first:
//  - 8 bits x 3 samples, photometric 120: B, G, R bytes;
//  - 1, 4 or 8 bits x 1 sample, photometric 1 (BlackIsZero) or 0
//    (WhiteIsZero): the luma g (colour_table.h) as the level
//    round(g (2^bits - 1) / 255), inverted for WhiteIsZero;
//  - 1, 4 or 8 bits x 1 sample, photometric 3 (Palette): the colour's index
//    in an exact table, or NearestCached's entry of a median-cut one.
// Uncompressed rows are padded to a multiple of 4 bytes, pixels of less
// than a byte packed from the most significant bit; with runLength the row
// is EncodeRunLengthRow's.
void EncodeRow(RowEncoder& encoder, const uint8_t* rgb, std::vector<uint8_t>& out);

// Appends what follows the last row: run-length data's end of bitmap.
void EndRows(const RowEncoder& encoder, std::vector<uint8_t>& out);

// The ColorMap of a palette page: 3 runs of 2^bits values (byte x 257).
std::vector<uint16_t> ColorMapOf(const ColourTable& table);

struct EncodedPicture {
    std::string refusal;  // empty when the fields below hold the page
    std::vector<uint16_t> colorMap;  // palette pages; else empty
    bool exactColours = true;     // false when a median cut stands in for the picture's colours
    std::vector<uint8_t> data;    // the pixel data as the file stores it
    std::vector<size_t> rowEnds;  // offset after each file row, bottom row first
};

// The whole picture through a survey and EncodeRow, for tests.
EncodedPicture EncodePicture(const RgbPicture& picture, const PixelFormat& format,
                             bool dither = false);
