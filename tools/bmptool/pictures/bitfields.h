// Bitfield pages: 32-bit pixels whose red, green, blue and alpha bits lie
// where the page's masks say (compression 3, and 6 with an alpha mask). The
// driver describes such a page as compressed and passes no masks, so they
// are read from the document's own header; alpha is dropped, as bmptopnm
// drops it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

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
