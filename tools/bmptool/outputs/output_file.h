// A file that bmptool writes itself (raw bytes, PNM pictures) piece by piece
// through one buffer of its own: appended in order, or at offsets for a
// picture whose rows arrive bottom row first. Where the bytes go is the
// output's (output.h): standard output takes appends as they come, output
// at offsets goes to the output's spool. The record owns the file: its
// destructor closes it (committing or abandoning the output is the output
// owner's), and it keeps the system's error of its first failed call for
// the refusal (outputs/output_refusal.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/bmptool/outputs/output.h"

struct OutputFile {
    FILE* file = nullptr;           // unbuffered: buffer is the only buffer, so
                                    // every short write is seen where it happens
    std::vector<uint8_t> buffer;    // appended bytes not yet written
    bool failed = false;            // a write failed or an interruption came
    DWORD systemError = 0;          // of the first call that failed; 0: none known

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();
};

// Opens the file of output into out (new) for writing, replacing it;
// positioned when bytes will be written at offsets. False when it cannot be
// opened.
bool OpenOutput(Output& output, bool positioned, OutputFile& out);

// Writes count bytes at offset (positioned outputs) or after what was
// written; false (and failed set) on a write error or an interruption.
bool WriteOutputAt(OutputFile& out, uint64_t offset, const uint8_t* bytes, size_t count);
bool AppendOutput(OutputFile& out, const uint8_t* bytes, size_t count);

// Flushes and closes the file; false when any write failed.
bool CloseOutput(OutputFile& out);
