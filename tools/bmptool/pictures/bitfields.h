// Bitfield pages: 32-bit pixels whose red, green, blue and alpha bits lie
// where the page's masks say (compression 3, and 6 with an alpha mask). The
// driver describes such a page as compressed and passes no masks, so they
// are read from the document's own header; alpha is dropped, as bmptopnm
// drops it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tools/bmptool/pictures/page_layout.h"

// One channel of a pixel: its lowest bit and its width; bits 0 when the
// page's mask for it is 0 (the channel reads as 0).
struct ChannelField {
    uint32_t shift = 0;
    uint32_t bits = 0;
};

struct BitfieldLayout {
    ChannelField red, green, blue, alpha;
};

// The bytes of the header that the masks need: the info header, read from
// the document's offset 14 on, and the masks that follow a 40-byte one.
inline constexpr uint32_t kBitfieldHeaderBytes = 56;

// Reads the masks from `header`, the document's bytes from offset 14 (the
// info header and what follows it; up to kBitfieldHeaderBytes are used):
// red, green and blue at its byte 40, inside a header of 52 bytes or more
// and right after a 40-byte one, and the alpha mask at byte 52 with
// compression 6 or a header of 56 bytes or more. Each mask must be one
// contiguous run of bits, and no two may share a bit. Returns "" and fills
// layout, or says why the page cannot be read: bytes that end before the
// masks, a header that holds no masks (OS/2 headers, and info headers of 41
// to 51 bytes, which cut them), a compression other than 3 and 6, a mask of
// scattered bits, masks that overlap, or no colour mask at all.
std::string ReadBitfieldLayout(std::span<const uint8_t> header, BitfieldLayout& layout);

// Writes the width pixels of row, 4 bytes each, little-endian, to rgb as R,
// G, B: each channel's value scaled to 0..255 (rounded to the nearest; a
// channel of 8 bits as it is).
void DecodeBitfieldRow(const BitfieldLayout& layout, const uint8_t* row, uint32_t width,
                       uint8_t* rgb);

// True for the page a bitfield header gives: Compression 50006 at 8 bits x
// 4 samples, photometric 65 (the driver's one 32-bit description of it).
bool IsBitfieldRows(const PageTags& layout);

// The layout of a bitfield page's rows once decoded: a 24-bit page
// (uncompressed, 8 bits x 3 samples, photometric 120) of the same size and
// row order, which topnm and copy take as they take any 24-bit page.
PageTags DecodedBitfieldLayout(const PageTags& layout);

// A delivered row of a bitfield page (width pixels of 4 bytes) as the row
// of a 24-bit page: B, G, R a pixel, the padding of RowStride 0.
void BitfieldRowToBgr(const BitfieldLayout& layout, const uint8_t* row, uint32_t width,
                      uint8_t* bgr);
