// Outputs from begin to commit or abandon. Temporaries are named after the
// process and a counter, so two bmptool runs (or two outputs of one) never
// share one.
#include "tools/bmptool/outputs/output.h"

#include <windows.h>

#include <atomic>

#include "tools/bmptool/outputs/output_folders.h"
#include "tools/bmptool/outputs/output_refusal.h"
#include "tools/bmptool/outputs/spool_file.h"
#include "tools/bmptool/outputs/standard_names.h"
#include "tools/hostkit/document_names.h"
#include "tools/hostkit/text_conversion.h"

namespace {

std::atomic<unsigned> temporaryCount{0};

// Names the driver or the system resolves itself ("mem:" blocks, devices),
// never a file beside which a temporary could lie or that a rename could
// replace.
bool IsInPlaceName(const std::string& name) {
    const NameKind kind = ClassifyName(name);
    return kind == NameKind::Memory || kind == NameKind::Device;
}

// A new spool name for standard output, kept in out. The file is removed
// again: the driver creates its document itself, and bmptool opens its own
// spool anew.
std::wstring NewOutputSpool(Output& out) {
    out.spool = NewSpoolName();
    return out.spool;
}

}  // namespace

Output::~Output() {
    if (!settled) AbandonOutput(*this);
}

std::string BeginOutput(const std::string& target, Output& out) {
    out.target = target;
    if (IsStandardOutput(target)) {
        out.place = OutputPlace::StandardOutput;
        return "";
    }
    if (IsInPlaceName(target)) {
        out.place = OutputPlace::InPlace;
        return "";
    }
    // Windows holds no ':' in a file name: it reads "a:" as a drive and
    // "x:y" as a stream of the file x.
    const size_t slash = target.find_last_of("/\\");
    if (target.find(':', slash == std::string::npos ? 0 : slash + 1) != std::string::npos)
        return "Windows cannot hold ':' in a file name (it takes \"a:\" for a drive and \"x:y\" "
               "for a stream of the file x), so " + target +
               " would be written under another name; give a name without ':'";
    const size_t cut = LastComponentStart(target);
    out.folder = target.substr(0, cut);
    out.name = target.substr(cut);
    const size_t kept = out.name.find_last_not_of(". ");
    if (kept != std::string::npos && kept + 1 < out.name.size())
        return "Windows drops a name's trailing dots and spaces, so " + target +
               " would be written as " + out.folder + out.name.substr(0, kept + 1) +
               "; give that name";
    if (const std::string other = NameDifferingInCase(out.folder, out.name); !other.empty())
        return "an existing file is named " + other +
               ", which differs only in letter case; it is not replaced";
    out.temporary = ToUtf16(TemporaryFolderIn(out.folder) + out.name + ".bmptool-" +
                            std::to_string(GetCurrentProcessId()) + "-" +
                            std::to_string(++temporaryCount) + ".part");
    return "";
}

std::wstring OutputFileName(Output& out, bool positioned) {
    switch (out.place) {
        case OutputPlace::StandardOutput:
            return positioned ? NewOutputSpool(out) : std::wstring();
        case OutputPlace::InPlace:
            return ToUtf16(out.target);
        case OutputPlace::Temporary:
            break;
    }
    return out.temporary;
}

std::wstring OutputDocument(Output& out, const KelIOFns& table) {
    out.madeWith = &table;
    if (out.place == OutputPlace::StandardOutput) {
        // The driver creates the document itself.
        if (!NewOutputSpool(out).empty()) DeleteFileW(out.spool.c_str());
        out.document = out.spool;
    } else {
        out.document = OutputFileName(out, false);
    }
    return out.document;
}

std::string CommitOutput(Output& out) {
    switch (out.place) {
        case OutputPlace::InPlace:
            out.settled = true;
            return "";
        case OutputPlace::StandardOutput: {
            if (out.spool.empty()) {
                out.settled = true;
                return "";
            }
            if (!CopyFileToStandardOutput(out.spool)) {
                const DWORD error = GetLastError();
                AbandonOutput(out);
                return OutputRefusal(out.target, error);
            }
            DeleteFileW(out.spool.c_str());
            out.settled = true;
            return "";
        }
        case OutputPlace::Temporary:
            break;
    }
    if (MoveFileExW(out.temporary.c_str(), ToUtf16(out.target).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        out.settled = true;
        NoteOutputName(out.folder, out.name);
        return "";
    }
    AbandonOutput(out);
    return ReplaceRefusal(out.target);
}

void AbandonOutput(Output& out) {
    out.settled = true;
    if (out.madeWith && !out.document.empty()) {
        // The document's name is the driver's table to resolve, and need not
        // be a local file.
        if (out.madeWith->remove) out.madeWith->remove(out.document.c_str(), 0);
    } else if (!out.spool.empty()) {
        DeleteFileW(out.spool.c_str());
    } else if (out.place == OutputPlace::Temporary && !out.temporary.empty()) {
        DeleteFileW(out.temporary.c_str());
    }
}

std::string LeftByInterruption(const std::string& target) {
    if (!IsStandardOutput(target) &&
        GetFileAttributesW(ToUtf16(target).c_str()) == INVALID_FILE_ATTRIBUTES)
        return target + " was not written (no file of that name is there)";
    return target + " is left as it was";
}
