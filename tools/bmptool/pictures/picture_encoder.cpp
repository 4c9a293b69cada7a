// Grey levels, palette lookups, error diffusion, row packing and the choice
// between rows and run-length data.
#include "tools/bmptool/pictures/picture_encoder.h"

#include <algorithm>
#include <utility>

#include "kelbmp_tags.h"
#include "tools/bmptool/pictures/run_length.h"
#include "tools/hostkit/row_stride.h"

namespace {

std::string Describe(const PixelFormat& format) {
    return std::to_string(format.bitsPerSample) + " bits per sample x " +
           std::to_string(format.samplesPerPixel) + " samples per pixel, photometric " +
           std::to_string(format.photometric);
}

bool IsBgr(const PixelFormat& f) {
    return f.samplesPerPixel == 3 && f.bitsPerSample == 8 && f.photometric == KEL_PHOTOMETRIC_BGR;
}

bool IsGrey(const PixelFormat& f) {
    return f.photometric == KEL_PHOTOMETRIC_BLACK_IS_ZERO ||
           f.photometric == KEL_PHOTOMETRIC_WHITE_IS_ZERO;
}

bool IsIndexed(const PixelFormat& f) {
    const uint32_t bits = f.bitsPerSample;
    return f.samplesPerPixel == 1 && (bits == 1 || bits == 4 || bits == 8);
}

// The diffused error that reaches a pixel, from its sum of sixteenths.
int32_t Sixteenths(int32_t sum) {
    // Rounds to nearest with halves away from zero, the same on both sides: 8 gives 1, -8 gives
    // -1, 7 and -7 give 0. Adding 8 to negative sums too would pull the picture towards brighter
    // values.
    return sum >= 0 ? (sum + 8) / 16 : -((8 - sum) / 16);
}

// Floyd-Steinberg over one row: for each pixel in the row's direction,
// pick(x, adjusted, error) gets the pixel's values plus the error that
// reached them (clamped to 0..255), chooses, and leaves in error what the
// choice missed by, per channel.
template <int Channels, typename Value, typename Pick>
void DiffuseRow(RowEncoder& e, Value value, Pick pick) {
    const int32_t width = static_cast<int32_t>(e.width);
    // The direction flips with each row, so rows must be encoded one after another, with EncodeRow
    // advancing e.rows between them.
    const bool forward = e.rows % 2 == 0;
    const int32_t step = forward ? 1 : -1;
    int16_t* here = e.errors[0].data();
    int16_t* next = e.errors[1].data();
    // After the swap at the end of the previous row this buffer still holds the errors that row
    // used up, so it is cleared before new ones are added.
    std::fill(e.errors[1].begin(), e.errors[1].end(), int16_t{0});
    for (int32_t n = 0; n < width; ++n) {
        const int32_t x = forward ? n : width - 1 - n;
        int32_t adjusted[Channels], error[Channels];
        // The buffers carry one spare pixel at each end, hence x + 1: errors pushed to x = -1 or x
        // = width land there and no bounds test is needed.
        for (int c = 0; c < Channels; ++c)
            adjusted[c] = std::clamp(value(x, c) + Sixteenths(here[(x + 1) * Channels + c]), 0, 255);
        pick(x, adjusted, error);
        for (int c = 0; c < Channels; ++c) {
            const int32_t err = error[c];
            auto add = [&](int16_t* row, int32_t at, int32_t weight) {
                int16_t& slot = row[(at + 1) * Channels + c];
                // A slot collects weights of at most 7 + 3 + 5 + 1 = 16, and an error is at most
                // 255 either way, so sums stay within 4080 and fit int16_t.
                slot = static_cast<int16_t>(slot + err * weight);
            };
            // The four weights add up to 16, the whole error. An error of 10 leaves 70 for the
            // next pixel in the row's direction, which Sixteenths turns into 4.
            add(here, x + step, 7);
            add(next, x - step, 3);
            add(next, x, 5);
            add(next, x + step, 1);
        }
    }
    std::swap(e.errors[0], e.errors[1]);
}

void GreyIndices(RowEncoder& e, const uint8_t* rgb) {
    const uint32_t top = (1u << e.format.bitsPerSample) - 1;
    const bool whiteIsZero = e.format.photometric == KEL_PHOTOMETRIC_WHITE_IS_ZERO;
    auto luma = [rgb](int32_t x, int) {
        const uint8_t* p = rgb + 3 * x;
        return int32_t{Luma({p[0], p[1], p[2]})};
    };
    auto store = [&](int32_t x, uint32_t level) {
        // Only the stored index is inverted; the level and its error are worked out with black as
        // 0 in both photometrics.
        e.indices[x] = static_cast<uint8_t>(whiteIsZero ? top - level : level);
    };
    if (!e.dither) {
        // Rounds to the nearest level: at 4 bits a luma of 128 gives (128 * 15 + 127) / 255 = 8.
        for (uint32_t x = 0; x < e.width; ++x)
            store(static_cast<int32_t>(x), (static_cast<uint32_t>(luma(x, 0)) * top + 127) / 255);
        return;
    }
    DiffuseRow<1>(e, luma, [&](int32_t x, const int32_t* v, int32_t* error) {
        const uint32_t level = (static_cast<uint32_t>(v[0]) * top + 127) / 255;
        // top is 1, 15 or 255, each a divisor of 255, so 255 / top is exact. At 4 bits level 8
        // stands for 8 * 17 = 136, and a value of 128 passes on an error of -8.
        error[0] = v[0] - static_cast<int32_t>(level * (255 / top));
        store(x, level);
    });
}

void PaletteIndices(RowEncoder& e, const uint8_t* rgb) {
    if (e.table.exact) {
        // Every colour is an entry: nothing to diffuse.
        for (uint32_t x = 0; x < e.width; ++x, rgb += 3)
            e.indices[x] = ExactIndexOf(e.exact, ColourKey(rgb[0], rgb[1], rgb[2]));
        return;
    }
    if (!e.dither) {
        const uint16_t* cells = e.nearest.cell.data();
        for (uint32_t x = 0; x < e.width; ++x, rgb += 3) {
            // Reads the cache in place to spare a call for cells already found. The cell number
            // has 6 bits per channel: (255, 128, 3) is 63 << 12 | 32 << 6 | 0 = 260096.
            const uint16_t known = cells[(rgb[0] >> 2) << 12 | (rgb[1] >> 2) << 6 | (rgb[2] >> 2)];
            // Entry numbers fit in a byte, so a larger value means the cell has not been looked up
            // yet, and NearestCached supplies the entry.
            e.indices[x] = known <= 0xFF ? static_cast<uint8_t>(known)
                                         : NearestCached(e.nearest, rgb[0], rgb[1], rgb[2]);
        }
        return;
    }
    auto channel = [rgb](int32_t x, int c) { return int32_t{rgb[3 * x + c]}; };
    DiffuseRow<3>(e, channel, [&](int32_t x, const int32_t* v, int32_t* error) {
        // DiffuseRow has clamped v to 0..255, so the casts cannot turn a negative value into a
        // huge channel.
        const uint8_t index = NearestCached(e.nearest, static_cast<uint32_t>(v[0]),
                                            static_cast<uint32_t>(v[1]), static_cast<uint32_t>(v[2]));
        const Rgb& entry = e.table.entries[index];
        // Measured against the entry itself, not the centre of the cache cell, so what the coarse
        // lookup misses is diffused as well.
        for (int c = 0; c < 3; ++c) error[c] = v[c] - entry[c];
        e.indices[x] = index;
    });
}

void BgrRow(const RowEncoder& e, const uint8_t* rgb, std::vector<uint8_t>& out) {
    const auto stride = static_cast<size_t>(RowStride(24, e.width));
    const size_t at = out.size();
    out.resize(at + stride, 0);
    // Taken only after the resize, which may move the buffer. The resize also zeroes the padding:
    // 3 pixels fill 9 bytes of a 12-byte row.
    uint8_t* row = out.data() + at;
    for (uint32_t x = 0; x < e.width; ++x, rgb += 3, row += 3) {
        row[0] = rgb[2];
        row[1] = rgb[1];
        row[2] = rgb[0];
    }
}

// The row's indices packed at bits per pixel, padded to a multiple of 4
// bytes.
void PackIndices(const RowEncoder& e, std::vector<uint8_t>& out) {
    const uint32_t bits = e.format.bitsPerSample;
    const auto stride = static_cast<size_t>(RowStride(bits, e.width));
    const size_t at = out.size();
    out.resize(at + stride, 0);
    uint8_t* row = out.data() + at;
    if (bits == 8) {
        std::copy(e.indices.begin(), e.indices.end(), row);
        return;
    }
    for (uint32_t x = 0; x < e.width; ++x) {
        const size_t bit = size_t{x} * bits;
        // The leftmost pixel goes into the highest bits, and the bytes start at zero so that OR is
        // enough. At 4 bits, x = 3 is bit 12: byte 1, shift 8 - 4 - 4 = 0, the low half.
        row[bit / 8] |=
            static_cast<uint8_t>((e.indices[x] & ((1u << bits) - 1)) << (8 - bits - bit % 8));
    }
}

}  // namespace

