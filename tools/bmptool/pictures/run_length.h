// BMP run-length data (RLE8 at 8 bits per pixel, RLE4 at 4): the walker that
// turns it into palette indices, and the encoder bmptool writes pages with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One palette index per pixel, one byte each.
struct IndexPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> indices;  // width * height, top row first
};

// Walks RLE8 (bits 8) or RLE4 (bits 4) data: put(x, y, index) for each
// pixel it sets inside width x height, y counted in the data's row order (0:
// its first row), which never decreases (a template, so that put costs no
// call per pixel); stops at the end of bitmap, past
// the last row, or where the data ends (in a run too).
template <typename Put>
void WalkRunLength(std::span<const uint8_t> data, uint32_t bits, uint32_t width, uint32_t height,
                   Put&& put) {
    const bool nibbles = bits == 4;
    uint64_t x = 0;
    uint64_t y = 0;
    auto pixel = [&](uint8_t index) {
        if (x < width && y < height) put(static_cast<uint32_t>(x), static_cast<uint32_t>(y), index);
        ++x;
    };
    size_t at = 0;
    while (at + 2 <= data.size() && y < height) {
        const uint8_t count = data[at];
        const uint8_t value = data[at + 1];
        at += 2;
        if (count > 0) {
            for (uint32_t k = 0; k < count; ++k)
                pixel(nibbles ? (k % 2 == 0 ? value >> 4 : value & 0x0F) : value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            if (at + 2 > data.size()) return;
            x += data[at];
            y += data[at + 1];
            at += 2;
        } else {
            const size_t bytes = nibbles ? (size_t{value} + 1) / 2 : value;
            for (uint32_t k = 0; k < value; ++k) {
                const size_t byte = at + (nibbles ? k / 2 : k);
                if (byte >= data.size()) return;
                pixel(nibbles ? (k % 2 == 0 ? data[byte] >> 4 : data[byte] & 0x0F) : data[byte]);
            }
            at += (bytes + 1) / 2 * 2;
        }
    }
}

// Where run-length data handed over in pieces stands: the check that the
// data is whole, made as it passes without keeping it (copy carries it on,
// info only counts it). The data is whole when it reaches its end of bitmap
// or passes the picture's last row; an end of bitmap before the last row is
// whole too (the rows after it are left to index 0). Data that stops
// before either, in a command or between commands, is truncated.
struct RunLengthScan {
    uint32_t bits = 8;    // 8 (RLE8) or 4 (RLE4)
    uint32_t height = 0;  // rows of the picture
    uint64_t row = 0;     // the row the data has reached, in its own order
    uint64_t bytes = 0;   // bytes taken
    bool ended = false;   // its end of bitmap came
    // Within a command: the bytes already taken of it (0: between commands),
    // and its first two bytes.
    uint32_t inCommand = 0;
    uint8_t first = 0, second = 0;
    uint64_t toSkip = 0;  // bytes of an absolute run still to pass
};

// Takes the next count bytes of the data.
void ScanRunLength(RunLengthScan& scan, const uint8_t* bytes, size_t count);

// True when the data taken so far is whole.
bool RunLengthWhole(const RunLengthScan& scan);

// The refusal of data that is not whole: "truncated: the run-length data
// ends after N bytes, in row R of H, before its end of bitmap".
std::string RunLengthTruncation(const RunLengthScan& scan);

// Decodes RLE8 (bits 8) or RLE4 (bits 4) data into picture, whose width and
// height are set and whose indices are resized to them and set to 0 first.
// The data's rows run bottom-up, or top-down with topDown. Pixels the data
// does not reach stay 0, runs and deltas that leave the picture write
// nothing outside it, and decoding stops at the end of bitmap, at the
// picture's last row, or where the data ends (in a run too).
void DecodeRunLength(std::span<const uint8_t> data, uint32_t bits, bool topDown,
                     IndexPicture& picture);

struct RunLengthData {
    std::vector<uint8_t> bytes;
    std::vector<size_t> rowEnds;  // offset after each row's data, bottom row first
};

// The RLE8 (bits 8) or RLE4 (bits 4) encoding of picture, bottom row first:
// each row as encoded runs of 3 or more equal pixels and absolute runs of
// the pixels between (padded to 16 bits), no run longer than 255 pixels,
// then an end of line; an end of bitmap after the last row's end of line.
// Pixels an absolute run cannot take go as short encoded runs: stretches of
// 1 or 2 pixels (an absolute run holds at least 3) and, at 4 bits, where an
// absolute run keeps to an even number of pixels, stretches of 3 and the
// last pixel of odd ones. At 4 bits only the low nibble of each index is
// used.
RunLengthData EncodeRunLength(const IndexPicture& picture, uint32_t bits);

// EncodeRunLength's encoding of one row of width indices, appended to out
// with its end of line; for a writer that takes the rows one at a time.
void EncodeRunLengthRow(std::vector<uint8_t>& out, const uint8_t* row, uint32_t width,
                        uint32_t bits);

// Appends the end of bitmap that follows the last row.
void EndRunLength(std::vector<uint8_t>& out);
