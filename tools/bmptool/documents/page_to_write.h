// The page a host hands to the writer: its tags and its pixel data, cut
// into the chunks of the KelBmpPageWrite calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/hostkit/page_tags.h"

// What one KelBmpPageWrite call of bmptool's hands the writer, whichever
// command writes: a few rows of pixel data, or a piece of run-length data
// carried as read (whose rows have no fixed length).
inline constexpr uint32_t kRowsPerWrite = 4;
inline constexpr uint32_t kRunLengthPerWrite = 4096;

// What a host states about the page and the bytes it hands over.
struct PageToWrite {
    PageTags tags;  // the writer's tags (SetPageTags); a ColorMap of 3 runs of
                    // 2^bits values, or empty: the tag keeps no value
    std::vector<uint8_t> data;      // the pixel data as the file stores it
    std::vector<size_t> chunkEnds;  // offset where each KelBmpPageWrite call ends; empty: one call
};

// Chunk ends for PageToWrite: the end of every rowsPerChunk-th row of
// rowEnds, and the end of the last row.
std::vector<size_t> ChunksOfRows(const std::vector<size_t>& rowEnds, size_t rowsPerChunk);

// Bytes of the BMP file the driver writes for page with pixelBytes of
// pixel data: the file and info headers, the colour table (none at 3
// samples, 2^bits entries at 1 to 8 bits, else the two of white and
// black) and the data.
uint64_t BmpFileBytes(const PageToWrite& page, uint64_t pixelBytes);
