// The PNM and PAM header parsers, the check that the raster is all there,
// and the block decoder of the binary and plain rasters.
#include "tools/bmptool/pictures/pnm_reader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "tools/bmptool/pictures/pixel_decoder.h"
#include "tools/bmptool/pictures/widest_row.h"
#include "tools/hostkit/decimal_number.h"

namespace {

constexpr size_t kTextBuffer = 64 * 1024;
// The longest PAM key and value held; netpbm holds values of 255 bytes too.
constexpr size_t kLongestPamKey = 16;
constexpr size_t kLongestPamValue = 255;

// White space between the numbers of a PNM header and of a plain raster,
// as netpbm skips it: vertical tab and form feed are not.
bool IsPnmSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// White space inside a PAM header line, as C's isspace has it.
bool IsPamSpace(int c) {
    return IsPnmSpace(c) || c == '\v' || c == '\f';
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
    // Skips a "#" comment to the end of its line (the line end too); false
    // when the text ends first.
    bool SkipComment() {
        for (int c = Get(); c != '\n' && c != '\r'; c = Get())
            if (c < 0) return false;
        return true;
    }
    // Skips white space and "#" comments.
    void SkipSpace() {
        for (int c = Peek(); c >= 0; c = Peek()) {
            if (c == '#')
                SkipComment();
            else if (IsPnmSpace(c))
                ++at;
            else
                return;
        }
    }
    // Reads a number as netpbm does: white space and comments first, then
    // the digits, then the one byte that ends them, whatever it is (a "#"
    // ends them with its comment). False when there are no digits; too
    // large when the number exceeds 32 bits (its digits are then left).
    // cut says where the text ends when it ends instead of that byte, or
    // inside its comment (null otherwise): netpbm refuses such a number, so
    // a plain raster's last sample must end at white space too.
    const char* cut = nullptr;
    bool Number(uint32_t& value, bool& tooLarge) {
        SkipSpace();
        uint64_t number = 0;
        bool any = false;
        tooLarge = false;
        for (int c = Peek(); c >= '0' && c <= '9'; c = Peek()) {
            number = number * 10 + static_cast<uint32_t>(c - '0');
            if (number > 0xFFFFFFFFu) {
                tooLarge = true;
                return false;
            }
            ++at;
            any = true;
        }
        value = static_cast<uint32_t>(number);
        if (!any) return false;
        if (Peek() == '#')
            cut = SkipComment() ? nullptr : "inside the comment after a number";
        else
            cut = Get() < 0 ? "inside a number" : nullptr;
        return true;
    }
    // The bytes up to the end of the line (consumed, not kept), at most
    // limit + 1 of them kept: a line longer than limit is seen as such.
    void Line(std::string& line, size_t limit) {
        line.clear();
        for (int c = Get(); c >= 0 && c != '\n'; c = Get())
            if (line.size() <= limit) line += static_cast<char>(c);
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
    bool tooLarge = false;
    for (size_t i = 0; i < (hasMaxval ? 3u : 2u); ++i)
        if (!text.Number(*fields[i], tooLarge))
            return tooLarge ? "malformed PNM header: a number above 32 bits"
                            : "malformed PNM header";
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

// A PAM number value: decimal digits (a "+" before them allowed) that fit 32
// bits, nothing else.
bool PamNumber(const std::string& value, uint32_t& number) {
    std::string_view digits = value;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    uint64_t n = 0;
    if (!DecimalNumber(digits, UINT32_MAX, n)) return false;
    number = static_cast<uint32_t>(n);
    return true;
}

// Splits a PAM header line into its key (the first word) and its value (the
// rest, without the white space around it); "" or the refusal of a key or
// value longer than bmptool holds.
std::string SplitPamLine(const std::string& line, std::string& key, std::string& value) {
    size_t at = 0;
    while (at < line.size() && IsPamSpace(line[at])) ++at;
    const size_t keyStart = at;
    while (at < line.size() && !IsPamSpace(line[at])) ++at;
    key = line.substr(keyStart, at - keyStart);
    if (key.size() > kLongestPamKey)
        return "malformed PAM header: a key longer than " + std::to_string(kLongestPamKey) +
               " bytes (\"" + key.substr(0, kLongestPamKey) + "...\")";
    while (at < line.size() && IsPamSpace(line[at])) ++at;
    size_t valueEnd = line.size();
    while (valueEnd > at && IsPamSpace(line[valueEnd - 1])) --valueEnd;
    value = line.substr(at, valueEnd - at);
    if (value.size() > kLongestPamValue)
        return "malformed PAM header: the value of " + key + " is longer than " +
               std::to_string(kLongestPamValue) + " bytes";
    return "";
}

// The PAM header as netpbm reads it: the rest of the magic number's line
// ignored, then one key and its value a line, "#" lines and blank lines
// skipped, up to the line whose key is ENDHDR; the raster follows that line.
std::string ReadPamFields(TextReader& text, PnmHeader& header) {
    bool seen[4] = {};
    uint32_t* numbers[] = {&header.width, &header.height, &header.depth, &header.maxval};
    const char* keys[] = {"WIDTH", "HEIGHT", "DEPTH", "MAXVAL"};
    std::string tupleType, line, key, value;
    text.Line(line, 0);
    const size_t longestLine = kLongestPamKey + kLongestPamValue + 64;
    for (;;) {
        if (text.Peek() < 0) return "malformed PAM header: it has no ENDHDR line";
        text.Line(line, longestLine);
        if (!line.empty() && line[0] == '#') continue;
        if (std::string refusal = SplitPamLine(line, key, value); !refusal.empty()) return refusal;
        if (line.size() > longestLine)
            return "malformed PAM header: a line longer than " + std::to_string(longestLine) +
                   " bytes";
        if (key.empty()) continue;
        if (key == "ENDHDR") break;
        if (key == "TUPLTYPE") {
            if (value.empty() || !tupleType.empty())
                return "malformed PAM header: TUPLTYPE must be given once, with a value";
            tupleType = value;
            continue;
        }
        const size_t k = std::find(std::begin(keys), std::end(keys), key) - std::begin(keys);
        if (k == 4) return "malformed PAM header: a line \"" + key + "\"";
        if (seen[k]) return std::string("malformed PAM header: ") + keys[k] + " is given twice";
        if (!PamNumber(value, *numbers[k]))
            return std::string("malformed PAM header: ") + keys[k] + " must be a number below 2^32, not \"" +
                   value + "\"";
        seen[k] = true;
    }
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
        if (tupleType == "BLACKANDWHITE" && header.maxval != 1)
            return "PAM TUPLTYPE BLACKANDWHITE needs MAXVAL 1, not " +
                   std::to_string(header.maxval);
    }
    header.alpha = header.depth == 2 || header.depth == 4;
    return CheckSize(header);
}

// Reads one plain row into raw in the binary form of its kind: PBM's bits
// packed as P4 packs them, other samples one byte each, or two big-endian
// bytes above maxval 255. Returns "" or why not: the text ends (row y of
// the raster), holds something other than a sample, or a sample above
// maxval. PBM's plain samples are single digits, needing no separator. A
// null raw only checks the row.
std::string ReadPlainRow(TextReader& text, const PnmHeader& h, uint32_t y, uint8_t* raw) {
    auto why = [&]() -> std::string {
        text.SkipSpace();
        if (text.Peek() < 0)
            return "the raster ends early: " + std::to_string(y) + " of " +
                   std::to_string(h.height) + " rows";
        return "the plain raster holds something other than a sample at byte " +
               std::to_string(text.Position());
    };
    if (h.blackIsOne) {
        if (raw) std::memset(raw, 0, (size_t{h.width} + 7) / 8);
        for (uint32_t x = 0; x < h.width; ++x) {
            text.SkipSpace();
            const int c = text.Peek();
            if (c != '0' && c != '1') return why();
            text.Get();
            if (c == '1' && raw) raw[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        return "";
    }
    const uint64_t samples = uint64_t{h.width} * h.depth;
    const bool wide = h.maxval > 255;
    for (uint64_t i = 0; i < samples; ++i) {
        uint32_t value = 0;
        bool tooLarge = false;
        if (!text.Number(value, tooLarge) || value > h.maxval)
            return tooLarge || value > h.maxval
                       ? "a sample of " + (tooLarge ? "more than 32 bits" : std::to_string(value)) +
                             " is above maxval " + std::to_string(h.maxval) + " (row " +
                             std::to_string(y) + ")"
                       : why();
        if (text.cut && y + 1 == h.height && i + 1 == samples)
            return std::string("its last sample is cut: the file ends ") + text.cut;
        if (text.cut) return why();
        if (!raw) continue;
        if (wide) {
            raw[2 * i] = static_cast<uint8_t>(value >> 8);
            raw[2 * i + 1] = static_cast<uint8_t>(value);
        } else {
            raw[i] = static_cast<uint8_t>(value);
        }
    }
    return "";
}

// The first sample of a binary row of rawBytes bytes that is above maxval,
// as its value, or -1 when none is; 8-bit samples at maxval 255 and 16-bit
// ones at 65535 cannot be.
int64_t SampleAboveMaxval(const PnmHeader& h, const uint8_t* raw, uint64_t rawBytes) {
    if (h.blackIsOne || h.maxval == 255 || h.maxval == 65535) return -1;
    if (h.maxval > 255) {
        for (uint64_t i = 0; i + 1 < rawBytes; i += 2)
            if (const uint32_t v = uint32_t{raw[i]} << 8 | raw[i + 1]; v > h.maxval) return v;
        return -1;
    }
    for (uint64_t i = 0; i < rawBytes; ++i)
        if (raw[i] > h.maxval) return raw[i];
    return -1;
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
    if (h.blackIsOne) {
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

// Reads count rows of block into rows.raw in the binary form of its kind
// (plain rows parsed into it); false when the source no longer gives what it
// gave at opening.
bool ReadRawBlock(PnmRows& rows, uint32_t block, uint32_t count) {
    const PnmHeader& h = rows.header;
    const size_t rowBytes = static_cast<size_t>(rows.rawRowBytes);
    rows.raw.resize(rowBytes * count);
    if (!h.plain) {
        const uint64_t offset = h.rasterOffset + uint64_t{block} * rows.rowsPerBlock * rowBytes;
        return rows.source.read(offset, rows.raw.data(), rows.raw.size()) == rows.raw.size();
    }
    if (block >= rows.blockStarts.size()) return false;
    TextReader text(rows.source, rows.blockStarts[block]);
    for (uint32_t r = 0; r < count; ++r)
        if (!ReadPlainRow(text, h, block * rows.rowsPerBlock + r, rows.raw.data() + r * rowBytes)
                 .empty())
            return false;
    return true;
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
    rows.rawRowBytes = header.blackIsOne ? (width + 7) / 8 : width * header.depth * bytesPerSample;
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
        // One pass over the text: every sample must be there and within
        // maxval, and each block's start is kept, so that blocks can be read
        // in any order.
        TextReader text(source, header.rasterOffset);
        for (uint32_t y = 0; y < header.height; ++y) {
            if (y % rows.rowsPerBlock == 0) {
                text.SkipSpace();
                rows.blockStarts.push_back(text.Position());
            }
            if (std::string refusal = ReadPlainRow(text, header, y, nullptr); !refusal.empty())
                return refusal;
        }
    }
    // After the scan: a plain raster that is not there is refused as such.
    if (std::string refusal = WidestRowRefusal(width, rgbRow); !refusal.empty()) return refusal;
    rows.scale.resize(size_t{header.maxval} + 1);
    for (uint32_t v = 0; v <= header.maxval; ++v)
        rows.scale[v] = static_cast<uint8_t>((uint64_t{v} * 255 + header.maxval / 2) / header.maxval);
    if (!header.plain && !header.blackIsOne && header.maxval != 255 && header.maxval != 65535) {
        // Binary samples can pass maxval only at other maxvals: the raster
        // is read once through the window to refuse them before any output.
        for (uint32_t block = 0; block < PnmBlockCount(rows); ++block) {
            const uint32_t count = RowsInBlock(rows, block);
            if (!ReadRawBlock(rows, block, count)) return "the raster could not be read";
            for (uint32_t r = 0; r < count; ++r) {
                const int64_t above = SampleAboveMaxval(
                    header, rows.raw.data() + r * static_cast<size_t>(rows.rawRowBytes),
                    rows.rawRowBytes);
                if (above >= 0)
                    return "a sample of " + std::to_string(above) + " is above maxval " +
                           std::to_string(header.maxval) + " (row " +
                           std::to_string(uint64_t{block} * rows.rowsPerBlock + r) + ")";
            }
        }
    }
    return "";
}

uint64_t PnmRowsMemory(const PnmRows& rows) {
    return uint64_t{rows.rowsPerBlock} * (rows.rawRowBytes + uint64_t{rows.header.width} * 3);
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
    if (!ReadRawBlock(rows, block, count)) return 0;
    for (uint32_t r = 0; r < count; ++r)
        BinaryRowToRgb(rows, rows.raw.data() + r * static_cast<size_t>(rows.rawRowBytes),
                       rows.rgb.data() + r * rgbRow);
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
