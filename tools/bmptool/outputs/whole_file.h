// Whole-file reads of bmptool's own files (PNM pictures) under UTF-8 names,
// and writes to standard output, where a standard stream's
// name (standard_names.h) means that stream. Documents the driver reads or
// writes never go through here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Reads the whole file at path (UTF-8), or all of standard input, into
// bytes. Returns false when it cannot be opened or read, or its bytes do not
// fit in memory.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

// Writes bytes to standard output and flushes it; false when that failed.
bool WriteStandardOutput(std::span<const uint8_t> bytes);
