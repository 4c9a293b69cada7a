// Win32 files behind a PnmSource, read by positioned reads (ReadFileAt,
// spool_file.h), so no read depends on a file position another one left.
#include "tools/bmptool/pictures/pnm_file.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tools/bmptool/outputs/spool_file.h"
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

std::string OpenPnmFile(const std::string& name, PnmFile& file, PnmSource& source) {
    file = PnmFile{};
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
        ClosePnmFile(file);
        return "cannot read the file";
    }
    HANDLE handle = file.handle;
    source.size = static_cast<uint64_t>(size.QuadPart);
    source.read = [handle](uint64_t offset, uint8_t* into, size_t count) {
        return ReadFileAt(handle, offset, into, count);
    };
    return "";
}

void ClosePnmFile(PnmFile& file) {
    if (file.spool.handle != INVALID_HANDLE_VALUE)
        CloseSpoolFile(file.spool);
    else if (file.handle != INVALID_HANDLE_VALUE)
        CloseHandle(file.handle);
    file = PnmFile{};
}
