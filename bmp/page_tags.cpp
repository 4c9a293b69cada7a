// Describing a page to the host as tags.

#include "bmp/page_tags.h"

#include "bmp/driver_instance.h"
#include "bmp/page.h"
#include "bmp/page_list.h"
#include "hostlib/kelt.h"

namespace {

// Creates a tag and adds it to the page's list. Returns the addition's
// status; on success the tag is stored in kept, when given.
int32_t AddTag(PageRecord* page, uint32_t number, uint32_t fieldType, KeltTag* kept) {
    KeltTag tag = KeltTagCreate(number, fieldType, 0);
    const int32_t status = KeltListAddTag(page->tags, tag);
    if (status == 0 && kept) *kept = tag;
    return status;
}

// Multiplying by 257 copies the byte into both halves of 16 bits: 0 stays 0, 128 gives 32896 and
// 255 gives 65535. A plain shift by 8 would stop at 65280, short of full intensity.
uint32_t Widened(uint8_t byte) { return byte * 257u; }

bool Is(const PaletteEntry& entry, uint8_t value) {
    return entry.blue == value && entry.green == value && entry.red == value;
}

// PhotometricInterpretation of the palette alone: two entries black and white
// make a grey ramp whatever the bit count.
uint32_t PhotometricOfPalette(const ImageDescription& image) {
    // Also the answer for an image without a palette; BuildReadPageTags replaces it for 24 and 32
    // bits.
    if (image.colourCount <= 1) return KEL_PHOTOMETRIC_BLACK_IS_ZERO;
    if (image.colourCount == 2) {
        // Entry 0 is the colour of pixel value 0, so the order of the two entries decides which
        // grey ramp it is. The match is exact: a first entry of 1, 1, 1 makes the image a palette
        // one.
        if (Is(image.palette[0], 0) && Is(image.palette[1], 255))
            return KEL_PHOTOMETRIC_BLACK_IS_ZERO;
        if (Is(image.palette[0], 255) && Is(image.palette[1], 0))
            return KEL_PHOTOMETRIC_WHITE_IS_ZERO;
    }
    return KEL_PHOTOMETRIC_PALETTE;
}

}  // namespace

// The result is never below colourCount, so every palette index fits into its run: 5 gives 16, 200
// gives 256, while 0, 1, 16 and 256 stay as they are.
uint32_t ColorMapRunLength(uint32_t colourCount) {
    if (colourCount >= 2 && colourCount <= 15) return 16;
    if (colourCount >= 17 && colourCount <= 255) return 256;
    return colourCount;
}

