// Buffered output files and the spool that lets standard output take a
// picture written at offsets. Every write checks for an interruption, so a
// large output stops within one piece.
#include "tools/bmptool/output_file.h"

#include <windows.h>

#include <vector>

#include "tools/bmptool/interruption.h"
#include "tools/bmptool/spool_file.h"
#include "tools/bmptool/standard_names.h"
#include "tools/bmptool/whole_file.h"
#include "tools/hostkit/text_conversion.h"

namespace {

// Large enough that a row window goes out in a few system calls.
constexpr size_t kBuffer = 1 << 20;
constexpr size_t kFirstBuffer = 64 << 10;

bool Failed(OutputFile& out) {
    out.failed = true;
    return false;
}

// Writes count bytes where the file stands. The C runtime's own buffer is
// off: under Wine its fclose reports no failure of its last flush, so a
// full disk would pass unseen.
bool WriteThrough(OutputFile& out, const uint8_t* bytes, size_t count) {
    if (out.failed || Interrupted()) return Failed(out);
    if (out.file == stdout) return WriteStandardOutput({bytes, count}) || Failed(out);
    if (std::fwrite(bytes, 1, count, out.file) != count) return Failed(out);
    return true;
}

bool FlushBuffer(OutputFile& out) {
    const bool written = WriteThrough(out, out.buffer.data(), out.buffer.size());
    out.buffer.clear();
    return written;
}

}  // namespace

bool OpenOutput(const std::string& path, bool positioned, OutputFile& out) {
    out = OutputFile{};
    out.toStandardOutput = IsStandardOutput(path);
    // Grown as a large output needs it: most outputs of a batch are small.
    out.buffer.reserve(kFirstBuffer);
    if (out.toStandardOutput && !positioned) {
        out.file = stdout;
        return true;
    }
    if (out.toStandardOutput) {
        out.spool = NewSpoolName();
        if (out.spool.empty()) return false;
    }
    out.file = _wfopen(out.spool.empty() ? ToUtf16(path).c_str() : out.spool.c_str(),
                       out.spool.empty() ? L"wb" : L"w+b");
    if (!out.file) return false;
    std::setvbuf(out.file, nullptr, _IONBF, 0);
    return true;
}

bool WriteOutputAt(OutputFile& out, uint64_t offset, const uint8_t* bytes, size_t count) {
    if (!FlushBuffer(out)) return false;
    if (_fseeki64(out.file, static_cast<int64_t>(offset), SEEK_SET) != 0) return Failed(out);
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
    good = std::fclose(out.file) == 0 && good;
    if (!out.spool.empty()) {
        good = good && CopyFileToStandardOutput(out.spool);
        DeleteFileW(out.spool.c_str());
    }
    out.file = nullptr;
    return good;
}
