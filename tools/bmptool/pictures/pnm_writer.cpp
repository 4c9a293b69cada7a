// The binary PNM topnm writes: the kind it picks for a page, the header and
// the rows of that kind.
#include "tools/bmptool/pictures/pnm_writer.h"

#include <algorithm>
#include <array>
#include <cstring>

PnmKind SmallestPnmKind(const PageTags& layout, const RowDecoder& decoder) {
    if (decoder.kind != PixelKind::Indexed) return PnmKind::Colour;
    // Depths 1, 4 and 8 give 2, 16 and 256 indices; the cap at 8 keeps the loop below inside the
    // 256 colours.
    const uint32_t indices = 1u << std::min(layout.bitsPerSample, 8u);
    auto blackOrWhite = [](const std::array<uint8_t, 3>& c) {
        return c == std::array<uint8_t, 3>{0, 0, 0} || c == std::array<uint8_t, 3>{255, 255, 255};
    };
    // Either order passes, and so do two equal colours, because DecodePnmRow sets bits by colour
    // and not by index.
    if (indices == 2 && blackOrWhite(decoder.colours[0]) && blackOrWhite(decoder.colours[1]))
        return PnmKind::Bitmap;
    // The rows are not looked at, so one coloured entry makes the page P6 even if no pixel uses
    // it.
    for (uint32_t i = 0; i < indices; ++i) {
        const std::array<uint8_t, 3>& c = decoder.colours[i];
        if (c[0] != c[1] || c[1] != c[2]) return PnmKind::Colour;
    }
    return PnmKind::Grey;
}

// Widened to 64 bits before the arithmetic, since three times a large 32-bit width would wrap.
uint64_t PnmRowBytes(PnmKind kind, uint32_t width) {
    switch (kind) {
        case PnmKind::Bitmap: return (uint64_t{width} + 7) / 8;
        case PnmKind::Grey: return width;
        case PnmKind::Colour: break;
    }
    return uint64_t{width} * 3;
}

// out must have room for PnmRowBytes(kind, decoder.width) bytes. Grey and Bitmap read only the red
// of each colour, so they suit only a decoder for which SmallestPnmKind allows them.
void DecodePnmRow(const RowDecoder& decoder, PnmKind kind, const uint8_t* row, uint8_t* out) {
    const uint32_t width = decoder.width;
    auto index = [&](uint32_t x) {
        return decoder.bits == 8 ? row[x] : IndexAt(row, x, decoder.bits);
    };
    switch (kind) {
        case PnmKind::Colour:
            DecodeRow(decoder, row, out);
            return;
        case PnmKind::Grey: {
            // A local table the stores cannot alias; at 8 bits a table
            // that maps each index to itself (a grey page's usual one)
            // makes the row its own PNM row.
            std::array<uint8_t, 256> grey;
            bool same = decoder.bits == 8;
            for (size_t i = 0; i < grey.size(); ++i) {
                grey[i] = decoder.colours[i][0];
                same = same && grey[i] == i;
            }
            if (same)
                std::memcpy(out, row, width);
            else if (decoder.bits == 8)
                for (uint32_t x = 0; x < width; ++x) out[x] = grey[row[x]];
            else
                for (uint32_t x = 0; x < width; ++x) out[x] = grey[index(x)];
            return;
        }
        case PnmKind::Bitmap: {
            const uint64_t bytes = (uint64_t{width} + 7) / 8;
            // The loop only sets bits for black, so white pixels and the padding after the last
            // pixel rely on this clearing.
            std::fill_n(out, bytes, 0);
            for (uint32_t x = 0; x < width; ++x)
                if (decoder.colours[index(x)][0] == 0)
                    out[x / 8] = static_cast<uint8_t>(out[x / 8] | (0x80u >> (x % 8)));
            return;
        }
    }
}

std::string PnmHeaderText(PnmKind kind, uint32_t width, uint32_t height) {
    const char* magic = kind == PnmKind::Bitmap ? "P4\n" : kind == PnmKind::Grey ? "P5\n" : "P6\n";
    // P4 has no maxval line: 3 x 2 pixels give "P4\n3 2\n", but "P5\n3 2\n255\n" as grey.
    return magic + std::to_string(width) + " " + std::to_string(height) +
           (kind == PnmKind::Bitmap ? "\n" : "\n255\n");
}

std::string PpmHeader(uint32_t width, uint32_t height) {
    return PnmHeaderText(PnmKind::Colour, width, height);
}

// The header comes from width and height alone, so rgb must already hold width * height * 3 bytes,
// top row first.
std::vector<uint8_t> PpmBytes(const RgbPicture& picture) {
    const std::string header = PpmHeader(picture.width, picture.height);
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), picture.rgb.begin(), picture.rgb.end());
    return bytes;
}
