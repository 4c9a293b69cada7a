// UTF-8, UTF-16 and ANSI text through WideCharToMultiByte and
// MultiByteToWideChar, sized by a first call that counts.
#include "tools/hostkit/text_conversion.h"

#include <windows.h>

#include <cstdint>

namespace {

// Converts text between UTF-16 and a code page in two calls: the first has no output buffer and
// only counts, the second fills a string of exactly that size. The public converters just choose
// direction and code page. Lengths are passed explicitly, so embedded NULs are converted like
// other characters and no terminator is counted.
std::string Narrow(UINT codePage, std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int bytes =
        WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), size, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::wstring Widen(UINT codePage, std::string_view text) {
    // The system converter rejects a length of 0, so empty text returns before the call.
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, out.data(), units);
    return out;
}

}  // namespace

std::string ToUtf8(std::wstring_view text) { return Narrow(CP_UTF8, text); }

std::string ToAnsi(std::wstring_view text) { return Narrow(CP_ACP, text); }

std::wstring ToUtf16(std::string_view text) { return Widen(CP_UTF8, text); }

std::wstring FromAnsi(std::string_view text) { return Widen(CP_ACP, text); }

// Maps in place, which works because this mapping keeps the number of units.
std::wstring LowerCase(std::wstring text) {
    // The kernel's own mapping, not the user interface library's
    // CharLowerBuffW: that library costs a host program its start-up.
    if (!text.empty())
        LCMapStringW(LOCALE_INVARIANT, LCMAP_LOWERCASE, text.data(), static_cast<int>(text.size()),
                     text.data(), static_cast<int>(text.size()));
    return text;
}

bool SameAsciiText(std::string_view a, std::string_view b) {
    // Bytes outside A to Z pass unchanged, so accented letters in a code page must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // Also keeps b[i] in range below, since the loop runs to the size of a.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Surrogates are above 0x80 and so fail too; empty text passes.
bool IsAscii(std::wstring_view text) {
    for (wchar_t unit : text)
        if (static_cast<uint16_t>(unit) >= 0x80) return false;
    return true;
}
