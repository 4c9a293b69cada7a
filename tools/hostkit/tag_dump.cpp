// Reading a tag list's tags into TagEntry records.
#include "tools/hostkit/tag_dump.h"

#include <algorithm>

#include "standins/keltiffn/keltiffn.h"

namespace {

// Values in the tag's own type, widened to 32 bits; empty when a read fails.
std::vector<uint32_t> ReadValues(KeltTag tag, uint32_t fieldType, uint32_t count) {
    if (count == 0 || fieldType == 0) return {};
    // A RATIONAL value fills two 32-bit slots, so a count of 1 needs two elements, though the
    // library is still asked for 1 value.
    const uint32_t perValue = fieldType == KELT_RATIONAL ? 2 : 1;
    std::vector<uint32_t> values(size_t{count} * perValue);
    int32_t status = 0;
    if (fieldType == KELT_ASCII) {
        // Text is read at its own width and then widened; read straight into values, four bytes
        // would land in one element.
        std::vector<uint8_t> bytes(count);
        status = KeltTagGetValues(tag, 0, KELT_ASCII, count, bytes.data());
        std::copy(bytes.begin(), bytes.end(), values.begin());
    } else if (fieldType == KELT_UNICODE) {
        std::vector<uint16_t> units(count);
        status = KeltTagGetValues(tag, 0, KELT_UNICODE, count, units.data());
        std::copy(units.begin(), units.end(), values.begin());
    } else {
        // SHORT and LONG tags both read whole as KELT_LONG.
        status = KeltTagGetValues(tag, 0, fieldType == KELT_RATIONAL ? KELT_RATIONAL : KELT_LONG,
                                  count, values.data());
    }
    // Drops the zero-filled vector, so that a failed read is not taken for real zeros.
    if (status != 0) return {};
    return values;
}

}  // namespace

std::vector<TagEntry> DumpTags(KeltList list) {
    std::vector<TagEntry> entries;
    // Kept signed, so that a negative result runs no loop and gives an empty dump.
    const int32_t listed = KeltListGetCount(list);
    for (int32_t index = 0; index < listed; ++index) {
        KeltTag tag = KeltListGetTag(list, static_cast<uint32_t>(index));
        // A skipped tag leaves no entry, so positions in the result can differ from those in the
        // list.
        if (!tag) continue;
        TagEntry entry;
        entry.numberFound = KeltTagGetNumber(tag, &entry.number) == 0;
        uint32_t flags = 0;
        if (KeltTagGetType(tag, &entry.fieldType) != 0) entry.fieldType = 0;
        KeltTagGetFlags(tag, &flags);
        // Must come before ReadValues, which picks the buffer's unit width by this type.
        if (entry.fieldType == KELT_ASCII && (flags & KELT_FLAG_UNICODE)) entry.fieldType = KELT_UNICODE;
        KeltTagGetCount(tag, &entry.count);
        entry.values = ReadValues(tag, entry.fieldType, entry.count);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// With duplicate numbers the first in list order wins. The pointer refers into tags and holds only
// while that vector lives unchanged.
const TagEntry* FindEntry(const std::vector<TagEntry>& tags, uint32_t number) {
    for (const TagEntry& entry : tags)
        if (entry.numberFound && entry.number == number) return &entry;
    return nullptr;
}
