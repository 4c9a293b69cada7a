// Win32 files that frompnm reads pictures from.
#include "tools/bmptool/outputs/picture_file.h"

#include "tools/bmptool/outputs/standard_names.h"
#include "tools/hostkit/text_conversion.h"

PictureFile::~PictureFile() {
    // For standard input handle is only a copy of the spool's, which the SpoolFile member's own
    // destructor closes after this body; closing it here too would close one handle twice.
    if (handle != INVALID_HANDLE_VALUE && handle != spool.handle) CloseHandle(handle);
}

std::string OpenPictureFile(const std::string& name, PictureFile& file) {
    if (IsStandardInput(name)) {
        if (!OpenSpoolFile(file.spool) || !CopyStandardInputTo(file.spool.handle))
            return "cannot spool standard input to the temporary folder";
        file.handle = file.spool.handle;
    } else {
        // Sharing for reading only keeps writers out while the handle is open, so the size taken
        // below stays true for the later reads at offsets.
        file.handle = CreateFileW(ToUtf16(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file.handle == INVALID_HANDLE_VALUE) return "cannot read the file";
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.handle, &size)) return "cannot read the file";
    file.size = static_cast<uint64_t>(size.QuadPart);
    return "";
}
