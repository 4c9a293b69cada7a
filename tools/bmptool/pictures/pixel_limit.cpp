// The run-length pixel limit of one run.
#include "tools/bmptool/pictures/pixel_limit.h"

#include <atomic>

#include "kelbmp_tags.h"

namespace {

std::atomic<uint64_t> maxPixels{kDefaultMaxPixels};

}  // namespace

void SetMaxPixels(uint64_t pixels) {
    maxPixels = pixels;
}

bool ParseMaxPixels(const std::string& text, uint64_t& pixels) {
    if (text.empty() || text.size() > 20) return false;
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    pixels = value;
    return true;
}

std::string PixelLimitRefusal(const PageTags& layout) {
    const uint64_t limit = maxPixels;
    const uint64_t pixels = uint64_t{layout.width} * layout.height;
    if (layout.compression != KEL_COMPRESSION_RLE || limit == 0 || pixels <= limit) return "";
    return "a run-length page of " + std::to_string(layout.width) + " x " +
           std::to_string(layout.height) + " pixels (" + std::to_string(pixels) +
           ") is more than the " + std::to_string(limit) +
           " pixels bmptool decodes; --max-pixels N or KELBMP_MAX_PIXELS=N raises the limit (0 "
           "for none)";
}
