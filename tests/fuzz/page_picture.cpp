// Reading a page's picture through the format core: tags by number, the
// colours of its pixel values, and KelBmpPageRead to the end of the page.

#include "page_picture.h"

#include "bmp/page_exports.h"
#include "hostlib/kelt.h"

namespace {

constexpr uint32_t kReadChunk = 4096;  // what a host asks for at a time

// The single value of a tag; 0 when the page has no such tag (a tag of an
// absent value reads as 0 in the tag library too). Returns the status.
int32_t ValueOf(PageRecord* page, uint32_t number, uint32_t* value) {
    *value = 0;
    KeltTag tag = KeltListFindTag(KelBmpPageTags(page), number);
    return tag ? KelBmpPageGetData(page, tag, 0, KELT_LONG, 1, value) : 0;
}

// Reports a missing tag through present instead of through the value, so a page without a
// resolution stays distinct from one whose resolution is 0. The rational is left as it was when
// the tag is missing.
int32_t RationalOf(PageRecord* page, uint32_t number, uint32_t* rational, bool* present) {
    KeltTag tag = KeltListFindTag(KelBmpPageTags(page), number);
    *present = tag != nullptr;
    return tag ? KelBmpPageGetData(page, tag, 0, KELT_RATIONAL, 1, rational) : 0;
}

// Needs the depth already read and within 1 to 8, which the IsIndexed test in ReadPagePicture
// ensures: entries is then 2 to 256, and the grey ramp's divisor, entries - 1, is never 0.
int32_t ReadColours(PageRecord* page, PagePicture* picture) {
    const uint32_t entries = uint32_t{1} << picture->tags.bitsPerSample;
    KeltTag colorMap = KeltListFindTag(KelBmpPageTags(page), TAG_COLOR_MAP);
    picture->colours.assign(entries, {0, 0, 0});
    for (uint32_t i = 0; i < entries; ++i) {
        auto& colour = picture->colours[i];
        if (picture->tags.photometric == KEL_PHOTOMETRIC_BLACK_IS_ZERO ||
            picture->tags.photometric == KEL_PHOTOMETRIC_WHITE_IS_ZERO) {
            // Spreads the values evenly over 0 to 255: at 4 bits, value 5 gives 5 * 255 / 15 = 85,
            // and 170 where white is zero.
            const uint8_t grey = static_cast<uint8_t>(i * 255 / (entries - 1));
            const uint8_t level = picture->tags.photometric == KEL_PHOTOMETRIC_BLACK_IS_ZERO
                                      ? grey
                                      : static_cast<uint8_t>(255 - grey);
            colour = {level, level, level};
            continue;
        }
        if (!colorMap || i >= picture->tags.colorMapRun) continue;
        for (uint32_t c = 0; c < 3; ++c) {
            uint16_t value = 0;
            // The map holds all reds, then all greens, then all blues, each colorMapRun long: with
            // a run of 16, entry 2 is read from 2, 18 and 34.
            const int32_t status = KelBmpPageGetData(page, colorMap, c * picture->tags.colorMapRun + i,
                                                     KELT_SHORT, 1, &value);
            if (status != 0) return status;
            colour[c] = static_cast<uint8_t>(value >> 8);
        }
    }
    return 0;
}

}  // namespace

int32_t ReadPagePicture(PageRecord* page, PagePicture* picture) {
    // These values come first because IsIndexed and ReadColours work from the depth, samples,
    // photometric and run stored here.
    for (const PageTagField& row : kPageTagFields) {
        const int32_t status = ValueOf(page, row.number, &(picture->tags.*row.field));
        if (status != 0) return status;
    }
    bool hasX = false, hasY = false;
    int32_t status = RationalOf(page, TAG_X_RESOLUTION, picture->tags.xResolution, &hasX);
    if (status == 0) status = RationalOf(page, TAG_Y_RESOLUTION, picture->tags.yResolution, &hasY);
    if (status != 0) return status;
    picture->tags.hasResolution = hasX && hasY;
    if (IsIndexed(*picture)) {
        status = ReadColours(page, picture);
        if (status != 0) return status;
    }

    std::vector<uint8_t> chunk(kReadChunk);
    for (;;) {
        const int32_t read = KelBmpPageRead(page, chunk.data(), kReadChunk);
        if (read < 0) break;
        // Only a negative result ends the loop, so a read of 0 bytes could repeat forever, and a
        // count above the chunk would make the insert run past the buffer.
        if (read == 0 || static_cast<uint32_t>(read) > kReadChunk) return ERR_SHORT_READ;
        picture->bytes.insert(picture->bytes.end(), chunk.begin(), chunk.begin() + read);
    }
    // The negative result only says that reading stopped; the instance's errorCode tells the
    // normal end of the page from a failure.
    const int32_t ending = page->instance->errorCode;
    return ending == ERR_END_OF_PAGE ? 0 : ending;
}

void GetEveryTagValue(PageRecord* page) {
    constexpr uint32_t kFieldTypes[] = {KELT_ASCII, KELT_SHORT, KELT_LONG, KELT_RATIONAL,
                                        KELT_UNICODE};
    KeltList tags = KelBmpPageTags(page);
    std::vector<uint8_t> buffer;
    for (int32_t i = 0; i < KeltListGetCount(tags); ++i) {
        KeltTag tag = KeltListGetTag(tags, static_cast<uint32_t>(i));
        uint32_t count = 0;
        KeltTagGetCount(tag, &count);
        // Eight bytes a value fits the widest type asked for, the rational, with one value to
        // spare: a count of 3 gives 32 bytes, enough for the 4 values asked last. Widening before
        // adding keeps the largest count from wrapping to 0.
        buffer.assign((size_t{count} + 1) * 8, 0);
        const uint32_t counts[] = {0, 1, count, count + 1};
        for (uint32_t fieldType : kFieldTypes)
            for (uint32_t asked : counts)
                KelBmpPageGetData(page, tag, 0, fieldType, asked, buffer.data());
    }
}
