// Cutting row data into write chunks.
#include "tools/bmptool/documents/page_to_write.h"

// Cuts row data into write chunks at row ends, and works out a file's size from its tags.
std::vector<size_t> ChunksOfRows(const std::vector<size_t>& rowEnds, size_t rowsPerChunk) {
    std::vector<size_t> ends;
    for (size_t row = rowsPerChunk; row <= rowEnds.size(); row += rowsPerChunk)
        ends.push_back(rowEnds[row - 1]);
    // With 5 rows and rowsPerChunk 2, the loop takes the ends of rows 2 and 4, and this adds row
    // 5's.
    if (!rowEnds.empty() && (ends.empty() || ends.back() != rowEnds.back()))
        ends.push_back(rowEnds.back());
    return ends;
}

uint64_t BmpFileBytes(const PageToWrite& page, uint64_t pixelBytes) {
    const uint64_t entries = page.tags.samplesPerPixel == 3 ? 0
                             : page.tags.bitsPerSample >= 1 && page.tags.bitsPerSample <= 8
                                 ? uint64_t{1} << page.tags.bitsPerSample
                                 : 2;
    // One 8-bit sample gives 14 + 40 + 4 * 256 = 1078 bytes before the pixels.
    return 14 + 40 + 4 * entries + pixelBytes;
}
