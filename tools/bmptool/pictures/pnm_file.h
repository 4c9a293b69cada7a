// The file a PNM picture is read from, for frompnm's positioned reads: a
// named file as it is, or standard input spooled first to a file in the
// temporary folder (a stream cannot be read back to front), which is
// removed again when closed, or when the process ends, whichever is first.
#pragma once

#include <string>

#include "tools/bmptool/outputs/spool_file.h"
#include "tools/bmptool/pictures/pnm_reader.h"

struct PnmFile {
    HANDLE handle = INVALID_HANDLE_VALUE;  // the file read
    SpoolFile spool;                       // standard input's spool, when read
};

// Opens name (UTF-8, or a name of standard input) and fills source with its
// size and positioned reads. Returns "" or the refusal: "cannot read the
// file", or "cannot spool standard input to the temporary folder".
std::string OpenPnmFile(const std::string& name, PnmFile& file, PnmSource& source);

// Closes the file (a spool is removed); the source's reads then fail.
void ClosePnmFile(PnmFile& file);
