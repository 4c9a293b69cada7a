// keltiffn.dll: the tag and list records of the stand-in tag library and the
// rules by which a tag's values are read and written in a caller's field
// type. The contract of every export is in keltiffn.h.
#include "keltiffn.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

struct KeltTagRecord {
    uint32_t number;
    uint32_t fieldType;           // as created: KELT_ASCII, KELT_SHORT, KELT_LONG or KELT_RATIONAL
    uint32_t flags;
    KeltListRecord* owner;        // the list holding the tag, or null
    std::vector<uint32_t> words;  // one per value; a RATIONAL value is numerator, denominator
};

struct KeltListRecord {
    std::vector<KeltTagRecord*> tags;  // in add order
};

namespace {

// How a caller's buffer in one field type lines up with a tag's values.
struct Access {
    bool allowed;
    bool writable;
    uint32_t unitSize;      // bytes per buffer word: 1, 2 or 4
    uint32_t unitsPerValue; // 2 for a RATIONAL buffer, else 1
    uint32_t limit;         // largest word the buffer holds
    bool integerAsRatio;    // a SHORT or LONG tag seen as RATIONAL: each value v is v, 1
};

constexpr Access kRefused{false, false, 0, 0, 0, false};
constexpr Access kBytes{true, true, 1, 1, 0xFFu, false};
constexpr Access kUnits{true, true, 2, 1, 0xFFFFu, false};
constexpr Access kWords{true, true, 4, 1, 0xFFFFFFFFu, false};
constexpr Access kRatios{true, true, 4, 2, 0xFFFFFFFFu, false};
constexpr Access kIntegerRatios{true, false, 4, 2, 0xFFFFFFFFu, true};

bool holdsUnicodeText(const KeltTagRecord& tag) {
    return tag.fieldType == KELT_ASCII && (tag.flags & KELT_FLAG_UNICODE) != 0;
}

// Words per value in the tag's own storage: 2 for RATIONAL, else 1.
uint32_t wordsPerValue(const KeltTagRecord& tag) {
    return tag.fieldType == KELT_RATIONAL ? 2 : 1;
}

uint32_t valueCount(const KeltTagRecord& tag) {
    return static_cast<uint32_t>(tag.words.size() / wordsPerValue(tag));
}

// The largest word the tag stores: what its type (and, for text, its flag) holds.
uint32_t storageLimit(const KeltTagRecord& tag) {
    switch (tag.fieldType) {
        case KELT_ASCII: return holdsUnicodeText(tag) ? 0xFFFFu : 0xFFu;
        case KELT_SHORT: return 0xFFFFu;
        default: return 0xFFFFFFFFu;
    }
}

// The access a buffer of fieldType has to the tag; kRefused when the tag
// does not take that type at all.
Access accessFor(const KeltTagRecord& tag, uint32_t fieldType) {
    switch (tag.fieldType) {
        case KELT_ASCII:
            if (holdsUnicodeText(tag)) return fieldType == KELT_UNICODE ? kUnits : kRefused;
            return fieldType == KELT_ASCII ? kBytes : kRefused;
        case KELT_SHORT:
        case KELT_LONG:
            if (fieldType == KELT_SHORT) return kUnits;
            if (fieldType == KELT_LONG) return kWords;
            if (fieldType == KELT_RATIONAL) return kIntegerRatios;
            return kRefused;
        case KELT_RATIONAL:
            return fieldType == KELT_RATIONAL ? kRatios : kRefused;
        default:
            return kRefused;
    }
}

// Stored word `index`, 0 past the end (the implied value of a tag with count 0).
uint32_t storedWord(const KeltTagRecord& tag, uint64_t index) {
    return index < tag.words.size() ? tag.words[static_cast<size_t>(index)] : 0;
}

uint32_t loadUnit(const void* buffer, uint32_t unitSize, uint64_t index) {
    const auto* at = static_cast<const uint8_t*>(buffer) + index * unitSize;
    if (unitSize == 1) return *at;
    if (unitSize == 2) {
        uint16_t unit;
        std::memcpy(&unit, at, sizeof unit);
        return unit;
    }
    uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

void storeUnit(void* buffer, uint32_t unitSize, uint64_t index, uint32_t word) {
    auto* at = static_cast<uint8_t*>(buffer) + index * unitSize;
    if (unitSize == 1) {
        *at = static_cast<uint8_t>(word);
    } else if (unitSize == 2) {
        const auto unit = static_cast<uint16_t>(word);
        std::memcpy(at, &unit, sizeof unit);
    } else {
        std::memcpy(at, &word, sizeof word);
    }
}

// Makes the tag hold `count` values, new ones 0. Returns 0, or ERR_NO_MEMORY
// (the tag unchanged) when they cannot be held.
int32_t resizeValues(KeltTagRecord& tag, uint64_t count) {
    const uint64_t words = count * wordsPerValue(tag);
    if (words > tag.words.max_size()) return ERR_NO_MEMORY;
    try {
        tag.words.resize(static_cast<size_t>(words));
    } catch (...) {  // only the allocation can throw
        return ERR_NO_MEMORY;
    }
    return 0;
}

void freeTag(KeltTagRecord* tag) { delete tag; }

}  // namespace

extern "C" {

KeltTag KELT_CALL KeltTagCreate(uint32_t number, uint32_t fieldType, uint32_t /*reserved*/) {
    if (fieldType != KELT_ASCII && fieldType != KELT_SHORT && fieldType != KELT_LONG &&
        fieldType != KELT_RATIONAL)
        return nullptr;
    return new (std::nothrow) KeltTagRecord{number, fieldType, 0, nullptr, {}};
}

int32_t KELT_CALL KeltTagGetFlags(KeltTag tag, uint32_t* flags) {
    if (!tag || !flags) return ERR_INVALID_ARGUMENT;
    *flags = tag->flags;
    return 0;
}

int32_t KELT_CALL KeltTagGetCount(KeltTag tag, uint32_t* count) {
    if (!tag || !count) return ERR_INVALID_ARGUMENT;
    *count = valueCount(*tag);
    return 0;
}

int32_t KELT_CALL KeltTagGetValues(KeltTag tag, uint32_t first, uint32_t fieldType,
                                   uint32_t count, void* buffer) {
    if (!tag || !buffer) return ERR_INVALID_ARGUMENT;
    const Access access = accessFor(*tag, fieldType);
    if (!access.allowed) return ERR_INVALID_ARGUMENT;
    const uint64_t end = uint64_t{first} + count;
    if (count == 0) return 0;
    if (end > std::max<uint32_t>(valueCount(*tag), 1)) return ERR_TAG_VALUE;

    const uint32_t perValue = wordsPerValue(*tag);
    // Check first, so that a refused read leaves the caller's buffer alone.
    for (uint64_t i = uint64_t{first} * perValue; i < end * perValue; ++i)
        if (storedWord(*tag, i) > access.limit) return ERR_TAG_VALUE;
    for (uint64_t value = 0; value < count; ++value) {
        const uint64_t from = (first + value) * perValue;
        const uint64_t to = value * access.unitsPerValue;
        storeUnit(buffer, access.unitSize, to, storedWord(*tag, from));
        if (access.integerAsRatio)
            storeUnit(buffer, access.unitSize, to + 1, 1);
        else if (perValue == 2)
            storeUnit(buffer, access.unitSize, to + 1, storedWord(*tag, from + 1));
    }
    return 0;
}

int32_t KELT_CALL KeltTagGetValue(KeltTag tag, uint32_t* value) {
    if (!tag || !value) return ERR_INVALID_ARGUMENT;
    if (tag->fieldType == KELT_RATIONAL) {
        const uint32_t denominator = storedWord(*tag, 1);
        *value = denominator == 0 ? 0 : storedWord(*tag, 0) / denominator;
    } else {
        *value = storedWord(*tag, 0);
    }
    return 0;
}

int32_t KELT_CALL KeltTagSetFlags(KeltTag tag, uint32_t flags) {
    if (!tag) return ERR_INVALID_ARGUMENT;
    tag->flags = flags;
    return 0;
}

int32_t KELT_CALL KeltTagSetCount(KeltTag tag, uint32_t count) {
    if (!tag) return ERR_INVALID_ARGUMENT;
    return resizeValues(*tag, count);
}

int32_t KELT_CALL KeltTagSetValues(KeltTag tag, uint32_t first, uint32_t fieldType,
                                   uint32_t count, const void* values) {
    if (!tag || !values) return ERR_INVALID_ARGUMENT;
    const Access access = accessFor(*tag, fieldType);
    if (!access.allowed || !access.writable) return ERR_INVALID_ARGUMENT;
    const uint64_t end = uint64_t{first} + count;
    if (end > 0xFFFFFFFFu) return ERR_TAG_VALUE;
    if (count == 0) return 0;

    const uint64_t units = uint64_t{count} * access.unitsPerValue;
    const uint32_t limit = storageLimit(*tag);
    // Check first, so that a refused write stores nothing.
    for (uint64_t i = 0; i < units; ++i)
        if (loadUnit(values, access.unitSize, i) > limit) return ERR_TAG_VALUE;
    if (end > valueCount(*tag)) {
        const int32_t status = resizeValues(*tag, end);
        if (status != 0) return status;
    }
    const uint64_t base = uint64_t{first} * wordsPerValue(*tag);
    for (uint64_t i = 0; i < units; ++i)
        tag->words[static_cast<size_t>(base + i)] = loadUnit(values, access.unitSize, i);
    return 0;
}

int32_t KELT_CALL KeltTagSetValue(KeltTag tag, uint32_t value) {
    if (!tag) return ERR_INVALID_ARGUMENT;
    if (value > storageLimit(*tag)) return ERR_TAG_VALUE;
    if (valueCount(*tag) == 0) {
        const int32_t status = resizeValues(*tag, 1);
        if (status != 0) return status;
    }
    tag->words[0] = value;
    if (tag->fieldType == KELT_RATIONAL) tag->words[1] = 1;
    return 0;
}

int32_t KELT_CALL KeltTagUnicodeGetCount(KeltTag tag, uint32_t* count) {
    if (!tag || !count || !holdsUnicodeText(*tag)) return ERR_INVALID_ARGUMENT;
    *count = valueCount(*tag);
    return 0;
}

int32_t KELT_CALL KeltTagGetNumber(KeltTag tag, uint32_t* number) {
    if (!tag || !number) return ERR_INVALID_ARGUMENT;
    *number = tag->number;
    return 0;
}

int32_t KELT_CALL KeltTagGetType(KeltTag tag, uint32_t* fieldType) {
    if (!tag || !fieldType) return ERR_INVALID_ARGUMENT;
    *fieldType = tag->fieldType;
    return 0;
}

int32_t KELT_CALL KeltListCreate(KeltList* list) {
    if (!list) return ERR_INVALID_ARGUMENT;
    *list = new (std::nothrow) KeltListRecord{};
    return *list ? 0 : ERR_NO_MEMORY;
}

int32_t KELT_CALL KeltListFree(KeltList list) {
    if (!list) return 0;
    for (KeltTagRecord* tag : list->tags) freeTag(tag);
    delete list;
    return 0;
}

KeltTag KELT_CALL KeltListFindTag(KeltList list, uint32_t number) {
    if (!list) return nullptr;
    for (KeltTagRecord* tag : list->tags)
        if (tag->number == number) return tag;
    return nullptr;
}

int32_t KELT_CALL KeltListAddTag(KeltList list, KeltTag tag) {
    if (!tag || tag->owner) return ERR_INVALID_ARGUMENT;
    if (!list) {
        freeTag(tag);
        return ERR_INVALID_ARGUMENT;
    }
    if (KeltListFindTag(list, tag->number)) {
        freeTag(tag);
        return ERR_TAG_VALUE;
    }
    try {
        list->tags.push_back(tag);
    } catch (...) {  // only the allocation can throw
        freeTag(tag);
        return ERR_NO_MEMORY;
    }
    tag->owner = list;
    return 0;
}

int32_t KELT_CALL KeltListGetCount(KeltList list) {
    return list ? static_cast<int32_t>(list->tags.size()) : 0;
}

KeltTag KELT_CALL KeltListGetTag(KeltList list, uint32_t index) {
    if (!list || index >= list->tags.size()) return nullptr;
    return list->tags[index];
}

}  // extern "C"
