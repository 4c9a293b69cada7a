// The BMP files the benchmarks read: written once into a temporary folder,
// described by where their pixel data starts and how long their rows are.
#pragma once

#include <cstdint>
#include <string>

struct SampleFile {
    std::wstring path;      // for the raw calls and the FileName tag
    uint32_t dataOffset;    // the file header's pixel data offset
    uint32_t stride;        // bytes of one padded row
    uint64_t size;          // bytes of the whole file
};

// Writes an uncompressed 24-bit BMP of width × height pixels with a 40-byte
// header (pixel data at 54) to path, one row per write so that writing it
// does not raise the process's peak memory. Returns false, with *file
// unchanged, when the file cannot be written.
bool WriteLargeRgbFile(const std::wstring& path, uint32_t width, uint32_t height,
                       SampleFile* file);

// Writes a 16 × 16 8-bit BMP with a 124-byte header (its fields past the
// first 40 bytes 0: the reader skips them byte by byte all the same) and a
// 256-entry palette (pixel data at 1162) to path. Returns false, with *file unchanged, when the
// file cannot be written.
bool WriteSmallPaletteFile(const std::wstring& path, SampleFile* file);

// Reads the whole file once, so that every timed side finds it in the file
// cache. Returns false when it cannot be read to its end.
bool ReadThrough(const SampleFile& file);
