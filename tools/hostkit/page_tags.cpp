// A page's tags into the record and back, through the tag library alone.
#include "tools/hostkit/page_tags.h"

#include <utility>

#include "standins/keltiffn/keltiffn.h"

namespace {

// Moves a page's tags between dumped entries or a live tag list and one PageTags record. Reading
// takes the first value of each single-valued tag, with 0 for a missing or unreadable one, and a
// resolution counts only when both axes are there. Writing goes to the tag library tag by tag and
// returns at the first status that is not 0, without undoing the tags set before it.
uint32_t First(const std::vector<TagEntry>& tags, uint32_t number) {
    const TagEntry* entry = FindEntry(tags, number);
    return entry && !entry->values.empty() ? entry->values[0] : 0;
}

bool Ratio(const std::vector<TagEntry>& tags, uint32_t number, uint32_t (&out)[2]) {
    const TagEntry* entry = FindEntry(tags, number);
    if (!entry || entry->values.empty()) return false;
    out[0] = entry->values[0];
    // An integer tag becomes a fraction over 1: a LONG of 300 gives 300/1, while a RATIONAL keeps
    // its stored pair, such as 600/2.
    out[1] = entry->fieldType == KELT_RATIONAL && entry->values.size() >= 2 ? entry->values[1] : 1;
    return true;
}

}  // namespace

PageTags PageTagsFrom(const std::vector<TagEntry>& tags) {
    PageTags page;
    for (const PageTagField& tag : kPageTagFields) page.*tag.field = First(tags, tag.number);
    if (const TagEntry* map = FindEntry(tags, TAG_COLOR_MAP))
        for (uint32_t value : map->values) page.colorMap.push_back(static_cast<uint16_t>(value));
    // XResolution may be filled in while hasResolution is false, when only YResolution is missing,
    // so the flag decides whether either pair counts.
    page.hasResolution = Ratio(tags, TAG_X_RESOLUTION, page.xResolution) &&
                         Ratio(tags, TAG_Y_RESOLUTION, page.yResolution);
    return page;
}

int32_t SetPageTags(KeltList tags, const PageTags& page, uint32_t& refused) {
    const std::pair<uint32_t, uint32_t> longs[] = {
        {TAG_IMAGE_WIDTH, page.width},
        {TAG_IMAGE_LENGTH, page.height},
        {TAG_BITS_PER_SAMPLE, page.bitsPerSample},
        {TAG_SAMPLES_PER_PIXEL, page.samplesPerPixel},
        {TAG_PHOTOMETRIC, page.photometric},
        {TAG_COMPRESSION, page.compression},
    };
    for (const auto& [number, value] : longs) {
        // Set before the call so that an early return already names the tag; after success it
        // holds TAG_COLOR_MAP and means nothing.
        refused = number;
        if (int32_t status = KeltTagSetValue(KeltListFindTag(tags, number), value)) return status;
    }
    const std::pair<uint32_t, const uint32_t*> rationals[] = {
        {TAG_X_RESOLUTION, page.xResolution},
        {TAG_Y_RESOLUTION, page.yResolution},
    };
    for (const auto& [number, value] : rationals) {
        refused = number;
        if (int32_t status =
                KeltTagSetValues(KeltListFindTag(tags, number), 0, KELT_RATIONAL, 1, value))
            return status;
    }
    refused = TAG_COLOR_MAP;
    if (page.colorMap.empty()) return 0;
    // The count covers all three runs: a map of 256 colours passes 768.
    return KeltTagSetValues(KeltListFindTag(tags, TAG_COLOR_MAP), 0, KELT_SHORT,
                            static_cast<uint32_t>(page.colorMap.size()), page.colorMap.data());
}
