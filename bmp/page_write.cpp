// The writer. The first KelBmpPageWrite writes the file header, a 40-byte
// info header and the colour table; every call then stores the host's bytes
// at the page's write position; closing the page rewrites the file header
// with the final size. A failed step leaves the page so that the host can
// hand the same bytes over again.

#include "bmp/page_write.h"

#include "bmp/driver_instance.h"
#include "bmp/instance_stream.h"
#include "bmp/layout.h"
#include "bmp/page.h"
#include "bmp/page_exports.h"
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

// Colours used for a bit count: 0 at 24 bits, and where 2 to the power of
// the bit count does not fit the field (32 bits and more).
uint32_t ColoursUsed(uint32_t bitCount) {
    if (bitCount == 24 || bitCount >= 32) return 0;
    return uint32_t{1} << bitCount;
}

bool WriteEntry(DriverInstance* instance, uint8_t blue, uint8_t green, uint8_t red) {
    const uint8_t entry[kInfoEntrySize] = {blue, green, red, 0};
    return WriteAll(instance, entry, kInfoEntrySize);
}

}  // namespace

int32_t WriteFileHeader(DriverInstance* instance, PageRecord* page) {
    const int32_t reached = SeekStream(instance, 0, 0);
    if (reached != 0) return reached < 0 ? reached : ERR_SEEK_FAILED;
    uint8_t header[kFileHeaderSize] = {'B', 'M'};
    WriteLe32(header + kFileSizeAt, static_cast<uint32_t>(instance->length));
    WriteLe32(header + kDataOffsetAt, static_cast<uint32_t>(page->dataStart));
    return WriteAll(instance, header, kFileHeaderSize) ? 0 : ERR_WRITE_FAILED;
}

int32_t WriteInfoHeader(DriverInstance* instance, PageRecord* page) {
    uint32_t xPixelsPerMetre = 0, yPixelsPerMetre = 0, width = 0, height = 0, bits = 0;
    int32_t status = PixelsPerMetreOf(page->xResolution, &xPixelsPerMetre);
    if (status == 0) status = PixelsPerMetreOf(page->yResolution, &yPixelsPerMetre);
    if (status == 0) status = ValueOf(page->imageWidth, &width);
    if (status != 0) return status;
    page->description->width = static_cast<int32_t>(width);
    status = ValueOf(page->imageLength, &height);
    if (status != 0) return status;
    page->description->height = static_cast<int32_t>(height);
    status = ValueOf(page->bitsPerSample, &bits);
    if (status != 0) return status;

    uint16_t bitCount = static_cast<uint16_t>(bits);
    if (KeltTag samples = KeltListFindTag(page->tags, TAG_SAMPLES_PER_PIXEL)) {
        uint32_t samplesPerPixel = 0;
        status = ValueOf(samples, &samplesPerPixel);
        if (status != 0) return status;
        if (samplesPerPixel != 0) bitCount = static_cast<uint16_t>(bitCount * samplesPerPixel);
        page->description->bitCount = static_cast<uint8_t>(bitCount);
    }
    uint32_t compression = kFileCompressionNone;
    if (KeltTag tag = KeltListFindTag(page->tags, TAG_COMPRESSION)) {
        uint32_t hostCompression = 0;
        status = ValueOf(tag, &hostCompression);
        if (status != 0) return status;
        compression = FileCompression(hostCompression, bitCount);
    }

    uint8_t header[kInfoHeaderSize] = {};
    WriteLe32(header + kHeaderSizeAt, kInfoHeaderSize);
    WriteLe32(header + kInfoWidthAt, width);
    WriteLe32(header + kInfoHeightAt, height);
    WriteLe16(header + kInfoPlanesAt, 1);
    WriteLe16(header + kInfoBitCountAt, bitCount);
    WriteLe32(header + kInfoCompressionAt, compression);
    WriteLe32(header + kInfoXPelsPerMeterAt, xPixelsPerMetre);
    WriteLe32(header + kInfoYPelsPerMeterAt, yPixelsPerMetre);
    WriteLe32(header + kInfoColoursUsedAt, ColoursUsed(bitCount));
    // The header size goes first on its own, then the rest of the header.
    if (!WriteAll(instance, header, 4) || !WriteAll(instance, header + 4, kInfoHeaderSize - 4))
        return ERR_WRITE_FAILED;
    return 0;
}

