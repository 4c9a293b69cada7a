// What a page's tags say about its pixel bytes, gathered into one record for
// the description and the pixel decoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/bmptool/documents/tag_dump.h"

struct PageLayout {
    uint32_t width = 0;            // ImageWidth
    uint32_t height = 0;           // ImageLength
    uint32_t bitsPerSample = 0;    // BitsPerSample
    uint32_t samplesPerPixel = 0;  // SamplesPerPixel
    uint32_t photometric = 0;      // PhotometricInterpretation
    uint32_t compression = 0;      // Compression
    uint32_t orientation = 0;      // Orientation
    uint32_t colorMapRun = 0;      // tag 2319: entries in each run of the ColorMap
    std::vector<uint16_t> colorMap;  // n reds, n greens, n blues; empty without a ColorMap
    bool hasResolution = false;
    uint32_t xResolution[2] = {};  // numerator, denominator
    uint32_t yResolution[2] = {};
};

// The layout the tags describe. A missing tag leaves its field at 0; without
// a ColorMap the map is empty, without both resolutions hasResolution is false.
PageLayout LayoutFromTags(const std::vector<TagEntry>& tags);

// Bytes per row of the uncompressed rows at the layout's bits per pixel
// (row_stride.h's rule).
uint64_t RowStride(const PageLayout& layout);

// Bytes of all the uncompressed rows, RowStride x height; UINT64_MAX when
// that product does not fit in 64 bits (a header of 32 bits per pixel and
// width and height 0x80000000 would make it wrap to 0).
uint64_t RowBytes(const PageLayout& layout);

// A refusal ("pixel data ends early: N of M bytes") when available bytes are
// fewer than the uncompressed rows need, or empty.
std::string CheckRowBytes(const PageLayout& layout, uint64_t available);

// True for the run-length data bmptool walks: Compression 50006 at 8 bits
// (RLE8) or 4 bits (RLE4) x 1 sample.
bool IsRunLengthRows(const PageLayout& layout);
