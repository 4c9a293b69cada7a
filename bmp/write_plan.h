// What the first KelBmpPageWrite puts before the pixel data, worked out from
// the page's tags before any byte is written: a page that would be no BMP a
// common reader reads is refused while the document is still untouched.
#pragma once

#include <cstdint>

struct PageRecord;

// Where the colour table's entries come from.
enum class TableSource : uint32_t {
    None,        // three samples a pixel, or 32 bits a pixel: the pixels carry their colours
    WhiteBlack,  // a depth no table can index: white, then black
    Grey,        // a ramp from black (BlackIsZero)
    GreyFromWhite,  // a ramp from white (WhiteIsZero)
    ColorMap,    // the page's ColorMap, in runs of 2 to the power of BitsPerSample
};

struct WritePlan {
    uint32_t width;            // ImageWidth, below 2^31
    uint32_t height;           // ImageLength as given: read as negative, the rows run top-down
    uint16_t bitCount;         // BitsPerSample times SamplesPerPixel: 1, 4, 8, 16, 24 or 32
    bool samplesFound;         // the list holds a SamplesPerPixel tag
    uint32_t compression;      // the file's compression field
    uint32_t xPixelsPerMetre;
    uint32_t yPixelsPerMetre;
    uint32_t coloursUsed;      // 2 to the power of the bit count; 0 at 24 and 32 bits
    TableSource table;
    uint32_t entries;          // colour table entries
};

// Reads the page's tags into plan. Returns 0; the tag library's status for a
// value it cannot give, a ColorMap shorter than the table needs among them;
// or ERR_BAD_FORMAT for a page no common reader reads as the tags describe
// it: an ImageWidth of 2^31 or more (the field is signed), a bit count other
// than 1, 4, 8, 16, 24 or 32, a palette depth whose colour table would hold
// another number of entries than the bit count addresses (BitsPerSample 4
// with two samples writes 16 entries for 8 bits), or run-length compression
// at a depth BMP has no run-length form for (only 4 and 8 bits have one).
int32_t PlanWrittenPage(PageRecord* page, WritePlan* plan);

// The file offset of the page's first pixel byte.
uint32_t DataStartOf(const WritePlan& plan);
