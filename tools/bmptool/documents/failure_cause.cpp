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

// What the file's first bytes say when the driver refused its format.
std::string FileContentCause(HANDLE file) {
    uint8_t magic[2] = {};
    DWORD got = 0;
    if (!ReadFile(file, magic, sizeof magic, &got, nullptr)) return "";
    return ContentCause(magic, got);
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
    if (const size_t length = ToUtf16(name).size(); status == ERR_CANNOT_OPEN && length > kLongestName)
        return "the driver takes names of at most " + std::to_string(kLongestName) +
               " characters, and this one has " + std::to_string(length) +
               "; a shorter name of it (relative to the current folder) opens";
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
