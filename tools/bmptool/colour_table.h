// The colours frompnm writes with: the luma of a colour, and the colour
// table of a palette page, the picture's own colours when they fit and a
// fixed table otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/bmptool/rgb_picture.h"

typedef std::array<uint8_t, 3> Rgb;  // red, green, blue

// (299 R + 587 G + 114 B + 500) / 1000: the grey of a colour.
uint8_t Luma(Rgb colour);

struct ColourTable {
    std::vector<Rgb> entries;  // 2^bits entries
    bool exact = false;        // true when every colour of the picture is an entry
};

// The table of a palette page at bits (1 to 8) per pixel for picture. When
// the picture has at most 2^bits colours they are the first entries, in
// ascending order of (red, green, blue), and the rest are black. Otherwise
// the fixed table of that depth: at 8 bits the 6 x 6 x 6 cube of the levels
// 0, 51, ..., 255 (red slowest) and then the 40 greys round(255 i / 41)
// for i = 1 to 40; at 4 bits the 16 colours of the VGA text palette; at
// other depths the grey ramp of 2^bits entries from black to white.
ColourTable ChooseColourTable(const RgbPicture& picture, uint32_t bits);

// The index of the entry nearest to colour by squared RGB distance, the
// lowest index among equally near ones; 0 for an empty table.
uint32_t NearestEntry(const std::vector<Rgb>& entries, Rgb colour);

// NearestEntry of the fixed 8-bit table (the cube and the 40 greys),
// computed instead of searched: the cube's nearest entry is each channel's
// nearest level, the greys' is next to the mean of the channels, and the
// nearer of the two wins, the cube on a tie as its indices are lower.
uint32_t NearestCubeOrGrey(Rgb colour);
