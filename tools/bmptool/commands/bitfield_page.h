// A bitfield page read as the 24-bit page it decodes to. The driver
// delivers its 32-bit pixels as they are and passes no masks, so they are
// read from the document's own header through the run's table; topnm and
// copy then take the page as a 24-bit one, each row decoded as it is pulled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/bmptool/documents/page_reader.h"
#include "tools/bmptool/pictures/bitfields.h"

struct BitfieldRows {
    bool active = false;        // the page is a bitfield page, decoded
    BitfieldLayout fields;
    PageTags delivered;         // the page as the driver describes it
    std::vector<uint8_t> row;   // the row decoded last, sized at the first
};

// For the page reader has open, described by layout: when IsBitfieldRows,
// reads the masks from the document's header (its bytes from offset 14)
// and turns layout into DecodedBitfieldLayout. "" or the refusal: the
// header could not be read (the table's status), or ReadBitfieldLayout's
// reason.
std::string TakeBitfieldPage(const DocumentAccess& access, const PageReader& reader,
                             PageTags& layout, BitfieldRows& rows);

// The next row of stride bytes as layout (TakeBitfieldPage's) describes it:
// for a bitfield page a delivered row pulled and decoded, else the row as
// PullRow gives it. Null as for PullRow.
const uint8_t* PullDecodedRow(PageReader& reader, BitfieldRows& rows, uint64_t stride);

// The note of a bitfield page's copy, written at 24 bits.
inline constexpr char kBitfieldCopyNote[] =
    "written at 24 bits per pixel: its bitfields decoded, alpha dropped";
