// Builds BMP byte images (file header, core or info header of any size,
// colour table, rows) so that a fixture or a sample file states only what it
// changes. Each field goes in as given, unchecked: a case may want a bad BMP.
#pragma once

#include <array>
#include <cstddef>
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
    uint32_t imageSize = 0;          // the info header's pixel data size; 0 is allowed uncompressed
    uint32_t xPixelsPerMetre = 0;
    uint32_t yPixelsPerMetre = 0;
    uint32_t coloursUsed = 0;
    uint32_t coloursImportant = 0;
    std::vector<std::array<uint8_t, 3>> palette;  // blue, green, red
    std::optional<uint32_t> dataOffset;           // default: right behind the colour table
    std::string pixels;                           // default: zero rows of the right size
    std::optional<size_t> truncateTo;             // cut the image to this many bytes

    bool Core() const { return headerSize == 12; }
    uint32_t EntrySize() const { return Core() ? 3 : 4; }
    // Bytes of one padded row at bitCount bits per pixel.
    uint32_t Stride() const;
    uint32_t Rows() const { return static_cast<uint32_t>(height < 0 ? -height : height); }
    uint32_t TableEnd() const {
        return 14 + headerSize + EntrySize() * static_cast<uint32_t>(palette.size());
    }
    uint32_t DataOffset() const { return dataOffset.value_or(TableEnd()); }
    // pixels, or Rows() zero rows of Stride() bytes.
    std::string Pixels() const;

    // Everything before the pixel data: the file header (its size field
    // counting the pixel data too), the bitmap header, the colour table and
    // zeros up to DataOffset(). Not cut to truncateTo.
    std::string Headers() const;
    // Headers() and Pixels(), cut to truncateTo.
    std::string Bytes() const;
};

// A grey palette of count entries (entry i is i, i, i).
std::vector<std::array<uint8_t, 3>> GreyPalette(size_t count);
