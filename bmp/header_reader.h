// Parsing the start of a BMP stream into the instance's image description.
#pragma once

#include <cstdint>

struct DriverInstance;

// Reads the file header, the bitmap header and the colour table from offset
// 0 of the instance's stream into its image description and pixel data
// offset, leaving the stream just behind the colour table. Returns 0, or
// ERR_NO_MEMORY, ERR_SEEK_FAILED, ERR_SHORT_READ, ERR_BAD_FORMAT,
// ERR_BMP_BIT_DEPTH or ERR_BMP_COLOR_FORMAT; the caller records it. The
// instance's position follows every byte actually read, short reads too.
int32_t ReadBmpHeaders(DriverInstance* instance);

// The second half of ReadBmpHeaders, from just behind the file header.
// Reads the bitmap header and colour table. Extension bytes of the long
// header forms (up to 124 bytes) are skipped one byte per read, so a host's
// table sees the same calls as a file does; a longer header is skipped with
// one positioning, and refused with ERR_SHORT_READ when it would end past the
// stream. Core headers whose colour table would exceed 256 entries
// (bit counts above 8 but 24) are refused with ERR_BAD_FORMAT, and so are
// info headers with a negative width, right after the bit count's check.
int32_t ReadBitmapHeader(DriverInstance* instance);
