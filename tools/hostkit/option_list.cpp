// Building a host's option list with the tag library, each step checked.
#include "tools/hostkit/option_list.h"

#include <string>

#include "tools/hostkit/text_conversion.h"

namespace {

// Makes a tag of number and type, adds it to list, sets flags (when not 0)
// and count values of valueType (when count is not 0). The tag, or null.
KeltTag AddTag(KeltList list, uint32_t number, uint32_t type, uint32_t valueType, uint32_t flags,
               uint32_t count, const void* values) {
    KeltTag tag = KeltTagCreate(number, type, 0);
    if (!tag || KeltListAddTag(list, tag) != 0) return nullptr;
    if (flags != 0 && KeltTagSetFlags(tag, flags) != 0) return nullptr;
    if (count != 0 && KeltTagSetValues(tag, 0, valueType, count, values) != 0) return nullptr;
    return tag;
}

// A new list with FileName made by addName, then the four values; null when
// any step was refused.
template <typename AddName>
KeltList ListNamed(AddName addName, uint32_t fileFormat, uint32_t openMode) {
    KeltList list = nullptr;
    if (KeltListCreate(&list) != 0) return nullptr;
    if (addName(list) && AddLongTag(list, TAG_FILE_FORMAT, fileFormat) &&
        AddLongTag(list, TAG_STREAM_PARAMETER, 0) && AddLongTag(list, TAG_BASE_LOCATION, 0) &&
        AddLongTag(list, TAG_OPEN_MODE, openMode))
        return list;
    KeltListFree(list);
    return nullptr;
}

}  // namespace

KeltTag AddLongTag(KeltList list, uint32_t number, uint32_t value) {
    return AddTag(list, number, KELT_LONG, KELT_LONG, 0, 1, &value);
}

KeltTag AddNameBytes(KeltList list, std::string_view bytes) {
    return AddTag(list, TAG_FILE_NAME, KELT_ASCII, KELT_ASCII, 0,
                  static_cast<uint32_t>(bytes.size()), bytes.data());
}

KeltTag AddWideName(KeltList list, std::wstring_view units) {
    return AddTag(list, TAG_FILE_NAME, KELT_ASCII, KELT_UNICODE, KELT_FLAG_UNICODE,
                  static_cast<uint32_t>(units.size()), units.data());
}

KeltList OptionList(std::wstring_view name, uint32_t fileFormat, uint32_t openMode) {
    if (!IsAscii(name)) {
        std::wstring units(name);
        units.push_back(L'\0');
        return ListNamed([&](KeltList list) { return AddWideName(list, units); }, fileFormat,
                         openMode);
    }
    return AnsiOptionList(std::string(name.begin(), name.end()), fileFormat, openMode);
}

KeltList AnsiOptionList(std::string_view ansiName, uint32_t fileFormat, uint32_t openMode) {
    std::string bytes(ansiName);
    bytes.push_back('\0');
    return ListNamed([&](KeltList list) { return AddNameBytes(list, bytes); }, fileFormat,
                     openMode);
}
