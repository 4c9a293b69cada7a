// The document's name and open parameters, read from the option tags, and
// the one call of the I/O table that opens or creates the document's stream.
#pragma once

#include <cstdint>
#include <string>

#include "kelbmp.h"

// The one exception type: a tag reader's failure, carrying a negative status.
// It is caught by OpenForReading and CreateForWriting and never leaves them.
struct KelException {
    int32_t status;
};

struct OpenParameters {
    std::wstring fileName;     // FileName
    uint32_t fileFormat;       // FileFormat
    uint32_t streamParameter;  // StreamParameter, passed on unchanged
    uint32_t baseLocation;     // BaseLocation: address of a base name, or 0
    uint32_t openMode;         // OpenMode: open flags and the table's mode
};

// The tag's values as ASCII bytes, exactly as many as it holds (a stored NUL
// included). Throws KelException with the tag library's status.
std::string ReadTagText(KeltTag tag);
// FileName as UTF-16: ASCII text converted from the ANSI code page (up to
// its first NUL), or UTF-16 text when the tag's flag 16 is set. Throws
// KelException: ERR_TAG_MISSING, ERR_NOT_AVAILABLE (no KeltTagUnicodeGetCount
// in this process), ERR_NO_MEMORY, or the tag library's status.
std::wstring ReadFileName(KeltList options);
// One 32-bit value. Throws KelException: ERR_TAG_MISSING or the tag
// library's status.
uint32_t ReadTagLong(KeltList options, uint32_t number);
// FileName, FileFormat, StreamParameter, BaseLocation and OpenMode, in that
// order; the first failure is thrown.
OpenParameters ReadOpenParameters(KeltList options);

// A handle from the table's open, or a negative status: a reader's status,
// ERR_CANNOT_OPEN when the open flags forbid opening, or the table's own.
int32_t OpenForReading(const KelIOFns* table, KeltList options);
// A handle from the table's create, or a negative status: a reader's status,
// the failed opening's status when the open flags do not allow creating,
// ERR_BAD_FORMAT when FileFormat is not the BMP code, or the table's own.
// After a failed opening the create asks to fail when the name exists
// (attribute 0x8000); the flags that forbid opening replace it (attributes 0).
int32_t CreateForWriting(const KelIOFns* table, KeltList options, int32_t openingStatus);
