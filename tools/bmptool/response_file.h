// Response files: an argument @FILE stands for the lines of FILE, one
// argument each, so that a list of names longer than a Windows command line
// takes (32 K characters) still reaches bmptool. A name that begins with @
// is given as ./@name.
#pragma once

#include <string>
#include <vector>

// The arguments with each @FILE replaced by FILE's lines (UTF-8, "\n" or
// "\r\n" line ends, empty lines skipped; not expanded again). Returns "" or
// the usage error of a response file that cannot be read.
std::string ExpandResponseFiles(std::vector<std::string>& args);
