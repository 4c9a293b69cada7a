// Builds BMP byte images for fixtures: file header, core or info header of
// any size, colour table and rows. A case states only what it changes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct BmpImage {
    std::string signature = "BM";
    uint32_t headerSize = 40;        // 12: core header; 40 and more: info header
    int32_t width = 2;
    int32_t height = 2;              // negative (info header): top-down rows
    uint16_t planes = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t xPixelsPerMetre = 0;
    uint32_t yPixelsPerMetre = 0;
    uint32_t coloursUsed = 0;
    uint32_t coloursImportant = 0;
    std::vector<std::array<uint8_t, 3>> palette;  // blue, green, red
    std::optional<uint32_t> dataOffset;           // default: right behind the colour table
    std::string pixels;                           // default: zero rows of the right size
    std::optional<size_t> truncateTo;             // cut the image to this many bytes

    static void Put16(std::string& out, size_t at, uint32_t value) {
        out[at] = static_cast<char>(value);
        out[at + 1] = static_cast<char>(value >> 8);
    }
    static void Put32(std::string& out, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(value >> (8 * i));
    }

    bool Core() const { return headerSize == 12; }
    uint32_t EntrySize() const { return Core() ? 3 : 4; }
    uint32_t Stride() const {
        return ((static_cast<uint32_t>(bitCount) * static_cast<uint32_t>(width) + 7) / 8 + 3) & ~3u;
    }
    uint32_t Rows() const { return static_cast<uint32_t>(height < 0 ? -height : height); }
    uint32_t TableEnd() const {
        return 14 + headerSize + EntrySize() * static_cast<uint32_t>(palette.size());
    }
    uint32_t DataOffset() const { return dataOffset.value_or(TableEnd()); }
    std::string Pixels() const {
        return pixels.empty() ? std::string(Stride() * Rows(), '\0') : pixels;
    }

    std::string Bytes() const {
        std::string out(14, '\0');
        out.replace(0, 2, signature.substr(0, 2));
        const std::string rows = Pixels();
        const uint32_t total = std::max(DataOffset(), TableEnd()) + static_cast<uint32_t>(rows.size());
        Put32(out, 2, total);
        Put32(out, 10, DataOffset());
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
            Put32(header, 24, xPixelsPerMetre);
            Put32(header, 28, yPixelsPerMetre);
            Put32(header, 32, coloursUsed);
            Put32(header, 36, coloursImportant);
        }
        out += header.substr(0, headerSize < 12 ? headerSize : header.size());
        for (const auto& entry : palette) {
            out.append(reinterpret_cast<const char*>(entry.data()), 3);
            if (!Core()) out.push_back('\0');
        }
        if (out.size() < DataOffset()) out.resize(DataOffset(), '\0');
        out += rows;
        if (truncateTo && *truncateTo < out.size()) out.resize(*truncateTo);
        return out;
    }
};

// A grey palette of count entries (entry i is i, i, i).
inline std::vector<std::array<uint8_t, 3>> GreyPalette(size_t count) {
    std::vector<std::array<uint8_t, 3>> palette(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t level = static_cast<uint8_t>(i);
        palette[i] = {level, level, level};
    }
    return palette;
}
