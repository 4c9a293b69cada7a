// The output names that --outdir derives from document names, and the
// folder they go into.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// DIR/<stem>.<extension>, where stem is the last component of name (after the
// last '/' or '\\', a "mem:" block's prefix or a drive's "X:") without a final
// suffix of stripped in any letter case. Any other ':' is kept.
std::string OutputPath(std::string_view dir, std::string_view name, std::string_view extension,
                       std::span<const std::string_view> stripped);

// Index of the first of paths whose name an earlier one already has, ignoring
// letter case as the file system does, or paths.size() when all differ: two
// inputs that --outdir would write to one file. earlier is set to the index
// of the earlier one.
size_t FirstSharedOutput(const std::vector<std::string>& paths, size_t& earlier);

// Creates dir and every missing folder above it; "" or, when dir is not a
// folder afterwards, the refusal "cannot create the folder DIR: REASON"
// (the system's words for the first folder it refused, "access denied" on
// a read-only file system, or a file of that name in the way).
std::string CreateFolders(const std::string& dir);
