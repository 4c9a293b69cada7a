// The info command's two outputs: text for a person and JSON for scripts.
#include "tools/bmptool/commands/page_report.h"

#include <nlohmann/json.hpp>

#include "tools/bmptool/documents/failure_cause.h"
#include "tools/bmptool/pictures/page_layout.h"
#include "tools/hostkit/status_text.h"

namespace {

// The ordered variant prints keys in the order they were first assigned, so the order of the
// assignments below is the order of the fields in the output.
typedef nlohmann::ordered_json Json;

struct CodeName {
    uint32_t code;
    const char* name;
};

// A code with no row here still reaches both outputs as its number, with "unknown" for its name.
constexpr CodeName kPhotometricNames[] = {
    {KEL_PHOTOMETRIC_WHITE_IS_ZERO, "WhiteIsZero"},
    {KEL_PHOTOMETRIC_BLACK_IS_ZERO, "BlackIsZero"},
    {KEL_PHOTOMETRIC_PALETTE, "palette"},
    {KEL_PHOTOMETRIC_BGR, "BGR"},
    {KEL_PHOTOMETRIC_BGRX, "BGRX"},
};

// Only the JSON reads this table. DescribePage words the same two codes itself, so a further
// orientation has to be added in both places.
constexpr CodeName kOrientationNames[] = {
    {KEL_ORIENTATION_TOP_DOWN, "top-down"},
    {KEL_ORIENTATION_BOTTOM_UP, "bottom-up"},
};

// The tags a page read can carry, by the names TIFF and the host give them.
constexpr CodeName kTagNames[] = {
    {TAG_IMAGE_WIDTH, "ImageWidth"},
    {TAG_IMAGE_LENGTH, "ImageLength"},
    {TAG_BITS_PER_SAMPLE, "BitsPerSample"},
    {TAG_COMPRESSION, "Compression"},
    {TAG_PHOTOMETRIC, "PhotometricInterpretation"},
    {TAG_ORIENTATION, "Orientation"},
    {TAG_SAMPLES_PER_PIXEL, "SamplesPerPixel"},
    {TAG_X_RESOLUTION, "XResolution"},
    {TAG_Y_RESOLUTION, "YResolution"},
    {TAG_COLOR_MAP, "ColorMap"},
    {TAG_COLOR_MAP_RUN, "ColorMapRun"},
    {TAG_FILE_NAME, "FileName"},
    {TAG_FILE_FORMAT, "FileFormat"},
};

constexpr CodeName kTypeNames[] = {
    {KELT_ASCII, "ASCII"},       {KELT_SHORT, "SHORT"},     {KELT_LONG, "LONG"},
    {KELT_RATIONAL, "RATIONAL"}, {KELT_UNICODE, "UNICODE"},
};

// The array's size is deduced, so a table can grow without a count to keep in step. The caller
// picks the fallback: "unknown" for text, or null where TagsJson turns it into a JSON null.
template <size_t N>
const char* NameOf(const CodeName (&table)[N], uint32_t code, const char* otherwise) {
    for (const CodeName& row : table)
        if (row.code == code) return row.name;
    return otherwise;
}

// The RLE code alone does not tell which compression it is, so the sample layout decides: one
// sample of 8 bits is RLE8, one of 4 bits is RLE4, and any other layout, such as 3 samples of 8
// bits, gets the general wording.
const char* CompressionName(const PageTags& layout) {
    if (layout.compression == KEL_COMPRESSION_NONE) return "none";
    if (layout.compression != KEL_COMPRESSION_RLE) return "unknown";
    if (layout.samplesPerPixel == 1 && layout.bitsPerSample == 8) return "RLE8";
    if (layout.samplesPerPixel == 1 && layout.bitsPerSample == 4) return "RLE4";
    return "compressed: bitfields, JPEG, PNG or other";
}

// The fraction is printed as stored, neither reduced nor divided, so a zero denominator is
// harmless here.
std::string Ratio(const uint32_t (&ratio)[2]) {
    return std::to_string(ratio[0]) + "/" + std::to_string(ratio[1]);
}

// A resolution as a number of dots per inch: whole when it is one.
Json Resolution(const uint32_t (&ratio)[2]) {
    // This must come before the remainder below, which is undefined for a zero denominator.
    if (ratio[1] == 0) return nullptr;
    if (ratio[0] % ratio[1] == 0) return ratio[0] / ratio[1];
    // The cast keeps the fraction: 193/2 gives 96.5, where integer division would give 96.
    return static_cast<double>(ratio[0]) / ratio[1];
}

std::string Line(const char* label, const std::string& text) {
    std::string line = "  ";
    line += label;
    // Pads the indent and label to 20 columns so the values line up. A label of more than 18
    // characters would be cut, not overflow.
    line.resize(20, ' ');
    return line + text + "\n";
}

// The name must not be null, since a string is built from it; callers pass "unknown" as NameOf's
// fallback.
Json Coded(uint32_t code, const char* name) {
    Json value;
    value["code"] = code;
    value["name"] = name;
    return value;
}

Json TagsJson(const std::vector<TagEntry>& entries) {
    // Starting from an array makes an empty list print as [] and not null.
    Json tags = Json::array();
    for (const TagEntry& entry : entries) {
        Json tag;
        tag["tag"] = entry.numberFound ? Json(entry.number) : nullptr;
        // An entry whose number was not found keeps its place in the list, with null for both tag
        // and name.
        const char* name = entry.numberFound ? NameOf(kTagNames, entry.number, nullptr) : nullptr;
        tag["name"] = name ? Json(name) : nullptr;
        tag["type"] = entry.fieldType;
        const char* typeName = NameOf(kTypeNames, entry.fieldType, nullptr);
        tag["typeName"] = typeName ? Json(typeName) : nullptr;
        tag["count"] = entry.count;
        Json values = Json::array();
        if (entry.fieldType == KELT_RATIONAL) {
            // Rationals are stored flat as numerator then denominator, so 96, 1, 72, 1 becomes
            // [[96,1],[72,1]]. The bound i + 1 leaves out an unpaired last value.
            for (size_t i = 0; i + 1 < entry.values.size(); i += 2)
                values.push_back({entry.values[i], entry.values[i + 1]});
        } else {
            for (uint32_t value : entry.values) values.push_back(value);
        }
        tag["values"] = std::move(values);
        tags.push_back(std::move(tag));
    }
    return tags;
}

}  // namespace

