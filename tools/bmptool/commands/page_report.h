// What `bmptool info` prints for a page: a description for a person, or one
// JSON object per document, and what it finds wrong with a page the driver
// read (its uncompressed pixel data shorter than its header describes).
#pragma once

#include <cstdint>
#include <string>

#include "tools/bmptool/documents/page_reader.h"
#include "tools/bmptool/pictures/run_length.h"
#include "tools/hostkit/loaded_driver.h"

// What info concludes of one reading.
struct PageFindings {
    std::string refusal;  // the line's text after "NAME: ", or "" for a page read whole
    std::string cause;    // for a driver's refusal: its cause in words (failure_cause.h)
    bool expectedKnown = false;  // uncompressed data, whose length the header fixes
    uint64_t expectedLength = 0;  // RowStride x height, when known
    bool truncated = false;       // fewer bytes delivered than that
};

// The findings of reading name: the driver's refusal with its cause, or for
// a page read, "truncated: N of M pixel bytes" when its uncompressed rows
// came short, or RunLengthTruncation's refusal when runs (the scan of its
// RLE8 or RLE4 data, or null) ended before their end of bitmap (bitfield,
// JPEG and PNG data has no length the header fixes).
PageFindings FindingsOf(const DocumentAccess& access, const std::string& name,
                        const PageReading& reading, const RunLengthScan* runs = nullptr);

// Lines describing the page read as name (size, bits per sample, samples per
// pixel, photometric, compression, orientation, resolution, colour map size,
// pixel byte count, "N of M (truncated)" for a short page). Ends with a
// newline.
std::string DescribePage(const std::string& name, const PageReading& reading,
                         const PageFindings& findings);

// One line of JSON, no newline; tools/bmptool/README.md's "info --json" lists its fields:
// named fields first, then the raw tags with tag and type names. For a
// refusal {"name", "status", "statusName", "error", "cause", "step"}.
std::string PageJson(const std::string& name, const PageReading& reading,
                     const PageFindings& findings);
