// Reading the netpbm pictures that frompnm converts: PBM, PGM and PPM in
// their binary (P4, P5, P6) and plain (P1, P2, P3) forms, and PAM (P7). The
// reader never knows where its bytes come from: it asks a PnmSource for
// positioned reads, so a file, a spooled standard input or a buffer in a
// test serve alike, and it holds a window of rows, never the picture.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "tools/bmptool/pictures/rgb_picture.h"

// Where the bytes come from: read(offset, into, count) copies up to count
// bytes from offset and returns how many (fewer only at the end or on a
// read error); size is the number of bytes there are.
struct PnmSource {
    std::function<size_t(uint64_t offset, uint8_t* into, size_t count)> read;
    uint64_t size = 0;
};

// What the header says.
struct PnmHeader {
    char magic = 0;         // '1' to '7' (P1 to P7)
    uint32_t width = 0;     // pixels per row
    uint32_t height = 0;    // rows
    uint32_t depth = 0;     // samples per pixel: 1 grey, 2 grey and alpha, 3 RGB, 4 RGB and alpha
    uint32_t maxval = 0;    // 1 to 65535; above 255 a binary sample takes two bytes, big-endian
    bool blackIsOne = false;  // PBM (P1, P4): a sample of 1 is black
    bool alpha = false;       // the last sample of each pixel is opacity, dropped on reading
    bool plain = false;       // P1 to P3: samples as decimal text
    uint64_t rasterOffset = 0;  // the first raster byte (plain: where the text of samples starts)
};

// Reads the header at the start of source as netpbm reads it. Returns "" or
// a sentence saying why the picture is refused: no P1 to P7 magic number, a
// missing or malformed field (numbers above 32 bits included), a maxval of 0
// or above 65535, a width or height of 0; for PAM also a key it does not
// know, a key or value longer than it holds, a WIDTH, HEIGHT, DEPTH or MAXVAL
// that is missing, given twice or not only digits, no ENDHDR line, a DEPTH
// other than 1 to 4, and a TUPLTYPE other than BLACKANDWHITE, GRAYSCALE or
// RGB (each also with _ALPHA), one that disagrees with DEPTH, or
// BLACKANDWHITE at a MAXVAL other than 1. PNM numbers are preceded by
// spaces, tabs, line ends and "#" comments (not vertical tabs or form feeds)
// and ended by any one byte, a comment with its line; PAM has a key and its
// value a line, "#" lines between them.
std::string ReadPnmHeader(const PnmSource& source, PnmHeader& header);

// The rows of a picture, read a block of rows at a time into a window of
// about kPnmWindowBytes (at least one row). Binary rows have a fixed size,
// so block b is read where it lies; plain rows do not, so opening scans the
// text once and records where every block starts.
struct PnmRows {
    PnmSource source;
    PnmHeader header;
    uint32_t rowsPerBlock = 1;
    uint64_t rawRowBytes = 0;              // binary: bytes per row in the file
    std::vector<uint64_t> blockStarts;     // plain: offset of each block's first sample
    std::vector<uint8_t> scale;            // sample value -> 8 bits, maxval + 1 entries
    std::vector<uint8_t> raw;              // the block's rows in the binary form (plain ones parsed)
    std::vector<uint8_t> rgb;              // the block's rows, 8-bit R G B, top row first
};

inline constexpr uint64_t kPnmWindowBytes = uint64_t{1} << 20;

// Prepares the rows of header's picture and checks that the raster is all
// there, before anything is allocated for it. Returns "" or the refusal: a
// row of more RGB bytes than widest_row.h holds, a raster that ends early (binary: the
// source is shorter than the rows need; plain: the text runs out of
// samples), a sample above maxval (binary rasters are read through once
// for it where their samples can be), and, in plain text, anything but
// samples, white space and "#" comments. Plain rows are held as the binary
// form holds them: a byte or two a sample, PBM's bits packed.
std::string OpenPnmRows(const PnmSource& source, const PnmHeader& header, PnmRows& rows);

// Bytes the rows hold at once when blocks are read: the window of raw rows
// and of RGB rows.
uint64_t PnmRowsMemory(const PnmRows& rows);

// Rows of the picture in blocks.
uint32_t PnmBlockCount(const PnmRows& rows);

// Decodes block into rows.rgb: each sample v of maxval m scaled to
// (v * 255 + m / 2) / m, greys to three equal
// samples, PBM's 1 to black, alpha dropped. Returns the block's row count,
// or 0 when the source no longer gives the bytes it gave at opening.
uint32_t ReadPnmBlock(PnmRows& rows, uint32_t block);

// Calls take(rgb) for each row, top row first (topDown) or bottom row first;
// false when a block could not be read or take returned false.
bool ForEachPnmRow(PnmRows& rows, bool topDown,
                   const std::function<bool(const uint8_t* rgb)>& take);

struct PnmReading {
    std::string refusal;  // empty when picture holds the image
    RgbPicture picture;
};

// The picture in bytes, whole: the refusals of ReadPnmHeader and
// OpenPnmRows, and pictures of more than kMaxDecodePixels pixels. For
// tests and the fuzz target; frompnm reads by rows.
PnmReading ReadPnm(std::span<const uint8_t> bytes);