PageFindings FindingsOf(const DocumentAccess& access, const std::string& name,
                        const PageReading& reading, const RunLengthScan* runs) {
    PageFindings findings;
    // A refused reading is settled first, so its tags and byte count are never judged as a page's.
    if (reading.status != 0) {
        findings.cause = ReadingCause(access, name, reading);
        findings.refusal = ReadingRefusal(access, name, reading);
        return findings;
    }
    // Here expectedKnown stays false, so DescribePage prints "(truncated)" without a total.
    if (runs && !RunLengthWhole(*runs)) {
        findings.truncated = true;
        findings.refusal = RunLengthTruncation(*runs);
        return findings;
    }
    const PageTags layout = PageTagsFrom(reading.tags);
    // RowBytes returning UINT64_MAX counts as no known length, so such a page is not compared at
    // all.
    findings.expectedKnown =
        layout.compression == KEL_COMPRESSION_NONE && RowBytes(layout) != UINT64_MAX;
    if (!findings.expectedKnown) return findings;
    findings.expectedLength = RowBytes(layout);
    // Only a shortage counts; surplus bytes pass. With 400 expected and 300 delivered, the refusal
    // reads "truncated: 300 of 400 pixel bytes".
    findings.truncated = reading.dataLength < findings.expectedLength;
    if (findings.truncated)
        findings.refusal = "truncated: " + std::to_string(reading.dataLength) + " of " +
                           std::to_string(findings.expectedLength) + " pixel bytes";
    return findings;
}

