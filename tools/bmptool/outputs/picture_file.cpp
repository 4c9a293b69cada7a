// Win32 files that frompnm reads pictures from.
#include "tools/bmptool/outputs/picture_file.h"

#include "tools/bmptool/outputs/standard_names.h"
#include "tools/hostkit/text_conversion.h"

namespace {

// Standard input copied into a spool file; an invalid handle when that
// fails.
SpoolFile SpoolStandardInput() {
    SpoolFile spool = OpenSpoolFile();
    if (spool.handle != INVALID_HANDLE_VALUE && !CopyStandardInputTo(spool.handle))
        CloseSpoolFile(spool);
    return spool;
}

}  // namespace

std::string OpenPictureFile(const std::string& name, PictureFile& file) {
    file = PictureFile{};
    if (IsStandardInput(name)) {
        file.spool = SpoolStandardInput();
        if (file.spool.handle == INVALID_HANDLE_VALUE)
            return "cannot spool standard input to the temporary folder";
        file.handle = file.spool.handle;
    } else {
        file.handle = CreateFileW(ToUtf16(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file.handle == INVALID_HANDLE_VALUE) return "cannot read the file";
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.handle, &size)) {
        ClosePictureFile(file);
        return "cannot read the file";
    }
    file.size = static_cast<uint64_t>(size.QuadPart);
    return "";
}

void ClosePictureFile(PictureFile& file) {
    if (file.spool.handle != INVALID_HANDLE_VALUE)
        CloseSpoolFile(file.spool);
    else if (file.handle != INVALID_HANDLE_VALUE)
        CloseHandle(file.handle);
    file = PictureFile{};
}
