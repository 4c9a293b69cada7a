// The bytes of a BmpImage, little-endian field by field.
#include "tools/hostkit/bmp_builder.h"

#include <algorithm>

#include "tools/hostkit/row_stride.h"

namespace {

// Headers lays out everything before the rows, Pixels supplies the rows, and Bytes joins the two
// and cuts last, so size fields still describe the uncut image. Put16 and Put32 overwrite existing
// bytes, so a string must be sized before they are used.
void Put16(std::string& out, size_t at, uint32_t value) {
    out[at] = static_cast<char>(value);
    out[at + 1] = static_cast<char>(value >> 8);
}

void Put32(std::string& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(value >> (8 * i));
}

}  // namespace

uint32_t BmpImage::Stride() const {
    // The default 2 pixels of 24 bits take 6 bytes, padded to 8.
    return static_cast<uint32_t>(RowStride(bitCount, static_cast<uint32_t>(width)));
}

std::string BmpImage::Pixels() const {
    return pixels.empty() ? std::string(size_t{Stride()} * Rows(), '\0') : pixels;
}

std::string BmpImage::Headers() const {
    std::string out(14, '\0');
    out.replace(0, 2, signature.substr(0, 2));
    // Must follow the same rule as Pixels, or the file size field would disagree with the rows.
    const uint64_t rowBytes = pixels.empty() ? uint64_t{Stride()} * Rows() : pixels.size();
    // The defaults give 54 + 16 = 70. The larger offset counts because a data offset inside the
    // colour table does not shorten the table.
    Put32(out, 2, static_cast<uint32_t>(std::max(DataOffset(), TableEnd()) + rowBytes));
    Put32(out, 10, DataOffset());
    // At least as long as the fields written below, so a small headerSize cannot put them out of
    // range; bytes past the known fields stay zero.
    std::string header(std::max<uint32_t>(headerSize, Core() ? 12 : 40), '\0');
    Put32(header, 0, headerSize);
    if (Core()) {
        Put16(header, 4, static_cast<uint32_t>(width));
        Put16(header, 6, static_cast<uint32_t>(height));
        Put16(header, 8, planes);
        Put16(header, 10, bitCount);
    } else {
        Put32(header, 4, static_cast<uint32_t>(width));
        Put32(header, 8, static_cast<uint32_t>(height));
        Put16(header, 12, planes);
        Put16(header, 14, bitCount);
        Put32(header, 16, compression);
        Put32(header, 20, imageSize);
        Put32(header, 24, xPixelsPerMetre);
        Put32(header, 28, yPixelsPerMetre);
        Put32(header, 32, coloursUsed);
        Put32(header, 36, coloursImportant);
    }
    out += header.substr(0, headerSize < 12 ? headerSize : header.size());
    for (const auto& entry : palette) {
        out.append(reinterpret_cast<const char*>(entry.data()), 3);
        // The info header's entries have a fourth byte, which EntrySize counts too.
        if (!Core()) out.push_back('\0');
    }
    // Only ever grows, so the colour table is kept whole.
    if (out.size() < DataOffset()) out.resize(DataOffset(), '\0');
    return out;
}

std::string BmpImage::Bytes() const {
    std::string out = Headers() + Pixels();
    if (truncateTo && *truncateTo < out.size()) out.resize(*truncateTo);
    return out;
}

std::vector<std::array<uint8_t, 3>> GreyPalette(size_t count) {
    std::vector<std::array<uint8_t, 3>> palette(count);
    for (size_t i = 0; i < count; ++i) {
        // Wraps after 255: entry 256 is black again.
        const uint8_t level = static_cast<uint8_t>(i);
        palette[i] = {level, level, level};
    }
    return palette;
}
