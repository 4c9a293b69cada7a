// Output names: a document name's stem under the output folder, the check
// that no two of them name one file, and the folder's creation.
#include "tools/bmptool/outputs/output_path.h"

#include <windows.h>

#include <map>

#include "tools/bmptool/documents/failure_cause.h"
#include "tools/hostkit/document_names.h"
#include "tools/hostkit/text_conversion.h"

std::string OutputPath(std::string_view dir, std::string_view name, std::string_view extension,
                       std::span<const std::string_view> stripped) {
    // The last component, past a "mem:" block's prefix or a drive's "X:"; a
    // colon anywhere else stays, and BeginOutput refuses the name.
    name = BlockName(name);
    std::string stem(name.substr(LastComponentStart(name)));
    for (std::string_view suffix : stripped) {
        if (stem.size() < suffix.size()) continue;
        if (SameAsciiText(std::string_view(stem).substr(stem.size() - suffix.size()), suffix)) {
            stem.resize(stem.size() - suffix.size());
            break;
        }
    }
    std::string path(dir);
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    return path + stem + "." + std::string(extension);
}

size_t FirstSharedOutput(const std::vector<std::string>& paths, size_t& earlier) {
    std::map<std::wstring, size_t> seen;
    for (size_t i = 0; i < paths.size(); ++i) {
        std::wstring key = LowerCase(ToUtf16(paths[i]));
        const auto [at, added] = seen.emplace(std::move(key), i);
        if (!added) {
            earlier = at->second;
            return i;
        }
    }
    return paths.size();
}

std::string CreateFolders(const std::string& dir) {
    const std::wstring wide = ToUtf16(dir);
    // The first refusal is the reason: the folders below it cannot follow.
    DWORD error = 0;
    auto create = [&](const std::wstring& folder) {
        if (!CreateDirectoryW(folder.c_str(), nullptr) && error == 0 &&
            GetLastError() != ERROR_ALREADY_EXISTS)
            error = GetLastError();
    };
    for (size_t at = wide.find_first_of(L"/\\", 1); at != std::wstring::npos;
         at = wide.find_first_of(L"/\\", at + 1))
        create(wide.substr(0, at));
    create(wide);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return "";
    std::string cause = NameLengthCause(dir, false);
    if (cause.empty())
        cause = attributes != INVALID_FILE_ATTRIBUTES ? "a file of that name is there"
                : error != 0                          ? SystemErrorText(error)
                                                      : "the system gave no reason";
    return "cannot create the folder " + dir + ": " + cause;
}
