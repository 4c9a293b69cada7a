// The tag lists of pages: built from the image description for a page opened
// for reading, or empty tags for the host to fill when writing.
#pragma once

#include <cstdint>

struct DriverInstance;
struct PageRecord;

// Entries in each run of the ColorMap for a palette of count entries: 16 for
// 2 to 15, 256 for 17 to 255, otherwise the count itself.
uint32_t ColorMapRunLength(uint32_t colourCount);

// Fills the read page's list from the image description and puts the page
// into the instance's page list. Returns 0, ERR_TAG_VALUE for more than 256
// palette entries, or the tag library's status when it refuses to add a tag
// or size the ColorMap; each failure is recorded in the instance, and the
// tags added so far stay in the page's list.
int32_t BuildReadPageTags(DriverInstance* instance, PageRecord* page);

// Creates the write page's list with its empty tags (PhotometricInterpretation
// 0) and keeps their handles in the page. Returns 0, -1 when the tag library
// makes no tag, or the tag library's status; nothing is recorded here.
int32_t BuildWritePageTags(PageRecord* page);
