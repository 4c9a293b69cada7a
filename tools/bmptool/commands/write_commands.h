// bmptool's commands that use the format catalogue and write BMP files
// through the driver. Each returns the exit status: 0 when everything was
// done, 1 when anything was refused (the other documents are still
// handled), 2 for a sub-format or compression the catalogue does not offer.
// Lists go to stdout, refusals to stderr.
#pragma once

#include <cstdint>
#include <string>

#include "tools/bmptool/commands/output_job.h"
#include "tools/hostkit/loaded_driver.h"

// Prints the catalogue: each format's name, then one line per sub-format with
// its compressions; with presets also each entry's preset tags.
int RunFormats(const LoadedDriver& driver, bool presets);

struct FromPnmOptions {
    std::string subFormat;  // empty: the smallest entry that holds the picture exactly
    std::string compression = "None";
    uint32_t dpi = 96;
    bool dither = false;   // error diffusion where the entry does not hold the picture
    bool verbose = false;  // a note naming the entry each picture is written as
};

// Converts each PNM or PAM picture to a BMP file of the catalogue entry
// given, or of the smallest offering the compression that holds the
// picture exactly (write_commands.cpp's Smallest). Exit status 2 also when
// no entry that bmptool writes offers the compression.
int RunFromPnm(const LoadedDriver& driver, const OutputJobs& jobs, const FromPnmOptions& options);

// Writes each BMP document the driver reads as a new file.
int RunCopy(const LoadedDriver& driver, const OutputJobs& jobs);
