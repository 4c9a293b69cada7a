// Whole files through the C runtime's wide-name streams.
#include "tools/bmptool/whole_file.h"

#include <cstdio>

#include "tools/hostkit/text_conversion.h"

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

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    FILE* file = _wfopen(ToUtf16(path).c_str(), L"rb");
    if (!file) return false;
    bytes.clear();
    uint8_t chunk[64 * 1024];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}
