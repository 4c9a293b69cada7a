// Grey levels, palette lookups, row packing and the choice between rows and
// run-length data.
#include "tools/bmptool/picture_encoder.h"

#include <map>

#include "kelbmp_tags.h"
#include "tools/bmptool/colour_table.h"
#include "tools/bmptool/run_length.h"
#include "tools/hostkit/row_stride.h"

namespace {

// pixel counts in pixels, row by row from the picture's first row, and the rows have no padding.
// It must be below width x height, as nothing is checked here.
Rgb PixelAt(const RgbPicture& picture, size_t pixel) {
    const uint8_t* at = &picture.rgb[pixel * 3];
    return {at[0], at[1], at[2]};
}

std::string Describe(const PixelFormat& format) {
    return std::to_string(format.bitsPerSample) + " bits per sample x " +
           std::to_string(format.samplesPerPixel) + " samples per pixel, photometric " +
           std::to_string(format.photometric);
}

// Writes whole pixels, so it needs neither a colour table nor an index picture. A row of 3 pixels
// has 9 bytes of colour and takes 12 in the file.
void BgrRows(const RgbPicture& picture, EncodedPicture& out) {
    const auto stride = static_cast<size_t>(RowStride(24, picture.width));
    // Filling with zero also sets the padding bytes, which the loop below does not write.
    out.data.assign(stride * picture.height, 0);
    for (uint32_t y = 0; y < picture.height; ++y) {
        // Picture row 0 goes to the last file row. rowEnds still grows from the front of the data,
        // since it describes file rows and not picture rows.
        uint8_t* row = out.data.data() + stride * (picture.height - 1 - y);
        for (uint32_t x = 0; x < picture.width; ++x) {
            const Rgb colour = PixelAt(picture, size_t{y} * picture.width + x);
            row[x * 3] = colour[2];
            row[x * 3 + 1] = colour[1];
            row[x * 3 + 2] = colour[0];
        }
        out.rowEnds.push_back(stride * (y + 1));
    }
}

// Scales luma to the levels that bits allows, rounding to nearest. At 4 bits top is 15, so luma
// 128 gives (1920 + 127) / 255 = 8, or 7 when white is zero. At 1 bit, 127 gives 0 and 128 gives
// 1.
IndexPicture GreyIndices(const RgbPicture& picture, uint32_t bits, bool whiteIsZero) {
    const uint32_t top = (1u << bits) - 1;
    IndexPicture indices{picture.width, picture.height, {}};
    indices.indices.resize(size_t{picture.width} * picture.height);
    for (size_t i = 0; i < indices.indices.size(); ++i) {
        const uint32_t level = (uint32_t{Luma(PixelAt(picture, i))} * top + 127) / 255;
        indices.indices[i] = static_cast<uint8_t>(whiteIsZero ? top - level : level);
    }
    return indices;
}

IndexPicture PaletteIndices(const RgbPicture& picture, const ColourTable& table) {
    IndexPicture indices{picture.width, picture.height, {}};
    indices.indices.resize(size_t{picture.width} * picture.height);
    // A fixed table serves any number of colours, too many to remember: at
    // 8 bits its nearest entry is computed, at 4 bits searched among 16. A
    // picture's own colours (at most 256) are remembered once found.
    const bool fixed = !table.exact;
    if (fixed) {
        const bool cube = table.entries.size() == 256;
        for (size_t i = 0; i < indices.indices.size(); ++i) {
            const Rgb colour = PixelAt(picture, i);
            indices.indices[i] = static_cast<uint8_t>(cube ? NearestCubeOrGrey(colour)
                                                            : NearestEntry(table.entries, colour));
        }
        return indices;
    }
    // The map lives for this call only, because its indices belong to this one table. NearestEntry
    // then runs once per distinct colour instead of once per pixel.
    std::map<Rgb, uint8_t> known;
    for (size_t i = 0; i < indices.indices.size(); ++i) {
        const Rgb colour = PixelAt(picture, i);
        auto found = known.find(colour);
        if (found == known.end())
            found = known.emplace(colour, static_cast<uint8_t>(NearestEntry(table.entries, colour)))
                        .first;
        indices.indices[i] = found->second;
    }
    return indices;
}

// Lays the values out by channel: all reds, then all greens, then all blues. With 16 entries, the
// green of entry 2 is at 1 * 16 + 2 = 18. Multiplying by 257 repeats the byte in both halves, so
// 255 becomes 65535 and 128 becomes 0x8080.
std::vector<uint16_t> ColorMapOf(const std::vector<Rgb>& entries) {
    const size_t n = entries.size();
    std::vector<uint16_t> values(3 * n);
    for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < 3; ++c)
            values[c * n + i] = static_cast<uint16_t>(entries[i][c] * 257);
    return values;
}

