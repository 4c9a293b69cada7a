// The names that stand for bmptool's standard input and output instead of a
// file: "-", and under Wine every name its file system maps to /dev/stdin or
// /dev/stdout (Z:\dev\stdout, /dev/fd/1, ...). Knows nothing of how the
// streams are read or written.
#pragma once

#include <string>
#include <vector>

enum class StandardName {
    None,    // an ordinary name: a file, a URL, a "mem:" block
    Dash,    // "-": standard input as an input, standard output as an output
    Input,   // /dev/stdin, /dev/fd/0, /proc/self/fd/0
    Output,  // /dev/stdout, /dev/fd/1, /proc/self/fd/1
    Other,   // another descriptor: /dev/stderr, /dev/fd/N, /proc/self/fd/N
};

// What name stands for. Only "-" is recognised outside Wine.
StandardName ClassifyName(const std::string& name);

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
