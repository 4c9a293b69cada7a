// Luma, the exact and fixed colour tables, the nearest-entry search and the
// computed nearest entry of the fixed 8-bit table.
#include "tools/bmptool/colour_table.h"

#include <algorithm>
#include <set>

namespace {

// Builds palettes of 2^bits entries and maps colours to their indices. ChooseColourTable collects
// the picture's distinct colours and falls back to FixedTable when there are too many.
// NearestEntry searches a given table, while NearestCubeOrGrey computes the index from the layout
// FixedTable gives 8 bits, so the two must change together.
constexpr Rgb kVgaColours[16] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

std::vector<Rgb> FixedTable(uint32_t bits) {
    std::vector<Rgb> entries;
    if (bits == 8) {
        for (uint32_t r = 0; r < 6; ++r)
            for (uint32_t g = 0; g < 6; ++g)
                for (uint32_t b = 0; b < 6; ++b)
                    entries.push_back({static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51),
                                       static_cast<uint8_t>(b * 51)});
        for (uint32_t i = 1; i <= 40; ++i) {
            // Adding 20, half of 41 rounded down, rounds to nearest: i = 1 gives 275 / 41 = 6 and
            // i = 40 gives 249. Black and white are already in the cube.
            const auto grey = static_cast<uint8_t>((255 * i + 20) / 41);
            entries.push_back({grey, grey, grey});
        }
    } else if (bits == 4) {
        entries.assign(std::begin(kVgaColours), std::end(kVgaColours));
    } else {
        const uint32_t count = 1u << bits;
        for (uint32_t i = 0; i < count; ++i) {
            // At 2 bits the divisor is 3, giving 0, 85, 170 and 255.
            const auto grey = static_cast<uint8_t>(i * 255 / (count - 1));
            entries.push_back({grey, grey, grey});
        }
    }
    return entries;
}

}  // namespace

uint8_t Luma(Rgb colour) {
    return static_cast<uint8_t>((299u * colour[0] + 587u * colour[1] + 114u * colour[2] + 500) /
                                1000);
}

ColourTable ChooseColourTable(const RgbPicture& picture, uint32_t bits) {
    const size_t size = size_t{1} << bits;
    std::set<Rgb> colours;
    // Stops at size + 1 distinct colours, which is enough to rule out an exact table.
    for (size_t i = 0; i + 2 < picture.rgb.size() && colours.size() <= size; i += 3)
        colours.insert({picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2]});
    ColourTable table;
    if (colours.size() <= size) {
        table.entries.assign(colours.begin(), colours.end());
        table.exact = true;
    } else {
        table.entries = FixedTable(bits);
    }
    // Pads an exact table with black; a fixed one already has size entries.
    table.entries.resize(size, Rgb{0, 0, 0});
    return table;
}

uint32_t NearestEntry(const std::vector<Rgb>& entries, Rgb colour) {
    uint32_t best = 0;
    uint32_t bestDistance = UINT32_MAX;
    for (uint32_t i = 0; i < entries.size(); ++i) {
        uint32_t distance = 0;
        for (int c = 0; c < 3; ++c) {
            const int32_t d = int32_t{entries[i][c]} - colour[c];
            distance += static_cast<uint32_t>(d * d);
        }
        // The strict comparison keeps the lowest index on a tie.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

uint32_t NearestCubeOrGrey(Rgb colour) {
    uint32_t cube = 0, cubeDistance = 0;
    for (int c = 0; c < 3; ++c) {
        // Levels are 51 apart, an odd step: no channel lies midway.
        const uint32_t level = (colour[c] + 25u) / 51u;
        const int32_t d = int32_t{colour[c]} - static_cast<int32_t>(level * 51);
        // Builds the index in base 6, red first: levels 1, 2, 3 give 36 + 12 + 3 = 51.
        cube = cube * 6 + level;
        cubeDistance += static_cast<uint32_t>(d * d);
    }
    // Grey i (1 to 40) is (255 i + 20) / 41; the nearest to a colour is one
    // of the two around the mean of its channels.
    const uint32_t sum = uint32_t{colour[0]} + colour[1] + colour[2];
    uint32_t grey = 0, greyDistance = UINT32_MAX;
    // Rounds mean * 41 / 255 to a grey number: a sum of 300 gives 12682 / 765 = 16, whose grey is
    // 100. Black would give 0 and white 41, hence the clamp.
    const uint32_t around = std::clamp<uint32_t>((sum * 41 + 382) / 765, 1, 40);
    // Tries around and its neighbours, kept within 1 to 40.
    for (uint32_t i = std::max(around, 2u) - 1; i <= std::min(around + 1, 40u); ++i) {
        const int32_t level = static_cast<int32_t>((255 * i + 20) / 41);
        uint32_t distance = 0;
        for (int c = 0; c < 3; ++c)
            distance += static_cast<uint32_t>((colour[c] - level) * (colour[c] - level));
        if (distance < greyDistance) {
            // Grey 1 follows the 216 cube entries, at index 216.
            grey = 215 + i;
            greyDistance = distance;
        }
    }
    // For (100, 100, 100) the cube offers 102 per channel at distance 12, but grey 16 matches
    // exactly, so the result is 231.
    return cubeDistance <= greyDistance ? cube : grey;
}
