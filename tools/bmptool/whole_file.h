// Whole-file reads and writes of bmptool's own files (PNM pictures in, raw
// bytes and PPM pictures out) under UTF-8 names, where a standard stream's
// name (standard_names.h) means that stream. Documents the driver reads or
// writes never go through here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Writes bytes to the file at path (UTF-8), replacing it, or to standard
// output. Returns true when every byte was written and the file closed (the
// output flushed); a failed or interrupted write removes the file.
bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes);

// Reads the whole file at path (UTF-8), or all of standard input, into
// bytes. Returns false when it cannot be opened or read, or its bytes do not
// fit in memory.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

// Writes bytes to standard output and flushes it; false when that failed.
bool WriteStandardOutput(std::span<const uint8_t> bytes);
