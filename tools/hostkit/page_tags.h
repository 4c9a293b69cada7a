// The tags of a page as one record: what a host reads from the tags of a
// page opened for reading, and what it sets in the tags of a page it
// writes. Every host here, and the tests, describe a page with it.
#pragma once

#include <cstdint>
#include <vector>

#include "kelbmp.h"
#include "tools/hostkit/tag_dump.h"

struct PageTags {
    uint32_t width = 0;            // ImageWidth
    uint32_t height = 0;           // ImageLength
    uint32_t bitsPerSample = 0;    // BitsPerSample
    uint32_t samplesPerPixel = 0;  // SamplesPerPixel
    uint32_t photometric = 0;      // PhotometricInterpretation
    uint32_t compression = 0;      // Compression, the host's code: 50001 or 50006
    uint32_t orientation = 0;      // Orientation, the host's code: 1 top-down, 7 bottom-up
    uint32_t colorMapRun = 0;      // tag 2319: entries in each run of the ColorMap
    std::vector<uint16_t> colorMap;  // n reds, n greens, n blues; empty without a ColorMap
    bool hasResolution = false;      // both resolutions are there
    uint32_t xResolution[2] = {};    // dots per inch, numerator and denominator
    uint32_t yResolution[2] = {};
};

// The single-valued tags of a page and the record's field for each.
struct PageTagField {
    uint32_t number;
    uint32_t PageTags::*field;
};
inline constexpr PageTagField kPageTagFields[] = {
    {TAG_IMAGE_WIDTH, &PageTags::width},
    {TAG_IMAGE_LENGTH, &PageTags::height},
    {TAG_BITS_PER_SAMPLE, &PageTags::bitsPerSample},
    {TAG_SAMPLES_PER_PIXEL, &PageTags::samplesPerPixel},
    {TAG_PHOTOMETRIC, &PageTags::photometric},
    {TAG_COMPRESSION, &PageTags::compression},
    {TAG_ORIENTATION, &PageTags::orientation},
    {TAG_COLOR_MAP_RUN, &PageTags::colorMapRun},
};

// The record the tags describe. A missing tag leaves its field at 0;
// without a ColorMap the map is empty, without both resolutions
// hasResolution is false.
PageTags PageTagsFrom(const std::vector<TagEntry>& tags);

// Sets the tags a writer takes from page: ImageWidth, ImageLength,
// BitsPerSample, SamplesPerPixel, PhotometricInterpretation, Compression,
// XResolution, YResolution and, when the page has one, ColorMap (the
// writer's own tags; Orientation and tag 2319 are the reader's). Returns 0,
// or the tag library's status with refused naming the tag it refused
// (ERR_INVALID_ARGUMENT when the list lacks the tag).
int32_t SetPageTags(KeltList tags, const PageTags& page, uint32_t& refused);
