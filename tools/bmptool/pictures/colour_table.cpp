// Luma, the colour survey, the exact and median-cut colour tables, and the
// exact and cached nearest-entry lookups.
#include "tools/bmptool/pictures/colour_table.h"

#include <algorithm>

namespace {

// Colour keys use 24 bits, so this value cannot be a real colour and can mark an empty slot.
constexpr uint32_t kNoColour = 0xFFFFFFFFu;
constexpr uint32_t kSlotBits = 13;  // 8192 slots: at most half full at kExactColours
constexpr uint32_t kCellCount = 1u << (3 * kHistogramBits);
// Marks a cache cell that has no answer yet. Stored indices fit in a byte, so none can equal it.
constexpr uint16_t kUnknown = 0xFFFF;

// Multiplicative hashing: the product wraps at 32 bits and its top 13 bits become the slot. Key 0
// gives slot 0 and key 1 gives slot 5062, so neighbouring colours are spread apart.
uint32_t Slot(uint32_t key) {
    return (key * 2654435761u) >> (32 - kSlotBits);
}

// The slot holding key, or the empty slot where it belongs.
uint32_t Find(const std::vector<uint32_t>& keys, uint32_t key) {
    // Linear probing, with the mask wrapping slot 8191 back to 0. The loop ends only at the key or
    // at an empty slot, so the table must never become full. Keys are not removed singly, which
    // would break the chains.
    uint32_t slot = Slot(key);
    while (keys[slot] != kNoColour && keys[slot] != key) slot = (slot + 1) & ((1u << kSlotBits) - 1);
    return slot;
}

// Keeps the top kHistogramBits bits of each channel and joins them with red highest, giving an
// index below kCellCount.
uint32_t CellOf(uint32_t key) {
    constexpr uint32_t shift = 8 - kHistogramBits;
    const uint32_t r = (key >> 16) >> shift, g = ((key >> 8) & 0xFF) >> shift,
                   b = (key & 0xFF) >> shift;
    return (r << kHistogramBits | g) << kHistogramBits | b;
}

// A cell holds the pixel count, then the red, green and blue sums. The sums use the full 8-bit
// values, so a cell's mean is finer than the cell grid.
void AddToCell(ColourSurvey& s, uint32_t key, uint64_t count) {
    std::array<uint64_t, 4>& cell = s.cells[CellOf(key)];
    cell[0] += count;
    cell[1] += (key >> 16) * count;
    cell[2] += ((key >> 8) & 0xFF) * count;
    cell[3] += (key & 0xFF) * count;
}

// From remembered colours to the set of colours seen and the histogram.
void Overflow(ColourSurvey& s) {
    s.overflowed = true;
    // One bit for each of the 2^24 colours, in 262144 words of 64 bits. Key 130 is bit 2 of word
    // 2.
    s.seen.assign((size_t{1} << 24) / 64, 0);
    s.cells.assign(kCellCount, {});
    for (size_t slot = 0; slot < s.keys.size(); ++slot) {
        const uint32_t key = s.keys[slot];
        if (key == kNoColour) continue;
        s.seen[key >> 6] |= uint64_t{1} << (key & 63);
        // Replays each remembered colour with its whole count, so the histogram equals one built
        // from the first pixel on.
        AddToCell(s, key, s.counts[slot]);
    }
    // The slots are no longer valid from here on. SurveyRow tests overflowed together with the
    // empty keys, so it does not set the table up again.
    s.keys = {};
    s.counts = {};
}

// A colour (or a histogram cell) with its pixels, for the median cut.
struct Item {
    uint64_t count;
    uint64_t sums[3];
    uint8_t mean[3];
};

// A half-open range of the item list with its pixel total and the smallest and largest mean per
// channel.
struct Box {
    size_t begin, end;
    uint64_t count;
    uint8_t low[3], high[3];
};

Box MakeBox(const std::vector<Item>& items, size_t begin, size_t end) {
    // The bounds start inverted so that the first item sets both. The range must not be empty, or
    // low would stay above high.
    Box box{begin, end, 0, {255, 255, 255}, {0, 0, 0}};
    for (size_t i = begin; i < end; ++i) {
        box.count += items[i].count;
        for (int c = 0; c < 3; ++c) {
            box.low[c] = std::min(box.low[c], items[i].mean[c]);
            box.high[c] = std::max(box.high[c], items[i].mean[c]);
        }
    }
    return box;
}

// On equal extents the earlier channel wins, red before green before blue, because the comparison
// is strict.
int LongestSide(const Box& box) {
    int axis = 0;
    for (int c = 1; c < 3; ++c)
        if (box.high[c] - box.low[c] > box.high[axis] - box.low[axis]) axis = c;
    return axis;
}

// Gives the median cut one form of input for both survey states: one item per colour, or one per
// occupied cell after overflow.
std::vector<Item> ItemsOf(const ColourSurvey& s) {
    std::vector<Item> items;
    auto add = [&](uint64_t count, uint64_t r, uint64_t g, uint64_t b) {
        Item item{count, {r, g, b}, {}};
        // Rounds to nearest: three pixels with red 10, 10 and 12 sum to 32, and (32 + 1) / 3 = 11.
        // count must not be 0, hence the skipping of empty slots and cells below.
        for (int c = 0; c < 3; ++c)
            item.mean[c] = static_cast<uint8_t>((item.sums[c] + count / 2) / count);
        items.push_back(item);
    };
    if (s.overflowed) {
        for (const auto& cell : s.cells)
            if (cell[0]) add(cell[0], cell[1], cell[2], cell[3]);
    } else {
        for (size_t slot = 0; slot < s.keys.size(); ++slot) {
            const uint32_t key = s.keys[slot];
            if (key == kNoColour) continue;
            const uint64_t n = s.counts[slot];
            add(n, (key >> 16) * n, ((key >> 8) & 0xFF) * n, (key & 0xFF) * n);
        }
    }
    return items;
}

// Starts with one box around everything and splits until there are wanted boxes or none can be
// divided. May return fewer entries than wanted, and none for an empty survey.
std::vector<Rgb> MedianCut(const ColourSurvey& s, uint32_t wanted) {
    std::vector<Item> items = ItemsOf(s);
    std::vector<Box> boxes;
    if (!items.empty()) boxes.push_back(MakeBox(items, 0, items.size()));
    while (boxes.size() < wanted) {
        size_t best = boxes.size();
        double bestScore = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Box& box = boxes[i];
            const int axis = LongestSide(box);
            // Weighs pixels against spread: 1000 pixels over a range of 10 score 10000 and are
            // split before 100 pixels over a range of 90, at 9000. A box without spread scores 0
            // and is not chosen.
            const double score = static_cast<double>(box.count) * (box.high[axis] - box.low[axis]);
            if (box.end - box.begin >= 2 && score > bestScore) {
                best = i;
                bestScore = score;
            }
        }
        if (best == boxes.size()) break;  // every box is one colour
        // A copy, because boxes[best] is overwritten below while the old end is still needed, and
        // push_back may move the vector.
        const Box box = boxes[best];
        const int axis = LongestSide(box);
        // Sorts this box's range only, so the ranges of the other boxes still hold the same items.
        std::sort(items.begin() + box.begin, items.begin() + box.end,
                  [axis](const Item& a, const Item& b) { return a.mean[axis] < b.mean[axis]; });
        // Moves the split until the lower part would exceed half of the pixels. Counts 2, 1, 3, 2
        // have half 4, so the parts are 2, 1 and 3, 2. Starting at begin + 1 and stopping before
        // end leaves at least one item on each side.
        size_t split = box.begin + 1;
        uint64_t below = items[box.begin].count;
        while (split + 1 < box.end && below + items[split].count <= box.count / 2)
            below += items[split++].count;
        boxes[best] = MakeBox(items, box.begin, split);
        boxes.push_back(MakeBox(items, split, box.end));
    }
    std::vector<Rgb> entries;
    for (const Box& box : boxes) {
        // The entry is the average over the box's pixels, taken from the exact sums and not from
        // the items' rounded means.
        uint64_t sums[3] = {};
        for (size_t i = box.begin; i < box.end; ++i)
            for (int c = 0; c < 3; ++c) sums[c] += items[i].sums[c];
        Rgb entry;
        for (int c = 0; c < 3; ++c)
            entry[c] = static_cast<uint8_t>((sums[c] + box.count / 2) / box.count);
        entries.push_back(entry);
    }
    // Orders the entries by colour instead of by the sequence in which boxes were split.
    std::sort(entries.begin(), entries.end());
    return entries;
}

}  // namespace

