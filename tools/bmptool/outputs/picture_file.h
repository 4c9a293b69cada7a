// The file a picture is read from at offsets, for frompnm, which reads a
// PNM's rows back to front: a named file as it is, or standard input
// spooled first to a file in the temporary folder (a stream cannot be read
// back to front), which is removed again when closed, or when the process
// ends, whichever is first. The record owns the file: its destructor closes
// it. Its bytes are read with ReadFileAt
// (spool_file.h), so no read depends on a position another one left.
#pragma once

#include <cstdint>
#include <string>

#include "tools/bmptool/outputs/spool_file.h"

struct PictureFile {
    HANDLE handle = INVALID_HANDLE_VALUE;  // the file read: a named one, or spool's
    SpoolFile spool;                       // standard input's spool, when read
    uint64_t size = 0;                     // its bytes

    PictureFile() = default;
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;
    ~PictureFile();
};

// Opens name (UTF-8, or a name of standard input) into file (new). Returns
// "" or the refusal: "cannot read the file", or "cannot spool standard input
// to the temporary folder".
std::string OpenPictureFile(const std::string& name, PictureFile& file);
