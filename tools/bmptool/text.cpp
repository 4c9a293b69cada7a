// UTF-8 and UTF-16 conversion through the system's converters, output file
// names and whole-file writes for bmptool.
#include "tools/bmptool/text.h"

#include <windows.h>

#include <cstdio>

std::string ToUtf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::wstring ToUtf16(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), units);
    return out;
}

bool IsAscii(std::wstring_view text) {
    for (wchar_t unit : text)
        if (static_cast<uint16_t>(unit) >= 0x80) return false;
    return true;
}

std::string OutputPath(std::string_view dir, std::string_view name, std::string_view extension) {
    const size_t cut = name.find_last_of("/\\:");
    std::string stem(cut == std::string_view::npos ? name : name.substr(cut + 1));
    if (stem.size() >= 4) {
        std::string tail = stem.substr(stem.size() - 4);
        for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (tail == ".bmp") stem.resize(stem.size() - 4);
    }
    std::string path(dir);
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    return path + stem + "." + std::string(extension);
}

bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes) {
    const std::wstring wide = ToUtf16(path);
    FILE* file = _wfopen(wide.c_str(), L"wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    _wremove(wide.c_str());
    return false;
}
