// What `bmptool copy` writes for a page it has read: the page's own values
// and pixel data, turned into what the writer takes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tools/bmptool/documents/page_to_write.h"
#include "tools/bmptool/pictures/page_layout.h"

struct PageCopy {
    std::string refusal;  // empty when page holds the copy
    std::string note;     // why the copy is written at another depth, or empty
    PageToWrite page;
};

// The page to write for a page read with layout and data:
//  - ImageWidth, ImageLength, BitsPerSample, SamplesPerPixel, Compression
//    and the resolutions as read (0/1 where the page has none), except that
//    indices of a depth the driver would not read back are widened (with
//    note saying so): 2 and 3 bits to 4, 5 to 7 bits to 8, and 1 bit whose
//    two colours are not black and white to 4;
//  - at 1 to 8 bits x 1 sample, a ColorMap of 2^bits entries per run (bits
//    as written, the entries past the read page's black), entry
//    i being the colour the read page gives index i (IndexColour), and the
//    photometric as read when the writer's colour table for it gives every
//    index that same colour, else 3 (Palette): so a palette of 2 colours at
//    4 bits, or one entry that is not black, keeps its colours;
//  - at 8 bits x 4 samples, where the writer still writes a colour table of
//    2^BitsPerSample entries from the ColorMap, a ColorMap of black entries
//    (readers skip that table at 32 bits per pixel);
//  - uncompressed rows as read, bottom-up (top-down rows turned), the
//    delivered bytes past the last row left out;
//  - RLE8 and RLE4 data as read when its rows run bottom-up; top-down data
//    is decoded and encoded again bottom-up (pixels it does not reach
//    become index 0).
// Handed over kRowsPerWrite rows per KelBmpPageWrite call, or
// kRunLengthPerWrite bytes of run-length data carried as read
// (page_to_write.h). Refused, with a sentence saying why: Compression
// 50006 at other than 4 or 8 bits x 1 sample, a bit count (bits x samples,
// after widening) other than 1, 4, 8, 24 and 32 (0 among them) (Huffman or RLE24:
// the delivered bytes do not say which; a bitfield page comes as the 24-bit
// page it decodes to, and JPEG and PNG pages the driver refuses at open), any compression code
// but 50001 and 50006, orientations other than 1 and 7, an empty picture
// (width or height 0: its copy would hold no pixel bytes, which the driver
// refuses to read), and uncompressed data shorter than the rows (sizes
// counted in 64 bits without wrapping).
PageCopy CopyOf(const PageTags& layout, std::span<const uint8_t> data);

// CopyOf's values and refusals that the layout alone decides: everything
// but the data (and the refusal of data shorter than the rows), for a copy
// that streams.
PageCopy CopyHeader(const PageTags& layout);

// One uncompressed row as read (RowStride(layout) bytes) as the copy writes
// it, widened to writtenBits (the copy's BitsPerSample) where those differ.
void CopyRow(const PageTags& layout, uint32_t writtenBits, const uint8_t* row, uint8_t* out);
