// Document names by their prefixes, their last component and, for the
// standard streams, the Unix path Wine gives them.
#include "tools/hostkit/document_names.h"

#include <windows.h>

#include "io/name_prefixes.h"
#include "tools/hostkit/text_conversion.h"

namespace {

struct StandardPath {
    std::string_view unixPath;
    NameKind kind;
};

constexpr StandardPath kStandardPaths[] = {
    {"/dev/stdin", NameKind::Input},       {"/dev/fd/0", NameKind::Input},
    {"/proc/self/fd/0", NameKind::Input},  {"/dev/stdout", NameKind::Output},
    {"/dev/fd/1", NameKind::Output},       {"/proc/self/fd/1", NameKind::Output},
};

// Names below these, and /dev/stderr, are descriptors no host here serves.
constexpr std::string_view kDescriptorFolders[] = {"/dev/fd/", "/proc/self/fd/"};

constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
constexpr std::string_view kNumberedDevices[] = {"COM", "LPT"};

bool StartsWithAnyCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameAsciiText(text.substr(0, prefix.size()), prefix);
}

// The last component of name, less the trailing dots and spaces Windows
// drops.
std::string_view LastComponent(std::string_view name) {
    const size_t end = name.find_last_not_of(". ");
    if (end == std::string_view::npos) return {};
    const size_t cut = name.find_last_of("/\\:", end);
    const size_t start = cut == std::string_view::npos ? 0 : cut + 1;
    return name.substr(start, end + 1 - start);
}

bool IsDevice(std::string_view name) {
    if (name.starts_with("\\\\.\\") || name.starts_with("//./")) return true;
    std::string_view last = LastComponent(name);
    last = last.substr(0, last.find('.'));
    for (std::string_view device : kDevices)
        if (SameAsciiText(last, device)) return true;
    for (std::string_view device : kNumberedDevices)
        if (last.size() == 4 && StartsWithAnyCase(last, device) && last[3] >= '1' && last[3] <= '9')
            return true;
    return false;
}

// The Unix path Wine gives name, or "" outside Wine or when it has none (a
// URL). wine_get_unix_file_name is Wine's own export of kernel32; its result
// is allocated on the process heap.
std::string UnixPath(std::string_view name) {
    typedef char*(__cdecl * UnixFileNameProc)(const wchar_t*);
    static const auto unixFileName = reinterpret_cast<UnixFileNameProc>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    if (!unixFileName) return "";
    char* path = unixFileName(ToUtf16(name).c_str());
    if (!path) return "";
    std::string result(path);
    HeapFree(GetProcessHeap(), 0, path);
    return result;
}

// Whether name could be a standard stream's: its last component is stdin,
// stdout or stderr in any case, or a descriptor's number. Asking Wine for
// the Unix path of any other name would cost a reading of its folder
// whenever it does not exist yet, as every new output does.
bool MayBeStandard(std::string_view name) {
    const std::string_view last = LastComponent(name);
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
    return SameAsciiText(last, "stdin") || SameAsciiText(last, "stdout") ||
           SameAsciiText(last, "stderr");
}

NameKind StandardKind(std::string_view name) {
    const std::string path = UnixPath(name);
    for (const StandardPath& standard : kStandardPaths)
        if (path == standard.unixPath) return standard.kind;
    if (path == "/dev/stderr") return NameKind::OtherStream;
    for (std::string_view folder : kDescriptorFolders)
        if (path.starts_with(folder)) return NameKind::OtherStream;
    return NameKind::Local;
}

}  // namespace

NameKind ClassifyName(std::string_view name) {
    if (name == "-") return NameKind::Dash;
    if (name.starts_with(kMemoryPrefix.text)) return NameKind::Memory;
    for (const NamePrefix& prefix : kUrlPrefixes)
        if (StartsWithAnyCase(name, prefix.text)) return NameKind::Url;
    if (StartsWithAnyCase(name, kFilePrefix.text)) return NameKind::FileUrl;
    if (IsDevice(name)) return NameKind::Device;
    if (!name.empty() && MayBeStandard(name)) return StandardKind(name);
    return NameKind::Local;
}

bool IsLocalKind(NameKind kind) { return kind == NameKind::Local || kind == NameKind::FileUrl; }

std::string_view LocalPath(std::string_view name) {
    return StartsWithAnyCase(name, kFilePrefix.text) ? name.substr(kFilePrefix.units) : name;
}

size_t LastComponentStart(std::string_view path) {
    const size_t cut = path.find_last_of("/\\");
    if (cut != std::string_view::npos) return cut + 1;
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return drive ? 2 : 0;
}

std::string_view BlockName(std::string_view name) {
    return name.starts_with(kMemoryPrefix.text) ? name.substr(kMemoryPrefix.units) : name;
}
