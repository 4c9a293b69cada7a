// The room an output needs, asked of its disk before the first byte: an
// output whose size is known in advance (a PNM, an uncompressed BMP, a row
// spool) is refused when the disk that would hold it has less free space,
// rather than filling the disk and failing at its end.
#pragma once

#include <cstdint>
#include <string>

struct Output;

// "" or the refusal "its output needs N bytes, and the disk of FOLDER has M
// free", for bytes written to output: a local file in its target's folder,
// standard output with spooled in the temporary folder (else it takes any
// size), a name the driver resolves itself never refused. When the disk
// cannot be asked, nothing is refused.
std::string CheckFreeSpace(const Output& output, bool spooled, uint64_t bytes);

// The same for a file in the temporary folder (a row spool).
std::string CheckTemporarySpace(uint64_t bytes, const char* what);
