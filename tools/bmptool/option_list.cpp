// Building a host's option list with the tag library.
#include "tools/bmptool/option_list.h"

#include <vector>

#include "host/keltiffn/keltiffn.h"
#include "tools/bmptool/text.h"

namespace {

// Adds a tag of that type holding values; false when the library refused.
bool AddTag(KeltList list, uint32_t number, uint32_t type, uint32_t valueType, uint32_t flags,
            uint32_t count, const void* values) {
    KeltTag tag = KeltTagCreate(number, type, 0);
    if (!tag) return false;
    // The tag joins the list before it has flags or values, so a later refusal leaves it there
    // half filled; OptionList then frees the whole list.
    if (KeltListAddTag(list, tag) != 0) return false;
    if (flags != 0 && KeltTagSetFlags(tag, flags) != 0) return false;
    return KeltTagSetValues(tag, 0, valueType, count, values) == 0;
}

bool AddLong(KeltList list, uint32_t number, uint32_t value) {
    return AddTag(list, number, KELT_LONG, KELT_LONG, 0, 1, &value);
}

}  // namespace

KeltList OptionList(const std::wstring& name, uint32_t fileFormat, uint32_t openMode) {
    KeltList list = nullptr;
    if (KeltListCreate(&list) != 0) return nullptr;
    bool made;
    if (IsAscii(name)) {
        std::vector<uint8_t> bytes(name.begin(), name.end());
        // The terminating zero is part of the count passed on: "a.bmp" goes in as 6 bytes.
        bytes.push_back(0);
        made = AddTag(list, TAG_FILE_NAME, KELT_ASCII, KELT_ASCII, 0,
                      static_cast<uint32_t>(bytes.size()), bytes.data());
    } else {
        std::vector<uint16_t> units(name.begin(), name.end());
        units.push_back(0);
        // The tag's type stays KELT_ASCII; the value type and the flag mark the text as UTF-16.
        // The count is in 16-bit units, not bytes, with the zero included.
        made = AddTag(list, TAG_FILE_NAME, KELT_ASCII, KELT_UNICODE, KELT_FLAG_UNICODE,
                      static_cast<uint32_t>(units.size()), units.data());
    }
    // The chain stops at the first refusal, a failed file name included, so no tag is added after
    // one that failed.
    made = made && AddLong(list, TAG_FILE_FORMAT, fileFormat) &&
           AddLong(list, TAG_STREAM_PARAMETER, 0) && AddLong(list, TAG_BASE_LOCATION, 0) &&
           AddLong(list, TAG_OPEN_MODE, openMode);
    if (made) return list;
    // The caller gets only a complete list, so a partly built one has to be freed here.
    KeltListFree(list);
    return nullptr;
}
