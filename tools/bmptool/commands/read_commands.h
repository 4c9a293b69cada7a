// bmptool's commands over a list of documents. Each returns the exit status:
// 0 when every document was handled, 1 when any was refused (the others are
// still handled). Results go to stdout or the output files, refusals to
// stderr (failure_cause.h says how they name their causes).
#pragma once

#include <string>
#include <vector>

#include "tools/bmptool/commands/output_job.h"
#include "tools/hostkit/loaded_driver.h"

// Prints each page's description, or with json one JSON line per name (a
// refused one's too). A refusal, and a page whose uncompressed pixel data
// is shorter than its header describes, is refused on stderr: exit status 1.
int RunInfo(const LoadedDriver& driver, const std::vector<std::string>& names, bool json);

// Writes each page's delivered bytes to its output file.
int RunRaw(const LoadedDriver& driver, const OutputJobs& jobs);

// Writes each page as a binary PNM to its output file: P4, P5 or P6 as
// SmallestPnmKind (pictures/pnm_writer.h) chooses, or with colourOnly always P6.
int RunToPnm(const LoadedDriver& driver, const OutputJobs& jobs, bool colourOnly);
