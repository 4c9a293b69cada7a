// What a document name is, read once by one set of rules: the driver's for
// the names its built-in table serves ("mem:" blocks, URLs, "file://"
// paths, local files) and a host's for the names it serves itself (the
// standard streams) or the system serves (devices). Every host here asks
// this, and nothing else, what a name is.
#pragma once

#include <string>
#include <string_view>

enum class NameKind {
    Local,      // a local file (what every other name is)
    FileUrl,    // "file://" and a local path, in any case: the driver drops the prefix
    Memory,     // "mem:" with case kept: a block of the memory-stream library
    Url,        // "http:", "https:" or "ftp:" in any case
    Dash,       // "-": standard input as an input, standard output as an output
    Input,      // under Wine a name of standard input: /dev/stdin, /dev/fd/0, /proc/self/fd/0
    Output,     // under Wine a name of standard output: /dev/stdout, /dev/fd/1, /proc/self/fd/1
    OtherStream,  // under Wine another descriptor: /dev/stderr, /dev/fd/N, /proc/self/fd/N
    Device,     // a Windows device: CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9 in
                // any case (also with an extension, in any folder), CONIN$, CONOUT$,
                // or a name in the device namespace \\.\ (//./)
};

// What name is. The prefixes are the driver's own (io/name_prefixes.h),
// tested in its order, so "mem:" names are blocks only as the driver spells
// them (MEM:x is a local name), and "file://" is no URL. The standard-stream names beyond "-" are those
// Wine's file system maps to /dev/stdin and /dev/stdout, in every spelling
// (Z:\dev\stdout, \dev\fd\1, z:/DEV/STDOUT); outside Wine there are none.
NameKind ClassifyName(std::string_view name);

// True for the kinds whose name is a file of this machine, as the driver
// opens it: Local and FileUrl.
bool IsLocalKind(NameKind kind);

// The local path that name opens: name without its "file://" prefix.
std::string_view LocalPath(std::string_view name);

// Where path's last component starts: after its last '/' or '\\', else
// after a drive's "X:" (a letter and a colon), else at 0. A colon elsewhere
// is part of a name: "MEM:out.pnm" is a file in the current folder, whose
// folder is "".
size_t LastComponentStart(std::string_view path);

// The name a "mem:" block has in the memory-stream library: name past its
// prefix ("mem:scan" gives "scan"); any other name as it is.
std::string_view BlockName(std::string_view name);
