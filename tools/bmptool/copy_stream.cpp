// The copy's two documents side by side: a sink of the reading that feeds
// the writing, or the whole page gathered for CopyOf.
#include "tools/bmptool/copy_stream.h"

#include <algorithm>
#include <vector>

#include "tools/bmptool/page_copy.h"
#include "tools/bmptool/page_reader.h"
#include "tools/bmptool/refusal.h"
#include "tools/bmptool/standard_documents.h"
#include "tools/bmptool/standard_names.h"
#include "tools/hostkit/row_stride.h"
#include "tools/hostkit/status_text.h"
#include "tools/hostkit/text_conversion.h"

namespace {

// Copies one page by handing the reader a sink whose two callbacks share CopyDocument's locals.
// The begin callback settles the header from the tags and chooses a route: streamed pages open the
// output there, others are gathered in memory. The take callback then receives the data in pieces
// of whatever size and sends them to TakeRuns, TakeRows or the gathered buffer. Once the reading
// returns, a streamed page is flushed and ended, while a gathered one is built by CopyOf and
// written in one go.
constexpr uint32_t kRowsPerCall = 4;
constexpr uint32_t kRunLengthCall = 4096;
// The widest row held at once, as for topnm (ppm_stream.cpp): a wider one
// is refused rather than allocated on a header's word.
constexpr uint64_t kWidestRow = uint64_t{64} << 20;

// The rows of a streamed copy between the reading and the writing.
struct RowPassage {
    // Describes the page as read; writtenBits may differ, which is why the two strides are kept
    // apart.
    PageLayout layout;
    uint32_t writtenBits = 0;
    uint64_t stride = 0;     // bytes per row read
    uint64_t outStride = 0;  // bytes per row written
    std::vector<uint8_t> row;  // the row being gathered
    size_t rowFill = 0;
    std::vector<uint8_t> batch;  // rows written, up to kRowsPerCall
    uint32_t rows = 0;           // rows taken
    uint64_t delivered = 0;
};

// The batch is emptied even when the write fails, so no row is sent twice. An empty batch counts
// as success, which makes the final flush harmless for run-length data, since that never fills it.
bool FlushBatch(const LoadedDriver& driver, PageWrite& w, RowPassage& p) {
    if (p.batch.empty()) return true;
    const bool written =
        WritePageBytes(driver, w, p.batch.data(), static_cast<uint32_t>(p.batch.size()));
    p.batch.clear();
    return written;
}

// Pieces need not end on row boundaries, so rowFill carries a partial row over to the next call.
// With a stride of 100, a piece of 250 bytes completes two rows and leaves 50 bytes waiting in
// row.
bool TakeRows(const LoadedDriver& driver, PageWrite& w, RowPassage& p, const uint8_t* bytes,
              uint32_t count) {
    // Counted before the loop, so bytes beyond the last row are included in the total that
    // CheckRowBytes gets.
    p.delivered += count;
    while (count > 0 && p.rows < p.layout.height) {
        const size_t part = std::min<size_t>(count, p.stride - p.rowFill);
        std::copy_n(bytes, part, p.row.data() + p.rowFill);
        p.rowFill += part;
        bytes += part;
        count -= static_cast<uint32_t>(part);
        if (p.rowFill < p.stride) break;
        p.rowFill = 0;
        const size_t at = p.batch.size();
        p.batch.resize(at + static_cast<size_t>(p.outStride));
        CopyRow(p.layout, p.writtenBits, p.row.data(), p.batch.data() + at);
        // A page of 10 rows is flushed here after rows 4 and 8; the last two stay in the batch
        // until CopyDocument flushes them.
        if (++p.rows % kRowsPerCall == 0 && !FlushBatch(driver, w, p)) return false;
    }
    return true;
}

bool TakeRuns(const LoadedDriver& driver, PageWrite& w, const uint8_t* bytes, uint32_t count) {
    // Splits a piece without copying it: 10000 bytes go out as 4096, 4096 and 1808.
    for (uint32_t at = 0; at < count; at += kRunLengthCall)
        if (!WritePageBytes(driver, w, bytes + at, std::min(kRunLengthCall, count - at)))
            return false;
    return true;
}

}  // namespace

std::string CopyDocument(const LoadedDriver& driver, const std::string& name,
                         const std::string& path, const std::string& written) {
    PageLayout layout;
    PageCopy header;
    bool streaming = false, runLength = false, begun = false;
    PageWrite w;
    RowPassage passage;
    std::vector<uint8_t> whole;
    PageSink sink;
    sink.begin = [&](const std::vector<TagEntry>& tags) {
        layout = LayoutFromTags(tags);
        header = CopyHeader(layout);
        if (!header.refusal.empty()) return false;
        if (!header.note.empty()) Refuse(name, "note: " + header.note);
        runLength = layout.compression == KEL_COMPRESSION_RLE;
        streaming = layout.orientation == KEL_ORIENTATION_BOTTOM_UP && !IsStandardOutput(written);
        if (!streaming) return true;
        passage.layout = layout;
        passage.writtenBits = header.page.bitsPerSample;
        passage.stride = RowStride(layout);
        // Same layout with just the depth replaced, so RowStride gives the length of a row as
        // written.
        PageLayout out = layout;
        out.bitsPerSample = passage.writtenBits;
        passage.outStride = RowStride(out);
        // Both strides are tested because a widened row can pass the limit when the row read does
        // not. Run-length data is exempt, as no row buffer is allocated for it.
        if (!runLength && std::max(passage.stride, passage.outStride) > kWidestRow) {
            header.refusal = "a row of " + std::to_string(layout.width) +
                             " pixels is wider than bmptool holds";
            return false;
        }
        if (!runLength) passage.row.resize(static_cast<size_t>(passage.stride));
        // Set before the call, so that EndPageWrite also runs when BeginPageWrite fails.
        begun = true;
        return BeginPageWrite(driver, ToUtf16(written), header.page, w);
    };
    sink.take = [&](const uint8_t* bytes, uint32_t count) {
        if (!streaming) {
            whole.insert(whole.end(), bytes, bytes + count);
            return true;
        }
        return runLength ? TakeRuns(driver, w, bytes, count)
                         : TakeRows(driver, w, passage, bytes, count);
    };
    const PageReading reading = ReadNamedPageTo(driver, name, sink);
    std::string refusal = header.refusal.empty() ? "" : "cannot copy: " + header.refusal;
    if (begun) {
        if (reading.status == 0 && !runLength && passage.rows < layout.height)
            refusal = "cannot copy: " + CheckRowBytes(layout, passage.delivered);
        if (reading.status == 0 && refusal.empty()) FlushBatch(driver, w, passage);
        // The last argument is true when the reading failed or the copy was refused, so the ending
        // knows the page is not complete.
        const PageWriting writing =
            EndPageWrite(driver, w, reading.status != 0 || !refusal.empty());
        if (reading.status == 0 && refusal.empty() && writing.status != 0)
            refusal = path + ": " + FailedCallText(writing.failedStep, writing.status, driver.module);
    }
    if (reading.status != 0) return FailedCallText(reading.failedStep, reading.status, driver.module);
    // For a streamed page the work is finished here, and an empty refusal means success.
    if (!refusal.empty() || streaming) return refusal;
    const PageCopy copy = CopyOf(layout, whole);
    if (!copy.refusal.empty()) return "cannot copy: " + copy.refusal;
    const PageWriting writing = WriteNamedPage(driver, written, copy.page);
    if (writing.status == 0) return "";
    return path + ": " + FailedCallText(writing.failedStep, writing.status, driver.module);
}
