// What `bmptool info` prints for a page: a description for a person, or one
// JSON object per document.
#pragma once

#include <string>

#include "tools/bmptool/page_reader.h"
#include "tools/hostkit/loaded_driver.h"

// Lines describing the page read as name (size, bits per sample, samples per
// pixel, photometric, compression, orientation, resolution, colour map size,
// pixel byte count), or for a refusal the line "name: STATUS (CODE): meaning".
// Ends with a newline.
std::string DescribePage(const LoadedDriver& driver, const std::string& name,
                         const PageReading& reading);

// One line of JSON, no newline: {"name", "status": 0, "pageCount", "tags":
// [{"tag", "type", "count", "values"}], "dataLength"} for a page read, with
// RATIONAL values as [numerator, denominator] pairs; for a refusal
// {"name", "status": CODE, "error": "ERR_..."}.
std::string PageJson(const std::string& name, const PageReading& reading);
