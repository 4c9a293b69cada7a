// Writes the benchmarks' BMP files, headers from the one BMP builder, with
// pixels of a pattern that varies along and across rows.

#include "bench/sample_files.h"

#include <windows.h>

#include <vector>

#include "tools/hostkit/bmp_builder.h"

namespace {

// Produces two BMP inputs, a large 24-bit one and a small one with a palette, and reads a finished
// file back. Both writers get their headers from a BmpImage that Picture fills, and both go
// through WriteFileAt, which owns the handle. A writer fills in its SampleFile only on success,
// and ReadThrough compares the bytes it reads with the size recorded there.
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kV5HeaderBytes = 124;
constexpr uint32_t kPixelsPerMetre = 2835;  // 72 dpi

// A single WriteFile call; a short count is a failure and is not retried.
bool WriteAll(HANDLE file, const void* bytes, size_t count) {
    DWORD written = 0;
    return WriteFile(file, bytes, static_cast<DWORD>(count), &written, nullptr) &&
           written == count;
}

// An uncompressed picture of width × height pixels at 72 dpi with its image
// size stated.
BmpImage Picture(uint32_t headerSize, uint32_t width, uint32_t height, uint16_t bitCount) {
    BmpImage image;
    image.headerSize = headerSize;
    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.bitCount = bitCount;
    // Comes after the width and bit count are set, since the stride depends on them. The product
    // is 32-bit.
    image.imageSize = image.Stride() * height;
    image.xPixelsPerMetre = kPixelsPerMetre;
    image.yPixelsPerMetre = kPixelsPerMetre;
    return image;
}

// Creates path and hands the open file to write; removes the file again when
// writing or closing fails. Returns whether it was written whole.
template <typename Write>
bool WriteFileAt(const std::wstring& path, Write write) {
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    bool ok = write(out);
    // CloseHandle stands first so that it runs even when writing failed. The file is open without
    // sharing, so the deletion below needs the handle closed.
    ok = CloseHandle(out) && ok;
    if (!ok) DeleteFileW(path.c_str());
    return ok;
}

}  // namespace

bool WriteLargeRgbFile(const std::wstring& path, uint32_t width, uint32_t height,
                       SampleFile* file) {
    const BmpImage image = Picture(kInfoHeaderBytes, width, height, 24);
    const std::string headers = image.Headers();
    const uint32_t stride = image.Stride();
    const bool ok = WriteFileAt(path, [&](HANDLE out) {
        bool written = WriteAll(out, headers.data(), headers.size());
        // Zeroed once and reused: the loop below fills only width * 3 bytes, so the padding stays
        // 0. A width of 5 fills 15 bytes of a 16-byte row.
        std::vector<uint8_t> row(stride, 0);
        for (uint32_t y = 0; written && y < height; ++y) {
            for (uint32_t x = 0; x < width * 3; ++x) row[x] = static_cast<uint8_t>(x * 7 + y * 13);
            written = WriteAll(out, row.data(), row.size());
        }
        return written;
    });
    if (!ok) return false;
    *file = SampleFile{path, image.DataOffset(), stride,
                       image.DataOffset() + uint64_t{stride} * height};
    return true;
}

bool WriteSmallPaletteFile(const std::wstring& path, SampleFile* file) {
    constexpr uint32_t kSide = 16;
    constexpr uint32_t kColours = 256;
    BmpImage image = Picture(kV5HeaderBytes, kSide, kSide, 8);
    image.coloursUsed = kColours;
    // The cast wraps green modulo 256: entry 100 is blue 155, green 44, red 100.
    for (uint32_t i = 0; i < kColours; ++i)  // blue, green, red
        image.palette.push_back({static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3),
                                 static_cast<uint8_t>(i)});
    image.pixels.resize(image.imageSize);
    // 16 rows of 16 bytes make 256 pixels, so each palette index occurs exactly once.
    for (uint32_t i = 0; i < image.imageSize; ++i) image.pixels[i] = static_cast<char>(i);
    const std::string bytes = image.Bytes();
    if (!WriteFileAt(path, [&](HANDLE out) { return WriteAll(out, bytes.data(), bytes.size()); }))
        return false;
    *file = SampleFile{path, image.DataOffset(), image.Stride(), bytes.size()};
    return true;
}

bool ReadThrough(const SampleFile& file) {
    HANDLE in = CreateFileW(file.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    std::vector<uint8_t> chunk(65536);
    uint64_t total = 0;
    DWORD read = 0;
    // Ends at the end of the file and on a read error alike; the size comparison below tells them
    // apart.
    while (ReadFile(in, chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr) && read > 0)
        total += read;
    CloseHandle(in);
    return total == file.size;
}
