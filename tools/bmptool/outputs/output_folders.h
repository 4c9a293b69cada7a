// What bmptool knows of the folders it writes outputs into, kept for the
// run. Under Wine every look-up of a name that does not exist reads the
// whole folder (no name may differ from another only in letter case), so
// for a batch into one folder the names are read once, and temporaries go
// into a folder of their own inside it, small however many outputs the
// batch writes. Safe to call from any number of threads.
#pragma once

#include <string>

// The existing name in folder (as written: "" or ending in '/' or '\\')
// that equals name but for letter case, or "" when there is none; the
// folder's names are read at its first look-up and kept up to date by
// NoteOutputName.
std::string NameDifferingInCase(const std::string& folder, const std::string& name);

// Records that name now exists in folder (an output moved into place).
void NoteOutputName(const std::string& folder, const std::string& name);

// The folder for temporaries inside folder (created at its first use and
// removed, when empty, as the program ends), ending in '\\'; folder itself
// when it cannot be made.
std::string TemporaryFolderIn(const std::string& folder);