uint8_t Luma(Rgb colour) {
    // The weights add up to 1000 and 500 rounds to nearest, so white gives exactly 255 and the
    // result fits a byte. Pure red gives 76745 / 1000 = 76.
    return static_cast<uint8_t>((299u * colour[0] + 587u * colour[1] + 114u * colour[2] + 500) /
                                1000);
}

void SurveyRow(ColourSurvey& s, const uint8_t* rgb, uint32_t width) {
    // The table is set up on the first row; later calls add to the same survey, so a picture can
    // be passed row by row.
    if (s.keys.empty() && !s.overflowed) {
        s.keys.assign(size_t{1} << kSlotBits, kNoColour);
        s.counts.assign(size_t{1} << kSlotBits, 0);
    }
    s.pixels += width;
    // Remembers the previous pixel's slot so that a run of one colour needs a single lookup.
    // kNoColour matches no key, so each row's first pixel is looked up.
    uint32_t lastKey = kNoColour, lastSlot = 0;
    for (uint32_t x = 0; x < width; ++x, rgb += 3) {
        const uint32_t r = rgb[0], g = rgb[1], b = rgb[2];
        const uint32_t key = ColourKey(r, g, b);
        // greys is a set of 256 bits in four words. After the first coloured pixel it is no longer
        // kept up, so it means something only while allGrey holds.
        if (s.allGrey) {
            if (r == g && g == b)
                s.greys[r >> 6] |= uint64_t{1} << (r & 63);
            else
                s.allGrey = false;
        }
        if (!s.overflowed) {
            if (key != lastKey) {
                lastSlot = Find(s.keys, key);
                lastKey = key;
                if (s.keys[lastSlot] == kNoColour) {
                    // The colour that exceeds the limit is not put in the table. Overflow converts
                    // what was remembered, and this pixel then falls through to the code below and
                    // is counted there once.
                    if (s.distinct == kExactColours) {
                        Overflow(s);
                    } else {
                        s.keys[lastSlot] = key;
                        ++s.distinct;
                    }
                }
            }
            if (!s.overflowed) {
                ++s.counts[lastSlot];
                continue;
            }
        }
        uint64_t& word = s.seen[key >> 6];
        const uint64_t bit = uint64_t{1} << (key & 63);
        // Adds 1 only when the bit was still clear, so distinct remains an exact count after
        // overflow. The test must come before the bit is set.
        s.distinct += (word & bit) == 0;
        word |= bit;
        AddToCell(s, key, 1);
    }
}

