// The formats command, and the format catalogue as every command reads it.
#pragma once

#include "tools/bmptool/commands/run.h"
#include "tools/bmptool/documents/catalogue_entries.h"

// Prints the catalogue: each format's name, then one line per sub-format with
// its compressions; with run.presets also each entry's preset tags. Exit
// status 0, or 1 when the catalogue could not be read.
int RunFormats(const Run& run);

// Reads the driver's catalogue into catalogue; false after refusing it
// ("bmptool: format catalogue: ..." with the failed call) when a call
// failed.
bool ReadCatalogueOrRefuse(const LoadedDriver& driver, Catalogue& catalogue);
