// Whole files read through the C runtime's wide-name streams, and the
// standard streams (binary since bmptool starts) in their place.
#include "tools/bmptool/whole_file.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "tools/bmptool/interruption.h"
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

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    if (IsStandardInput(path)) return ReadRest(stdin, bytes);
    FILE* file = _wfopen(ToUtf16(path).c_str(), L"rb");
    if (!file) return false;
    const bool read = ReadRest(file, bytes);
    std::fclose(file);
    return read;
}

bool WriteStandardOutput(std::span<const uint8_t> bytes) {
    // Straight to the handle: the C runtime's stream would keep neither the
    // system's error of a pipe whose reader left nor a short count's cause.
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    while (!bytes.empty()) {
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        if (!WriteFile(output, bytes.data(), piece, &written, nullptr) || written == 0) {
            NoteStandardOutputFailure();
            return false;
        }
        bytes = bytes.subspan(written);
    }
    return true;
}
