// The output names that --outdir derives from document names.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// DIR/<stem>.<extension>, where stem is the last component of name (after the
// last '/', '\\' or ':') without a final suffix of stripped (".bmp" unless
// told otherwise) in any letter case.
std::string OutputPath(std::string_view dir, std::string_view name, std::string_view extension,
                       std::initializer_list<std::string_view> stripped = {".bmp"});
