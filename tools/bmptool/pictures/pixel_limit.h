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

// "" or the refusal of a run-length page of more pixels than limit (0: no
// limit), saying how to raise it.
std::string PixelLimitRefusal(const PageTags& layout, uint64_t limit);
