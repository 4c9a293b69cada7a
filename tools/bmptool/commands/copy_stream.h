// bmptool copy of one document: the page read and written at once, rows
// passing from the driver's reads to its writes a few at a time, so a
// bottom-up page (the writer's own row order) costs the same memory at any
// size; its run-length data passes through as read. The rows of a top-down
// page are turned through a row spool file (spool_file.h), and a copy to
// standard output is written to a spool file first, so every copy's memory
// is bounded by its widest row, not by the picture.
#pragma once

#include <string>

#include "tools/bmptool/commands/run.h"
#include "tools/bmptool/outputs/output.h"

// Copies document name into output's document; "" or the reason it was not
// copied: the driver's refusal to read, "cannot copy: ..." (page_copy.h's
// refusals), or the output's writing failure. A note on a widened depth
// goes to standard error.
std::string CopyDocument(const Run& run, const std::string& name, Output& output);
