// Free space of the disk an output goes to, from GetDiskFreeSpaceExW on its
// folder.
#include "tools/bmptool/outputs/free_space.h"

#include <windows.h>

#include "tools/bmptool/outputs/output.h"
#include "tools/bmptool/outputs/spool_file.h"
#include "tools/hostkit/text_conversion.h"

namespace {

// "N bytes (X.Y GB)" for a person.
std::string SizeText(uint64_t bytes) {
    const char* units[] = {"kB", "MB", "GB", "TB"};
    std::string text = std::to_string(bytes) + " bytes";
    if (bytes < 10000) return text;
    double size = static_cast<double>(bytes);
    size_t unit = 0;
    for (size /= 1000; size >= 1000 && unit + 1 < std::size(units); size /= 1000) ++unit;
    char scaled[32];
    std::snprintf(scaled, sizeof scaled, " (%.1f %s)", size, units[unit]);
    return text + scaled;
}

// "" or the refusal for bytes in folder (a wide name ending in a separator,
// or empty for the current folder), shown as shown.
std::string CheckFolder(const std::wstring& folder, const std::string& shown, uint64_t bytes,
                        const char* what) {
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(folder.empty() ? nullptr : folder.c_str(), &available, nullptr,
                             nullptr))
        return "";
    if (bytes <= available.QuadPart) return "";
    return std::string(what) + " needs " + SizeText(bytes) + ", and the disk of " + shown +
           " has " + SizeText(available.QuadPart) + " free";
}

}  // namespace

std::string CheckFreeSpace(const Output& output, bool spooled, uint64_t bytes) {
    switch (output.place) {
        case OutputPlace::StandardOutput:
            return spooled ? CheckTemporarySpace(bytes, "its output") : "";
        case OutputPlace::InPlace:
            return "";
        case OutputPlace::Temporary:
            break;
    }
    return CheckFolder(ToUtf16(output.folder),
                       output.folder.empty() ? "the current folder" : output.folder, bytes,
                       "its output");
}

std::string CheckTemporarySpace(uint64_t bytes, const char* what) {
    const std::wstring folder = SpoolFolder();
    if (folder.empty()) return "";
    return CheckFolder(folder, "the temporary folder " + ShownSpoolName(folder), bytes, what);
}
