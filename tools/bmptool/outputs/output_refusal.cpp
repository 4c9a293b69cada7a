// The causes of an output's failure, asked of the file system once writing
// failed: its folder, the target itself, the space left on its disk.
#include "tools/bmptool/outputs/output_refusal.h"

#include "tools/bmptool/documents/failure_cause.h"
#include "tools/hostkit/document_names.h"
#include "tools/hostkit/text_conversion.h"

namespace {

// Below this much free space a failed write is taken for a full disk: the
// largest piece bmptool writes at once is 1 MiB.
constexpr uint64_t kFullDisk = uint64_t{1} << 20;

}  // namespace

std::string OutputCause(const std::string& path, DWORD systemError) {
    if (ClassifyName(path) == NameKind::Local) {
        if (std::string cause = NameLengthCause(path, false); !cause.empty()) return cause;
        const std::string folder = FolderOf(path);
        if (!folder.empty()) {
            const DWORD attributes = GetFileAttributesW(ToUtf16(folder).c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) return "its folder " + folder + " does not exist";
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return folder + " is not a folder";
        }
        const DWORD attributes = GetFileAttributesW(ToUtf16(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return "it is a directory";
        // A write that fills the disk comes back short without an error of
        // the system's: the space left tells it apart.
        ULARGE_INTEGER available;
        const std::wstring volume = ToUtf16(folder.empty() ? "." : folder);
        if (systemError == 0 && GetDiskFreeSpaceExW(volume.c_str(), &available, nullptr, nullptr) &&
            available.QuadPart < kFullDisk)
            return "the disk is full (" + std::to_string(available.QuadPart) + " bytes free)";
    }
    return systemError != 0 ? SystemErrorText(systemError) : "";
}

std::string OutputRefusal(const std::string& path, DWORD systemError) {
    const std::string cause = OutputCause(path, systemError);
    return "cannot write " + path + ": " + (cause.empty() ? "a write failed" : cause);
}

std::string ReplaceRefusal(const std::string& path) {
    const std::string cause = OutputCause(path, 0);
    return "cannot replace " + path + (cause.empty() ? "" : ": " + cause);
}

std::string DriverWriteRefusal(const std::string& path, const std::string& step, int32_t status,
                               HMODULE module) {
    std::string cause = OutputCause(path, 0);
    if (cause.empty() && ClassifyName(path) == NameKind::Local) cause = NameLengthCause(path, true);
    if (cause.empty()) cause = StatusWords(status, module);
    return "cannot write " + path + ": " + cause + " (" + step + ": " + StatusTag(status) + ")";
}
