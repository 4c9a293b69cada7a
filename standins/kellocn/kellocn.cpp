// kellocn.dll: the table of registered translations and the lookups that
// answer a text with its translation or its English text. The contract of
// every export is in kellocn.h.
#include "kellocn.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kelbmp_status.h"

struct KelLocTextRecord {
    std::string text;
};

namespace {

struct Table {
    std::mutex lock;
    std::map<std::string, const KelLocTextRecord*> current;  // by English text
    // Every record ever made, so that a handle outlives its replacement.
    std::vector<std::unique_ptr<KelLocTextRecord>> records;
};

Table& table() {
    static Table instance;
    return instance;
}

// The translation of english, or null; english is not null.
const KelLocTextRecord* findTranslation(const char* english) {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    const auto found = t.current.find(english);
    return found == t.current.end() ? nullptr : found->second;
}

// Copies text (length bytes) into buffer of size bytes, cut to fit, with a NUL.
char* copyCut(char* buffer, const char* text, size_t length, uint32_t size) {
    if (!buffer || size == 0) return buffer;
    const size_t copied = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, text, copied);
    buffer[copied] = '\0';
    return buffer;
}

#ifdef KELLOC_OWN_STORAGE
// The variant that answers from its own storage: a copy of the text, kept
// for the life of the process, and the caller's buffer left untouched, as
// a localisation library may do.
char* answer(char*, const char* text, size_t length, uint32_t) {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto copy = std::make_unique<KelLocTextRecord>(KelLocTextRecord{std::string(text, length)});
    char* stored = copy->text.data();
    t.records.push_back(std::move(copy));
    return stored;
}
#else
char* answer(char* buffer, const char* text, size_t length, uint32_t size) {
    return copyCut(buffer, text, length, size);
}
#endif

}  // namespace

extern "C" {

KelLocText KELLOC_CALL KelLocFindText(const char* english, uint32_t* size) {
    const KelLocTextRecord* found = english ? findTranslation(english) : nullptr;
    if (size) {
        if (found)
            *size = static_cast<uint32_t>(found->text.size() + 1);
        else
            *size = english ? static_cast<uint32_t>(std::strlen(english) + 1) : 0;
    }
    return const_cast<KelLocTextRecord*>(found);
}

char* KELLOC_CALL KelLocCopyText(char* buffer, KelLocText text, uint32_t size) {
    if (!text) return copyCut(buffer, "", 0, size);
    return answer(buffer, text->text.data(), text->text.size(), size);
}

char* KELLOC_CALL KelLocGetText(char* buffer, const char* english, uint32_t size) {
    if (!english) return copyCut(buffer, "", 0, size);
    const KelLocTextRecord* found = findTranslation(english);
    if (found) return answer(buffer, found->text.data(), found->text.size(), size);
    return answer(buffer, english, std::strlen(english), size);
}

uint32_t KELLOC_CALL KelLocGetTextLength(const char* english) {
    if (!english) return 0;
    const KelLocTextRecord* found = findTranslation(english);
    return static_cast<uint32_t>(found ? found->text.size() : std::strlen(english));
}

int32_t KELLOC_CALL KelLocRegisterTranslation(const char* english, const char* translated) {
    if (!english) return ERR_INVALID_ARGUMENT;
    Table& t = table();
    try {
        std::lock_guard<std::mutex> guard(t.lock);
        if (!translated) {
            t.current.erase(english);
            return 0;
        }
        t.records.reserve(t.records.size() + 1);
        auto record = std::make_unique<KelLocTextRecord>(KelLocTextRecord{translated});
        t.current[english] = record.get();
        t.records.push_back(std::move(record));  // cannot throw: room reserved
    } catch (...) {  // only allocations can throw
        return ERR_NO_MEMORY;
    }
    return 0;
}

int32_t KELLOC_CALL KelLocClearTranslations() {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.current.clear();
    return 0;
}

}  // extern "C"
