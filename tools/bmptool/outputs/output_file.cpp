// Buffered output files. Every write checks for an interruption, so a large
// output stops within one piece.
#include "tools/bmptool/outputs/output_file.h"

#include <cerrno>
#include <vector>

#include "tools/bmptool/interruption.h"
#include "tools/bmptool/outputs/whole_file.h"

namespace {

// Large enough that a row window goes out in a few system calls.
constexpr size_t kBuffer = 1 << 20;
constexpr size_t kFirstBuffer = 64 << 10;

// Runs the call and keeps the system's error when it fails and none was
// kept yet. The error is cleared first, so that an earlier failure (a
// search for the target that found none) is never taken for this one's; a
// write the C runtime found short (the disk filled up within it) leaves no
// system error, only ENOSPC.
template <typename Call>
bool Noted(OutputFile& out, Call&& call) {
    SetLastError(0);
    errno = 0;
    if (call()) return true;
    if (out.systemError == 0)
        out.systemError =
            GetLastError() != 0 ? GetLastError() : errno == ENOSPC ? ERROR_DISK_FULL : 0;
    return false;
}

bool Failed(OutputFile& out) {
    out.failed = true;
    return false;
}

// Writes count bytes where the file stands. The C runtime's own buffer is
// off: under Wine its fclose reports no failure of its last flush, so a
// full disk would pass unseen.
bool WriteThrough(OutputFile& out, const uint8_t* bytes, size_t count) {
    if (out.failed || Interrupted()) return Failed(out);
    if (out.file == stdout)
        return Noted(out, [&] { return WriteStandardOutput({bytes, count}); }) || Failed(out);
    return Noted(out, [&] { return std::fwrite(bytes, 1, count, out.file) == count; }) ||
           Failed(out);
}

bool FlushBuffer(OutputFile& out) {
    const bool written = WriteThrough(out, out.buffer.data(), out.buffer.size());
    out.buffer.clear();
    return written;
}

}  // namespace

OutputFile::~OutputFile() {
    if (file && file != stdout) std::fclose(file);
}

bool OpenOutput(Output& output, bool positioned, OutputFile& out) {
    // Grown as a large output needs it: most outputs of a batch are small.
    out.buffer.reserve(kFirstBuffer);
    if (output.place == OutputPlace::StandardOutput && !positioned) {
        out.file = stdout;
        return true;
    }
    return Noted(out, [&] {
        const std::wstring name = OutputFileName(output, positioned);
        if (name.empty()) return false;
        out.file = _wfopen(name.c_str(), L"wb");
        if (!out.file) return false;
        std::setvbuf(out.file, nullptr, _IONBF, 0);
        return true;
    });
}

bool WriteOutputAt(OutputFile& out, uint64_t offset, const uint8_t* bytes, size_t count) {
    if (!FlushBuffer(out)) return false;
    if (!Noted(out, [&] { return _fseeki64(out.file, static_cast<int64_t>(offset), SEEK_SET) == 0; }))
        return Failed(out);
    return WriteThrough(out, bytes, count);
}

bool AppendOutput(OutputFile& out, const uint8_t* bytes, size_t count) {
    if (out.buffer.size() + count > kBuffer && !FlushBuffer(out)) return false;
    if (count >= kBuffer) return WriteThrough(out, bytes, count);
    if (out.failed || Interrupted()) return Failed(out);
    out.buffer.insert(out.buffer.end(), bytes, bytes + count);
    return true;
}

bool CloseOutput(OutputFile& out) {
    bool good = FlushBuffer(out);
    if (out.file == stdout) return good;
    FILE* file = out.file;
    out.file = nullptr;
    return Noted(out, [&] { return std::fclose(file) == 0; }) && good;
}
