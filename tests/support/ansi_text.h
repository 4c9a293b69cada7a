// Text in the system's ANSI code page, as a narrow host names its files.
#pragma once

#include <windows.h>

#include <string>

inline std::string Ansi(const std::wstring& text) {
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr,
                                          nullptr);
    std::string converted(bytes, '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, converted.data(), bytes, nullptr, nullptr);
    converted.resize(bytes > 0 ? bytes - 1 : 0);
    return converted;
}
