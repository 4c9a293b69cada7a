// Whole files through the C runtime's wide-name streams, and the standard
// streams (binary since bmptool starts) in their place.
#include "tools/bmptool/whole_file.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "tools/bmptool/output_guard.h"
#include "tools/bmptool/standard_names.h"
#include "tools/hostkit/text_conversion.h"

namespace {

// Reads what is left of file into bytes; false on a read error or when the
// bytes do not fit in memory.
bool ReadRest(FILE* file, std::vector<uint8_t>& bytes) {
    bytes.clear();
    uint8_t chunk[64 * 1024];
    size_t got;
    try {
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {  // past what a vector can hold
        return false;
    }
    return std::ferror(file) == 0;
}

}  // namespace

bool WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes) {
    if (IsStandardOutput(path)) return WriteStandardOutput(bytes);
    const std::wstring wide = ToUtf16(path);
    FILE* file = _wfopen(wide.c_str(), L"wb");
    if (!file) return false;
    // In pieces, so that an interruption stops a large output within one.
    constexpr size_t kPiece = 1 << 20;
    bool written = true;
    for (size_t at = 0; written && at < bytes.size(); at += kPiece) {
        const size_t count = std::min(kPiece, bytes.size() - at);
        written = !Interrupted() && std::fwrite(bytes.data() + at, 1, count, file) == count;
    }
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    _wremove(wide.c_str());
    return false;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    if (IsStandardInput(path)) return ReadRest(stdin, bytes);
    FILE* file = _wfopen(ToUtf16(path).c_str(), L"rb");
    if (!file) return false;
    const bool read = ReadRest(file, bytes);
    std::fclose(file);
    return read;
}

bool WriteStandardOutput(std::span<const uint8_t> bytes) {
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    return std::fflush(stdout) == 0 && written;
}
