// bmptool's commands over a list of documents. Each returns the exit status:
// 0 when every document was handled, 1 when any was refused (the others are
// still handled). Results go to stdout or the output files, refusals to
// stderr (failure_cause.h says how they name their causes).
#pragma once

#include <string>
#include <vector>

#include "tools/bmptool/commands/run.h"

// Prints the description of each of run.names's pages, or with run.json one
// JSON line per name (a refused one's too). A refusal, and a page whose
// uncompressed pixel data is shorter than its header describes, is refused
// on stderr: exit status 1.
int RunInfo(const Run& run);

// Writes each page's delivered bytes to its output file.
int RunRaw(const Run& run);

// Writes each page as a binary PNM to its output file: P4, P5 or P6 as
// SmallestPnmKind (pictures/pnm_writer.h) chooses, or with run.ppm always P6.
int RunToPnm(const Run& run);
