// One listing per output folder and one temporary folder inside it, both
// keyed by the folder's name in lower case.
#include "tools/bmptool/outputs/output_folders.h"

#include <windows.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "tools/hostkit/text_conversion.h"

namespace {

struct Folder {
    bool listed = false;
    std::map<std::wstring, std::wstring> names;  // lower case -> as stored
    std::wstring temporaries;                    // "" until made
    bool temporariesTried = false;
};

std::mutex lock;
std::map<std::wstring, Folder> folders;

std::wstring Searched(const std::string& folder) {
    return ToUtf16(folder.empty() ? std::string(".\\") : folder);
}

// The names in folder, taken into f only once all are read: a listing cut
// short (out of memory) must not pass for the folder's.
void List(const std::wstring& folder, Folder& f) {
    std::map<std::wstring, std::wstring> names;
    WIN32_FIND_DATAW found;
    const std::wstring pattern = folder + L"*";
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        try {
            do {
                names.emplace(LowerCase(found.cFileName), found.cFileName);
            } while (FindNextFileW(search, &found));
        } catch (...) {
            FindClose(search);
            throw;
        }
        FindClose(search);
    }
    f.names.swap(names);
    f.listed = true;
}

void RemoveTemporaryFolders() {
    std::lock_guard<std::mutex> held(lock);
    for (const auto& [key, f] : folders)
        if (!f.temporaries.empty()) RemoveDirectoryW(f.temporaries.c_str());
}

}  // namespace

std::string NameDifferingInCase(const std::string& folder, const std::string& name) {
    const std::wstring searched = Searched(folder), wide = ToUtf16(name);
    std::lock_guard<std::mutex> held(lock);
    Folder& f = folders[LowerCase(searched)];
    if (!f.listed) List(searched, f);
    const auto found = f.names.find(LowerCase(wide));
    return found == f.names.end() || found->second == wide ? "" : ToUtf8(found->second);
}

void NoteOutputName(const std::string& folder, const std::string& name) {
    std::lock_guard<std::mutex> held(lock);
    try {
        const std::wstring wide = ToUtf16(name);
        Folder& f = folders[LowerCase(Searched(folder))];
        if (f.listed) f.names[LowerCase(wide)] = wide;
    } catch (const std::bad_alloc&) {
        // A listing without the name must not pass for its folder's: every
        // folder is listed again at its next look-up.
        for (auto& [key, f] : folders) {
            f.listed = false;
            f.names.clear();
        }
    }
}

std::string TemporaryFolderIn(const std::string& folder) {
    const std::wstring searched = Searched(folder);
    std::lock_guard<std::mutex> held(lock);
    Folder& f = folders[LowerCase(searched)];
    if (!f.temporariesTried) {
        // Named in full before the folder is made: nothing that could fail
        // comes after, so a folder made is always one removed at the end.
        std::wstring made =
            searched + L".bmptool-" + std::to_wstring(GetCurrentProcessId()) + L".tmp\\";
        f.temporariesTried = true;
        if (CreateDirectoryW(made.c_str(), nullptr)) {
            static const bool registered = std::atexit(RemoveTemporaryFolders) == 0;
            (void)registered;
            f.temporaries.swap(made);
        }
    }
    return f.temporaries.empty() ? folder : ToUtf8(f.temporaries);
}