std::string CheckPixelFormat(const PixelFormat& format) {
    if (IsBgr(format) && !format.runLength) return "";
    // A 24-bit format asked for with run-length data also ends up here and is refused, since it is
    // not indexed.
    if (!IsIndexed(format) || (!IsGrey(format) && format.photometric != KEL_PHOTOMETRIC_PALETTE))
        return "no conversion to " + Describe(format) + (format.runLength ? " with RLE" : "");
    if (format.runLength && format.bitsPerSample != 4 && format.bitsPerSample != 8)
        return "run-length encoding needs 4 or 8 bits per pixel, not " +
               std::to_string(format.bitsPerSample);
    return "";
}

bool IsPaletteFormat(const PixelFormat& format) {
    return IsIndexed(format) && format.photometric == KEL_PHOTOMETRIC_PALETTE;
}

RowEncoder MakeRowEncoder(const PixelFormat& format, uint32_t width, const ColourSurvey* survey,
                          bool dither) {
    RowEncoder e;
    e.format = format;
    e.width = width;
    e.dither = dither;
    if (IsBgr(format)) return e;
    e.indices.assign(width, 0);
    if (IsPaletteFormat(format)) {
        // A null survey counts as one that saw no pixels. For a real table the survey must already
        // cover the whole picture, because the table is not revised as rows are encoded.
        e.table = ChooseColourTable(survey ? *survey : ColourSurvey{}, format.bitsPerSample);
        if (e.table.exact)
            e.exact = MakeExactIndex(e.table.entries, e.table.used);
        else
            e.nearest = MakeNearestCache(e.table.entries, e.table.used);
    }
    // The same cases in which GreyIndices and PaletteIndices reach DiffuseRow; an exact table
    // leaves no error to carry, so its buffers stay empty.
    if (dither && !(IsPaletteFormat(format) && e.table.exact)) {
        const size_t channels = IsPaletteFormat(format) ? 3 : 1;
        // Width plus the two spare pixels DiffuseRow relies on: a palette row of 4 pixels takes (4
        // + 2) * 3 = 18 values.
        for (auto& errors : e.errors) errors.assign((size_t{width} + 2) * channels, 0);
    }
    return e;
}

