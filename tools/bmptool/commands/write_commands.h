// bmptool's commands that write BMP files through the driver. Each returns
// the exit status: 0 when everything was done, 1 when anything was refused
// (the other documents are still handled), 2 for a sub-format or
// compression the catalogue does not offer. Refusals go to stderr.
#pragma once

#include "tools/bmptool/commands/run.h"

// Converts each PNM or PAM picture to a BMP file of the catalogue entry
// run.fromPnm gives, or of the smallest offering its compression that holds
// the picture exactly (write_commands.cpp's Smallest). Exit status 2 also
// when no entry that bmptool writes offers the compression.
int RunFromPnm(const Run& run);

// Writes each BMP document the driver reads as a new file.
int RunCopy(const Run& run);
