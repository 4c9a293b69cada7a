// The page record: the single page of an open document, as the host holds it.
#pragma once

#include <cstdint>

#include "bmp/driver_instance.h"
#include "bmp/image_description.h"
#include "bmp/page_list.h"
#include "kelbmp.h"

struct PageRecord {
    PageLink link;             // in the instance's list of read pages; alone: linked to itself
    DriverInstance* instance;  // whose document this page belongs to
    uint32_t document;         // the instance's closedDocuments when the page was opened
    uint32_t openFlags;        // as given to page open; the low three bits are the mode
    int32_t writePosition;     // file offset of the next bytes handed to the writer
    int32_t dataStart;         // file offset of the first pixel byte
    ImageDescription* description;  // the instance's, shared
    KeltList tags;             // owned; freed with the page
    // Tags of the list kept at hand; null where none was made.
    KeltTag bitsPerSample;
    KeltTag samplesPerPixel;
    KeltTag imageWidth;
    KeltTag imageLength;
    KeltTag photometric;
    KeltTag colorMapRun;       // tag 2319
    KeltTag colorMap;
    KeltTag xResolution;
    KeltTag yResolution;
};

inline constexpr uint32_t kPageModeMask = 7;

inline bool IsWritePage(const PageRecord* page) {
    return (page->openFlags & kPageModeMask) != KELBMP_PAGE_READ;
}

// The page's document is still the instance's open one: it was not closed,
// and no other was opened in its place.
inline bool DocumentIsOpen(const PageRecord* page) {
    return page->instance->stream >= 0 && page->document == page->instance->closedDocuments;
}

inline PageRecord* PageOfLink(PageLink* link) { return reinterpret_cast<PageRecord*>(link); }
