// The tags of a tag list as plain records: number, field type and every
// value, read through the tag library alone.
#pragma once

#include <cstdint>
#include <vector>

#include "kelbmp.h"

struct TagEntry {
    uint32_t number = 0;
    bool numberFound = false;  // false when the tag library could not say
    uint32_t fieldType = 0;    // KELT_ASCII, KELT_UNICODE, KELT_SHORT, KELT_LONG, KELT_RATIONAL; 0 unknown
    uint32_t count = 0;
    std::vector<uint32_t> values;  // count values; a RATIONAL value as numerator, denominator
};

// Every tag of list, in list order, with its number and field type as the
// tag library states them (a UTF-16 text tag as KELT_UNICODE). A tag whose
// values cannot be read has none.
std::vector<TagEntry> DumpTags(KeltList list);

// The entry with that number, or null.
const TagEntry* FindEntry(const std::vector<TagEntry>& tags, uint32_t number);
