// The most pixels a run-length page may claim before topnm and copy decode
// it. A run-length page's pixel count is bounded by nothing but its header:
// a file of a kilobyte can claim billions of pixels, whose PNM or turned
// copy would fill the disk. Uncompressed pages are bounded by their own
// data (their rows must be there), and need no limit.
#pragma once

#include <cstdint>
#include <string>

#include "tools/bmptool/pictures/page_layout.h"

// Pillow's threshold for a possible decompression bomb (it warns there and
// refuses at twice as many).
inline constexpr uint64_t kDefaultMaxPixels = 89478485;

// Sets the limit; 0 means none.
void SetMaxPixels(uint64_t pixels);

// Reads a limit as given to --max-pixels or KELBMP_MAX_PIXELS: decimal
// digits that fit 64 bits. False for anything else.
bool ParseMaxPixels(const std::string& text, uint64_t& pixels);

// "" or the refusal of a run-length page of more pixels than the limit,
// saying how to raise it.
std::string PixelLimitRefusal(const PageTags& layout);
