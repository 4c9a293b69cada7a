// Copying a page through the writer and holding the copy against the page.

#include "page_roundtrip.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "driver/exports.h"
#include "hostlib/kelt.h"
#include "memory_stream.h"

namespace {

constexpr uint32_t kWriteChunk = 4096;  // what a host hands over at a time

// The calls under test stand inside the argument, which is sound because this is a function: the
// argument is evaluated in every build, whereas an assert would drop the calls along with the
// check.
void Require(bool holds, const char* what) {
    if (!holds) FailRun(what);
}

void SetLong(KeltList tags, uint32_t number, uint32_t value) {
    Require(KeltTagSetValue(KeltListFindTag(tags, number), value) == 0, "a tag took no value");
}

// The write page's tags from the picture, the ColorMap in runs of 2 to the
// power of the bit depth: the layout the writer reads, whatever run the
// read page had.
void SetPageTags(KeltList tags, const PagePicture& picture) {
    // Each row pairs a tag number with a pointer to the PageTags member that holds its value, so a
    // tag added to that table is copied here without a change to this loop.
    for (const PageTagField& row : kPageTagFields) SetLong(tags, row.number, picture.tags.*row.field);
    // The two tags are touched only when the read page had a resolution, since CheckReadBack
    // compares its presence as well as its value.
    if (picture.tags.hasResolution) {
        Require(KeltTagSetValues(KeltListFindTag(tags, TAG_X_RESOLUTION), 0, KELT_RATIONAL, 1,
                                 picture.tags.xResolution) == 0 &&
                    KeltTagSetValues(KeltListFindTag(tags, TAG_Y_RESOLUTION), 0, KELT_RATIONAL,
                                     1, picture.tags.yResolution) == 0,
                "a resolution was refused");
    }
    // Past this return the depth is 1 to 8 bits, which keeps the shift below between 2 and 256
    // entries.
    if (picture.tags.samplesPerPixel == 3 || picture.tags.bitsPerSample < 1 || picture.tags.bitsPerSample > 8)
        return;
    const uint32_t entries = uint32_t{1} << picture.tags.bitsPerSample;
    KeltTag colorMap = KeltListFindTag(tags, TAG_COLOR_MAP);
    SetLong(tags, TAG_COLOR_MAP_RUN, entries);
    // The map holds all reds, then all greens, then all blues. At 4 bits there are 16 entries and
    // 48 values, and the green of colour 5 goes to index 1 * 16 + 5 = 21.
    Require(KeltTagSetCount(colorMap, 3 * entries) == 0, "the ColorMap was not sized");
    for (uint32_t i = 0; i < picture.colours.size(); ++i)
        for (uint32_t c = 0; c < 3; ++c) {
            // Multiplying by 257 repeats the byte in both halves of the 16-bit value: 0xAB becomes
            // 0xABAB and 255 becomes 65535. Either half gives the 8-bit colour back, so the copy
            // can be compared exactly.
            const uint16_t value = static_cast<uint16_t>(picture.colours[i][c] * 257u);
            KeltTagSetValues(colorMap, c * entries + i, KELT_SHORT, 1, &value);
        }
}

// Pages the writer refuses: depths no BMP reader takes (a core header's 2
// bits), and compressed pages at depths without a run-length form (colour
// masks, Huffman or JPEG data), which BMP holds at 4 and 8 bits only.
bool WriterRefuses(const PagePicture& picture) {
    // Bits of a whole pixel, not of one sample: three samples of 8 bits make 24.
    const uint32_t bitCount = picture.tags.bitsPerSample * picture.tags.samplesPerPixel;
    const bool readable = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 ||
                          bitCount == 24 || bitCount == 32;
    const bool runLength = bitCount == 4 || bitCount == 8;
    return !readable || (picture.tags.compression == KEL_COMPRESSION_RLE && !runLength);
}

// The depths of WriterRefuses without 16: such a page is written, yet its copy may be refused when
// read back.
bool IsInfoDepth(uint32_t bitCount) {
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || bitCount == 32;
}

// Needs at least two colours, so callers first make sure that the page is indexed at 1 bit. Either
// order of the two counts.
bool IsBlackAndWhite(const PagePicture& picture) {
    using Colour = std::array<uint8_t, 3>;
    const Colour black{0, 0, 0}, white{255, 255, 255};
    return (picture.colours[0] == black && picture.colours[1] == white) ||
           (picture.colours[0] == white && picture.colours[1] == black);
}

}  // namespace

