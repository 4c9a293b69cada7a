// The causes behind a document's refusal: the file system asked about a
// name the driver refused, and the words every refusal's cause is put in.
#include "tools/bmptool/documents/failure_cause.h"

#include <algorithm>

#include "kelbmp_status.h"
#include "tools/hostkit/document_names.h"
#include "tools/hostkit/status_text.h"
#include "tools/hostkit/text_conversion.h"

namespace {

// A name the driver opens as a file of this machine: not standard input, a
// "mem:" block, a URL or a device, and not combined with a base.
bool IsLocalName(const DocumentAccess& access, const std::string& name) {
    return access.base.empty() && IsLocalKind(ClassifyName(name));
}

// The bytes of a file header and of the largest info header (version 5).
constexpr uint32_t kFileHeader = 14;
constexpr uint32_t kLargestHeaders = kFileHeader + 124;

// Where a file of count bytes that starts with "BM" ends inside its
// headers, or "" when they are whole (or the info header's size is
// none the driver knows: its status says the rest).
std::string HeaderEndCause(const uint8_t* bytes, uint32_t count) {
    const std::string ends = "its header ends at byte " + std::to_string(count) + ", ";
    if (count < kFileHeader) return ends + "inside the 14-byte file header";
    if (count < kFileHeader + 4) return ends + "before the size of its info header";
    const uint32_t infoSize = uint32_t{bytes[14]} | uint32_t{bytes[15]} << 8 |
                              uint32_t{bytes[16]} << 16 | uint32_t{bytes[17]} << 24;
    if (infoSize > kLargestHeaders - kFileHeader || count >= kFileHeader + infoSize) return "";
    return ends + "before the end of its " + std::to_string(infoSize) +
           "-byte info header (byte " + std::to_string(kFileHeader + infoSize) + ")";
}

// What the file's first bytes say when the driver refused its format: not
// a BMP, or one whose headers the file ends inside.
std::string FileContentCause(HANDLE file) {
    uint8_t bytes[kLargestHeaders] = {};
    DWORD got = 0;
    if (!ReadFile(file, bytes, sizeof bytes, &got, nullptr)) return "";
    std::string cause = ContentCause(bytes, got);
    if (cause.empty() && got < sizeof bytes) cause = HeaderEndCause(bytes, got);
    return cause;
}

std::string WithoutFinalStop(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.'))
        text.pop_back();
    return text;
}

std::string LowerFirst(std::string text) {
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' &&
        !(text.size() > 1 && text[1] >= 'A' && text[1] <= 'Z'))
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

}  // namespace

std::string FolderOf(const std::string& path) {
    size_t end = LastComponentStart(path);
    if (end > 0 && (path[end - 1] == '/' || path[end - 1] == '\\')) end = std::max<size_t>(end - 1, 1);
    return path.substr(0, end);
}

std::string SystemErrorText(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words = length && text ? WithoutFinalStop(ToUtf8(std::wstring(text, length))) : "";
    if (text) LocalFree(text);
    if (words.empty()) return "system error " + std::to_string(error);
    return LowerFirst(words);
}

// The longest document name the driver opens: MAX_PATH less its final zero.
constexpr size_t kLongestName = MAX_PATH - 1;
// The longest name of one file or folder the file systems take.
constexpr size_t kLongestPart = 255;

namespace {

// A name from the root of a drive or of the machine ("/x", "C:\x",
// "\\server\x"), not from the current folder.
bool FromTheRoot(const std::string& name) {
    return (!name.empty() && (name[0] == '/' || name[0] == '\\')) ||
           (name.size() > 2 && name[1] == ':' && (name[2] == '/' || name[2] == '\\'));
}

}  // namespace

std::string NameLengthCause(const std::string& name, bool driver) {
    size_t longestPart = 0;
    for (size_t start = 0; start <= name.size();) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        longestPart = std::max(longestPart, ToUtf16(name.substr(start, end - start)).size());
        start = end + 1;
    }
    if (longestPart > kLongestPart)
        return "the names of files and folders take at most " + std::to_string(kLongestPart) +
               " characters, and one in this name has " + std::to_string(longestPart);
    const size_t length = ToUtf16(name).size();
    if (!driver || length <= kLongestName) return "";
    return "the driver takes names of at most " + std::to_string(kLongestName) +
           " characters, and this one has " + std::to_string(length) +
           (FromTheRoot(name)
                ? "; a shorter name of it (relative to the current folder) fits"
                : "; from a folder nearer to it (cd there first) a shorter relative name fits");
}

std::string StatusTag(int32_t status) { return StatusName(status) + " " + std::to_string(status); }

std::string StatusWords(int32_t status, HMODULE module) {
    return LowerFirst(WithoutFinalStop(StatusMeaning(status, module)));
}

// The cause of a URL document's refusal: what the internet library could
// not do, or that what the server sent is no BMP (an error page, as for a
// 404, comes back as the resource).
std::string UrlCause(const std::string& step, int32_t status) {
    if (status == ERR_SEEK_FAILED)
        return "the internet library could not position the resource (the file itself may be "
               "fine)";
    if (step == "KelBmpDocOpen" && (status == ERR_BAD_FORMAT || status == ERR_SHORT_READ))
        return "the server's answer is not a BMP (an error page, for one)";
    return "";
}

std::string DocumentCause(const DocumentAccess& access, const std::string& name,
                          const std::string& step, int32_t status) {
    if (access.base.empty() && ClassifyName(name) == NameKind::Url) return UrlCause(step, status);
    if (!IsLocalName(access, name) || (step != "KelBmpDocOpen" && step != "KelBmpNew2")) return "";
    const std::string path(LocalPath(name));
    const std::wstring wide = ToUtf16(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return "no such file";
        if (error == ERROR_PATH_NOT_FOUND) {
            const std::string folder = FolderOf(path);
            return folder.empty() ? "no such file" : "no such file; its folder " + folder + " does not exist";
        }
        return "not readable: " + SystemErrorText(error);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "a directory, not a file";
    // The file is there, but the driver opens no name past the system's
    // classic path length.
    if (std::string cause = NameLengthCause(name, true); status == ERR_CANNOT_OPEN && !cause.empty())
        return cause;
    const HANDLE file =
        CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION) return "not readable: in use by another program";
        return "not readable: " + SystemErrorText(error);
    }
    std::string cause;
    if (status == ERR_BAD_FORMAT || status == ERR_SHORT_READ) cause = FileContentCause(file);
    CloseHandle(file);
    return cause;
}

std::string ContentCause(const uint8_t* bytes, size_t count) {
    if (count == 0) return "an empty file, not a BMP file";
    if (count < 2 || bytes[0] != 'B' || bytes[1] != 'M') return "not a BMP file";
    return "";
}

std::string ReadingCause(const DocumentAccess& access, const std::string& name,
                         const PageReading& reading) {
    std::string cause = reading.pageCause;
    if (cause.empty()) cause = reading.heldCause;
    if (cause.empty()) cause = DocumentCause(access, name, reading.failedStep, reading.status);
    if (cause.empty()) cause = StatusWords(reading.status, access.driver->module);
    return cause;
}

std::string ReadingRefusal(const DocumentAccess& access, const std::string& name,
                           const PageReading& reading) {
    return ReadingCause(access, name, reading) + " (" + reading.failedStep + ": " +
           StatusTag(reading.status) + ")";
}
