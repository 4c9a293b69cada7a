// Localised texts through the host's localisation library.

#include "catalogue/localised_text.h"

#include <cstring>
#include <vector>

#include "hostlib/kelloc.h"

namespace {

// The conversions of a format text, in order ("dd" for "%d.%d"), or "?" when
// it holds one other than %d, %s and %%.
std::string Placeholders(const std::string& text) {
    std::string found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (++i >= text.size()) return "?";
        if (text[i] == '%') continue;
        if (text[i] != 'd' && text[i] != 's') return "?";
        found.push_back(text[i]);
    }
    return found;
}

}  // namespace

std::string LocalisedText(const char* english) {
    uint32_t size = 0;
    KelLocText translation = KelLocFindText(english, &size);
    std::vector<char> buffer(size + 1, '\0');  // one more, so the text always ends
    if (!translation) {
        std::memcpy(buffer.data(), english, std::min<size_t>(size, std::strlen(english) + 1));
        return std::string(buffer.data());
    }
    return TextAt(KelLocCopyText(buffer.data(), translation, size), buffer.data(), size);
}

std::string TextAt(const char* copied, const char* buffer, uint32_t size) {
    const char* text = copied ? copied : buffer;
    return std::string(text, strnlen(text, size));
}

std::string LocalisedFormat(const char* english) {
    std::string text = LocalisedText(english);
    if (Placeholders(text) != Placeholders(english)) return english;
    return text;
}
