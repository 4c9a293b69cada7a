// The tags of a tag list as plain records: number, field type and every
// value, read through the tag library alone.
#pragma once

#include <cstdint>
#include <vector>

#include "kelbmp.h"

struct TagEntry {
    uint32_t number = 0;
    bool numberFound = false;  // false when no number up to 65535 names the tag
    uint32_t fieldType = 0;    // KELT_ASCII, KELT_UNICODE, KELT_SHORT, KELT_LONG, KELT_RATIONAL; 0 unknown
    uint32_t count = 0;
    std::vector<uint32_t> values;  // count values; a RATIONAL value as numerator, denominator
};

// Every tag of list, in list order. The library has no call for a tag's
// number or type, so:
//  - the number is the one up to 65535 for which KeltListFindTag returns
//    that tag;
//  - the type comes from which reads of value 0 the tag accepts (a refusal
//    with ERR_INVALID_ARGUMENT means the type is not accepted): KELT_ASCII
//    only by a text tag, KELT_UNICODE only by a UTF-16 text tag, KELT_RATIONAL
//    by number tags, KELT_LONG by SHORT and LONG tags but not RATIONAL ones.
//    SHORT and LONG tags accept the same reads, so a value above 65535 makes
//    the tag LONG, and otherwise one write tells them apart: KeltTagSetValue
//    with 65536, which a SHORT tag refuses without change and a LONG tag
//    takes, after which value 0 and the count are put back as they were.
// A tag whose reads all fail has type 0 and no values.
std::vector<TagEntry> DumpTags(KeltList list);

// The entry with that number, or null.
const TagEntry* FindEntry(const std::vector<TagEntry>& tags, uint32_t number);
