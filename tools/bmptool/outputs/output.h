// One output of a command from its beginning to its end, and the one place
// where an output that failed or was interrupted is removed. A local file is
// written under a temporary name in its target's folder (in the folder for
// temporaries inside it, output_folders.h) and moved over the target when
// committed, so a failure or an interruption leaves the target as it was.
// Standard output takes appended bytes as they come; bytes written at
// offsets, and every document the driver writes, go to the one spool of the
// output in the temporary folder and are copied out when committed, so
// nothing reaches standard output unless it is complete. A "mem:" block (as
// the driver spells it: MEM:x is a local file) and a device are written in
// place: the driver or the system resolves the name, and no rename could
// replace it. What a name is, tools/hostkit/document_names.h decides. The
// record owns what the output wrote until it is committed: its destructor
// abandons an output that was neither committed nor abandoned.
#pragma once

#include <string>

#include "kelbmp_iofns.h"

enum class OutputPlace {
    Temporary,       // a local file, through a temporary beside it
    StandardOutput,  // standard output, straight or through the spool
    InPlace,         // a "mem:" block or a device, written as named
};

struct Output {
    std::string target;      // the name the user gave, which messages name
    OutputPlace place = OutputPlace::Temporary;
    std::string folder;      // target's folder as given ("" or ending in a separator)
    std::string name;        // target's last component
    std::wstring temporary;  // the temporary of a local file
    std::wstring spool;      // standard output's spool, once one was made
    std::wstring document;   // the name the driver is to create
    const KelIOFns* madeWith = nullptr;  // the table the driver creates document through
    bool settled = false;    // committed or abandoned

    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output();
};

// Begins the output to target in out (new). Returns "" or the reason for
// refusing: a
// file exists whose name differs from target's last component only in
// letter case (the file system would take one for the other, so writing
// would replace an unrelated file), that last component ends in dots or
// spaces, which Windows drops, or holds ':' (past a drive's "X:\"), which
// Windows reads as a drive or a stream: each would name another file.
std::string BeginOutput(const std::string& target, Output& out);

// The file bmptool writes the output to itself: the temporary, the target
// in place, or for standard output with positioned bytes a new spool file;
// "" for standard output's appended bytes (they go straight out) and when
// no spool file could be made.
std::wstring OutputFileName(Output& out, bool positioned);

// The name of the document the driver is to create for the output through
// table (the table of the instance that writes it, through which abandoning
// removes it): the temporary, the target in place, or for standard output a
// new spool name; "" when no spool name could be had.
std::wstring OutputDocument(Output& out, const KelIOFns& table);

// Moves the complete output into place: the temporary over the target, or
// the spool copied to standard output. Returns "" or the reason it failed,
// the output then abandoned.
std::string CommitOutput(Output& out);

// Removes what a failed or interrupted output wrote: the temporary or the
// spool, or a document in place, each through the driver's table when it
// was the driver's to make. The target of a local file is untouched.
// Allocates nothing, so that it can run while an exception unwinds.
void AbandonOutput(Output& out);

// What an interrupted output left at target, for the message: "TARGET is
// left as it was" when a file of that name was there, "TARGET was not
// written (no file of that name is there)" when none was, and standard
// output's "- is left as it was" as before: what reached it stays.
std::string LeftByInterruption(const std::string& target);
