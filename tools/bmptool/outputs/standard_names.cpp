// Standard stream names: "-" by its text, the /dev names by the Unix path
// that Wine gives a Windows name, so that every spelling Wine opens as
// /dev/stdout (Z:\dev\stdout, \dev\fd\1, z:/DEV/STDOUT) counts, and a name
// on a real Windows drive never does.
#include "tools/bmptool/outputs/standard_names.h"

#include <windows.h>

#include <string_view>

#include "tools/hostkit/text_conversion.h"

namespace {

struct StandardPath {
    std::string_view unixPath;
    StandardName kind;
};

constexpr StandardPath kStandardPaths[] = {
    {"/dev/stdin", StandardName::Input},       {"/dev/fd/0", StandardName::Input},
    {"/proc/self/fd/0", StandardName::Input},  {"/dev/stdout", StandardName::Output},
    {"/dev/fd/1", StandardName::Output},       {"/proc/self/fd/1", StandardName::Output},
};

// Names below these, and /dev/stderr, are descriptors bmptool does not serve.
constexpr std::string_view kDescriptorFolders[] = {"/dev/fd/", "/proc/self/fd/"};

// The Unix path Wine gives name, or "" outside Wine or when it has none (a
// URL). wine_get_unix_file_name is Wine's own export of kernel32; its result
// is allocated on the process heap.
std::string UnixPath(const std::string& name) {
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

// Whether name could be one of the paths above: its last component (less
// the trailing dots and spaces Windows drops) is stdin, stdout or stderr in
// any case, or a descriptor's number. Asking Wine for the Unix path of any
// other name would cost a reading of its folder whenever it does not exist
// yet, as every new output does.
bool MayBeStandard(const std::string& name) {
    const size_t end = name.find_last_not_of(". ");
    if (end == std::string::npos) return false;
    const size_t cut = name.find_last_of("/\\:", end);
    const std::string_view last =
        std::string_view(name).substr(cut == std::string::npos ? 0 : cut + 1,
                                      end + 1 - (cut == std::string::npos ? 0 : cut + 1));
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
    return SameAsciiText(last, "stdin") || SameAsciiText(last, "stdout") ||
           SameAsciiText(last, "stderr");
}

}  // namespace

StandardName ClassifyName(const std::string& name) {
    if (name == "-") return StandardName::Dash;
    if (name.empty() || name.starts_with("mem:") || !MayBeStandard(name)) return StandardName::None;
    const std::string path = UnixPath(name);
    for (const StandardPath& standard : kStandardPaths)
        if (path == standard.unixPath) return standard.kind;
    if (path == "/dev/stderr") return StandardName::Other;
    for (std::string_view folder : kDescriptorFolders)
        if (path.starts_with(folder)) return StandardName::Other;
    return StandardName::None;
}

bool IsStandardInput(const std::string& name) {
    const StandardName kind = ClassifyName(name);
    return kind == StandardName::Dash || kind == StandardName::Input;
}

bool IsStandardOutput(const std::string& name) {
    const StandardName kind = ClassifyName(name);
    return kind == StandardName::Dash || kind == StandardName::Output;
}

std::string StandardNameMisuse(const std::vector<std::string>& inputs,
                               const std::vector<std::string>& outputs, const std::string& outdir) {
    const std::string served = "only standard input (- or /dev/stdin) and standard output "
                               "(- or /dev/stdout) can be named";
    if (!outdir.empty() && ClassifyName(outdir) != StandardName::None)
        return "--outdir " + outdir + ": --outdir takes a folder, not a standard stream";
    // The direction each list is read or written in, and the kind that is wrong for it.
    const struct {
        const std::vector<std::string>& names;
        StandardName opposite;
        const char* stream;
        const char* refusal;
    } directions[] = {
        {inputs, StandardName::Output, "standard input",
         "is standard output and cannot be read"},
        {outputs, StandardName::Input, "standard output",
         "is standard input and cannot be written"},
    };
    for (const auto& direction : directions) {
        std::string first;
        for (const std::string& name : direction.names) {
            const StandardName kind = ClassifyName(name);
            if (kind == StandardName::None) continue;
            if (kind == direction.opposite) return name + " " + direction.refusal;
            if (kind == StandardName::Other) return name + ": " + served;
            if (!outdir.empty())
                return name + ": --outdir names each output after its document; give NAME OUT "
                              "to use " + direction.stream;
            if (!first.empty())
                return std::string(direction.stream) + " can be named once: " + first + " and " +
                       name + " both name it";
            first = name;
        }
    }
    return "";
}
