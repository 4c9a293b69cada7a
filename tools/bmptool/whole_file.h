// Whole-file reads and writes of bmptool's own files (PNM pictures in, raw
// bytes and PPM pictures out) under UTF-8 names. Documents the driver reads
// or writes never go through here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Writes bytes to the file at path (UTF-8), replacing it. Returns true when
// every byte was written and the file closed; a failed write removes the file.
bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes);

// Reads the whole file at path (UTF-8) into bytes. Returns false when it
// cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);
