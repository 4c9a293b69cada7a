// Temporaries beside their targets (in the temporary folder bmptool keeps in
// the target's folder) and the letter-case check of a target. Temporaries
// are named after the process and a counter, so two bmptool runs (or two
// outputs of one) never share one.
#include "tools/bmptool/output_guard.h"

#include <windows.h>

#include <atomic>

#include "tools/bmptool/output_folders.h"
#include "tools/bmptool/standard_names.h"
#include "tools/hostkit/text_conversion.h"

namespace {

std::atomic<unsigned> temporaryCount{0};

// Names only the driver or bmptool itself resolves, never a file beside
// which a temporary could lie.
bool IsDirectName(const std::string& name) {
    if (IsStandardOutput(name)) return true;
    return name.size() >= 4 && CompareStringOrdinal(ToUtf16(name.substr(0, 4)).c_str(), 4,
                                                    L"mem:", 4, TRUE) == CSTR_EQUAL;
}

size_t LastComponentStart(const std::string& path) {
    const size_t cut = path.find_last_of("/\\:");
    return cut == std::string::npos ? 0 : cut + 1;
}

}  // namespace

std::string BeginOutput(const std::string& target, PendingOutput& pending) {
    pending.target = pending.temporary = target;
    if (IsDirectName(target)) return "";
    const size_t cut = LastComponentStart(target);
    pending.folder = target.substr(0, cut);
    pending.name = target.substr(cut);
    const size_t kept = pending.name.find_last_not_of(". ");
    if (kept != std::string::npos && kept + 1 < pending.name.size())
        return "Windows drops a name's trailing dots and spaces, so " + target +
               " would be written as " + pending.folder + pending.name.substr(0, kept + 1) +
               "; give that name";
    if (const std::string other = NameDifferingInCase(pending.folder, pending.name);
        !other.empty())
        return "an existing file is named " + other +
               ", which differs only in letter case; it is not replaced";
    pending.temporary = TemporaryFolderIn(pending.folder) + pending.name + ".bmptool-" +
                        std::to_string(GetCurrentProcessId()) + "-" +
                        std::to_string(++temporaryCount) + ".part";
    return "";
}

bool FinishOutput(const PendingOutput& pending) {
    if (pending.temporary == pending.target) return true;
    if (MoveFileExW(ToUtf16(pending.temporary).c_str(), ToUtf16(pending.target).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        NoteOutputName(pending.folder, pending.name);
        return true;
    }
    AbandonOutput(pending);
    return false;
}

void AbandonOutput(const PendingOutput& pending) {
    if (pending.temporary != pending.target) DeleteFileW(ToUtf16(pending.temporary).c_str());
}
