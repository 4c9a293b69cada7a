// The driver's entries in the host's format catalogue, as bmptool lists them
// and as frompnm picks the one to write with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/hostkit/loaded_driver.h"

struct CatalogueEntry {
    std::string name;  // as the catalogue gives it: "Windows Bitmap (*.BMP) - 8 bit Palette - RLE"
    std::string format;       // the text before the first " - "
    std::string subFormat;    // the text between the first and the last " - "
    std::string compression;  // the text after the last " - "
    KelFormatChoice choice{};
    KelTagPresetList presets{};
};

struct Catalogue {
    int32_t status = 0;      // 0, or the status of the call that failed
    std::string failedStep;  // that call's name
    std::vector<CatalogueEntry> entries;
};

// Every entry through KelBmpGetFormatCount and KelBmpGetFormatName: its name,
// its choice and the presets the driver's callback gives for it. status is
// 0, or KelBmpGetFormatCount's nonzero result, or ERR_NOT_AVAILABLE when it
// counts no entries (also what a tag library too old for the driver gives),
// or the status of the KelBmpGetFormatName call that failed; the entries
// read before a failure are kept.
Catalogue ReadCatalogue(const LoadedDriver& driver);

// The entry of that sub-format and compression, names compared without
// regard to ASCII letter case; null when there is none.
const CatalogueEntry* FindCatalogueEntry(const Catalogue& catalogue, std::string_view subFormat,
                                         std::string_view compression);

// The value the presets give tag, or false when they give none.
bool PresetValue(const KelTagPresetList& presets, uint32_t tag, uint32_t& value);