// A grey v is exact when v * top / 255 has no remainder. At 4 bits 34 passes (510 = 2 * 255) and
// 35 fails (525 leaves 15); at 1 bit just 0 and 255 pass, at 8 bits every grey does.
bool HoldsGreysExactly(const ColourSurvey& s, uint32_t bits) {
    if (!s.allGrey) return false;
    const uint32_t top = (1u << bits) - 1;
    for (uint32_t v = 0; v < 256; ++v)
        if ((s.greys[v >> 6] >> (v & 63) & 1) && v * top % 255 != 0) return false;
    return true;
}

ColourTable ChooseColourTable(const ColourSurvey& s, uint32_t bits) {
    const size_t size = size_t{1} << bits;
    ColourTable table;
    if (!s.overflowed && s.distinct <= size) {
        for (uint32_t key : s.keys)
            if (key != kNoColour)
                table.entries.push_back({static_cast<uint8_t>(key >> 16),
                                         static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key)});
        // The keys come out in hash order; sorting makes the table depend on the colours alone and
        // not on their slots.
        std::sort(table.entries.begin(), table.entries.end());
        table.exact = true;
    } else {
        table.entries = MedianCut(s, static_cast<uint32_t>(size));
    }
    // Must be taken before the resize, which fills the table with black up to 2^bits entries. used
    // is what tells real entries from filler.
    table.used = static_cast<uint32_t>(table.entries.size());
    table.entries.resize(size, Rgb{0, 0, 0});
    return table;
}

