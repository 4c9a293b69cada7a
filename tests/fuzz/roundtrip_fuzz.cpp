// Fuzz target: a page read from arbitrary bytes is written back through the
// writer with the tags read, as a host copies a page, and the written
// document is read again: it must describe the same picture. The writer
// writes rows as they come and heights as positive, so a top-down page comes
// back with the same bytes as bottom-up rows (turning them is the host's
// job); the writer's 40-byte header holds only the info header's depths and
// a two-entry 1-bit table only black and white, so pages outside those read
// back refused with ERR_BMP_BIT_DEPTH or ERR_BMP_COLOR_FORMAT.

#include <cstdio>
#include <cstdlib>

#include "fuzz_instance.h"
#include "hostlib/kelt.h"
#include "memory_stream.h"
#include "page_picture.h"

namespace {

constexpr uint32_t kWriteChunk = 4096;  // what a host hands over at a time

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "roundtrip_fuzz: %s\n", what);
    std::abort();
}

void Require(bool holds, const char* what) {
    if (!holds) Fail(what);
}

// The picture of the staged document, or false with the status that
// refused it.
bool ReadPicture(DriverInstance* instance, PagePicture* picture, int32_t* status) {
    *status = KelBmpDocOpen(instance);
    if (*status != 0) return false;
    PageRecord* page = nullptr;
    *status = KelBmpPageOpen(instance, &page, 0, KELBMP_PAGE_READ);
    if (*status == 0) {
        *status = ReadPagePicture(page, picture);
        KelBmpPageClose(page);
    }
    KelBmpDocClose(instance);
    return *status == 0;
}

void SetLong(KeltList tags, uint32_t number, uint32_t value) {
    Require(KeltTagSetValue(KeltListFindTag(tags, number), value) == 0, "a tag took no value");
}

// The write page's tags from the picture, the ColorMap in runs of 2 to the
// power of the bit depth: the layout the writer reads, whatever run the
// read page had.
void SetPageTags(KeltList tags, const PagePicture& picture) {
    for (const PictureTag& row : kPictureTags) SetLong(tags, row.number, picture.*row.field);
    if (picture.hasResolution) {
        Require(KeltTagSetValues(KeltListFindTag(tags, TAG_X_RESOLUTION), 0, KELT_RATIONAL, 1,
                                 picture.xResolution) == 0 &&
                    KeltTagSetValues(KeltListFindTag(tags, TAG_Y_RESOLUTION), 0, KELT_RATIONAL,
                                     1, picture.yResolution) == 0,
                "a resolution was refused");
    }
    if (picture.samplesPerPixel == 3 || picture.bitsPerSample < 1 || picture.bitsPerSample > 8)
        return;
    const uint32_t entries = uint32_t{1} << picture.bitsPerSample;
    KeltTag colorMap = KeltListFindTag(tags, TAG_COLOR_MAP);
    SetLong(tags, TAG_COLOR_MAP_RUN, entries);
    Require(KeltTagSetCount(colorMap, 3 * entries) == 0, "the ColorMap was not sized");
    for (uint32_t i = 0; i < picture.colours.size(); ++i)
        for (uint32_t c = 0; c < 3; ++c) {
            const uint16_t value = static_cast<uint16_t>(picture.colours[i][c] * 257u);
            KeltTagSetValues(colorMap, c * entries + i, KELT_SHORT, 1, &value);
        }
}

// Writes the picture as the instance's created document. Returns the bytes
// written.
std::vector<uint8_t> WritePicture(DriverInstance* instance, const PagePicture& picture) {
    Require(KelBmpDocOpen(instance) == 0, "no document to write");
    PageRecord* page = nullptr;
    Require(KelBmpPageOpen(instance, &page, 0, KELBMP_PAGE_WRITE) == 0, "no page to write");
    SetPageTags(KelBmpPageTags(page), picture);
    for (size_t at = 0; at < picture.bytes.size(); at += kWriteChunk) {
        const uint32_t count =
            static_cast<uint32_t>(std::min<size_t>(kWriteChunk, picture.bytes.size() - at));
        Require(KelBmpPageWrite(page, picture.bytes.data() + at, count) ==
                    static_cast<int32_t>(count),
                "the writer refused a page it was given");
    }
    Require(KelBmpPageClose(page) == 0, "the written page could not be finished");
    std::vector<uint8_t> written = MemoryStreamBytes(instance->stream);
    KelBmpDocClose(instance);
    return written;
}

bool IsInfoDepth(uint32_t bitCount) {
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || bitCount == 32;
}

bool IsBlackAndWhite(const PagePicture& picture) {
    using Colour = std::array<uint8_t, 3>;
    const Colour black{0, 0, 0}, white{255, 255, 255};
    return (picture.colours[0] == black && picture.colours[1] == white) ||
           (picture.colours[0] == white && picture.colours[1] == black);
}

void CompareRereading(const PagePicture& first, const std::vector<uint8_t>& written,
                      DriverInstance* instance) {
    PagePicture second;
    int32_t status = 0;
    const uint32_t bitCount = first.bitsPerSample * first.samplesPerPixel;
    MemoryStreamStage(written.data(), written.size());
    if (!ReadPicture(instance, &second, &status)) {
        if (status == ERR_BMP_BIT_DEPTH && !IsInfoDepth(bitCount)) return;
        if (status == ERR_BMP_COLOR_FORMAT && first.bitsPerSample == 1 && IsIndexed(first) &&
            !IsBlackAndWhite(first))
            return;
        Fail("a written page could not be read back");
    }
    Require(second.width == first.width && second.height == first.height, "size differs");
    Require(second.bitsPerSample == first.bitsPerSample &&
                second.samplesPerPixel == first.samplesPerPixel,
            "depth differs");
    Require(second.compression == first.compression, "compression differs");
    if (first.orientation != KEL_ORIENTATION_TOP_DOWN)
        Require(second.orientation == first.orientation, "orientation differs");
    Require(second.hasResolution == first.hasResolution, "resolution presence differs");
    if (first.hasResolution)
        Require(second.xResolution[0] == first.xResolution[0] &&
                    second.yResolution[0] == first.yResolution[0],
                "resolution differs");
    Require(second.colours == first.colours, "colours differ");
    Require(second.bytes == first.bytes, "pixel bytes differ");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryStreamStage(data, size);
    DriverInstance* reader = NewFuzzInstance(kFuzzOpenForReading);
    PagePicture first;
    int32_t status = 0;
    if (ReadPicture(reader, &first, &status)) {
        DriverInstance* writer = NewFuzzInstance(kFuzzOpenForCreating);
        const std::vector<uint8_t> written = WritePicture(writer, first);
        KelBmpFree(writer);
        CompareRereading(first, written, reader);
    }
    KelBmpFree(reader);
    if (MemoryStreamsOpen() != 0) Fail("a stream was left open");
    MemoryStreamReset();
    return 0;
}
