// The run-length pixel limit's refusal.
#include "tools/bmptool/pictures/pixel_limit.h"

#include "kelbmp_tags.h"

std::string PixelLimitRefusal(const PageTags& layout, uint64_t limit) {
    // Widened before multiplying: 65536 x 65536 is 0 in 32 bits and would slip under the limit.
    const uint64_t pixels = uint64_t{layout.width} * layout.height;
    // A page of exactly limit pixels passes; other compressions pass at whatever size their header
    // claims.
    if (layout.compression != KEL_COMPRESSION_RLE || limit == 0 || pixels <= limit) return "";
    return "a run-length page of " + std::to_string(layout.width) + " x " +
           std::to_string(layout.height) + " pixels (" + std::to_string(pixels) +
           ") is more than the " + std::to_string(limit) +
           " pixels bmptool decodes; --max-pixels N or KELBMP_MAX_PIXELS=N raises the limit (0 "
           "for none)";
}
