// The run-length pixel limit of one run.
#include "tools/bmptool/pictures/pixel_limit.h"

#include <atomic>

#include "kelbmp_tags.h"
#include "tools/hostkit/decimal_number.h"

namespace {

// One limit serves the whole process: SetMaxPixels replaces it, and PixelLimitRefusal compares a
// page's claimed size with it before decoding.
std::atomic<uint64_t> maxPixels{kDefaultMaxPixels};

}  // namespace

void SetMaxPixels(uint64_t pixels) {
    maxPixels = pixels;
}

bool ParseMaxPixels(const std::string& text, uint64_t& pixels) {
    return DecimalNumber(text, UINT64_MAX, pixels);
}

std::string PixelLimitRefusal(const PageTags& layout) {
    // Read once, so the comparison and the message agree even if another thread sets the limit
    // meanwhile. A page of exactly limit pixels passes.
    const uint64_t limit = maxPixels;
    const uint64_t pixels = uint64_t{layout.width} * layout.height;
    if (layout.compression != KEL_COMPRESSION_RLE || limit == 0 || pixels <= limit) return "";
    return "a run-length page of " + std::to_string(layout.width) + " x " +
           std::to_string(layout.height) + " pixels (" + std::to_string(pixels) +
           ") is more than the " + std::to_string(limit) +
           " pixels bmptool decodes; --max-pixels N or KELBMP_MAX_PIXELS=N raises the limit (0 "
           "for none)";
}
