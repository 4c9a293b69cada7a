// Reading the catalogue through the driver's entry table, entry by entry.
#include "tools/bmptool/documents/catalogue_entries.h"

#include "tools/hostkit/text_conversion.h"

namespace {

// Reads the driver's format table into a Catalogue and answers lookups in it. ReadCatalogue asks
// for the count, then fetches entries by number, and SplitName cuts each full name into the parts
// that FindCatalogueEntry compares. A failing call ends the reading with its status and step
// recorded beside the entries already gathered.
constexpr uint32_t kNameUnits = 1024;
constexpr std::string_view kSeparator = " - ";

// In "Windows Bitmap (*.BMP) - 8 bit Palette - RLE" the separators stand at 22 and 38, so the
// sub-format is the 13 characters from 25 and the compression starts at 41. With fewer than two
// separators the whole name becomes the sub-format and the other parts stay empty.
void SplitName(CatalogueEntry& entry) {
    const size_t first = entry.name.find(kSeparator);
    const size_t last = entry.name.rfind(kSeparator);
    if (first == std::string::npos || first == last) {
        entry.subFormat = entry.name;
        return;
    }
    entry.format = entry.name.substr(0, first);
    entry.subFormat =
        entry.name.substr(first + kSeparator.size(), last - first - kSeparator.size());
    entry.compression = entry.name.substr(last + kSeparator.size());
}

}  // namespace

Catalogue ReadCatalogue(const LoadedDriver& driver) {
    Catalogue catalogue;
    uint16_t count = 0;
    const int32_t counted =
        driver.GetFormatCount()(0, 0, &count);
    if (counted != 0 || count == 0) {
        catalogue.status = counted != 0 ? counted : ERR_NOT_AVAILABLE;
        catalogue.failedStep = "KelBmpGetFormatCount";
        return catalogue;
    }
    auto name = driver.GetFormatName();
    for (uint32_t number = 0; number < count; ++number) {
        CatalogueEntry entry;
        std::vector<char> text(kNameUnits, '\0');
        if (int32_t status =
                name(number, text.data(), kNameUnits, &entry.choice, &entry.presets)) {
            catalogue.status = status;
            catalogue.failedStep = "KelBmpGetFormatName(" + std::to_string(number) + ")";
            return catalogue;
        }
        entry.name = text.data();
        SplitName(entry);
        catalogue.entries.push_back(std::move(entry));
    }
    return catalogue;
}

// The pointer leads into catalogue.entries, so it holds only while that vector lives unchanged.
const CatalogueEntry* FindCatalogueEntry(const Catalogue& catalogue, std::string_view subFormat,
                                         std::string_view compression) {
    for (const CatalogueEntry& entry : catalogue.entries)
        if (SameAsciiText(entry.subFormat, subFormat) &&
            SameAsciiText(entry.compression, compression))
            return &entry;
    return nullptr;
}

bool PresetValue(const KelTagPresetList& presets, uint32_t tag, uint32_t& value) {
    // The second bound keeps a larger count from reading past the array; the first match wins.
    for (uint32_t i = 0; i < presets.count && i < KEL_PRESET_ENTRIES; ++i) {
        if (presets.entries[i].tag == tag) {
            value = presets.entries[i].value;
            return true;
        }
    }
    return false;
}
