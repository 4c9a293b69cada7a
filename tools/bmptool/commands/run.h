// One run of bmptool: what main reads from its command line and its
// environment, built once and handed to the command the run names. Nothing
// below the commands reads a setting of its own: a command hands on the part
// each step needs (the documents' access to the driver, the pixel limit, the
// number of threads).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/bmptool/documents/document_access.h"
#include "tools/bmptool/pictures/pixel_limit.h"

// A document name and the file its output goes to.
typedef std::vector<std::pair<std::string, std::string>> OutputJobs;

// What frompnm takes of its own.
struct FromPnmOptions {
    std::string subFormat;  // --subformat; empty: the smallest entry that holds the picture exactly
    std::string compression = "None";  // --compression
    uint32_t dpi = 96;                 // --dpi; 0: no resolution
    bool dither = false;   // --dither: error diffusion where the entry does not hold the picture
    bool verbose = false;  // --verbose: a note naming the entry each picture is written as
};

struct Run {
    DocumentAccess documents;  // the driver, the table every instance is handed, --base
    uint64_t maxPixels = kDefaultMaxPixels;  // --max-pixels or KELBMP_MAX_PIXELS; 0: no limit
    unsigned threads = 1;      // documents converted at once (--jobs)
    std::vector<std::string> names;  // the names the command was given, as typed
    std::string outdir;              // --outdir; empty: NAME OUT
    OutputJobs jobs;                 // each document and its output, for a command that writes
    bool json = false;               // info --json
    bool ppm = false;                // topnm --ppm: P6 whatever the page
    bool presets = false;            // formats --presets
    FromPnmOptions fromPnm;
};
