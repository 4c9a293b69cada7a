// A document's bytes read through the run's table, beside the driver.
#include "tools/bmptool/documents/document_bytes.h"

#include <algorithm>

#include "kelbmp_status.h"
#include "tools/hostkit/option_list.h"

namespace {

// A stream of the table, closed by its destructor.
struct TableStream {
    const KelIOFns& table;
    int32_t handle;
    ~TableStream() {
        if (handle >= 0) table.close(handle);
    }
};

}  // namespace

int32_t ReadDocumentBytes(const DocumentAccess& access, const std::wstring& document,
                          uint32_t offset, uint32_t count, std::vector<uint8_t>& bytes) {
    bytes.clear();
    const KelIOFns& table = access.table;
    const void* base = access.base.empty() ? nullptr : access.base.c_str();
    // From here on every return closes the stream through the destructor, which skips a negative
    // handle.
    const TableStream stream{table, table.open(document.c_str(), 0, 0, base, kOpenForReading)};
    if (stream.handle < 0) return stream.handle;
    // The table's seek takes a signed 32-bit position, so a larger offset would turn negative in
    // the cast.
    if (offset > INT32_MAX) return ERR_SEEK_FAILED;
    const int32_t at = table.seek(stream.handle, static_cast<int32_t>(offset), 0);
    if (at < 0) return at;
    if (at != static_cast<int32_t>(offset)) return ERR_SEEK_FAILED;
    std::vector<uint8_t> held(std::min(count, kMostDocumentBytes));
    size_t filled = 0;
    // One read may give less than asked, so reading goes on until the buffer is full or a read
    // gives 0, the document's end.
    while (filled < held.size()) {
        const int32_t got = table.read(stream.handle, held.data() + filled,
                                       static_cast<uint32_t>(held.size() - filled));
        if (got < 0) return got;
        // A count beyond the space left would push filled past the buffer's size.
        if (static_cast<size_t>(got) > held.size() - filled) return ERR_READ_FAILED;
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    held.resize(filled);
    // Handed over only now, so bytes stays empty on each failure above.
    bytes.swap(held);
    return 0;
}
