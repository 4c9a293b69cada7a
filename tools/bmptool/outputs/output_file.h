// A file that bmptool writes itself (raw bytes, PPM pictures) piece by piece
// through one buffer of its own: appended in order, or at offsets for a
// picture whose rows arrive bottom row first. Standard output takes appends
// as they come; output at offsets goes to a spool file in the temporary
// folder first, copied to standard output when complete.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct OutputFile {
    FILE* file = nullptr;           // unbuffered: buffer is the only buffer, so
                                    // every short write is seen where it happens
    std::vector<uint8_t> buffer;    // appended bytes not yet written
    bool toStandardOutput = false;  // the bytes end up on standard output
    std::wstring spool;             // the spool file's name, or empty
    bool failed = false;            // a write failed or an interruption came
};

// Opens path (UTF-8, or a name of standard output) for writing, replacing
// it; positioned when bytes will be written at offsets. False when it cannot
// be opened.
bool OpenOutput(const std::string& path, bool positioned, OutputFile& out);

// Writes count bytes at offset (positioned outputs) or after what was
// written; false (and failed set) on a write error or an interruption.
bool WriteOutputAt(OutputFile& out, uint64_t offset, const uint8_t* bytes, size_t count);
bool AppendOutput(OutputFile& out, const uint8_t* bytes, size_t count);

// Flushes and closes the output (copying a spool to standard output);
// false when any write failed. The caller removes a failed file.
bool CloseOutput(OutputFile& out);
