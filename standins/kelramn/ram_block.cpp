// The paged bytes of one block: growing, reading, replacing. Growth first
// makes every page it needs and only then copies, so that running out of
// memory part way leaves the bytes as they were.
#include "standins/kelramn/ram_block.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kelbmp_status.h"

namespace {

// Makes page hold at least length bytes, the new ones zero. Room grows by
// doubling, never past one page, so appending in small writes stays cheap.
// Throws std::bad_alloc with the page unchanged.
void GrowPage(std::vector<uint8_t>& page, uint32_t length) {
    if (page.size() >= length) return;
    if (page.capacity() < length) {
        const size_t doubled = std::max<size_t>(length, 2 * page.capacity());
        page.reserve(std::min<size_t>(doubled, kRamPageBytes));
    }
    page.resize(length);
}

}  // namespace

int32_t RamBlockWrite(RamBlock& block, uint32_t position, const uint8_t* bytes, uint32_t count) {
    const uint64_t end = uint64_t{position} + count;
    if (end > kRamMaxSize) return ERR_DISK_FULL;
    if (count == 0) return 0;
    const uint32_t first = position / kRamPageBytes;
    const auto last = static_cast<uint32_t>((end - 1) / kRamPageBytes);
    try {
        // Pages grown with zeros read as they did, so a failure after some
        // of them grew changes nothing that can be seen.
        if (block.pages.size() <= last) block.pages.resize(size_t{last} + 1);
        for (uint32_t page = first; page <= last; ++page) {
            const uint64_t pageStart = uint64_t{page} * kRamPageBytes;
            GrowPage(block.pages[page],
                     static_cast<uint32_t>(std::min<uint64_t>(kRamPageBytes, end - pageStart)));
        }
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
    uint32_t at = position;
    for (uint32_t left = count; left > 0;) {
        const uint32_t offset = at % kRamPageBytes;
        const uint32_t piece = std::min(left, kRamPageBytes - offset);
        std::memcpy(block.pages[at / kRamPageBytes].data() + offset, bytes, piece);
        bytes += piece;
        at += piece;
        left -= piece;
    }
    block.size = std::max(block.size, static_cast<uint32_t>(end));
    return 0;
}

uint32_t RamBlockRead(const RamBlock& block, uint32_t position, uint8_t* buffer, uint32_t count) {
    if (position >= block.size) return 0;
    const uint32_t placed = std::min(count, block.size - position);
    uint32_t at = position;
    for (uint32_t left = placed; left > 0;) {
        const uint32_t page = at / kRamPageBytes;
        const uint32_t offset = at % kRamPageBytes;
        const uint32_t piece = std::min(left, kRamPageBytes - offset);
        uint32_t stored = 0;
        if (page < block.pages.size() && block.pages[page].size() > offset) {
            stored = std::min<uint32_t>(piece, static_cast<uint32_t>(block.pages[page].size()) - offset);
            std::memcpy(buffer, block.pages[page].data() + offset, stored);
        }
        std::memset(buffer + stored, 0, piece - stored);
        buffer += piece;
        at += piece;
        left -= piece;
    }
    return placed;
}

int32_t RamBlockReplace(RamBlock& block, const uint8_t* bytes, uint32_t count) {
    std::vector<std::vector<uint8_t>> pages;
    try {
        pages.resize((uint64_t{count} + kRamPageBytes - 1) / kRamPageBytes);
        for (size_t page = 0; page < pages.size(); ++page) {
            const size_t start = page * kRamPageBytes;
            const size_t length = std::min<size_t>(kRamPageBytes, count - start);
            pages[page].assign(bytes + start, bytes + start + length);
        }
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
    block.pages.swap(pages);
    block.size = count;
    return 0;
}

void RamBlockEmpty(RamBlock& block) {
    std::vector<std::vector<uint8_t>>().swap(block.pages);
    block.size = 0;
}
