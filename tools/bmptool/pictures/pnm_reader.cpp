// The PNM and PAM header parsers, the check that the raster is all there,
// and the block decoder of the binary and plain rasters.
#include "tools/bmptool/pictures/pnm_reader.h"

#include <algorithm>
#include <cstring>

#include "tools/bmptool/pictures/pixel_decoder.h"

namespace {

constexpr size_t kTextBuffer = 64 * 1024;
constexpr size_t kLongestTupleType = 64;

bool IsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Sequential reads of a source through a buffer of its own, for headers and
// plain rasters.
struct TextReader {
    const PnmSource* source = nullptr;
    uint64_t bufferStart = 0;  // source offset of buffer[0]
    size_t at = 0;             // next byte in buffer
    size_t end = 0;            // bytes in buffer
    std::vector<uint8_t> buffer;

    TextReader(const PnmSource& from, uint64_t offset) : source(&from), bufferStart(offset) {}

    uint64_t Position() const { return bufferStart + at; }
    int Peek() {
        if (at == end) {
            bufferStart += end;
            at = end = 0;
            if (buffer.empty()) buffer.resize(kTextBuffer);
            if (bufferStart < source->size)
                end = source->read(bufferStart, buffer.data(),
                                   static_cast<size_t>(std::min<uint64_t>(
                                       kTextBuffer, source->size - bufferStart)));
            if (end == 0) return -1;
        }
        return buffer[at];
    }
    int Get() {
        const int c = Peek();
        if (c >= 0) ++at;
        return c;
    }
    // Skips whitespace and "#" comments (to the end of their line).
    void SkipSpace() {
        for (int c = Peek(); c >= 0; c = Peek()) {
            if (c == '#') {
                while ((c = Peek()) >= 0 && c != '\n' && c != '\r') ++at;
            } else if (IsSpace(c)) {
                ++at;
            } else {
                return;
            }
        }
    }
    // Reads the digits at the position; false when there are none or the
    // number exceeds 32 bits.
    bool Number(uint32_t& value) {
        uint64_t number = 0;
        bool any = false;
        for (int c = Peek(); c >= '0' && c <= '9'; c = Peek()) {
            number = number * 10 + static_cast<uint32_t>(c - '0');
            if (number > 0xFFFFFFFFu) return false;
            ++at;
            any = true;
        }
        value = static_cast<uint32_t>(number);
        return any;
    }
    // A word of non-space bytes, at most limit long; false past that.
    bool Word(std::string& word, size_t limit) {
        word.clear();
        for (int c = Peek(); c >= 0 && !IsSpace(c); c = Peek()) {
            if (word.size() == limit) return false;
            word += static_cast<char>(c);
            ++at;
        }
        return !word.empty();
    }
};

std::string CheckSize(const PnmHeader& header) {
    if (header.maxval == 0 || header.maxval > 65535)
        return "maxval " + std::to_string(header.maxval) + ": samples go up to 65535";
    if (header.width == 0 || header.height == 0)
        return "a picture of " + std::to_string(header.width) + " x " +
               std::to_string(header.height) + " pixels is empty";
    return "";
}

std::string ReadPnmFields(TextReader& text, PnmHeader& header) {
    const char kind = header.magic;
    header.plain = kind <= '3';
    header.blackIsOne = kind == '1' || kind == '4';
    header.depth = kind == '3' || kind == '6' ? 3 : 1;
    header.maxval = 1;
    const bool hasMaxval = !header.blackIsOne;
    uint32_t* fields[] = {&header.width, &header.height, &header.maxval};
    for (size_t i = 0; i < (hasMaxval ? 3u : 2u); ++i) {
        text.SkipSpace();
        if (!text.Number(*fields[i])) return "malformed PNM header";
    }
    if (!IsSpace(text.Get())) return "malformed PNM header";
    header.rasterOffset = text.Position();
    return CheckSize(header);
}

// TUPLTYPE's names: the depth each needs and whether its last sample is
// alpha. PAM's BLACKANDWHITE stores 0 as black, as GRAYSCALE does.
struct TupleType {
    const char* name;
    uint32_t depth;
    bool alpha;
};
constexpr TupleType kTupleTypes[] = {
    {"BLACKANDWHITE", 1, false}, {"GRAYSCALE", 1, false}, {"RGB", 3, false},
    {"BLACKANDWHITE_ALPHA", 2, true}, {"GRAYSCALE_ALPHA", 2, true}, {"RGB_ALPHA", 4, true},
};

std::string ReadPamFields(TextReader& text, PnmHeader& header) {
    if (!IsSpace(text.Get())) return "malformed PAM header";
    bool seen[4] = {};
    uint32_t* numbers[] = {&header.width, &header.height, &header.depth, &header.maxval};
    const char* keys[] = {"WIDTH", "HEIGHT", "DEPTH", "MAXVAL"};
    std::string tupleType, key, word;
    for (;;) {
        text.SkipSpace();
        if (!text.Word(key, 16)) return "malformed PAM header: it has no ENDHDR line";
        if (key == "ENDHDR") break;
        if (key == "TUPLTYPE") {
            while (text.Peek() == ' ' || text.Peek() == '\t') text.Get();
            if (!text.Word(word, kLongestTupleType) || !tupleType.empty())
                return "malformed PAM header: TUPLTYPE must be one word, given once";
            tupleType = word;
            continue;
        }
        const size_t k = std::find(std::begin(keys), std::end(keys), key) - std::begin(keys);
        if (k == 4) return "malformed PAM header: a line \"" + key + "\"";
        while (text.Peek() == ' ' || text.Peek() == '\t') text.Get();
        if (seen[k] || !text.Number(*numbers[k]))
            return std::string("malformed PAM header: ") + keys[k] + " must be a number, given once";
        seen[k] = true;
    }
    // ENDHDR ends its line; the raster follows the newline.
    while (text.Peek() == ' ' || text.Peek() == '\t' || text.Peek() == '\r') text.Get();
    if (text.Get() != '\n') return "malformed PAM header: ENDHDR must end its line";
    for (size_t k = 0; k < 4; ++k)
        if (!seen[k]) return std::string("malformed PAM header: it has no ") + keys[k];
    header.rasterOffset = text.Position();
    if (header.depth < 1 || header.depth > 4)
        return "PAM DEPTH " + std::to_string(header.depth) + ": only 1 to 4 samples are read";
    if (!tupleType.empty()) {
        const TupleType* known = nullptr;
        for (const TupleType& t : kTupleTypes)
            if (tupleType == t.name) known = &t;
        if (!known)
            return "PAM TUPLTYPE " + tupleType +
                   ": only BLACKANDWHITE, GRAYSCALE and RGB (and their _ALPHA forms) are read";
        if (known->depth != header.depth)
            return "PAM TUPLTYPE " + tupleType + " needs DEPTH " + std::to_string(known->depth) +
                   ", not " + std::to_string(header.depth);
    }
    header.alpha = header.depth == 2 || header.depth == 4;
    return CheckSize(header);
}

// Reads one plain sample; false at the end of the text or at anything
// else than a sample. PBM's plain samples are single digits, needing no
// separator.
bool PlainSample(TextReader& text, bool bits, uint32_t& value) {
    text.SkipSpace();
    if (bits) {
        const int c = text.Peek();
        if (c != '0' && c != '1') return false;
        text.Get();
        value = static_cast<uint32_t>(c - '0');
        return true;
    }
    return text.Number(value);
}

// Turns a row of samples into 8-bit RGB.
template <typename Sample>
void SamplesToRgb(const PnmRows& rows, Sample sample, uint8_t* rgb) {
    const PnmHeader& h = rows.header;
    const uint32_t top = h.maxval;
    const uint8_t* scale = rows.scale.data();
    auto scaled = [&](uint64_t i) {
        const uint32_t v = sample(i);
        return scale[v < top ? v : top];
    };
    const bool colour = h.depth >= 3;
    for (uint64_t x = 0, i = 0; x < h.width; ++x, i += h.depth) {
        if (colour) {
            rgb[0] = scaled(i);
            rgb[1] = scaled(i + 1);
            rgb[2] = scaled(i + 2);
        } else {
            const uint8_t grey = scaled(i);
            rgb[0] = rgb[1] = rgb[2] = h.blackIsOne ? static_cast<uint8_t>(255 - grey) : grey;
        }
        rgb += 3;
    }
}

void BinaryRowToRgb(const PnmRows& rows, const uint8_t* raw, uint8_t* rgb) {
    const PnmHeader& h = rows.header;
    if (h.magic == '4') {
        for (uint32_t x = 0; x < h.width; ++x, rgb += 3)
            rgb[0] = rgb[1] = rgb[2] = (raw[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
        return;
    }
    if (h.maxval == 255 && h.depth == 3) {  // the common PPM: its bytes as they are
        std::memcpy(rgb, raw, size_t{h.width} * 3);
        return;
    }
    if (h.maxval > 255)
        SamplesToRgb(rows, [&](uint64_t i) { return uint32_t{raw[2 * i]} << 8 | raw[2 * i + 1]; },
                     rgb);
    else
        SamplesToRgb(rows, [&](uint64_t i) { return uint32_t{raw[i]}; }, rgb);
}

uint32_t RowsInBlock(const PnmRows& rows, uint32_t block) {
    const uint64_t first = uint64_t{block} * rows.rowsPerBlock;
    return static_cast<uint32_t>(std::min<uint64_t>(rows.rowsPerBlock, rows.header.height - first));
}

}  // namespace

std::string ReadPnmHeader(const PnmSource& source, PnmHeader& header) {
    header = PnmHeader{};
    TextReader text(source, 0);
    const int p = text.Get();
    const int kind = text.Get();
    if (p != 'P' || kind < '1' || kind > '7')
        return "not a PNM or PAM picture (P1 to P7 are read)";
    header.magic = static_cast<char>(kind);
    return kind == '7' ? ReadPamFields(text, header) : ReadPnmFields(text, header);
}

std::string OpenPnmRows(const PnmSource& source, const PnmHeader& header, PnmRows& rows) {
    rows = PnmRows{};
    rows.source = source;
    rows.header = header;
    const uint64_t width = header.width;
    const uint64_t rgbRow = width * 3;
    const uint64_t bytesPerSample = header.maxval > 255 ? 2 : 1;
    rows.rawRowBytes = header.magic == '4' ? (width + 7) / 8
                                           : width * header.depth * bytesPerSample;
    if (!header.plain) {
        const uint64_t available =
            source.size > header.rasterOffset ? source.size - header.rasterOffset : 0;
        if (header.height > available / rows.rawRowBytes) {
            const bool fits = rows.rawRowBytes <= UINT64_MAX / header.height;
            return "the raster ends early: " + std::to_string(available) + " of " +
                   (fits ? std::to_string(rows.rawRowBytes * header.height)
                         : "more than " + std::to_string(UINT64_MAX)) +
                   " bytes";
        }
    }
    rows.rowsPerBlock = static_cast<uint32_t>(
        std::clamp<uint64_t>(kPnmWindowBytes / std::max(rgbRow, rows.rawRowBytes), 1,
                             header.height));
    if (header.plain) {
        // One pass over the text: every sample must be there, and each
        // block's start is kept, so that blocks can be read in any order.
        TextReader text(source, header.rasterOffset);
        const uint64_t samples = width * header.depth;
        uint32_t value = 0;
        for (uint32_t y = 0; y < header.height; ++y) {
            if (y % rows.rowsPerBlock == 0) {
                text.SkipSpace();
                rows.blockStarts.push_back(text.Position());
            }
            for (uint64_t i = 0; i < samples; ++i) {
                if (!PlainSample(text, header.blackIsOne, value)) {
                    text.SkipSpace();
                    if (text.Peek() < 0)
                        return "the raster ends early: " + std::to_string(y) + " of " +
                               std::to_string(header.height) + " rows";
                    return "the plain raster holds something other than a sample at byte " +
                           std::to_string(text.Position());
                }
            }
        }
    }
    // After the scan: a plain raster that is not there is refused as such.
    if (rgbRow > kPnmWidestRow)
        return "a row of " + std::to_string(width) + " pixels is wider than bmptool holds";
    rows.scale.resize(size_t{header.maxval} + 1);
    for (uint32_t v = 0; v <= header.maxval; ++v)
        rows.scale[v] = static_cast<uint8_t>((uint64_t{v} * 255 + header.maxval / 2) / header.maxval);
    return "";
}

uint32_t PnmBlockCount(const PnmRows& rows) {
    return static_cast<uint32_t>((uint64_t{rows.header.height} + rows.rowsPerBlock - 1) /
                                 rows.rowsPerBlock);
}

uint32_t ReadPnmBlock(PnmRows& rows, uint32_t block) {
    const PnmHeader& h = rows.header;
    const uint32_t count = RowsInBlock(rows, block);
    const size_t rgbRow = size_t{h.width} * 3;
    rows.rgb.resize(rgbRow * count);
    if (!h.plain) {
        const size_t bytes = static_cast<size_t>(rows.rawRowBytes) * count;
        rows.raw.resize(bytes);
        const uint64_t offset =
            h.rasterOffset + uint64_t{block} * rows.rowsPerBlock * rows.rawRowBytes;
        if (rows.source.read(offset, rows.raw.data(), bytes) != bytes) return 0;
        for (uint32_t r = 0; r < count; ++r)
            BinaryRowToRgb(rows, rows.raw.data() + r * static_cast<size_t>(rows.rawRowBytes),
                           rows.rgb.data() + r * rgbRow);
        return count;
    }
    if (block >= rows.blockStarts.size()) return 0;
    TextReader text(rows.source, rows.blockStarts[block]);
    rows.samples.resize(static_cast<size_t>(uint64_t{h.width} * h.depth));
    for (uint32_t r = 0; r < count; ++r) {
        for (uint32_t& value : rows.samples)
            if (!PlainSample(text, h.blackIsOne, value)) return 0;
        SamplesToRgb(rows, [&](uint64_t i) { return rows.samples[static_cast<size_t>(i)]; },
                     rows.rgb.data() + r * rgbRow);
    }
    return count;
}

bool ForEachPnmRow(PnmRows& rows, bool topDown,
                   const std::function<bool(const uint8_t* rgb)>& take) {
    const uint32_t blocks = PnmBlockCount(rows);
    const size_t rgbRow = size_t{rows.header.width} * 3;
    for (uint32_t n = 0; n < blocks; ++n) {
        const uint32_t block = topDown ? n : blocks - 1 - n;
        const uint32_t count = ReadPnmBlock(rows, block);
        if (count == 0) return false;
        for (uint32_t r = 0; r < count; ++r)
            if (!take(rows.rgb.data() + (topDown ? r : count - 1 - r) * rgbRow)) return false;
    }
    return true;
}

PnmReading ReadPnm(std::span<const uint8_t> bytes) {
    PnmReading reading;
    PnmSource source;
    source.size = bytes.size();
    source.read = [bytes](uint64_t offset, uint8_t* into, size_t count) -> size_t {
        if (offset >= bytes.size()) return 0;
        const size_t n = std::min<size_t>(count, bytes.size() - static_cast<size_t>(offset));
        std::memcpy(into, bytes.data() + offset, n);
        return n;
    };
    PnmHeader header;
    reading.refusal = ReadPnmHeader(source, header);
    if (!reading.refusal.empty()) return reading;
    const uint64_t pixels = uint64_t{header.width} * header.height;
    if (pixels > kMaxDecodePixels) {
        reading.refusal = "a picture of " + std::to_string(header.width) + " x " +
                          std::to_string(header.height) + " pixels is too large to convert";
        return reading;
    }
    PnmRows rows;
    reading.refusal = OpenPnmRows(source, header, rows);
    if (!reading.refusal.empty()) return reading;
    RgbPicture& picture = reading.picture;
    picture.width = header.width;
    picture.height = header.height;
    picture.rgb.reserve(static_cast<size_t>(pixels) * 3);
    const size_t rgbRow = size_t{header.width} * 3;
    if (!ForEachPnmRow(rows, true, [&](const uint8_t* rgb) {
            picture.rgb.insert(picture.rgb.end(), rgb, rgb + rgbRow);
            return true;
        })) {
        reading.refusal = "the picture could not be read again";
        picture = RgbPicture{};
    }
    return reading;
}
