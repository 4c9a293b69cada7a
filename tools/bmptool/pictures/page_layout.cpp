// The row sizes a page's tags give.
#include "tools/bmptool/pictures/page_layout.h"

#include "tools/hostkit/row_stride.h"

// Sizes uncompressed rows from the tags: the stride feeds the total, and the total feeds the
// truncation check.
uint64_t RowStride(const PageTags& layout) {
    return RowStride(uint64_t{layout.bitsPerSample} * layout.samplesPerPixel, layout.width);
}

uint64_t RowBytes(const PageTags& layout) {
    uint64_t needed = 0;
    // Saturating instead of wrapping leaves a total larger than any real buffer, so CheckRowBytes
    // refuses the page rather than comparing with a small remainder.
    if (__builtin_mul_overflow(RowStride(layout), uint64_t{layout.height}, &needed))
        return UINT64_MAX;
    return needed;
}

std::string CheckRowBytes(const PageTags& layout, uint64_t available) {
    const uint64_t needed = RowBytes(layout);
    // Surplus bytes past the last row pass.
    if (available >= needed) return {};
    return "truncated: " + std::to_string(available) + " of " + std::to_string(needed) +
           " pixel bytes";
}

bool IsRunLengthRows(const PageTags& layout) {
    return layout.compression == KEL_COMPRESSION_RLE && layout.samplesPerPixel == 1 &&
           (layout.bitsPerSample == 4 || layout.bitsPerSample == 8);
}