// Squared RGB distance, at most 3 * 255 * 255 = 195075. On a tie the lowest index wins, and an
// empty list gives 0.
uint32_t NearestEntry(const std::vector<Rgb>& entries, Rgb colour) {
    uint32_t best = 0;
    uint32_t bestDistance = UINT32_MAX;
    for (uint32_t i = 0; i < entries.size(); ++i) {
        uint32_t distance = 0;
        for (int c = 0; c < 3; ++c) {
            const int32_t d = int32_t{entries[i][c]} - colour[c];
            distance += static_cast<uint32_t>(d * d);
        }
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

ExactIndex MakeExactIndex(const std::vector<Rgb>& entries, uint32_t used) {
    ExactIndex index{std::vector<uint32_t>(size_t{1} << kSlotBits, kNoColour),
                     std::vector<uint8_t>(size_t{1} << kSlotBits, 0)};
    // Stopping at used keeps the black filler out; otherwise a filler index would replace that of
    // a real black entry, since a later duplicate overwrites an earlier one.
    for (uint32_t i = 0; i < used && i < entries.size(); ++i) {
        const uint32_t key = ColourKey(entries[i][0], entries[i][1], entries[i][2]);
        const uint32_t slot = Find(index.keys, key);
        index.keys[slot] = key;
        index.indices[slot] = static_cast<uint8_t>(i);
    }
    return index;
}

// Meant for colours that are in the table. A key that is not there ends at an empty slot and gives
// 0, the same as entry 0.
uint8_t ExactIndexOf(const ExactIndex& index, uint32_t key) {
    return index.indices[Find(index.keys, key)];
}

NearestCache MakeNearestCache(const std::vector<Rgb>& entries, uint32_t used) {
    NearestCache cache;
    // Copies just the used entries, so filler cannot be picked and the cache does not depend on
    // the caller's vector. The 2^18 cells below are 64 steps for each of three channels.
    cache.entries.assign(entries.begin(), entries.begin() + std::min<size_t>(used, entries.size()));
    cache.cell.assign(size_t{1} << 18, kUnknown);
    return cache;
}

// All 64 colours in a cell share one answer, measured from the cell's centre. It is therefore
// approximate near a boundary, but does not depend on which colour asked first.
uint8_t NearestCached(NearestCache& cache, uint32_t r, uint32_t g, uint32_t b) {
    const uint32_t cell = (r >> 2) << 12 | (g >> 2) << 6 | (b >> 2);
    uint16_t& known = cache.cell[cell];
    if (known != kUnknown) return static_cast<uint8_t>(known);
    // Distances in doubled units: the centre of cell k's four values
    // 4k .. 4k + 3 is 8k + 3.
    const int32_t centre[3] = {static_cast<int32_t>((r >> 2) * 8 + 3),
                               static_cast<int32_t>((g >> 2) * 8 + 3),
                               static_cast<int32_t>((b >> 2) * 8 + 3)};
    uint32_t best = 0, bestDistance = UINT32_MAX;
    for (uint32_t i = 0; i < cache.entries.size(); ++i) {
        uint32_t distance = 0;
        for (int c = 0; c < 3; ++c) {
            // The entry is doubled to match the centre. Value 10 lies in cell 2, covering 8 to 11,
            // whose centre 9.5 becomes 19.
            const int32_t d = 2 * cache.entries[i][c] - centre[c];
            distance += static_cast<uint32_t>(d * d);
        }
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    // known refers to the cell itself, so this stores the answer for later calls.
    known = static_cast<uint16_t>(best);
    return static_cast<uint8_t>(best);
}
