// Reading the page tags bmptool needs out of a tag dump.
#include "tools/bmptool/pictures/page_layout.h"

#include "tools/hostkit/row_stride.h"

namespace {

uint32_t First(const std::vector<TagEntry>& tags, uint32_t number) {
    const TagEntry* entry = FindEntry(tags, number);
    return entry && !entry->values.empty() ? entry->values[0] : 0;
}

bool Ratio(const std::vector<TagEntry>& tags, uint32_t number, uint32_t (&out)[2]) {
    const TagEntry* entry = FindEntry(tags, number);
    if (!entry || entry->values.empty()) return false;
    out[0] = entry->values[0];
    out[1] = entry->fieldType == KELT_RATIONAL && entry->values.size() >= 2 ? entry->values[1] : 1;
    return true;
}

}  // namespace

PageLayout LayoutFromTags(const std::vector<TagEntry>& tags) {
    PageLayout layout;
    layout.width = First(tags, TAG_IMAGE_WIDTH);
    layout.height = First(tags, TAG_IMAGE_LENGTH);
    layout.bitsPerSample = First(tags, TAG_BITS_PER_SAMPLE);
    layout.samplesPerPixel = First(tags, TAG_SAMPLES_PER_PIXEL);
    layout.photometric = First(tags, TAG_PHOTOMETRIC);
    layout.compression = First(tags, TAG_COMPRESSION);
    layout.orientation = First(tags, TAG_ORIENTATION);
    layout.colorMapRun = First(tags, TAG_COLOR_MAP_RUN);
    if (const TagEntry* map = FindEntry(tags, TAG_COLOR_MAP))
        for (uint32_t value : map->values) layout.colorMap.push_back(static_cast<uint16_t>(value));
    layout.hasResolution = Ratio(tags, TAG_X_RESOLUTION, layout.xResolution) &&
                           Ratio(tags, TAG_Y_RESOLUTION, layout.yResolution);
    return layout;
}

uint64_t RowStride(const PageLayout& layout) {
    return RowStride(uint64_t{layout.bitsPerSample} * layout.samplesPerPixel, layout.width);
}

uint64_t RowBytes(const PageLayout& layout) {
    uint64_t needed = 0;
    if (__builtin_mul_overflow(RowStride(layout), uint64_t{layout.height}, &needed))
        return UINT64_MAX;
    return needed;
}

std::string CheckRowBytes(const PageLayout& layout, uint64_t available) {
    const uint64_t needed = RowBytes(layout);
    if (available >= needed) return {};
    return "pixel data ends early: " + std::to_string(available) + " of " +
           std::to_string(needed) + " bytes";
}

bool IsRunLengthRows(const PageLayout& layout) {
    return layout.compression == KEL_COMPRESSION_RLE && layout.samplesPerPixel == 1 &&
           (layout.bitsPerSample == 4 || layout.bitsPerSample == 8);
}
