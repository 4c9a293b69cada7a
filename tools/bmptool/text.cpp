// Output file names, whole-file reads and writes, and refusal lines for
// bmptool.
#include "tools/bmptool/text.h"

#include <cstdio>

#include "tools/hostkit/text_conversion.h"

// Derives output names and moves whole files between disk and memory, converting each UTF-8 path
// to UTF-16 just before the file is opened. Failures come back as false without a message; Refuse
// is the separate step that prints one.
std::string OutputPath(std::string_view dir, std::string_view name, std::string_view extension,
                       std::initializer_list<std::string_view> stripped) {
    const size_t cut = name.find_last_of("/\\:");
    std::string stem(cut == std::string_view::npos ? name : name.substr(cut + 1));
    for (std::string_view suffix : stripped) {
        if (stem.size() < suffix.size()) continue;
        std::string tail = stem.substr(stem.size() - suffix.size());
        // Only this copy is lowered, so the stem keeps its case and the suffixes in stripped must
        // be lower case: "in/Scan.BMP" with "out" and "ppm" gives "out/Scan.ppm".
        for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (tail == suffix) {
            stem.resize(stem.size() - suffix.size());
            // At most one suffix goes: "a.bmp.bmp" keeps "a.bmp".
            break;
        }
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
    // Closing writes out buffered bytes, so a full disk may show only here. It also has to come
    // before _wremove, since Windows refuses to delete a file this stream holds open.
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
    // Must be asked before fclose; a zero count from fread means either the end or an error.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

void Refuse(const std::string& name, const std::string& why) {
    std::fprintf(stderr, "bmptool: %s: %s\n", name.c_str(), why.c_str());
}
