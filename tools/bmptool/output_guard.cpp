// Temporaries beside their targets, the letter-case check of a target, and
// the interruption flag. Temporaries are named after the process and a
// counter, so two bmptool runs (or two outputs of one) never share one.
#include "tools/bmptool/output_guard.h"

#include <windows.h>

#include <atomic>

#include "tools/bmptool/standard_names.h"
#include "tools/hostkit/text_conversion.h"

namespace {

std::atomic<bool> interrupted{false};
std::atomic<unsigned> temporaryCount{0};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            interrupted = true;
            return TRUE;
        default:
            return FALSE;
    }
}

// Names only the driver or bmptool itself resolves, never a file beside
// which a temporary could lie.
bool IsDirectName(const std::string& name) {
    if (IsStandardOutput(name)) return true;
    return name.size() >= 4 && CompareStringOrdinal(ToUtf16(name.substr(0, 4)).c_str(), 4,
                                                    L"mem:", 4, TRUE) == CSTR_EQUAL;
}

size_t LastComponentStart(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"/\\:");
    return cut == std::wstring::npos ? 0 : cut + 1;
}

}  // namespace

void InstallInterruptHandler() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool Interrupted() { return interrupted; }

std::string BeginOutput(const std::string& target, PendingOutput& pending) {
    pending.target = pending.temporary = target;
    if (IsDirectName(target)) return "";
    const std::wstring wide = ToUtf16(target);
    const std::wstring given = wide.substr(LastComponentStart(wide));
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(wide.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
        if (given != found.cFileName)
            return "an existing file is named " + ToUtf8(found.cFileName) +
                   ", which differs only in letter case; it is not replaced";
    }
    pending.temporary = target + ".bmptool-" + std::to_string(GetCurrentProcessId()) + "-" +
                        std::to_string(++temporaryCount) + ".part";
    return "";
}

bool FinishOutput(const PendingOutput& pending) {
    if (pending.temporary == pending.target) return true;
    if (MoveFileExW(ToUtf16(pending.temporary).c_str(), ToUtf16(pending.target).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    AbandonOutput(pending);
    return false;
}

void AbandonOutput(const PendingOutput& pending) {
    if (pending.temporary != pending.target) DeleteFileW(ToUtf16(pending.temporary).c_str());
}
