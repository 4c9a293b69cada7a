// The bytes of a BMP file as the driver reads and writes them:
//
//   offset 0    file header, 14 bytes: "BM", file size, 2 reserved words,
//               pixel data offset
//   offset 14   bitmap header: a 12-byte OS/2 core header, or a Windows info
//               header of 40 bytes or more (of which the driver reads 40)
//   then        colour table: 3-byte entries after a core header, 4-byte
//               entries (blue, green, red, reserved) after an info header
//   then        pixel data from the pixel data offset: rows padded to 4
//               bytes, bottom row first unless an info header's height is
//               negative; run-length data stays encoded
//
// One set of little-endian readers and writers serves the header reader and
// the writer.
#pragma once

#include <cstdint>

#include "kelbmp_tags.h"

// The last byte a file may hold: positions are signed 32-bit, so a file of
// 2 GiB or more could not be opened again.
inline constexpr int64_t kLargestFileSize = 0x7FFFFFFF;

inline constexpr uint32_t kFileHeaderSize = 14;
inline constexpr uint32_t kCoreHeaderSize = 12;
inline constexpr uint32_t kInfoHeaderSize = 40;
inline constexpr uint32_t kLongestKnownInfoHeader = 124;  // the version 5 info header
inline constexpr uint32_t kCoreEntrySize = 3;
inline constexpr uint32_t kInfoEntrySize = 4;

// File header fields.
inline constexpr uint32_t kFileSignatureAt = 0;   // "B", "M"
inline constexpr uint32_t kFileSizeAt = 2;        // ignored on reading
inline constexpr uint32_t kDataOffsetAt = 10;     // first pixel byte

// Bitmap header fields, counted from the start of the bitmap header.
inline constexpr uint32_t kHeaderSizeAt = 0;
inline constexpr uint32_t kCoreWidthAt = 4;       // 16-bit, unsigned
inline constexpr uint32_t kCoreHeightAt = 6;      // 16-bit, unsigned; rows bottom-up
inline constexpr uint32_t kCoreBitCountAt = 10;   // only its low byte counts
inline constexpr uint32_t kInfoWidthAt = 4;       // signed
inline constexpr uint32_t kInfoHeightAt = 8;      // signed; negative: top-down rows
inline constexpr uint32_t kInfoPlanesAt = 12;
inline constexpr uint32_t kInfoBitCountAt = 14;
inline constexpr uint32_t kInfoCompressionAt = 16;   // 0 none; any other value: encoded
inline constexpr uint32_t kInfoImageSizeAt = 20;
inline constexpr uint32_t kInfoXPelsPerMeterAt = 24;
inline constexpr uint32_t kInfoYPelsPerMeterAt = 28;
inline constexpr uint32_t kInfoColoursUsedAt = 32;
inline constexpr uint32_t kInfoColoursImportantAt = 36;

// Compression field values written.
inline constexpr uint32_t kFileCompressionNone = 0;
inline constexpr uint32_t kFileCompressionRle8 = 1;
inline constexpr uint32_t kFileCompressionRle4 = 2;

inline uint16_t ReadLe16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}
inline uint32_t ReadLe32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
inline void WriteLe16(uint8_t* bytes, uint16_t value) {
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}
inline void WriteLe32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Pixels per metre to dots per inch, rounded to nearest: 3937 inches make
// 100 metres. 2835 gives 72, 3780 gives 96.
inline uint16_t DotsPerInch(uint32_t pixelsPerMetre) {
    return static_cast<uint16_t>((pixelsPerMetre * 100u + 1967u) / 3937u);
}

// A rational resolution to pixels per metre. The fraction is dropped before
// the conversion, and a zero denominator counts as 72, so 72/1 gives 2834,
// which reads back as 72.
inline uint32_t PixelsPerMetre(int32_t numerator, int32_t denominator) {
    const int32_t divisor = denominator == 0 ? 72 : denominator;
    // The one quotient that does not fit 32 bits wraps, as the product does.
    const uint32_t dotsPerInch = divisor == -1 ? 0u - static_cast<uint32_t>(numerator)
                                               : static_cast<uint32_t>(numerator / divisor);
    return dotsPerInch * 3937u / 100u;
}

// The host's compression code of a file's compression field.
inline uint32_t HostCompression(uint32_t fileCompression) {
    return fileCompression == 0 ? KEL_COMPRESSION_NONE : KEL_COMPRESSION_RLE;
}

// The compression field to write for a host code at a bit count. BMP has
// run-length forms at 8 and 4 bits only; the writer refuses the code at
// other depths before it asks here.
inline uint32_t FileCompression(uint32_t hostCompression, uint32_t bitCount) {
    if (hostCompression != KEL_COMPRESSION_RLE) return kFileCompressionNone;
    if (bitCount == 8) return kFileCompressionRle8;
    return kFileCompressionRle4;
}
