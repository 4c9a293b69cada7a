// The names that stand for bmptool's standard input and output instead of a
// file ("-", and under Wine every spelling of /dev/stdin and /dev/stdout,
// tools/hostkit/document_names.h), and how a command line may use them.
// Knows nothing of how the streams are read or written.
#pragma once

#include <string>
#include <vector>

#include "tools/hostkit/document_names.h"

// True for the kinds that name a standard stream or another descriptor.
bool IsStreamKind(NameKind kind);
// True for "-" and the names of standard input.
bool IsStandardInput(const std::string& name);

// True for "-" and the names of standard output.
bool IsStandardOutput(const std::string& name);

// The usage error of a command's input and output names, or "" when there
// is none: a standard stream named twice (standard input can be read only
// once, and two outputs cannot share standard output), standard output
// named as an input or standard input as an output, another descriptor, or
// any standard stream beside --outdir (outdir, "" when not given), which
// names each output after its input.
std::string StandardNameMisuse(const std::vector<std::string>& inputs,
                               const std::vector<std::string>& outputs, const std::string& outdir);
