// bmptool's commands that use the format catalogue and write BMP files
// through the driver. Each returns the exit status: 0 when everything was
// done, 1 when anything was refused (the other documents are still
// handled), 2 for a sub-format or compression the catalogue does not offer.
// Lists go to stdout, refusals to stderr.
#pragma once

#include "tools/bmptool/commands/run.h"

// Prints the catalogue: each format's name, then one line per sub-format with
// its compressions; with run.presets also each entry's preset tags.
int RunFormats(const Run& run);

// Converts each PNM or PAM picture to a BMP file of the catalogue entry
// run.fromPnm gives, or of the smallest offering its compression that holds
// the picture exactly (write_commands.cpp's Smallest). Exit status 2 also
// when no entry that bmptool writes offers the compression.
int RunFromPnm(const Run& run);

// Writes each BMP document the driver reads as a new file.
int RunCopy(const Run& run);
