// Writes the benchmarks' BMP files: headers byte by byte, little-endian, and
// pixels of a pattern that varies along and across rows.

#include "bench/sample_files.h"

#include <windows.h>

#include <vector>

#include "tests/support/ansi_text.h"

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kV5HeaderBytes = 124;
constexpr uint32_t kPixelsPerMetre = 2835;  // 72 dpi
constexpr uint32_t kSrgbColourSpace = 0x73524742;  // 'sRGB'
constexpr uint32_t kIntentImages = 4;

void PutU16(std::vector<uint8_t>& bytes, uint32_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& bytes, uint32_t value) {
    PutU16(bytes, value & 0xFFFF);
    PutU16(bytes, value >> 16);
}

void PutFileHeader(std::vector<uint8_t>& bytes, uint32_t fileSize, uint32_t dataOffset) {
    bytes.push_back('B');
    bytes.push_back('M');
    PutU32(bytes, fileSize);
    PutU32(bytes, 0);
    PutU32(bytes, dataOffset);
}

// The 40 bytes every Windows bitmap header starts with.
void PutInfoFields(std::vector<uint8_t>& bytes, uint32_t headerSize, uint32_t width,
                   uint32_t height, uint32_t bitCount, uint32_t imageSize, uint32_t coloursUsed) {
    PutU32(bytes, headerSize);
    PutU32(bytes, width);
    PutU32(bytes, height);
    PutU16(bytes, 1);
    PutU16(bytes, bitCount);
    PutU32(bytes, 0);  // uncompressed
    PutU32(bytes, imageSize);
    PutU32(bytes, kPixelsPerMetre);
    PutU32(bytes, kPixelsPerMetre);
    PutU32(bytes, coloursUsed);
    PutU32(bytes, 0);
}

uint32_t StrideOf(uint32_t width, uint32_t bitCount) {
    return ((width * bitCount + 7) / 8 + 3) & ~3u;
}

bool WriteAll(HANDLE file, const std::vector<uint8_t>& bytes) {
    DWORD written = 0;
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}


}  // namespace

bool WriteLargeRgbFile(const std::wstring& path, uint32_t width, uint32_t height,
                       SampleFile* file) {
    const uint32_t stride = StrideOf(width, 24);
    const uint32_t dataOffset = kFileHeaderBytes + kInfoHeaderBytes;
    const uint64_t size = dataOffset + static_cast<uint64_t>(stride) * height;
    std::vector<uint8_t> header;
    PutFileHeader(header, static_cast<uint32_t>(size), dataOffset);
    PutInfoFields(header, kInfoHeaderBytes, width, height, 24, stride * height, 0);

    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    bool ok = WriteAll(out, header);
    std::vector<uint8_t> row(stride, 0);
    for (uint32_t y = 0; ok && y < height; ++y) {
        for (uint32_t x = 0; x < width * 3; ++x) row[x] = static_cast<uint8_t>(x * 7 + y * 13);
        ok = WriteAll(out, row);
    }
    ok = CloseHandle(out) && ok;
    if (!ok) {
        DeleteFileW(path.c_str());
        return false;
    }
    *file = SampleFile{path, Ansi(path), dataOffset, stride, size};
    return true;
}

bool WriteSmallPaletteFile(const std::wstring& path, SampleFile* file) {
    constexpr uint32_t kSide = 16;
    constexpr uint32_t kColours = 256;
    const uint32_t stride = StrideOf(kSide, 8);
    const uint32_t dataOffset = kFileHeaderBytes + kV5HeaderBytes + kColours * 4;
    const uint32_t size = dataOffset + stride * kSide;
    std::vector<uint8_t> bytes;
    PutFileHeader(bytes, size, dataOffset);
    PutInfoFields(bytes, kV5HeaderBytes, kSide, kSide, 8, stride * kSide, kColours);
    PutU32(bytes, 0);  // red, green, blue and alpha masks: unused without bitfields
    PutU32(bytes, 0);
    PutU32(bytes, 0);
    PutU32(bytes, 0);
    PutU32(bytes, kSrgbColourSpace);
    for (int32_t i = 0; i < 9 + 3; ++i) PutU32(bytes, 0);  // endpoints, gamma
    PutU32(bytes, kIntentImages);
    PutU32(bytes, 0);  // profile offset, size, reserved
    PutU32(bytes, 0);
    PutU32(bytes, 0);
    for (uint32_t i = 0; i < kColours; ++i) {  // blue, green, red, 0
        bytes.push_back(static_cast<uint8_t>(255 - i));
        bytes.push_back(static_cast<uint8_t>(i * 3));
        bytes.push_back(static_cast<uint8_t>(i));
        bytes.push_back(0);
    }
    for (uint32_t i = 0; i < stride * kSide; ++i) bytes.push_back(static_cast<uint8_t>(i));

    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    bool ok = WriteAll(out, bytes);
    ok = CloseHandle(out) && ok;
    if (!ok) {
        DeleteFileW(path.c_str());
        return false;
    }
    *file = SampleFile{path, Ansi(path), dataOffset, stride, size};
    return true;
}

bool ReadThrough(const SampleFile& file) {
    HANDLE in = CreateFileW(file.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    std::vector<uint8_t> chunk(65536);
    uint64_t total = 0;
    DWORD read = 0;
    while (ReadFile(in, chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr) && read > 0)
        total += read;
    CloseHandle(in);
    return total == file.size;
}
