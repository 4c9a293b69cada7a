// What a page's tags (tools/hostkit/page_tags.h) say about its pixel bytes:
// the sizes of its rows, for the description and the pixel decoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/hostkit/page_tags.h"

// Bytes per row of the uncompressed rows at the layout's bits per pixel
// (row_stride.h's rule).
uint64_t RowStride(const PageTags& layout);

// Bytes of all the uncompressed rows, RowStride x height; UINT64_MAX when
// that product does not fit in 64 bits (a header of 32 bits per pixel and
// width and height 0x80000000 would make it wrap to 0).
uint64_t RowBytes(const PageTags& layout);

// A refusal ("truncated: N of M pixel bytes", as a page cut while it
// streams is refused) when available bytes are
// fewer than the uncompressed rows need, or empty.
std::string CheckRowBytes(const PageTags& layout, uint64_t available);

// True for the run-length data bmptool walks: Compression 50006 at 8 bits
// (RLE8) or 4 bits (RLE4) x 1 sample.
bool IsRunLengthRows(const PageTags& layout);
