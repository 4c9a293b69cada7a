// Files in the temporary folder that hold bytes on their way: a standard
// stream's document (the driver positions in what it reads and writes, a
// pipe cannot be positioned), and the rows of a page that must go out in
// the other order. Each is owned by its record, whose destructor closes and
// so removes it (the system removes it too should bmptool end without
// closing it). Memory stays one buffer whatever they hold.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The temporary folder, ending in a separator, where every spool goes:
// KELBMP_TMPDIR when it is set (scripts/bmptool sets it from TMPDIR, TMP or
// TEMP, as a Z: name, leaving Wine's own variables alone: Wine keeps its
// server's folder by them), else the folder the system names; "" when
// there is none.
std::wstring SpoolFolder();

// folder (a spool's or the temporary folder's name) as a message shows it:
// under Wine the Unix name of it (Z:\tmp\x is /tmp/x, and the prefix's
// C:\users\root\Temp its folder under drive_c), elsewhere as it is.
std::string ShownSpoolName(const std::wstring& folder);

// A new name in the temporary folder (the file exists, empty), or "" when
// none could be had: for a file that bmptool or the driver then opens by
// name, and removes itself.
std::wstring NewSpoolName();

// A file of its own in the temporary folder, open for reading and writing
// and removed on close; its destructor closes it.
struct SpoolFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::wstring path;

    SpoolFile() = default;
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;
    ~SpoolFile();
};
// Makes spool (new) a new file; false when none could be made.
bool OpenSpoolFile(SpoolFile& spool);

// Writes count bytes where file stands; false when a write failed.
bool WriteFileBytes(HANDLE file, const uint8_t* bytes, uint64_t count);

// Reads up to count bytes at offset, whatever the file's position (a
// positioned read on a synchronous handle); the count read, short only at
// the file's end or a failure.
size_t ReadFileAt(HANDLE file, uint64_t offset, uint8_t* into, size_t count);

// Copies the rest of standard input to where file stands; false when
// reading or writing failed.
bool CopyStandardInputTo(HANDLE file);

// Copies the whole file at path to standard output in pieces; false when
// reading or writing failed or an interruption arrived.
bool CopyFileToStandardOutput(const std::wstring& path);

// Rows of one length appended in order and read back last first, in a
// spool file of its own.
struct RowSpool {
    SpoolFile file;
    uint64_t rowBytes = 0;
    uint64_t rows = 0;
    bool failed = false;
    std::vector<uint8_t> buffer;  // rows not yet written, then the block read back
};

// Makes spool (new) a row spool of rowBytes rows; false when no spool file
// could be made.
bool OpenRowSpool(RowSpool& spool, uint64_t rowBytes);
// Appends one row of rowBytes bytes; false once a write failed.
bool AppendSpooledRow(RowSpool& spool, const uint8_t* row);
// Hands each row to take(row), the last appended first, false as soon as
// take returns false or reading fails.
bool ReadSpooledRowsLastFirst(RowSpool& spool, bool (*take)(void* context, const uint8_t* row),
                              void* context);
