// Name conversion for the native fuzz build. The format core never calls the
// name-taking dispatch operations, and the in-memory table is wide, so the
// ANSI form is never asked for: a name keeps only its ASCII units here.

#include "io/name_conversion.h"

std::string ToNarrowString(const std::wstring& text) {
    std::string narrow;
    for (wchar_t unit : text) narrow.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return narrow;
}
