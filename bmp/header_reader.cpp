// The header reader: the file header, the bitmap header in either form, and
// the colour table, checked in a fixed order so that each refusal names the
// first thing wrong with the file.

#include "bmp/header_reader.h"

#include <algorithm>

#include "bmp/driver_instance.h"
#include "bmp/instance_stream.h"
#include "bmp/layout.h"

namespace {

bool IsInfoBitCount(uint32_t bitCount) {
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || bitCount == 32;
}

bool HasNoColourTable(uint32_t bitCount) { return bitCount == 24 || bitCount == 32; }

// 2 to the power of a bit count, held wide so that large counts stay large.
uint64_t PowerOfTwo(uint32_t bitCount) {
    return bitCount >= 63 ? UINT64_MAX : uint64_t{1} << bitCount;
}

bool IsBlack(const PaletteEntry& entry) {
    return entry.blue == 0 && entry.green == 0 && entry.red == 0;
}
bool IsWhite(const PaletteEntry& entry) {
    return entry.blue == 255 && entry.green == 255 && entry.red == 255;
}

// Skips what an info header holds beyond its first 40 bytes. The extensions
// of the forms in use (up to the 124-byte header) are read one byte per read,
// as a host's table has always seen them; a longer remainder is passed over
// with one positioning, so that a hostile header size costs one call instead
// of one read per byte. Returns 0, ERR_SHORT_READ (the header would end past
// the stream, or a byte could not be read) or ERR_SEEK_FAILED.
int32_t SkipHeaderExtension(DriverInstance* instance, uint32_t headerSize) {
    if (headerSize <= kLongestKnownInfoHeader) {
        for (uint32_t skipped = kInfoHeaderSize; skipped < headerSize; ++skipped) {
            uint8_t ignored;
            if (!ReadFully(instance, &ignored, 1)) return ERR_SHORT_READ;
        }
        return 0;
    }
    const int64_t headerEnd = int64_t{kFileHeaderSize} + headerSize;
    if (headerEnd > instance->length) return ERR_SHORT_READ;
    return SeekStreamTo(instance, static_cast<int32_t>(headerEnd)) ? 0 : ERR_SEEK_FAILED;
}

}  // namespace

int32_t ReadBmpHeaders(DriverInstance* instance) {
    if (ProvideImageDescription(instance) != 0) return ERR_NO_MEMORY;
    if (SeekStream(instance, 0, 0) != 0) return ERR_SEEK_FAILED;

    uint8_t header[kFileHeaderSize];
    if (!ReadFully(instance, header, kFileHeaderSize)) return ERR_SHORT_READ;
    if (header[kFileSignatureAt] != 'B' || header[kFileSignatureAt + 1] != 'M')
        return ERR_BAD_FORMAT;
    const uint32_t dataOffset = ReadLe32(header + kDataOffsetAt);
    if (dataOffset >= static_cast<uint32_t>(instance->length)) return ERR_BAD_FORMAT;
    instance->dataOffset = dataOffset;

    const int32_t status = ReadBitmapHeader(instance);
    return status < 0 ? status : 0;
}

int32_t ReadBitmapHeader(DriverInstance* instance) {
    ImageDescription* image = instance->description;
    uint8_t header[kInfoHeaderSize];
    if (!ReadFully(instance, header, 4)) return ERR_SHORT_READ;
    const uint32_t headerSize = ReadLe32(header + kHeaderSizeAt);
    if (headerSize >= static_cast<uint32_t>(instance->length)) return ERR_BAD_FORMAT;

    uint64_t colourCount = 0;
    uint32_t entrySize = 0;
    if (headerSize == kCoreHeaderSize) {
        if (!ReadFully(instance, header + 4, kCoreHeaderSize - 4)) return ERR_SHORT_READ;
        image->kind = KIND_CORE;
        image->width = ReadLe16(header + kCoreWidthAt);
        image->height = ReadLe16(header + kCoreHeightAt);
        image->bitCount = static_cast<uint8_t>(ReadLe16(header + kCoreBitCountAt));
        image->compression = KEL_COMPRESSION_NONE;
        image->xResolution = 0;
        image->yResolution = 0;
        image->topDown = 0;
        colourCount = image->bitCount == 24 ? 0 : PowerOfTwo(image->bitCount);
        entrySize = kCoreEntrySize;
    } else if (headerSize < kInfoHeaderSize) {
        return ERR_BAD_FORMAT;
    } else {
        if (!ReadFully(instance, header + 4, kInfoHeaderSize - 4)) return ERR_SHORT_READ;
        const int32_t skipped = SkipHeaderExtension(instance, headerSize);
        if (skipped != 0) return skipped;
        const uint32_t bitCount = ReadLe16(header + kInfoBitCountAt);
        if (!IsInfoBitCount(bitCount)) return ERR_BMP_BIT_DEPTH;
        // A negative width has no picture: it would reach the host as a width
        // of four thousand million pixels.
        if (static_cast<int32_t>(ReadLe32(header + kInfoWidthAt)) < 0) return ERR_BAD_FORMAT;
        if (!HasNoColourTable(bitCount))
            colourCount = std::max(ReadLe32(header + kInfoColoursUsedAt),
                                   ReadLe32(header + kInfoColoursImportantAt));
        image->kind = KIND_INFO;
        image->width = static_cast<int32_t>(ReadLe32(header + kInfoWidthAt));
        const int32_t height = static_cast<int32_t>(ReadLe32(header + kInfoHeightAt));
        image->topDown = height < 0 ? 1 : 0;
        image->height = height < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(height))
                                   : height;
        image->compression = HostCompression(ReadLe32(header + kInfoCompressionAt));
        image->bitCount = static_cast<uint8_t>(bitCount);
        image->xResolution = DotsPerInch(ReadLe32(header + kInfoXPelsPerMeterAt));
        image->yResolution = DotsPerInch(ReadLe32(header + kInfoYPelsPerMeterAt));
        entrySize = kInfoEntrySize;
    }

    if (colourCount > kMaxPaletteEntries) return ERR_BAD_FORMAT;
    if (colourCount == 0 && !HasNoColourTable(image->bitCount))
        colourCount = PowerOfTwo(image->bitCount);

    for (uint32_t i = 0; i < colourCount; ++i) {
        uint8_t entry[kInfoEntrySize];
        if (!ReadFully(instance, entry, entrySize)) return ERR_SHORT_READ;
        image->palette[i] = PaletteEntry{entry[0], entry[1], entry[2]};
    }
    if (image->bitCount == 1 && colourCount == 2) {
        const PaletteEntry& first = image->palette[0];
        const PaletteEntry& second = image->palette[1];
        const bool blackWhite = IsBlack(first) && IsWhite(second);
        const bool whiteBlack = IsWhite(first) && IsBlack(second);
        if (!blackWhite && !whiteBlack) return ERR_BMP_COLOR_FORMAT;
    }
    image->colourCount = static_cast<uint16_t>(colourCount);
    image->sampleCount = 1;
    return 0;
}
