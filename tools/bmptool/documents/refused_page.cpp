// Naming the depth or colours of a page the driver refused by design.
#include "tools/bmptool/documents/refused_page.h"

#include <cstdio>
#include <vector>

#include "kelbmp_status.h"
#include "tools/bmptool/documents/document_bytes.h"

namespace {

constexpr uint32_t kInfoHeaderAt = 14;     // after the file header
constexpr uint32_t kCoreHeaderBytes = 12;  // an OS/2 1.x header: 16-bit fields, 3-byte colours
constexpr uint32_t kOs2HeaderBytes = 64;   // an OS/2 2.x header: compression 4 is RLE24
constexpr uint32_t kHeaderBytesRead = 56;  // size, fields and the masks of a 40-byte header
constexpr char kNotRead[] = ", which the driver does not read";

uint32_t Word(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

// "#RRGGBB" of a colour-table entry stored blue, green, red.
std::string Colour(const uint8_t* entry) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", entry[2], entry[1], entry[0]);
    return text;
}

// The layout of a 16-bit page: 5-5-5 without masks, else its masks'.
std::string SixteenBitLayout(std::span<const uint8_t> header, uint32_t size, uint32_t compression) {
    if (compression == 0) return " (5-5-5)";
    if (compression != 3 && compression != 6) return "";
    if (header.size() < 52 || (size > 40 && size < 52)) return " (bitfields)";
    const uint32_t red = Word(header, 40), green = Word(header, 44), blue = Word(header, 48);
    if (red == 0xF800 && green == 0x07E0 && blue == 0x001F) return " (5-6-5)";
    if (red == 0x7C00 && green == 0x03E0 && blue == 0x001F) return " (5-5-5)";
    return " (bitfields)";
}

}  // namespace

std::string RefusedPageWords(std::span<const uint8_t> header, std::span<const uint8_t> colours,
                             int32_t status) {
    if (header.size() < 4) return "";
    const uint32_t size = Word(header, 0);
    const bool core = size == kCoreHeaderBytes;
    if (!core && (size < 40 || header.size() < 20)) return "";
    if (core && header.size() < kCoreHeaderBytes) return "";
    const uint32_t bits = core ? uint32_t{header[10]} | uint32_t{header[11]} << 8
                               : uint32_t{header[14]} | uint32_t{header[15]} << 8;
    const uint32_t compression = core ? 0 : Word(header, 16);
    if (status == ERR_BMP_BIT_DEPTH) {
        if (!core && size != kOs2HeaderBytes && compression == 4) return std::string("a JPEG inside a BMP") + kNotRead;
        if (!core && size != kOs2HeaderBytes && compression == 5) return std::string("a PNG inside a BMP") + kNotRead;
        const std::string layout = bits == 16 ? SixteenBitLayout(header, size, compression) : "";
        return "a " + std::to_string(bits) + "-bit page" + layout + kNotRead;
    }
    const size_t entry = core ? 3 : 4;
    if (status == ERR_BMP_COLOR_FORMAT && bits == 1 && colours.size() >= 2 * entry)
        return "a 1-bit page whose colours are " + Colour(colours.data()) + " and " +
               Colour(colours.data() + entry) + ", not black and white" + kNotRead;
    return "";
}

std::string RefusedPageCause(const DocumentAccess& access, const std::wstring& document,
                             int32_t status) {
    if (status != ERR_BMP_BIT_DEPTH && status != ERR_BMP_COLOR_FORMAT) return "";
    std::vector<uint8_t> header, colours;
    if (ReadDocumentBytes(access, document, kInfoHeaderAt, kHeaderBytesRead, header) != 0) return "";
    if (status == ERR_BMP_COLOR_FORMAT && header.size() >= 4) {
        // The header's size, at most 2^32 - 1, counted in 64 bits.
        const uint64_t tableAt = uint64_t{kInfoHeaderAt} + Word(header, 0);
        if (tableAt <= INT32_MAX &&
            ReadDocumentBytes(access, document, static_cast<uint32_t>(tableAt), 8, colours) != 0)
            colours.clear();
    }
    return RefusedPageWords(header, colours, status);
}
