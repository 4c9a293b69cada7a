// keltiffn.dll: the format catalogue services, which number the entries of
// the descriptors a driver hands over, name them and fetch their presets
// through the driver's callback. The contract is in keltiffn.h.
#include <windows.h>

#include <cstring>
#include <string>

#include "keltiffn.h"

namespace {

KeltFormatCall lastCall{};

void record(uint32_t service, const uint32_t (&arguments)[5], uint32_t descriptorCount,
            const KelFormatDescriptor* descriptors, KelSubFormatTagsProc callback,
            uint32_t form) {
    const uint32_t calls = lastCall.calls + 1;
    lastCall = KeltFormatCall{service, calls, {}, descriptorCount, descriptors, callback, form};
    std::memcpy(lastCall.arguments, arguments, sizeof arguments);
}

// The number of entries of the descriptors, or a status (negative) for
// descriptors the library refuses or more than 65535 entries.
int32_t countEntries(uint32_t descriptorCount, const KelFormatDescriptor* descriptors) {
    if (descriptorCount != 0 && !descriptors) return ERR_INVALID_ARGUMENT;
    uint32_t total = 0;
    for (uint32_t d = 0; d < descriptorCount; ++d) {
        const KelFormatDescriptor& descriptor = descriptors[d];
        if (!descriptor.formatName || descriptor.subFormatCount > KEL_MAX_SUB_FORMATS)
            return ERR_INVALID_ARGUMENT;
        for (uint32_t s = 0; s < descriptor.subFormatCount; ++s) {
            const KelSubFormatRecord& sub = descriptor.subFormats[s];
            if (!sub.name || sub.compressionCount == 0 ||
                sub.compressionCount > KEL_MAX_COMPRESSIONS)
                return ERR_INVALID_ARGUMENT;
            for (uint32_t c = 0; c < sub.compressionCount; ++c)
                if (!sub.compressions[c].name) return ERR_INVALID_ARGUMENT;
            total += sub.compressionCount;
            if (total > 0xFFFFu) return ERR_TAG_VALUE;
        }
    }
    return static_cast<int32_t>(total);
}

struct Entry {
    const KelFormatDescriptor* descriptor;
    const KelSubFormatRecord* sub;
    const KelCompressionEntry* compression;
    KelFormatChoice choice;
};

// The entry numbered `number` of descriptors that countEntries accepted;
// false when there is none.
bool findEntry(uint32_t number, uint32_t descriptorCount, const KelFormatDescriptor* descriptors,
               Entry& entry) {
    uint32_t next = 0;
    for (uint32_t d = 0; d < descriptorCount; ++d) {
        const KelFormatDescriptor& descriptor = descriptors[d];
        for (uint32_t s = 0; s < descriptor.subFormatCount; ++s) {
            const KelSubFormatRecord& sub = descriptor.subFormats[s];
            if (number >= next + sub.compressionCount) {
                next += sub.compressionCount;
                continue;
            }
            const uint32_t c = number - next;
            entry.descriptor = &descriptor;
            entry.sub = &sub;
            entry.compression = &sub.compressions[c];
            entry.choice = KelFormatChoice{{number, descriptor.formatCode, s, c, sub.mark},
                                           sub.code,
                                           sub.compressions[c].code,
                                           {d}};
            return true;
        }
    }
    return false;
}

std::string entryName(const Entry& entry) {
    std::string name(entry.descriptor->formatName);  // the description: up to the first NUL
    name += " - ";
    name += entry.sub->name;
    name += " - ";
    name += entry.compression->name;
    return name;
}

// The 8-bit name in UTF-16 (ANSI code page), without a NUL.
std::wstring wideName(const std::string& name) {
    if (name.empty()) return {};
    const int units = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()),
                                          nullptr, 0);
    std::wstring wide(static_cast<size_t>(units > 0 ? units : 0), L'\0');
    if (units > 0)
        MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide.data(),
                            units);
    return wide;
}

// Both name forms: the entry, its choice and its presets, written only when
// every check passed. Unit is char or wchar_t.
template <typename Unit>
int32_t nameEntry(uint32_t number, Unit* buffer, uint32_t size, KelFormatChoice* choice,
                  KelTagPresetList* presets, uint32_t descriptorCount,
                  const KelFormatDescriptor* descriptors, KelSubFormatTagsProc callback) {
    const int32_t counted = countEntries(descriptorCount, descriptors);
    if (counted < 0) return counted;
    Entry entry{};
    if (!findEntry(number, descriptorCount, descriptors, entry) || !buffer || size == 0 ||
        (presets && !callback))
        return ERR_INVALID_ARGUMENT;

    std::basic_string<Unit> name;
    if constexpr (sizeof(Unit) == 1)
        name = entryName(entry);
    else
        name = wideName(entryName(entry));
    if (name.size() + 1 > size) return ERR_TAG_VALUE;

    KelTagPresetList list{};
    if (presets) {
        KelFormatChoice given = entry.choice;
        const int32_t status = callback(&given, 0, &list);
        if (status != 0) return status;
        if (list.count > KEL_PRESET_ENTRIES) return ERR_TAG_VALUE;
    }
    std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(Unit));
    if (choice) *choice = entry.choice;
    if (presets) *presets = list;
    return 0;
}

template <typename T>
T* address(uint32_t word) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(word));
}

}  // namespace

extern "C" {

int32_t KELT_CALL KeltFormatGetCount(uint32_t first, uint32_t second, uint16_t* count,
                                     uint32_t descriptorCount,
                                     const KelFormatDescriptor* descriptors) {
    record(78, {first, second, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(count)), 0, 0},
           descriptorCount, descriptors, nullptr, 0);
    if (first != 0 || second != 0 || !count) return ERR_INVALID_ARGUMENT;
    const int32_t counted = countEntries(descriptorCount, descriptors);
    if (counted < 0) return counted;
    *count = static_cast<uint16_t>(counted);
    return 0;
}

int32_t KELT_CALL KeltFormatGetName(uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4,
                                    uint32_t a5, uint32_t descriptorCount,
                                    const KelFormatDescriptor* descriptors,
                                    KelSubFormatTagsProc presets) {
    record(79, {a1, a2, a3, a4, a5}, descriptorCount, descriptors, presets, 0);
    return nameEntry(a1, address<char>(a2), a3, address<KelFormatChoice>(a4),
                     address<KelTagPresetList>(a5), descriptorCount, descriptors, presets);
}

int32_t KELT_CALL GetFormatNameProcExW(uint32_t entry, uint32_t name, uint32_t size,
                                       uint32_t choice, uint32_t presets,
                                       uint32_t descriptorCount,
                                       const KelFormatDescriptor* descriptors,
                                       KelSubFormatTagsProc callback, uint32_t form) {
    record(91, {entry, name, size, choice, presets}, descriptorCount, descriptors, callback, form);
    if (form != 1) return ERR_INVALID_ARGUMENT;
    return nameEntry(entry, address<wchar_t>(name), size, address<KelFormatChoice>(choice),
                     address<KelTagPresetList>(presets), descriptorCount, descriptors, callback);
}

int32_t KELT_CALL KeltFormatGetLastCall(KeltFormatCall* call) {
    if (!call) return ERR_INVALID_ARGUMENT;
    *call = lastCall;
    return 0;
}

}  // extern "C"