// The rows of indices packed at bits per pixel, bottom row first, each
// padded to a multiple of 4 bytes.
void PackIndexRows(const IndexPicture& picture, uint32_t bits, EncodedPicture& out) {
    const auto stride = static_cast<size_t>(RowStride(bits, picture.width));
    // The rows must start at zero because pixels are combined into their bytes with OR; the
    // padding stays zero as well.
    out.data.assign(stride * picture.height, 0);
    out.rowEnds.clear();
    for (uint32_t y = 0; y < picture.height; ++y) {
        uint8_t* row = out.data.data() + stride * y;
        const uint8_t* indices =
            picture.indices.data() + size_t{picture.height - 1 - y} * picture.width;
        for (uint32_t x = 0; x < picture.width; ++x) {
            // At 4 bits, pixel 0 is shifted by 4 into the high half of byte 0 and pixel 1 by 0
            // into the low half. At 1 bit, pixel 9 lands in byte 1, shifted by 6. The mask stops
            // an index that is too large from spilling into its neighbours.
            const size_t bit = size_t{x} * bits;
            row[bit / 8] |=
                static_cast<uint8_t>((indices[x] & ((1u << bits) - 1)) << (8 - bits - bit % 8));
        }
        out.rowEnds.push_back(stride * (y + 1));
    }
}

}  // namespace

// A refusal returns with data empty and the reason in refusal, so callers test refusal first.
// Every check is made before any pixel is converted.
EncodedPicture EncodePicture(const RgbPicture& picture, const PixelFormat& format) {
    EncodedPicture out;
    const uint32_t bits = format.bitsPerSample;
    // Three-sample pages are finished here. With runLength set they fall through, fail the indexed
    // test below and are refused with " with RLE" in the message.
    if (format.samplesPerPixel == 3 && bits == 8 && format.photometric == KEL_PHOTOMETRIC_BGR &&
        !format.runLength) {
        BgrRows(picture, out);
        return out;
    }
    const bool indexed = format.samplesPerPixel == 1 && (bits == 1 || bits == 4 || bits == 8);
    const bool grey = format.photometric == KEL_PHOTOMETRIC_BLACK_IS_ZERO ||
                      format.photometric == KEL_PHOTOMETRIC_WHITE_IS_ZERO;
    if (!indexed || (!grey && format.photometric != KEL_PHOTOMETRIC_PALETTE)) {
        out.refusal =
            "no conversion to " + Describe(format) + (format.runLength ? " with RLE" : "");
        return out;
    }
    // Of the depths that get this far, 1 bit is the one this turns away.
    if (format.runLength && bits != 4 && bits != 8) {
        out.refusal =
            "run-length encoding needs 4 or 8 bits per pixel, not " + std::to_string(bits);
        return out;
    }

    // Grey and palette pages both become one index per pixel, top row first, so the two storage
    // forms below need not know which kind they hold.
    IndexPicture indices;
    if (grey) {
        indices = GreyIndices(picture, bits, format.photometric == KEL_PHOTOMETRIC_WHITE_IS_ZERO);
    } else {
        // The table must exist before the indices, which are positions in it, and colorMap is made
        // from the same entries so that both agree. Grey pages leave colorMap empty and
        // exactColours true.
        const ColourTable table = ChooseColourTable(picture, bits);
        out.colorMap = ColorMapOf(table.entries);
        out.exactColours = table.exact;
        indices = PaletteIndices(picture, table);
    }
    if (format.runLength) {
        RunLengthData encoded = EncodeRunLength(indices, bits);
        out.data = std::move(encoded.bytes);
        out.rowEnds = std::move(encoded.rowEnds);
    } else {
        PackIndexRows(indices, bits, out);
    }
    return out;
}
