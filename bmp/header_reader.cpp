// The header reader: the file header, the bitmap header in either form, and
// the colour table, checked in a fixed order so that each refusal names the
// first thing wrong with the file.

#include "bmp/header_reader.h"

#include <algorithm>

#include "bmp/layout.h"
#include "driver/instance.h"
#include "driver/records.h"
#include "io/dispatch.h"

namespace {

// Reads count bytes and moves the instance's position by what came. True
// when all of them came.
bool ReadFully(DriverInstance* instance, uint8_t* buffer, uint32_t count) {
    const int32_t read = IOFnsRead(&instance->ioTable, instance->stream, buffer, count);
    if (read > 0) instance->position += read;
    return read == static_cast<int32_t>(count);
}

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

}  // namespace

int32_t ReadBmpHeaders(DriverInstance* instance) {
    if (!instance->description) {
        instance->description = NewRecord<ImageDescription>();
        if (!instance->description) return ERR_NO_MEMORY;
    }
    instance->position = IOFnsSeek(&instance->ioTable, instance->stream, 0, 0);
    if (instance->position != 0) return ERR_SEEK_FAILED;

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
        for (uint32_t skipped = kInfoHeaderSize; skipped < headerSize; ++skipped) {
            uint8_t ignored;
            if (!ReadFully(instance, &ignored, 1)) return ERR_SHORT_READ;
        }
        const uint32_t bitCount = ReadLe16(header + kInfoBitCountAt);
        if (!IsInfoBitCount(bitCount)) return ERR_BMP_BIT_DEPTH;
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
