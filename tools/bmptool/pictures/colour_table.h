// The colours frompnm writes with: the luma of a colour, what a first pass
// over a picture learns of its colours, the colour table of a palette page
// (the picture's own colours when they fit, else a median cut of them), and
// the lookups from a colour to its table entry. Memory is bounded whatever
// the picture: a survey holds at most a 2 MB set of the colours seen and a
// histogram of 32768 cells.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/bmptool/pictures/rgb_picture.h"

typedef std::array<uint8_t, 3> Rgb;  // red, green, blue

// (299 R + 587 G + 114 B + 500) / 1000: the grey of a colour.
uint8_t Luma(Rgb colour);

// Colours remembered one by one, with their counts, before the survey
// falls back to a histogram.
inline constexpr uint32_t kExactColours = 4096;
// Bits per channel of the histogram that a median cut of more colours
// works from.
inline constexpr uint32_t kHistogramBits = 5;

// What a pass over a picture learns of its colours.
struct ColourSurvey {
    uint64_t pixels = 0;
    uint64_t distinct = 0;     // colours seen, counted exactly
    bool allGrey = true;       // every pixel has R = G = B
    uint64_t greys[4] = {};    // bit v set: grey v was seen
    // The first kExactColours colours, by open addressing: key R << 16 |
    // G << 8 | B, kNoColour for an empty slot.
    std::vector<uint32_t> keys;
    std::vector<uint64_t> counts;
    bool overflowed = false;   // more colours than kExactColours: see below
    std::vector<uint64_t> seen;  // a bit per 24-bit colour, once overflowed
    // Once overflowed, per histogram cell (R, G, B at kHistogramBits): the
    // pixels and their channels' sums.
    std::vector<std::array<uint64_t, 4>> cells;
};

// Adds width pixels of rgb (R G B each) to survey.
void SurveyRow(ColourSurvey& survey, const uint8_t* rgb, uint32_t width);

// True when every pixel is a grey that bits (1 to 8) per pixel hold
// exactly: v (2^bits - 1) a multiple of 255.
bool HoldsGreysExactly(const ColourSurvey& survey, uint32_t bits);

struct ColourTable {
    std::vector<Rgb> entries;  // 2^bits entries
    uint32_t used = 0;         // entries that stand for colours; the rest are black
    bool exact = false;        // true when every colour of the picture is an entry
};

// The table of a palette page at bits (1 to 8) per pixel for the surveyed
// picture. When it has at most 2^bits colours they are the first entries,
// in ascending order of (red, green, blue). Otherwise a median cut: the
// picture's colours (or, past kExactColours, its histogram cells) split
// into 2^bits boxes, each time the box of most pixels times longest side
// at the pixel median of that side, each box's entry the mean colour of
// its pixels; the entries in ascending order too. The rest are black.
ColourTable ChooseColourTable(const ColourSurvey& survey, uint32_t bits);

// The index of the entry nearest to colour by squared RGB distance, the
// lowest index among equally near ones; 0 for an empty table.
uint32_t NearestEntry(const std::vector<Rgb>& entries, Rgb colour);

// The index of each of a table's colours: exact lookups for a table that
// holds every colour of the picture.
struct ExactIndex {
    std::vector<uint32_t> keys;  // open addressing as in ColourSurvey
    std::vector<uint8_t> indices;
};
ExactIndex MakeExactIndex(const std::vector<Rgb>& entries, uint32_t used);
// The index of colour, which must be one of the entries (else 0).
uint8_t ExactIndexOf(const ExactIndex& index, uint32_t key);

// A cached inverse colour map: each colour takes the entry nearest to the
// centre of its cell of 4 x 4 x 4 colours (6 bits per channel), found once
// per cell when first asked for, ties to the lowest index.
struct NearestCache {
    std::vector<Rgb> entries;    // the used entries searched
    std::vector<uint16_t> cell;  // 2^18 cells: the entry, or kUnknown
};
NearestCache MakeNearestCache(const std::vector<Rgb>& entries, uint32_t used);
uint8_t NearestCached(NearestCache& cache, uint32_t r, uint32_t g, uint32_t b);

// R << 16 | G << 8 | B.
constexpr uint32_t ColourKey(uint32_t r, uint32_t g, uint32_t b) {
    return r << 16 | g << 8 | b;
}
