// The PNM header parser and the three raster layouts.
#include "tools/bmptool/pnm_reader.h"

#include "tools/bmptool/ppm_decoder.h"

namespace {

// Turns a whole binary PNM file in memory into RGB bytes. ReadPnm takes the header fields in order
// through ReadNumber, which moves one shared offset forward, then checks maxval, picture size and
// raster length before it allocates anything. The pixel loop after that reads the raster without
// bounds checks and relies on those refusals.
bool IsSpace(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Skips whitespace and comments from at, then reads a decimal number and
// leaves at behind it; false when there is none or it exceeds 32 bits.
bool ReadNumber(std::span<const uint8_t> bytes, size_t& at, uint32_t& value) {
    // A comment is skipped up to its line end, which the next pass takes as whitespace, so several
    // comments in a row are passed too.
    for (;;) {
        while (at < bytes.size() && IsSpace(bytes[at])) ++at;
        if (at >= bytes.size() || bytes[at] != '#') break;
        while (at < bytes.size() && bytes[at] != '\n' && bytes[at] != '\r') ++at;
    }
    uint64_t number = 0;
    const size_t first = at;
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') {
        number = number * 10 + (bytes[at] - '0');
        // Tested after each digit, so the 64-bit number cannot overflow however many digits
        // follow: 4294967295 is taken, 4294967296 is not.
        if (number > 0xFFFFFFFFu) return false;
        ++at;
    }
    value = static_cast<uint32_t>(number);
    return at > first;
}

// Rounds to the nearest value: sample 7 of maxval 15 gives (1785 + 7) / 15 = 119.
uint8_t Scaled(uint32_t sample, uint32_t maxval) {
    if (sample >= maxval) return 255;
    return static_cast<uint8_t>((sample * 255 + maxval / 2) / maxval);
}

}  // namespace

PnmReading ReadPnm(std::span<const uint8_t> bytes) {
    PnmReading reading;
    if (bytes.size() < 2 || bytes[0] != 'P' ||
        (bytes[1] != '4' && bytes[1] != '5' && bytes[1] != '6')) {
        reading.refusal = "not a binary PNM picture (only P4, P5 and P6 are read)";
        return reading;
    }
    const char kind = static_cast<char>(bytes[1]);
    size_t at = 2;
    // P4 has no maxval field; the 1 set here carries it through the range check below.
    uint32_t width = 0, height = 0, maxval = 1;
    if (!ReadNumber(bytes, at, width) || !ReadNumber(bytes, at, height) ||
        (kind != '4' && !ReadNumber(bytes, at, maxval)) || at >= bytes.size() ||
        !IsSpace(bytes[at])) {
        reading.refusal = "malformed PNM header";
        return reading;
    }
    // Exactly one byte is passed, as the raster's first byte may itself have the value of a
    // whitespace character.
    ++at;
    if (maxval == 0 || maxval > 255) {
        reading.refusal = "maxval " + std::to_string(maxval) +
                          ": only samples of one byte (maxval 1 to 255) are read";
        return reading;
    }
    const uint64_t pixels = uint64_t{width} * height;
    if (pixels == 0 || pixels > kMaxDecodePixels) {
        reading.refusal = "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels is " + (pixels == 0 ? "empty" : "too large to convert");
        return reading;
    }
    // P4 rows are padded to whole bytes: a width of 10 takes 2 bytes.
    const uint64_t stride =
        kind == '4' ? (uint64_t{width} + 7) / 8 : uint64_t{width} * (kind == '5' ? 1 : 3);
    const uint64_t needed = stride * height;
    const size_t available = bytes.size() - at;
    // Bytes beyond the first raster are accepted and ignored.
    if (available < needed) {
        reading.refusal = "the raster ends early: " + std::to_string(available) + " of " +
                          std::to_string(needed) + " bytes";
        return reading;
    }

    RgbPicture& picture = reading.picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(static_cast<size_t>(pixels) * 3);
    const uint8_t* raster = bytes.data() + at;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = raster + stride * y;
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* out = &picture.rgb[(size_t{y} * width + x) * 3];
            if (kind == '4') {
                // The leftmost pixel is the highest bit: x = 10 is bit 5 of row[1].
                out[0] = out[1] = out[2] = (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
            } else if (kind == '5') {
                out[0] = out[1] = out[2] = Scaled(row[x], maxval);
            } else {
                for (int c = 0; c < 3; ++c) out[c] = Scaled(row[size_t{x} * 3 + c], maxval);
            }
        }
    }
    return reading;
}
