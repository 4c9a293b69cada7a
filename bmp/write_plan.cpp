// Planning a written page from its tags: every tag the headers need is read
// here, and the page is held to what BMP readers take, before the writer
// moves the stream.

#include "bmp/write_plan.h"

#include "bmp/layout.h"
#include "bmp/page.h"
#include "hostlib/kelt.h"

namespace {

int32_t ValueOf(KeltTag tag, uint32_t* value) { return KeltTagGetValue(tag, value); }

// Resolution tag to pixels per metre.
int32_t PixelsPerMetreOf(KeltTag tag, uint32_t* pixelsPerMetre) {
    uint32_t rational[2] = {0, 0};
    const int32_t status = KeltTagGetValues(tag, 0, KELT_RATIONAL, 1, rational);
    if (status != 0) return status;
    *pixelsPerMetre =
        PixelsPerMetre(static_cast<int32_t>(rational[0]), static_cast<int32_t>(rational[1]));
    return 0;
}

// The depths BMP readers take in a 40-byte header without colour masks.
bool IsReadableDepth(uint64_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Colours used for a bit count: 0 at 24 bits, and where 2 to the power of
// the bit count does not fit the field (32 bits).
uint32_t ColoursUsed(uint32_t bitCount) {
    if (bitCount == 24 || bitCount >= 32) return 0;
    return uint32_t{1} << bitCount;
}

// The table from the page's handles: BitsPerSample, SamplesPerPixel and, for
// a table of 2 to 8 bits a sample, PhotometricInterpretation; a ColorMap must
// hold the last value the table takes.
int32_t PlanTable(PageRecord* page, uint64_t pixelBits, WritePlan* plan) {
    uint32_t bits = 0, samples = 0;
    int32_t status = ValueOf(page->bitsPerSample, &bits);
    if (status == 0) status = ValueOf(page->samplesPerPixel, &samples);
    if (status != 0) return status;
    if (samples == 3 || pixelBits == 32) {
        plan->table = TableSource::None;
        plan->entries = 0;
        return 0;
    }
    if (bits == 0 || bits > 8) {
        plan->table = TableSource::WhiteBlack;
        plan->entries = 2;
        return 0;
    }
    plan->entries = uint32_t{1} << bits;
    // A palette depth's readers take as many entries as its bits address.
    if (pixelBits <= 8 && plan->entries != ColoursUsed(static_cast<uint32_t>(pixelBits)))
        return ERR_BAD_FORMAT;
    uint32_t photometric = 0;
    status = ValueOf(page->photometric, &photometric);
    if (status != 0) return status;
    if (photometric == KEL_PHOTOMETRIC_BLACK_IS_ZERO) {
        plan->table = TableSource::Grey;
    } else if (photometric == KEL_PHOTOMETRIC_WHITE_IS_ZERO) {
        plan->table = TableSource::GreyFromWhite;
    } else {
        plan->table = TableSource::ColorMap;
        uint16_t last = 0;  // the blue of the last entry
        status = KeltTagGetValues(page->colorMap, 3 * plan->entries - 1, KELT_SHORT, 1, &last);
        if (status != 0) return status;
    }
    return 0;
}

}  // namespace

int32_t PlanWrittenPage(PageRecord* page, WritePlan* plan) {
    *plan = WritePlan{};
    uint32_t bits = 0;
    int32_t status = PixelsPerMetreOf(page->xResolution, &plan->xPixelsPerMetre);
    if (status == 0) status = PixelsPerMetreOf(page->yResolution, &plan->yPixelsPerMetre);
    if (status == 0) status = ValueOf(page->imageWidth, &plan->width);
    if (status == 0) status = ValueOf(page->imageLength, &plan->height);
    if (status == 0) status = ValueOf(page->bitsPerSample, &bits);
    if (status != 0) return status;

    uint64_t pixelBits = bits;
    if (KeltTag samples = KeltListFindTag(page->tags, TAG_SAMPLES_PER_PIXEL)) {
        uint32_t samplesPerPixel = 0;
        status = ValueOf(samples, &samplesPerPixel);
        if (status != 0) return status;
        if (samplesPerPixel != 0) pixelBits *= samplesPerPixel;
        plan->samplesFound = true;
    }
    uint32_t hostCompression = 0;
    if (KeltTag tag = KeltListFindTag(page->tags, TAG_COMPRESSION)) {
        status = ValueOf(tag, &hostCompression);
        if (status != 0) return status;
    }

    // A negative width in the file is one no reader takes; a negative height
    // is how a host asks for top-down rows, and is written as given.
    if (static_cast<int32_t>(plan->width) < 0) return ERR_BAD_FORMAT;
    if (!IsReadableDepth(pixelBits)) return ERR_BAD_FORMAT;
    plan->bitCount = static_cast<uint16_t>(pixelBits);
    // Compression 3 at other depths would claim colour masks that are not there.
    if (hostCompression == KEL_COMPRESSION_RLE && pixelBits != 4 && pixelBits != 8)
        return ERR_BAD_FORMAT;
    plan->compression = FileCompression(hostCompression, plan->bitCount);
    plan->coloursUsed = ColoursUsed(plan->bitCount);
    return PlanTable(page, pixelBits, plan);
}

uint32_t DataStartOf(const WritePlan& plan) {
    return kFileHeaderSize + kInfoHeaderSize + kInfoEntrySize * plan.entries;
}
