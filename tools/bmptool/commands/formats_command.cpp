// The formats command: the driver's format catalogue listed, and read for
// any command that needs it.
#include "tools/bmptool/commands/formats_command.h"

#include "tools/bmptool/progress.h"
#include "tools/bmptool/refusal.h"
#include "tools/hostkit/status_text.h"

namespace {

// Turns the flat list of catalogue entries into an indented listing. RunFormats first reads the
// catalogue through ReadCatalogueOrRefuse, and a failed read ends the command with 1 before
// anything is listed. The whole listing is gathered in one string and printed once at the end.
void Print(const std::string& text) { WriteMessage(stdout, text); }

std::string PresetText(const KelTagPresetList& presets) {
    std::string text;
    // Bounded by the array's size as well as by count, so a larger count cannot read past entries.
    // Tags 5 and 7 with values 1 and 2 give "5=1 7=2".
    for (uint32_t i = 0; i < presets.count && i < KEL_PRESET_ENTRIES; ++i) {
        if (i) text += ' ';
        text += std::to_string(presets.entries[i].tag);
        text += '=';
        text += std::to_string(presets.entries[i].value);
    }
    return text;
}

}  // namespace

bool ReadCatalogueOrRefuse(const LoadedDriver& driver, Catalogue& catalogue) {
    catalogue = ReadCatalogue(driver);
    if (catalogue.status == 0) return true;
    Refuse("format catalogue", FailedCallText(catalogue.failedStep, catalogue.status, driver.module));
    return false;
}

int RunFormats(const Run& run) {
    Catalogue catalogue;
    if (!ReadCatalogueOrRefuse(*run.documents.driver, catalogue)) return 1;
    std::string text;
    const std::vector<CatalogueEntry>& entries = catalogue.entries;
    // Grouping compares neighbours only, so it relies on the catalogue's order. Entries (A, x, p),
    // (A, x, q), (A, y, p) print A once, then "x: p, q" and "y: p".
    for (size_t first = 0; first < entries.size();) {
        // entries[first, end) are the compressions of one sub-format.
        size_t end = first + 1;
        while (end < entries.size() && entries[end].format == entries[first].format &&
               entries[end].subFormat == entries[first].subFormat)
            ++end;
        if (first == 0 || entries[first - 1].format != entries[first].format)
            text += entries[first].format + "\n";
        text += "  " + entries[first].subFormat + ":";
        for (size_t i = first; i < end; ++i)
            text += (i == first ? " " : ", ") + entries[i].compression;
        text += "\n";
        if (run.presets)
            for (size_t i = first; i < end; ++i)
                text +=
                    "    " + entries[i].compression + ": " + PresetText(entries[i].presets) + "\n";
        first = end;
    }
    Print(text);
    return 0;
}
