// Reading a bitfield page's masks from its header, and its rows to RGB.
#include "tools/bmptool/pictures/bitfields.h"

#include <bit>
#include <cstring>
#include <utility>

#include "kelbmp_tags.h"
#include "tools/hostkit/row_stride.h"

namespace {

constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kMasksInsideFrom = 52;  // headers that hold red, green and blue
constexpr uint32_t kAlphaInsideFrom = 56;  // headers that hold the alpha mask too
constexpr uint32_t kOs2HeaderBytes = 64;   // an OS/2 2.x header: its byte 40 on is no mask
constexpr uint32_t kBitfields = 3;
constexpr uint32_t kAlphaBitfields = 6;

// Reads four bytes as a little-endian number without a bounds check: the caller must have made
// sure that at + 4 is within bytes.
uint32_t Word(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

// The field of one mask, or false when its bits are not one run.
bool FieldOf(uint32_t mask, ChannelField& field) {
    field = {};
    // A mask of 0 is a valid absent channel; leaving here keeps shift at 0, where countr_zero
    // would give 32.
    if (mask == 0) return true;
    field.shift = static_cast<uint32_t>(std::countr_zero(mask));
    field.bits = static_cast<uint32_t>(std::popcount(mask));
    // The bit count equals the run's length only without gaps. 0xF800 gives shift 11 and 5 bits,
    // and 0x1F >> 5 leaves 0; 0x0500 gives shift 8 and 2 bits, and 5 >> 2 leaves 1, so it is
    // refused. A run that reaches bit 31 is accepted first, which also keeps a full mask from
    // being shifted by 32, undefined for a 32-bit value.
    return field.shift + field.bits == 32 || (mask >> field.shift) >> field.bits == 0;
}

uint8_t Scaled(uint32_t pixel, ChannelField field) {
    if (field.bits == 0) return 0;
    // Computed in 64 bits because a field may be 32 bits wide.
    const uint64_t most = (uint64_t{1} << field.bits) - 1;
    const uint64_t value = (uint64_t{pixel} >> field.shift) & most;
    if (field.bits == 8) return static_cast<uint8_t>(value);
    // Adding half the divisor rounds to nearest: 16 in a 5-bit field gives (4080 + 15) / 31 = 132.
    return static_cast<uint8_t>((value * 255 + most / 2) / most);
}

}  // namespace

std::string ReadBitfieldLayout(std::span<const uint8_t> header, BitfieldLayout& layout) {
    // The compression word occupies bytes 16 to 19, so 20 bytes make both reads below valid.
    if (header.size() < 20) return "its header ends before its compression";
    const uint32_t size = Word(header, 0);
    const uint32_t compression = Word(header, 16);
    if (compression != kBitfields && compression != kAlphaBitfields)
        return "compression " + std::to_string(compression) + " is not bitfields";
    if (size < kInfoHeaderBytes || size == kOs2HeaderBytes ||
        (size > kInfoHeaderBytes && size < kMasksInsideFrom))
        return "its " + std::to_string(size) + "-byte header holds no colour masks";
    const bool alpha = compression == kAlphaBitfields || size >= kAlphaInsideFrom;
    // The masks start at byte 40 whether they follow a 40-byte header or lie inside a longer one,
    // so one set of offsets serves both: 52 bytes are needed, or 56 with alpha.
    const size_t needed = kInfoHeaderBytes + (alpha ? 16 : 12);
    if (header.size() < needed) return "its colour masks are cut short";

    const uint32_t masks[4] = {Word(header, 40), Word(header, 44), Word(header, 48),
                               alpha ? Word(header, 52) : 0};
    // The fields are filled as the loop goes, so after a refusal layout may be partly overwritten
    // and must not be used.
    ChannelField* fields[4] = {&layout.red, &layout.green, &layout.blue, &layout.alpha};
    const char* names[4] = {"red", "green", "blue", "alpha"};
    uint32_t taken = 0;
    for (int i = 0; i < 4; ++i) {
        if (!FieldOf(masks[i], *fields[i]))
            return std::string("its ") + names[i] + " mask's bits are not contiguous";
        if ((taken & masks[i]) != 0)
            return std::string("its ") + names[i] + " mask shares bits with another";
        taken |= masks[i];
    }
    // Alpha is left out of this test: a page with only an alpha mask has no colour to show. One or
    // two missing colour masks are accepted and read as 0.
    if ((masks[0] | masks[1] | masks[2]) == 0) return "its colour masks are all 0";
    return {};
}

void DecodeBitfieldRow(const BitfieldLayout& layout, const uint8_t* row, uint32_t width,
                       uint8_t* rgb) {
    for (uint32_t x = 0; x < width; ++x, row += 4, rgb += 3) {
        const uint32_t pixel = uint32_t{row[0]} | uint32_t{row[1]} << 8 |
                               uint32_t{row[2]} << 16 | uint32_t{row[3]} << 24;
        rgb[0] = Scaled(pixel, layout.red);
        rgb[1] = Scaled(pixel, layout.green);
        rgb[2] = Scaled(pixel, layout.blue);
    }
}

bool IsBitfieldRows(const PageTags& layout) {
    return layout.compression == KEL_COMPRESSION_RLE && layout.bitsPerSample == 8 &&
           layout.samplesPerPixel == 4 && layout.photometric == KEL_PHOTOMETRIC_BGRX;
}

PageTags DecodedBitfieldLayout(const PageTags& layout) {
    PageTags decoded = layout;
    decoded.compression = KEL_COMPRESSION_NONE;
    decoded.samplesPerPixel = 3;
    decoded.photometric = KEL_PHOTOMETRIC_BGR;
    return decoded;
}

void BitfieldRowToBgr(const BitfieldLayout& layout, const uint8_t* row, uint32_t width,
                      uint8_t* bgr) {
    // Decodes straight into bgr as R, G, B, then swaps the outer bytes in place, so no second
    // buffer is needed. bgr must have room for the whole padded row.
    DecodeBitfieldRow(layout, row, width, bgr);
    for (uint32_t x = 0; x < width; ++x) std::swap(bgr[3 * x], bgr[3 * x + 2]);
    // At width 5 the pixels take 15 bytes of a 16-byte row, and the last byte is cleared.
    const uint64_t used = uint64_t{width} * 3;
    std::memset(bgr + used, 0, static_cast<size_t>(::RowStride(24, width) - used));
}
