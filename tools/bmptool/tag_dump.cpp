// Reading a tag list's tags into TagEntry records: numbers by search, field
// types by the reads each type of tag accepts.
#include "tools/bmptool/tag_dump.h"

#include <algorithm>
#include <map>

#include "host/keltiffn/keltiffn.h"

namespace {

// DumpTags first maps tag handles to numbers, then takes each tag in list order: its count, a
// probed type, the values read with that type, and last the choice between SHORT and LONG, which
// needs those values. The probes only read, but IntegerType may write to a tag and put it back, so
// a dump briefly changes the list. FindEntry works on the finished records and needs no list.
bool Accepts(KeltTag tag, uint32_t fieldType) {
    // Two words, because one RATIONAL value fills both.
    uint32_t buffer[2] = {};
    // Any other failure still counts as accepted, so a tag with no value to read can show its
    // type.
    return KeltTagGetValues(tag, 0, fieldType, 1, buffer) != ERR_INVALID_ARGUMENT;
}

// KELT_SHORT or KELT_LONG for a tag that accepts KELT_LONG reads.
uint32_t IntegerType(KeltTag tag, const std::vector<uint32_t>& values, uint32_t count) {
    // One value such as 70000 settles the type without a write; an empty vector falls through to
    // the trial below.
    if (std::any_of(values.begin(), values.end(), [](uint32_t v) { return v > 0xFFFFu; }))
        return KELT_LONG;
    uint32_t first = 0;
    KeltTagGetValues(tag, 0, KELT_LONG, 1, &first);
    if (KeltTagSetValue(tag, 0x10000u) != 0) return KELT_SHORT;
    KeltTagSetValues(tag, 0, KELT_LONG, 1, &first);
    if (count == 0) KeltTagSetCount(tag, 0);
    return KELT_LONG;
}

// The order matters: text types are ruled out first, a tag that then refuses RATIONAL is no number
// tag, and a LONG refusal is what singles out RATIONAL.
uint32_t ProbeType(KeltTag tag) {
    if (Accepts(tag, KELT_ASCII)) return KELT_ASCII;
    if (Accepts(tag, KELT_UNICODE)) return KELT_UNICODE;
    if (!Accepts(tag, KELT_RATIONAL)) return 0;
    if (!Accepts(tag, KELT_LONG)) return KELT_RATIONAL;
    return KELT_LONG;  // SHORT or LONG: IntegerType decides
}

// Values in the tag's own type, widened to 32 bits; empty when a read fails.
std::vector<uint32_t> ReadValues(KeltTag tag, uint32_t fieldType, uint32_t count) {
    if (count == 0 || fieldType == 0) return {};
    const uint32_t perValue = fieldType == KELT_RATIONAL ? 2 : 1;
    // Three RATIONAL values need six elements; count is widened before the multiplication.
    std::vector<uint32_t> values(size_t{count} * perValue);
    int32_t status = 0;
    if (fieldType == KELT_ASCII) {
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
    if (status != 0) return {};
    return values;
}

}  // namespace

std::vector<TagEntry> DumpTags(KeltList list) {
    const int32_t listed = KeltListGetCount(list);
    std::map<KeltTag, uint32_t> numbers;
    // Stops as soon as each listed tag has a number; one tag that no number finds makes the search
    // run through 65535. If two numbers return the same tag, emplace keeps the lower.
    for (uint32_t number = 0; number <= 0xFFFFu && numbers.size() < static_cast<size_t>(listed);
         ++number)
        if (KeltTag tag = KeltListFindTag(list, number)) numbers.emplace(tag, number);

    std::vector<TagEntry> entries;
    for (int32_t index = 0; index < listed; ++index) {
        KeltTag tag = KeltListGetTag(list, static_cast<uint32_t>(index));
        // Null handles are skipped, so the result can be shorter than the list's count.
        if (!tag) continue;
        TagEntry entry;
        if (auto found = numbers.find(tag); found != numbers.end()) {
            entry.number = found->second;
            entry.numberFound = true;
        }
        KeltTagGetCount(tag, &entry.count);
        entry.fieldType = ProbeType(tag);
        entry.values = ReadValues(tag, entry.fieldType, entry.count);
        if (entry.fieldType == KELT_LONG) entry.fieldType = IntegerType(tag, entry.values, entry.count);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The result points into tags and is valid only while that vector is unchanged.
const TagEntry* FindEntry(const std::vector<TagEntry>& tags, uint32_t number) {
    for (const TagEntry& entry : tags)
        if (entry.numberFound && entry.number == number) return &entry;
    return nullptr;
}