int32_t WriteColourTable(DriverInstance* instance, PageRecord* page) {
    uint32_t bits = 0, samples = 0;
    int32_t status = ValueOf(page->bitsPerSample, &bits);
    if (status == 0) status = ValueOf(page->samplesPerPixel, &samples);
    if (status != 0) return status;
    if (samples == 3) return 0;
    if (bits == 0 || bits > 8) {
        if (!WriteEntry(instance, 255, 255, 255) || !WriteEntry(instance, 0, 0, 0))
            return ERR_WRITE_FAILED;
        KeltTagSetValue(page->photometric, KEL_PHOTOMETRIC_WHITE_IS_ZERO);
        return 0;
    }
    uint32_t photometric = 0;
    status = ValueOf(page->photometric, &photometric);
    if (status != 0) return status;
    const uint32_t entries = uint32_t{1} << bits;
    for (uint32_t i = 0; i < entries; ++i) {
        uint8_t blue, green, red;
        if (photometric == KEL_PHOTOMETRIC_BLACK_IS_ZERO ||
            photometric == KEL_PHOTOMETRIC_WHITE_IS_ZERO) {
            const uint8_t grey = static_cast<uint8_t>(i * 255 / (entries - 1));
            blue = green = red =
                photometric == KEL_PHOTOMETRIC_BLACK_IS_ZERO ? grey : static_cast<uint8_t>(255 - grey);
        } else {
            uint16_t values[3] = {};  // red, green, blue: one run each
            for (uint32_t c = 0; c < 3; ++c) {
                status = KeltTagGetValues(page->colorMap, c * entries + i, KELT_SHORT, 1, &values[c]);
                if (status != 0) return status;
            }
            red = static_cast<uint8_t>(values[0] >> 8);
            green = static_cast<uint8_t>(values[1] >> 8);
            blue = static_cast<uint8_t>(values[2] >> 8);
        }
        if (!WriteEntry(instance, blue, green, red)) return ERR_WRITE_FAILED;
    }
    return 0;
}

int32_t FinishWrittenPage(DriverInstance* instance, PageRecord* page) {
    const int32_t status = WriteFileHeader(instance, page);
    if (status != 0) return status;
    instance->pageWritten = 1;
    ReleasePage(page);
    return 0;
}

// Writes the headers first, on the first call that succeeds in writing them,
// then count bytes at the write position. Returns count, or -1 with the
// reason recorded: the tag library's status or a positioning status while
// the headers are written (they are tried again on the next call),
// ERR_WRITE_FAILED, or ERR_SEEK_FAILED; after a failed pixel write the write
// position stays, so the same bytes can be handed over again. Bytes that
// would take the file to 2 GiB or beyond are refused with ERR_WRITE_FAILED
// before anything moves: the driver could not open such a file again.
extern "C" int32_t KELBMP_CALL KelBmpPageWrite(PageRecord* page, const void* bytes,
                                               uint32_t count) {
    DriverInstance* instance = page->instance;
    if (!instance->headersWritten) {
        int32_t status = WriteFileHeader(instance, page);
        if (status == 0) status = WriteInfoHeader(instance, page);
        if (status == 0) status = WriteColourTable(instance, page);
        page->dataStart = instance->position;
        if (status == 0) status = WriteFileHeader(instance, page);
        SeekStream(instance, page->dataStart, 0);
        page->writePosition = page->dataStart;
        if (status != 0) {
            RecordError(instance, status);
            return -1;
        }
        instance->headersWritten = 1;
    }
    if (int64_t{page->writePosition} + count > kLargestFileSize) {
        RecordError(instance, ERR_WRITE_FAILED);
        return -1;
    }
    if (!SeekStreamTo(instance, page->writePosition)) {
        RecordError(instance, ERR_SEEK_FAILED);
        return -1;
    }
    if (!WriteAll(instance, bytes, count)) {
        RecordError(instance, ERR_WRITE_FAILED);
        return -1;
    }
    page->writePosition += static_cast<int32_t>(count);
    return static_cast<int32_t>(count);
}

// Sets the page's write position back to its first pixel byte. The reading
// position does not move. Returns 0.
extern "C" int32_t KELBMP_CALL KelBmpPageReset(PageRecord* page) {
    page->writePosition = page->dataStart;
    return 0;
}

// Releases the page and its tags; a written page is finished first, and
// stays open when its file header cannot be written. Returns 0 or that
// status, recorded like every other failure so that a host asking
// KelBmpError after a failed close learns why.
extern "C" int32_t KELBMP_CALL KelBmpPageClose(PageRecord* page) {
    if (IsWritePage(page)) {
        DriverInstance* instance = page->instance;
        const int32_t status = FinishWrittenPage(instance, page);
        return status == 0 ? 0 : RecordError(instance, status);
    }
    ReleasePage(page);
    return 0;
}
