// The writer. The first KelBmpPageWrite plans the page from its tags, then
// writes the file header, a 40-byte info header and the colour table; every
// call then stores the host's bytes at the page's write position; closing
// the page rewrites the file header with the final size. A failed step
// leaves the page so that the host can hand the same bytes, or the close,
// over again; a call the page cannot take is refused before the stream moves.

#include "bmp/page_write.h"

#include "bmp/driver_instance.h"
#include "bmp/instance_stream.h"
#include "bmp/layout.h"
#include "bmp/page.h"
#include "bmp/page_exports.h"
#include "bmp/write_plan.h"
#include "hostlib/kelt.h"

namespace {

bool WriteEntry(DriverInstance* instance, uint8_t blue, uint8_t green, uint8_t red) {
    const uint8_t entry[kInfoEntrySize] = {blue, green, red, 0};
    return WriteAll(instance, entry, kInfoEntrySize);
}

// Writes -1's reason into the instance and returns -1, as KelBmpPageWrite does.
int32_t RefuseWrite(DriverInstance* instance, int32_t status) {
    RecordError(instance, status);
    return -1;
}

// The headers of the first write: the file header with offset 0, the info
// header, the colour table, the file header again with the first pixel
// byte, and the stream at that byte. Returns 0 or the first failing step's
// status; dataStart and writePosition are set whatever the outcome.
int32_t WriteHeaders(DriverInstance* instance, PageRecord* page, const WritePlan& plan) {
    int32_t status = WriteFileHeader(instance, page);
    if (status == 0) status = WriteInfoHeader(instance, page, plan);
    if (status == 0) status = WriteColourTable(instance, page, plan);
    page->dataStart = instance->position;
    if (status == 0) status = WriteFileHeader(instance, page);
    SeekStream(instance, page->dataStart, 0);
    page->writePosition = page->dataStart;
    return status;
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

int32_t WriteInfoHeader(DriverInstance* instance, PageRecord* page, const WritePlan& plan) {
    page->description->width = static_cast<int32_t>(plan.width);
    page->description->height = static_cast<int32_t>(plan.height);
    if (plan.samplesFound) page->description->bitCount = static_cast<uint8_t>(plan.bitCount);

    uint8_t header[kInfoHeaderSize] = {};
    WriteLe32(header + kHeaderSizeAt, kInfoHeaderSize);
    WriteLe32(header + kInfoWidthAt, plan.width);
    WriteLe32(header + kInfoHeightAt, plan.height);
    WriteLe16(header + kInfoPlanesAt, 1);
    WriteLe16(header + kInfoBitCountAt, plan.bitCount);
    WriteLe32(header + kInfoCompressionAt, plan.compression);
    WriteLe32(header + kInfoXPelsPerMeterAt, plan.xPixelsPerMetre);
    WriteLe32(header + kInfoYPelsPerMeterAt, plan.yPixelsPerMetre);
    WriteLe32(header + kInfoColoursUsedAt, plan.coloursUsed);
    // The header size goes first on its own, then the rest of the header.
    if (!WriteAll(instance, header, 4) || !WriteAll(instance, header + 4, kInfoHeaderSize - 4))
        return ERR_WRITE_FAILED;
    return 0;
}

int32_t WriteColourTable(DriverInstance* instance, PageRecord* page, const WritePlan& plan) {
    if (plan.table == TableSource::None) return 0;
    if (plan.table == TableSource::WhiteBlack) {
        if (!WriteEntry(instance, 255, 255, 255) || !WriteEntry(instance, 0, 0, 0))
            return ERR_WRITE_FAILED;
        KeltTagSetValue(page->photometric, KEL_PHOTOMETRIC_WHITE_IS_ZERO);
        return 0;
    }
    const uint32_t entries = plan.entries;
    for (uint32_t i = 0; i < entries; ++i) {
        uint8_t blue, green, red;
        if (plan.table == TableSource::Grey || plan.table == TableSource::GreyFromWhite) {
            const uint8_t grey = static_cast<uint8_t>(i * 255 / (entries - 1));
            blue = green = red =
                plan.table == TableSource::Grey ? grey : static_cast<uint8_t>(255 - grey);
        } else {
            uint16_t values[3] = {};  // red, green, blue: one run each
            for (uint32_t c = 0; c < 3; ++c) {
                const int32_t status =
                    KeltTagGetValues(page->colorMap, c * entries + i, KELT_SHORT, 1, &values[c]);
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

// Plans and writes the headers first, on the first call that succeeds in
// writing them, then count bytes at the write position. Returns count, or -1
// with the reason recorded. Refused before the stream moves:
// ERR_INVALID_ARGUMENT for a page opened for reading (its document keeps
// every byte) or null bytes, ERR_INVALID_HANDLE once the page's document is
// closed, the planner's status for tags that make no readable BMP (the
// headers are tried again on the next call), and ERR_WRITE_FAILED for bytes
// that would take the file to 2 GiB or beyond, which the driver could not
// open again. Then a positioning status while the headers are written,
// ERR_WRITE_FAILED, or ERR_SEEK_FAILED; after a failed pixel write the write
// position stays, so the same bytes can be handed over again. -1 with
// nothing recorded for a null page.
extern "C" int32_t KELBMP_CALL KelBmpPageWrite(PageRecord* page, const void* bytes,
                                               uint32_t count) {
    if (!page) return -1;
    DriverInstance* instance = page->instance;
    if (!IsWritePage(page)) return RefuseWrite(instance, ERR_INVALID_ARGUMENT);
    if (!DocumentIsOpen(page)) return RefuseWrite(instance, ERR_INVALID_HANDLE);
    if (!bytes && count != 0) return RefuseWrite(instance, ERR_INVALID_ARGUMENT);
    if (!instance->headersWritten) {
        WritePlan plan;
        const int32_t planned = PlanWrittenPage(page, &plan);
        if (planned != 0) return RefuseWrite(instance, planned);
        if (int64_t{DataStartOf(plan)} + count > kLargestFileSize)
            return RefuseWrite(instance, ERR_WRITE_FAILED);
        const int32_t status = WriteHeaders(instance, page, plan);
        if (status != 0) return RefuseWrite(instance, status);
        instance->headersWritten = 1;
    }
    if (int64_t{page->writePosition} + count > kLargestFileSize)
        return RefuseWrite(instance, ERR_WRITE_FAILED);
    if (!SeekStreamTo(instance, page->writePosition))
        return RefuseWrite(instance, ERR_SEEK_FAILED);
    if (!WriteAll(instance, bytes, count)) return RefuseWrite(instance, ERR_WRITE_FAILED);
    page->writePosition += static_cast<int32_t>(count);
    return static_cast<int32_t>(count);
}

// Sets the page's write position back to its first pixel byte. The reading
// position does not move. Returns 0, or ERR_INVALID_ARGUMENT for a null page.
extern "C" int32_t KELBMP_CALL KelBmpPageReset(PageRecord* page) {
    if (!page) return ERR_INVALID_ARGUMENT;
    page->writePosition = page->dataStart;
    return 0;
}

// Releases a read page and its tags. A written page is finished first and
// released once its file header holds the final size. A written page stays
// open, with its document as it is, when the close fails: ERR_INVALID_HANDLE
// once its document is closed, ERR_BAD_FORMAT while no pixel byte follows
// its headers (the file would be one no reader reads; the host may still
// hand bytes over), or the status of writing the file header. The status is
// recorded like every other failure, so that a host asking KelBmpError after
// a failed close learns why; KelBmpFree releases a page its host gave up on.
// ERR_INVALID_ARGUMENT for a null page.
extern "C" int32_t KELBMP_CALL KelBmpPageClose(PageRecord* page) {
    if (!page) return ERR_INVALID_ARGUMENT;
    if (!IsWritePage(page)) {
        ReleasePage(page);
        return 0;
    }
    DriverInstance* instance = page->instance;
    if (!DocumentIsOpen(page)) return RecordError(instance, ERR_INVALID_HANDLE);
    if (!instance->headersWritten || instance->length <= page->dataStart)
        return RecordError(instance, ERR_BAD_FORMAT);
    const int32_t status = FinishWrittenPage(instance, page);
    return status == 0 ? 0 : RecordError(instance, status);
}