void EncodeRow(RowEncoder& e, const uint8_t* rgb, std::vector<uint8_t>& out) {
    if (IsBgr(e.format)) {
        BgrRow(e, rgb, out);
    } else {
        if (IsPaletteFormat(e.format))
            PaletteIndices(e, rgb);
        else
            GreyIndices(e, rgb);
        if (e.format.runLength)
            EncodeRunLengthRow(out, e.indices.data(), e.width, e.format.bitsPerSample);
        else
            PackIndices(e, out);
    }
    ++e.rows;
}

// To be called once, after the last EncodeRow; for uncompressed rows it adds nothing.
void EndRows(const RowEncoder& e, std::vector<uint8_t>& out) {
    if (e.format.runLength) EndRunLength(out);
}

std::vector<uint16_t> ColorMapOf(const ColourTable& table) {
    const size_t n = table.entries.size();
    std::vector<uint16_t> values(3 * n);
    // Runs of all reds, then all greens, then all blues. The factor 257 spreads 0..255 over the
    // full 16 bits: 128 becomes 0x8080 and 255 becomes 65535.
    for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < 3; ++c)
            values[c * n + i] = static_cast<uint16_t>(table.entries[i][c] * 257);
    return values;
}

EncodedPicture EncodePicture(const RgbPicture& picture, const PixelFormat& format, bool dither) {
    EncodedPicture out;
    out.refusal = CheckPixelFormat(format);
    if (!out.refusal.empty()) return out;
    const size_t rowBytes = size_t{picture.width} * 3;
    ColourSurvey survey;
    // A pass of its own over the picture, since the colour table has to be settled before the
    // first row is encoded.
    if (IsPaletteFormat(format))
        for (uint32_t y = 0; y < picture.height; ++y)
            SurveyRow(survey, picture.rgb.data() + y * rowBytes, picture.width);
    RowEncoder encoder = MakeRowEncoder(format, picture.width, &survey, dither);
    if (IsPaletteFormat(format)) {
        out.colorMap = ColorMapOf(encoder.table);
        out.exactColours = encoder.table.exact;
    }
    // Rows are written bottom-up, so diffusion also travels from the bottom row upwards. Testing
    // before the decrement lets the unsigned counter stop at row 0 and skips the loop for a height
    // of 0.
    for (uint32_t y = picture.height; y-- > 0;) {
        EncodeRow(encoder, picture.rgb.data() + y * rowBytes, out.data);
        out.rowEnds.push_back(out.data.size());
    }
    EndRows(encoder, out.data);
    // The bytes EndRows appended are counted with the last row, so the row ends cover all of the
    // data; a picture without rows has no end to move.
    if (!out.rowEnds.empty()) out.rowEnds.back() = out.data.size();
    return out;
}