void FailRun(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

bool ReadStagedPicture(DriverInstance* instance, PagePicture* picture, int32_t* status) {
    *status = KelBmpDocOpen(instance);
    // A document that did not open is not closed; from here on the close below is reached on every
    // path, so the same instance can open another document later.
    if (*status != 0) return false;
    PageRecord* page = nullptr;
    *status = KelBmpPageOpen(instance, &page, 0, KELBMP_PAGE_READ);
    if (*status == 0) {
        *status = ReadPagePicture(page, picture);
        // The result of the close is dropped so that status keeps telling how the reading ended.
        KelBmpPageClose(page);
    }
    KelBmpDocClose(instance);
    return *status == 0;
}

std::vector<uint8_t> WritePicture(DriverInstance* instance, const PagePicture& picture) {
    Require(KelBmpDocOpen(instance) == 0, "no document to write");
    PageRecord* page = nullptr;
    Require(KelBmpPageOpen(instance, &page, 0, KELBMP_PAGE_WRITE) == 0, "no page to write");
    // The tags have to be complete before the first byte is handed over, because the refusal
    // expected below is that of the very first write.
    SetPageTags(KelBmpPageTags(page), picture);
    if (WriterRefuses(picture)) {
        // The operands run from left to right: the write fails, the instance's error is read while
        // it is still that of the write, and only then is the page closed.
        Require(KelBmpPageWrite(page, picture.bytes.data(), 1) == -1 &&
                    KelBmpError(instance) == ERR_BAD_FORMAT &&
                    KelBmpPageClose(page) == ERR_BAD_FORMAT,
                "a page BMP cannot hold was not refused");
        Require(MemoryStreamBytes(instance->stream).empty(), "a refused page wrote bytes");
        KelBmpDocClose(instance);  // the page stays the instance's until it is freed
        return {};
    }
    for (size_t at = 0; at < picture.bytes.size(); at += kWriteChunk) {
        // A page of 10000 bytes goes over as 4096, 4096 and 1808.
        const uint32_t count =
            static_cast<uint32_t>(std::min<size_t>(kWriteChunk, picture.bytes.size() - at));
        const uint8_t* bytes = picture.bytes.data() + at;
        // The second try passes the same pointer and count, so a write that fails must have taken
        // none of its bytes; otherwise they would stand twice in the copy and the comparison of
        // pixel bytes would fail.
        if (KelBmpPageWrite(page, bytes, count) != static_cast<int32_t>(count))
            Require(KelBmpPageWrite(page, bytes, count) == static_cast<int32_t>(count),
                    "the writer refused the bytes of a page again");
    }
    // A failed close must leave the page valid, since the second try uses the same record.
    if (KelBmpPageClose(page) != 0)
        Require(KelBmpPageClose(page) == 0, "the written page could not be finished");
    // Copied after the page close, so that whatever finishing the page writes is included, and
    // before the document close, while the instance still has its stream.
    std::vector<uint8_t> written = MemoryStreamBytes(instance->stream);
    KelBmpDocClose(instance);
    return written;
}

void CheckReadBack(const PagePicture& first, const std::vector<uint8_t>& written,
                   DriverInstance* reader) {
    if (WriterRefuses(first)) return;
    PagePicture second;
    int32_t status = 0;
    const uint32_t bitCount = first.tags.bitsPerSample * first.tags.samplesPerPixel;
    // This replaces the fuzzer's input as the staged document; first already holds all that is
    // needed of the input.
    MemoryStreamStage(written.data(), written.size());
    if (!ReadStagedPicture(reader, &second, &status)) {
        // Each pardon needs both the expected status and a page that explains it. A 16-bit page
        // may come back with ERR_BMP_BIT_DEPTH, but the same status for a 24-bit page ends the
        // run.
        if (status == ERR_BMP_BIT_DEPTH && !IsInfoDepth(bitCount)) return;
        if (status == ERR_BMP_COLOR_FORMAT && first.tags.bitsPerSample == 1 && IsIndexed(first) &&
            !IsBlackAndWhite(first))
            return;
        FailRun("a written page could not be read back");
    }
    Require(second.tags.width == first.tags.width && second.tags.height == first.tags.height, "size differs");
    Require(second.tags.bitsPerSample == first.tags.bitsPerSample &&
                second.tags.samplesPerPixel == first.tags.samplesPerPixel,
            "depth differs");
    Require(second.tags.compression == first.tags.compression, "compression differs");
    // Only the orientation of a top-down page goes unchecked; its bytes are still compared below,
    // in the order they were read.
    if (first.tags.orientation != KEL_ORIENTATION_TOP_DOWN)
        Require(second.tags.orientation == first.tags.orientation, "orientation differs");
    Require(second.tags.hasResolution == first.tags.hasResolution, "resolution presence differs");
    if (first.tags.hasResolution)
        Require(second.tags.xResolution[0] == first.tags.xResolution[0] &&
                    second.tags.yResolution[0] == first.tags.yResolution[0],
                "resolution differs");
    // Comparing the vectors covers their lengths too, so a table with missing or extra colours
    // fails as well as a changed one.
    Require(second.colours == first.colours, "colours differ");
    Require(second.bytes == first.bytes, "pixel bytes differ");
}