// Needs page->tags to exist already. The page joins the instance's list only as the last step, so
// after a failure it is still linked to itself, and the caller's ReleasePage frees it with the
// tags added so far.
int32_t BuildReadPageTags(DriverInstance* instance, PageRecord* page) {
    const ImageDescription& image = *instance->description;
    // Checked before a tag is added, because colourCount bounds the loop over the fixed palette
    // array below.
    if (image.colourCount > kMaxPaletteEntries) return RecordError(instance, ERR_TAG_VALUE);
    const uint32_t run = ColorMapRunLength(image.colourCount);

    int32_t status = AddTag(page, TAG_COLOR_MAP_RUN, KELT_LONG, &page->colorMapRun);
    if (status != 0) return RecordError(instance, status);
    KeltTagSetValue(page->colorMapRun, run);

    // Without a palette the page gets no ColorMap tag, though the run tag is still there with the
    // value 0.
    if (image.colourCount != 0) {
        status = AddTag(page, TAG_COLOR_MAP, KELT_SHORT, &page->colorMap);
        // Three runs of equal length: red, then green, then blue. With 5 colours the run is 16 and
        // the count 48; the loop below sets the first 5 values of each run and leaves the other 11
        // alone.
        if (status == 0) status = KeltTagSetCount(page->colorMap, 3 * run);
        if (status != 0) return RecordError(instance, status);
        for (uint32_t i = 0; i < image.colourCount; ++i) {
            const PaletteEntry& entry = image.palette[i];
            // The palette is stored blue first, the ColorMap red first, so the order is turned
            // round here.
            const uint16_t values[3] = {static_cast<uint16_t>(Widened(entry.red)),
                                        static_cast<uint16_t>(Widened(entry.green)),
                                        static_cast<uint16_t>(Widened(entry.blue))};
            // One colour is spread over the three runs: with a run of 256, entry 3 goes to indexes
            // 3, 259 and 515.
            for (uint32_t c = 0; c < 3; ++c)
                KeltTagSetValues(page->colorMap, c * run + i, KELT_SHORT, 1, &values[c]);
        }
    }

    status = AddTag(page, TAG_PHOTOMETRIC, KELT_LONG, &page->photometric);
    if (status != 0) return RecordError(instance, status);
    KeltTagSetValue(page->photometric, PhotometricOfPalette(image));

    KeltTag samplesTag = nullptr;  // in the list only: the page keeps no handle of it
    status = AddTag(page, TAG_BITS_PER_SAMPLE, KELT_LONG, &page->bitsPerSample);
    if (status == 0) status = AddTag(page, TAG_SAMPLES_PER_PIXEL, KELT_LONG, &samplesTag);
    if (status != 0) return RecordError(instance, status);
    uint32_t bitsPerSample = image.bitCount;
    uint32_t samplesPerPixel = image.sampleCount;
    // The bit count is per pixel while the tag is per sample, so 24 becomes 3 samples of 8 bits
    // and 32 becomes 4. The photometric value taken from the palette is overwritten, since these
    // pixels hold colours themselves. Other depths keep the description's own counts.
    if (image.bitCount == 24) {
        KeltTagSetValue(page->photometric, KEL_PHOTOMETRIC_BGR);
        bitsPerSample = 8;
        samplesPerPixel = 3;
    } else if (image.bitCount == 32) {
        KeltTagSetValue(page->photometric, KEL_PHOTOMETRIC_BGRX);
        bitsPerSample = 8;
        samplesPerPixel = 4;
    }
    KeltTagSetValue(page->bitsPerSample, bitsPerSample);
    KeltTagSetValue(samplesTag, samplesPerPixel);

    // Rows with a null kept field are reachable through the list only. The height is stored as an
    // absolute value, so the orientation row is what tells the host which way the rows run.
    struct {
        uint32_t number;
        uint32_t fieldType;
        KeltTag* kept;
        uint32_t value;
    } const described[] = {
        {TAG_IMAGE_WIDTH, KELT_LONG, &page->imageWidth, static_cast<uint32_t>(image.width)},
        {TAG_IMAGE_LENGTH, KELT_LONG, &page->imageLength, static_cast<uint32_t>(image.height)},
        {TAG_COMPRESSION, KELT_LONG, nullptr, image.compression},
        {TAG_ORIENTATION, KELT_SHORT, nullptr,
         image.topDown ? KEL_ORIENTATION_TOP_DOWN : KEL_ORIENTATION_BOTTOM_UP},
    };
    for (const auto& row : described) {
        // A local handle is needed because the value has to be set even where the page keeps none.
        KeltTag tag = nullptr;
        status = AddTag(page, row.number, row.fieldType, &tag);
        if (status != 0) return RecordError(instance, status);
        if (row.kept) *row.kept = tag;
        KeltTagSetValue(tag, row.value);
    }

    // Zero means not known, so one missing direction leaves out both tags. A rational is a
    // numerator and a denominator, so 96 dots per inch is handed over as 96 and 1, which counts as
    // one value.
    if (image.xResolution != 0 && image.yResolution != 0) {
        const uint32_t x[2] = {image.xResolution, 1};
        const uint32_t y[2] = {image.yResolution, 1};
        status = AddTag(page, TAG_X_RESOLUTION, KELT_RATIONAL, &page->xResolution);
        if (status != 0) return RecordError(instance, status);
        KeltTagSetValues(page->xResolution, 0, KELT_RATIONAL, 1, x);
        status = AddTag(page, TAG_Y_RESOLUTION, KELT_RATIONAL, &page->yResolution);
        if (status != 0) return RecordError(instance, status);
        KeltTagSetValues(page->yResolution, 0, KELT_RATIONAL, 1, y);
    }

    InsertPage(&instance->pages, page);
    return 0;
}

// Works on the page alone and puts it into no list; OpenForWritingPage does that after success. On
// failure the tag list stays in page->tags, where ReleasePage frees it.
int32_t BuildWritePageTags(PageRecord* page) {
    const int32_t listStatus = KeltListCreate(&page->tags);
    if (listStatus != 0) return listStatus;
    struct {
        uint32_t number;
        uint32_t fieldType;
        KeltTag* kept;  // null: the writer finds the tag by number
    } const written[] = {
        {TAG_COLOR_MAP_RUN, KELT_LONG, &page->colorMapRun},
        {TAG_COLOR_MAP, KELT_SHORT, &page->colorMap},
        {TAG_PHOTOMETRIC, KELT_LONG, &page->photometric},
        {TAG_BITS_PER_SAMPLE, KELT_LONG, &page->bitsPerSample},
        {TAG_IMAGE_WIDTH, KELT_LONG, &page->imageWidth},
        {TAG_IMAGE_LENGTH, KELT_LONG, &page->imageLength},
        {TAG_COMPRESSION, KELT_LONG, nullptr},
        {TAG_ORIENTATION, KELT_SHORT, nullptr},
        {TAG_SAMPLES_PER_PIXEL, KELT_LONG, &page->samplesPerPixel},
        {TAG_X_RESOLUTION, KELT_RATIONAL, &page->xResolution},
        {TAG_Y_RESOLUTION, KELT_RATIONAL, &page->yResolution},
    };
    for (const auto& row : written) {
        // A tag already in the list is reused, so no number is added a second time.
        KeltTag tag = KeltListFindTag(page->tags, row.number);
        if (!tag) {
            tag = KeltTagCreate(row.number, row.fieldType, 0);
            // Negative, so that the caller's test for a status below 0 catches it.
            if (!tag) return -1;
            const int32_t status = KeltListAddTag(page->tags, tag);
            if (status != 0) return status;
        }
        if (row.kept) *row.kept = tag;
        // The one tag given a value here; the others are left for the host to fill.
        if (row.number == TAG_PHOTOMETRIC) KeltTagSetValue(tag, KEL_PHOTOMETRIC_WHITE_IS_ZERO);
    }
    return 0;
}
