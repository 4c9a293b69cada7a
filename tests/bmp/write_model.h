// A model of the page-writing rules, written from the rules and not from the
// writer: for the tags a host sets on a page opened for writing, whether
// the first write refuses the page and with which status, the bytes the
// file holds before the pixel data once it is written, and what the driver's
// reader makes of that file again. The random write test holds the driver
// to it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/hostkit/page_tags.h"

struct ModelPage {
    int32_t refusal = 0;       // the first write's status; 0 when the page is written
    uint64_t bitCount = 0;     // BitsPerSample times SamplesPerPixel (BitsPerSample alone for 0 samples)
    bool runLength = false;    // run-length data: compression 50006 at 4 or 8 bits
    bool whiteBlack = false;   // the two-entry table of a depth no table indexes: the page's
                               // PhotometricInterpretation reads 0 after the first write
    std::vector<std::array<uint8_t, 3>> table;  // entries written, red, green, blue
    std::string headers;       // file header (its size counting pixelBytes), info header, table
    int32_t readStatus = 0;    // what the driver's reader gives the file: 0, or a refusal by design
    PageTags readBack;         // the page's tags read back, when readStatus is 0
};

// The model of a page with host's tags and pixelBytes bytes of pixel data.
// The tags a host did not set read as 0, a ColorMap as the values set.
ModelPage ModelWrittenPage(const PageTags& host, uint64_t pixelBytes);

// Bytes of one uncompressed row at the model's bit count.
uint64_t ModelStride(const ModelPage& page, uint32_t width);
