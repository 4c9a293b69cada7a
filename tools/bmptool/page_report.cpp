// The info command's two outputs: text for a person and JSON for scripts.
#include "tools/bmptool/page_report.h"

#include <nlohmann/json.hpp>

#include "tools/bmptool/page_layout.h"
#include "tools/hostkit/status_text.h"

namespace {

const char* PhotometricName(uint32_t code) {
    switch (code) {
        case KEL_PHOTOMETRIC_WHITE_IS_ZERO: return "WhiteIsZero";
        case KEL_PHOTOMETRIC_BLACK_IS_ZERO: return "BlackIsZero";
        case KEL_PHOTOMETRIC_PALETTE: return "palette";
        case KEL_PHOTOMETRIC_BGR: return "BGR";
        case KEL_PHOTOMETRIC_BGRX: return "BGRX";
        default: return "unknown";
    }
}

// Takes the whole layout because the compression code alone does not tell RLE8 from RLE4; the
// sample size does. An RLE code with another shape, such as 3 samples of 8 bits, gets the general
// wording.
const char* CompressionName(const PageLayout& layout) {
    if (layout.compression == KEL_COMPRESSION_NONE) return "none";
    if (layout.compression != KEL_COMPRESSION_RLE) return "unknown";
    if (layout.samplesPerPixel == 1 && layout.bitsPerSample == 8) return "RLE8";
    if (layout.samplesPerPixel == 1 && layout.bitsPerSample == 4) return "RLE4";
    return "compressed: bitfields, JPEG, PNG or other";
}

const char* OrientationName(uint32_t code) {
    switch (code) {
        case KEL_ORIENTATION_TOP_DOWN: return "rows top-down";
        case KEL_ORIENTATION_BOTTOM_UP: return "rows bottom-up";
        default: return "unknown";
    }
}

// Prints the fraction as stored, such as 300/1. Nothing is divided, so a zero denominator can be
// shown as well.
std::string Ratio(const uint32_t (&ratio)[2]) {
    return std::to_string(ratio[0]) + "/" + std::to_string(ratio[1]);
}

std::string Line(const char* label, const std::string& text) {
    std::string line = "  ";
    line += label;
    // Pads indent and label together to 20 columns so that the values line up. resize also cuts,
    // so a label longer than 18 characters would lose its end.
    line.resize(20, ' ');
    return line + text + "\n";
}

}  // namespace

// A failed reading gives a single line and returns before the tags are looked at, because those
// gathered before a failure may be incomplete.
std::string DescribePage(const LoadedDriver& driver, const std::string& name,
                         const PageReading& reading) {
    if (reading.status != 0) return name + ": " + StatusText(reading.status, driver.module) + "\n";
    const PageLayout layout = LayoutFromTags(reading.tags);
    // Shows the raw number beside its name, so a code that maps to "unknown" can still be
    // identified from the output.
    auto coded = [](uint32_t code, const char* meaning) {
        return std::to_string(code) + " (" + meaning + ")";
    };
    std::string text = name + "\n";
    text += Line("size", std::to_string(layout.width) + " x " + std::to_string(layout.height));
    text += Line("bits per sample", std::to_string(layout.bitsPerSample));
    text += Line("samples/pixel", std::to_string(layout.samplesPerPixel));
    text += Line("photometric", coded(layout.photometric, PhotometricName(layout.photometric)));
    text += Line("compression", coded(layout.compression, CompressionName(layout)));
    text += Line("orientation", coded(layout.orientation, OrientationName(layout.orientation)));
    // The two ratios are read only when hasResolution is set; otherwise the line says "none"
    // instead of showing values that no tag supplied.
    text += Line("resolution", layout.hasResolution ? Ratio(layout.xResolution) + " x " +
                                                          Ratio(layout.yResolution) + " dpi"
                                                    : "none");
    text += Line("colour map", std::to_string(layout.colorMapRun) + " entries");
    text += Line("pixel bytes", std::to_string(reading.dataLength));
    return text;
}

// Uses ordered_json because the plain json type sorts its keys; here they come out in the order
// they are assigned, which keeps name and status in front.
std::string PageJson(const std::string& name, const PageReading& reading) {
    nlohmann::ordered_json out;
    out["name"] = name;
    out["status"] = reading.status;
    if (reading.status != 0) {
        out["error"] = StatusName(reading.status);
    } else {
        out["pageCount"] = reading.pageCount;
        nlohmann::ordered_json tags = nlohmann::ordered_json::array();
        for (const TagEntry& entry : reading.tags) {
            nlohmann::ordered_json tag;
            // A tag whose number could not be determined is kept with a null number, so the array
            // still has one element for each entry in reading.tags.
            tag["tag"] = entry.numberFound ? nlohmann::ordered_json(entry.number) : nullptr;
            tag["type"] = entry.fieldType;
            tag["count"] = entry.count;
            nlohmann::ordered_json values = nlohmann::ordered_json::array();
            if (entry.fieldType == KELT_RATIONAL) {
                // Values are taken two at a time: 300, 1, 72, 1 becomes [300,1],[72,1]. The i + 1
                // bound keeps the second index inside the vector, and a leftover odd value is
                // dropped.
                for (size_t i = 0; i + 1 < entry.values.size(); i += 2)
                    values.push_back({entry.values[i], entry.values[i + 1]});
            } else {
                for (uint32_t value : entry.values) values.push_back(value);
            }
            tag["values"] = std::move(values);
            tags.push_back(std::move(tag));
        }
        out["tags"] = std::move(tags);
        out["dataLength"] = reading.dataLength;
    }
    // An indent of -1 keeps the object on one line. Non-ASCII text is written as UTF-8 rather than
    // escaped, and the replace handler substitutes invalid UTF-8 in a name, where the default
    // handler would throw.
    return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
