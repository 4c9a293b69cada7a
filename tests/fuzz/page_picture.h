// A page read to its end through the format core's page operations, as a
// host would see the picture: its description from the page tags (values
// taken through KelBmpPageGetData), the colour of every pixel value, and the
// bytes from the first pixel byte to the end of the stream.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "bmp/driver_instance.h"
#include "bmp/page.h"
#include "tools/hostkit/page_tags.h"

struct PagePicture {
    PageTags tags;  // the page's description, as its tags say it
    // Red, green, blue of each pixel value of an indexed page (one sample of
    // 1 to 8 bits), as the photometric interpretation gives them: a grey ramp
    // for the grey interpretations, else the ColorMap (black past its run).
    std::vector<std::array<uint8_t, 3>> colours;
    std::vector<uint8_t> bytes;
};

inline bool IsIndexed(const PagePicture& picture) {
    return picture.tags.samplesPerPixel == 1 && picture.tags.bitsPerSample >= 1 &&
           picture.tags.bitsPerSample <= 8;
}

// Fills picture from the open read page. Returns 0 when every tag value the
// page describes could be taken and the page read to ERR_END_OF_PAGE;
// otherwise the status that stopped it.
int32_t ReadPagePicture(PageRecord* page, PagePicture* picture);

// Calls KelBmpPageGetData on every tag of the page in every field type, for
// 0, 1, the tag's own count and one more values, into a buffer large
// enough for any of them, so that no combination reads or writes out of
// bounds. The results are not looked at: refusals are the tag library's.
void GetEveryTagValue(PageRecord* page);
