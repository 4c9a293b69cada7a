// File and output helpers of bmptool: the output names that --outdir
// derives, whole-file reads and writes under UTF-8 names, and the refusal
// line. Text conversions are the host kit's (tools/hostkit/text_conversion.h).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// DIR/<stem>.<extension>, where stem is the last component of name (after the
// last '/', '\\' or ':') without a final suffix of stripped (".bmp" unless
// told otherwise) in any letter case.
std::string OutputPath(std::string_view dir, std::string_view name, std::string_view extension,
                       std::initializer_list<std::string_view> stripped = {".bmp"});

// Writes bytes to the file at path (UTF-8), replacing it. Returns true when
// every byte was written and the file closed; a failed write removes the file.
bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes);

// Reads the whole file at path (UTF-8) into bytes. Returns false when it
// cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

// Prints "bmptool: NAME: WHY" and a newline to stderr.
void Refuse(const std::string& name, const std::string& why);
