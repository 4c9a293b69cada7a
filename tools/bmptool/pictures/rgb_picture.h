// A picture as bmptool holds it between formats, 8-bit red, green and blue
// samples top row first: the decoder and the PNM reader make one, the
// encoder turns one into a page's pixel data.
#pragma once

#include <cstdint>
#include <vector>

struct RgbPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;  // width * height pixels, R G B each, top row first
};