// Meant for a reading of status 0, as RunInfo calls it; the status is not checked here.
std::string DescribePage(const std::string& name, const PageReading& reading,
                         const PageFindings& findings) {
    const PageTags layout = PageTagsFrom(reading.tags);
    auto coded = [](uint32_t code, const char* meaning) {
        return std::to_string(code) + " (" + meaning + ")";
    };
    std::string text = name + "\n";
    text += Line("size", std::to_string(layout.width) + " x " + std::to_string(layout.height));
    text += Line("bits per sample", std::to_string(layout.bitsPerSample));
    text += Line("samples/pixel", std::to_string(layout.samplesPerPixel));
    text += Line("photometric",
                 coded(layout.photometric, NameOf(kPhotometricNames, layout.photometric, "unknown")));
    text += Line("compression", coded(layout.compression, CompressionName(layout)));
    text += Line("orientation",
                 coded(layout.orientation,
                       layout.orientation == KEL_ORIENTATION_TOP_DOWN    ? "rows top-down"
                       : layout.orientation == KEL_ORIENTATION_BOTTOM_UP ? "rows bottom-up"
                                                                         : "unknown"));
    text += Line("resolution", layout.hasResolution ? Ratio(layout.xResolution) + " x " +
                                                          Ratio(layout.yResolution) + " dpi"
                                                    : "none");
    text += Line("colour map", std::to_string(layout.colorMapRun) + " entries");
    // The total appears only when the header fixes it: "300 of 400 (truncated)", "300 (truncated)"
    // for run-length data cut short, or plain "400".
    text += Line("pixel bytes",
                 std::to_string(reading.dataLength) +
                     (findings.truncated && findings.expectedKnown
                          ? " of " + std::to_string(findings.expectedLength) + " (truncated)"
                          : findings.truncated ? " (truncated)" : ""));
    return text;
}

// Unlike DescribePage, this also serves refused readings, whose object ends after the step that
// failed.
std::string PageJson(const std::string& name, const PageReading& reading,
                     const PageFindings& findings) {
    Json out;
    out["name"] = name;
    out["status"] = reading.status;
    out["statusName"] = StatusName(reading.status);
    if (reading.status != 0) {
        out["error"] = StatusMeaning(reading.status);
        out["cause"] = findings.cause;
        out["step"] = reading.failedStep;
    } else {
        const PageTags layout = PageTagsFrom(reading.tags);
        out["pageCount"] = reading.pageCount;
        out["width"] = layout.width;
        out["height"] = layout.height;
        out["bitsPerSample"] = layout.bitsPerSample;
        out["samplesPerPixel"] = layout.samplesPerPixel;
        out["compression"] = Coded(layout.compression, CompressionName(layout));
        out["photometric"] =
            Coded(layout.photometric, NameOf(kPhotometricNames, layout.photometric, "unknown"));
        out["orientation"] =
            Coded(layout.orientation, NameOf(kOrientationNames, layout.orientation, "unknown"));
        out["xResolution"] = layout.hasResolution ? Resolution(layout.xResolution) : nullptr;
        out["yResolution"] = layout.hasResolution ? Resolution(layout.yResolution) : nullptr;
        out["colours"] = layout.colorMapRun;
        out["dataLength"] = reading.dataLength;
        // Null tells a script that the length is not known, which a 0 would not.
        out["expectedDataLength"] = findings.expectedKnown ? Json(findings.expectedLength) : nullptr;
        out["truncated"] = findings.truncated;
        // The key is present only for a truncated page, so in either branch "error" marks a
        // document that was refused.
        if (findings.truncated) out["error"] = findings.refusal;
        out["tags"] = TagsJson(reading.tags);
    }
    // An indent of -1 keeps the object on one line, and UTF-8 text is left unescaped. The replace
    // handler puts U+FFFD for invalid UTF-8, for instance in a file name, where the default
    // handler would throw.
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}
