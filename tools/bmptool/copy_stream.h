// bmptool copy of one document: the page read and written at once, rows
// passing from the driver's reads to its writes a few at a time, so a
// bottom-up page (the writer's own row order) costs the same memory at any
// size; its run-length data passes through as read. Top-down pages (whose
// rows must be turned) and copies to standard output are held whole.
#pragma once

#include <string>

#include "tools/hostkit/loaded_driver.h"

// Copies document name into the file written (the temporary of path, which
// messages name); "" or the reason it was not copied: the driver's refusal
// to read, "cannot copy: ..." (page_copy.h's refusals), or path's writing
// failure. A note on a widened depth goes to standard error.
std::string CopyDocument(const LoadedDriver& driver, const std::string& name,
                         const std::string& path, const std::string& written);
