// Cutting row data into write chunks.
#include "tools/bmptool/documents/page_to_write.h"

std::vector<size_t> ChunksOfRows(const std::vector<size_t>& rowEnds, size_t rowsPerChunk) {
    std::vector<size_t> ends;
    for (size_t row = rowsPerChunk; row <= rowEnds.size(); row += rowsPerChunk)
        ends.push_back(rowEnds[row - 1]);
    if (!rowEnds.empty() && (ends.empty() || ends.back() != rowEnds.back()))
        ends.push_back(rowEnds.back());
    return ends;
}
