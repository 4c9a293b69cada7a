// Fuzz target: bmptool's own parsers and codecs through their function
// interfaces. The first byte chooses one; the rest is its input:
//   0  the PNM reader; a picture it reads, written as PPM and read again,
//      is the same picture;
//   1  the run-length decoder (depth, row order and picture size from the
//      next three bytes); what it decodes, encoded again and decoded, is the
//      same indices;
//   2  the page decoder, on a layout made of the next bytes and the rest as
//      pixel data; a decoded picture has exactly its pixels.

#include <cstdio>
#include <cstdlib>
#include <span>

#include "kelbmp_tags.h"
#include "tools/bmptool/pictures/pnm_reader.h"
#include "tools/bmptool/pictures/pixel_decoder.h"
#include "tools/bmptool/pictures/pnm_writer.h"
#include "tools/bmptool/pictures/run_length.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "bmptool_codecs_fuzz: %s\n", what);
    std::abort();
}

// Takes bytes off the front of the input; 0 once it is used up.
struct Input {
    std::span<const uint8_t> bytes;
    uint8_t Next() {
        if (bytes.empty()) return 0;
        const uint8_t first = bytes.front();
        bytes = bytes.subspan(1);
        return first;
    }
};

void PnmReader(Input input) {
    const PnmReading first = ReadPnm(input.bytes);
    if (!first.refusal.empty()) return;
    const PnmReading again = ReadPnm(PpmBytes(first.picture));
    if (!again.refusal.empty()) Fail("a PPM written from a picture was refused");
    if (again.picture.width != first.picture.width || again.picture.height != first.picture.height ||
        again.picture.rgb != first.picture.rgb)
        Fail("a PPM written from a picture read back another picture");
}

void RunLength(Input input) {
    const uint8_t choice = input.Next();
    const uint32_t bits = (choice & 1) ? 4 : 8;
    const bool topDown = (choice & 2) != 0;
    IndexPicture picture;
    picture.width = input.Next() + 1u;
    picture.height = input.Next() % 64 + 1u;
    DecodeRunLength(input.bytes, bits, topDown, picture);
    if (picture.indices.size() != size_t{picture.width} * picture.height)
        Fail("decoded indices are not the picture's size");
    const RunLengthData encoded = EncodeRunLength(picture, bits);
    IndexPicture again;
    again.width = picture.width;
    again.height = picture.height;
    DecodeRunLength(encoded.bytes, bits, false, again);
    if (again.indices != picture.indices) Fail("encoded indices decode to others");
}

void PageDecoder(Input input) {
    constexpr uint32_t kBits[] = {1, 2, 4, 8, 16};
    constexpr uint32_t kSamples[] = {1, 3, 4};
    constexpr uint32_t kPhotometrics[] = {KEL_PHOTOMETRIC_WHITE_IS_ZERO,
                                          KEL_PHOTOMETRIC_BLACK_IS_ZERO, KEL_PHOTOMETRIC_PALETTE,
                                          KEL_PHOTOMETRIC_BGR, KEL_PHOTOMETRIC_BGRX};
    PageTags layout;
    layout.width = input.Next();
    layout.height = input.Next();
    const uint8_t form = input.Next();
    layout.bitsPerSample = kBits[form % 5];
    layout.samplesPerPixel = kSamples[(form / 5) % 3];
    layout.photometric = kPhotometrics[(form / 15) % 5];
    layout.compression = (form & 0x80) ? KEL_COMPRESSION_RLE : KEL_COMPRESSION_NONE;
    layout.orientation = (input.Next() & 1) ? KEL_ORIENTATION_TOP_DOWN : KEL_ORIENTATION_BOTTOM_UP;
    layout.colorMapRun = input.Next();
    layout.colorMap.assign(size_t{3} * layout.colorMapRun, 0);
    for (uint16_t& value : layout.colorMap) value = static_cast<uint16_t>(input.Next() * 257u);
    const DecodeResult result = DecodePage(layout, input.bytes);
    if (result.refusal.empty() &&
        result.picture.rgb.size() != size_t{3} * layout.width * layout.height)
        Fail("a decoded page has not its pixels");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input{std::span<const uint8_t>(data, size)};
    switch (input.Next() % 3) {
        case 0: PnmReader(input); break;
        case 1: RunLength(input); break;
        default: PageDecoder(input); break;
    }
    return 0;
}
