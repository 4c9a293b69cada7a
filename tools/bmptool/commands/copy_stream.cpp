// The copy's two documents side by side: a sink of the reading that feeds
// the writing. Bottom-up rows and run-length data go straight on; top-down
// rows (and the rows of top-down run-length data, decoded) wait in a row
// spool and go on last first once the page has been read.
#include "tools/bmptool/commands/copy_stream.h"

#include <algorithm>
#include <vector>

#include "tools/bmptool/batch.h"
#include "tools/bmptool/documents/failure_cause.h"
#include "tools/bmptool/documents/page_reader.h"
#include "tools/bmptool/documents/page_writer.h"
#include "tools/bmptool/outputs/free_space.h"
#include "tools/bmptool/outputs/output_refusal.h"
#include "tools/bmptool/outputs/spool_file.h"
#include "tools/bmptool/outputs/standard_input.h"
#include "tools/bmptool/pictures/page_copy.h"
#include "tools/bmptool/pictures/pixel_limit.h"
#include "tools/bmptool/pictures/run_length.h"
#include "tools/bmptool/pictures/widest_row.h"
#include "tools/bmptool/refusal.h"
#include "tools/hostkit/row_stride.h"
#include "tools/hostkit/status_text.h"

namespace {

// The rows of a streamed copy between the reading and the writing.
struct RowPassage {
    PageWrite* w = nullptr;
    PageTags layout;
    uint32_t writtenBits = 0;
    uint64_t stride = 0;     // bytes per row read
    uint64_t outStride = 0;  // bytes per row written
    std::vector<uint8_t> row;     // the row being gathered
    std::vector<uint8_t> outRow;  // it as written, on its way to the spool
    size_t rowFill = 0;
    std::vector<uint8_t> batch;  // rows to write, up to kRowsPerWrite
    uint32_t rows = 0;           // rows taken
    uint64_t delivered = 0;
    RowSpool* spool = nullptr;  // where rows wait when they must be turned
};

bool FlushBatch(RowPassage& p) {
    if (p.batch.empty()) return true;
    const bool written =
        WritePageBytes(*p.w, p.batch.data(), static_cast<uint32_t>(p.batch.size()));
    p.batch.clear();
    return written;
}

// Adds one row as written to the batch, written out every kRowsPerWrite.
bool BatchRow(void* context, const uint8_t* row) {
    RowPassage& p = *static_cast<RowPassage*>(context);
    p.batch.insert(p.batch.end(), row, row + p.outStride);
    return p.batch.size() < kRowsPerWrite * p.outStride || FlushBatch(p);
}

// One row of indices (one byte each) encoded as run-length data, with the
// end of bitmap after the last.
bool EncodeRow(void* context, const uint8_t* indices) {
    RowPassage& p = *static_cast<RowPassage*>(context);
    const IndexPicture one{p.layout.width, 1, std::vector<uint8_t>(indices, indices + p.layout.width)};
    RunLengthData encoded = EncodeRunLength(one, p.layout.bitsPerSample);
    if (++p.rows < p.layout.height) encoded.bytes.resize(encoded.bytes.size() - 2);
    return WritePageBytes(*p.w, encoded.bytes.data(),
                          static_cast<uint32_t>(encoded.bytes.size()));
}

bool TakeRows(RowPassage& p, const uint8_t* bytes, uint32_t count) {
    p.delivered += count;
    while (count > 0 && p.rows < p.layout.height) {
        const size_t part = std::min<size_t>(count, p.stride - p.rowFill);
        std::copy_n(bytes, part, p.row.data() + p.rowFill);
        p.rowFill += part;
        bytes += part;
        count -= static_cast<uint32_t>(part);
        if (p.rowFill < p.stride) break;
        p.rowFill = 0;
        ++p.rows;
        if (p.spool) {
            CopyRow(p.layout, p.writtenBits, p.row.data(), p.outRow.data());
            if (!AppendSpooledRow(*p.spool, p.outRow.data())) return false;
            continue;
        }
        const size_t at = p.batch.size();
        p.batch.resize(at + static_cast<size_t>(p.outStride));
        CopyRow(p.layout, p.writtenBits, p.row.data(), p.batch.data() + at);
        if (p.rows % kRowsPerWrite == 0 && !FlushBatch(p)) return false;
    }
    return true;
}

bool TakeRuns(RowPassage& p, const uint8_t* bytes, uint32_t count) {
    for (uint32_t at = 0; at < count; at += kRunLengthPerWrite)
        if (!WritePageBytes(*p.w, bytes + at, std::min(kRunLengthPerWrite, count - at)))
            return false;
    return true;
}

// The rows of top-down run-length data as rows of indices in the spool,
// top row first; pixels the data does not reach are index 0.
bool SpoolRunLengthRows(RowPassage& p, const std::vector<uint8_t>& runs) {
    std::vector<uint8_t> row(p.layout.width, 0);
    uint32_t at = 0;  // the row that row holds
    bool good = true;
    auto leaveRow = [&]() {
        good = good && AppendSpooledRow(*p.spool, row.data());
        std::fill(row.begin(), row.end(), 0);
        ++at;
    };
    WalkRunLength(runs, p.layout.bitsPerSample, p.layout.width, p.layout.height,
                  [&](uint32_t x, uint32_t y, uint8_t index) {
                      while (at < y) leaveRow();
                      row[x] = index;
                  });
    while (at < p.layout.height && good) leaveRow();
    return good;
}

// "" or the refusal of a copy whose sizes known before writing do not fit
// their disks: the BMP of uncompressed rows (headers, colour table and
// rows) where output goes, and the row spool of a top-down page in the
// temporary folder.
std::string SpaceRefusal(const Output& output, const PageToWrite& page, const RowPassage& p) {
    const bool runLength = p.layout.compression == KEL_COMPRESSION_RLE;
    const uint64_t rows = p.layout.height;
    if (p.layout.orientation == KEL_ORIENTATION_TOP_DOWN) {
        const uint64_t spoolRow = runLength ? p.layout.width : p.outStride;
        if (std::string refusal = CheckTemporarySpace(spoolRow * rows, "its row spool");
            !refusal.empty())
            return refusal;
    }
    if (runLength) return "";
    return CheckFreeSpace(output, true, BmpFileBytes(page, p.outStride * rows));
}

}  // namespace

std::string CopyDocument(const Run& run, const std::string& name, Output& output) {
    const DocumentAccess& access = run.documents;
    const std::string& path = output.target;
    const std::wstring document = OutputDocument(output, access.table);
    if (document.empty()) return path + ": no spool file for standard output could be made";
    PageTags layout;
    PageCopy header;
    bool runLength = false, topDown = false, begun = false, writerRefused = false;
    PageWrite w;
    RowPassage passage;
    passage.w = &w;
    RowSpool spool;
    std::vector<uint8_t> runs;  // top-down run-length data, at most the file's size
    RunLengthScan scan;
    PageSink sink;
    sink.begin = [&](const std::vector<TagEntry>& tags) {
        layout = PageTagsFrom(tags);
        header = CopyHeader(layout);
        if (!header.refusal.empty()) return false;
        if (!header.note.empty()) Refuse(name, "note: " + header.note);
        runLength = layout.compression == KEL_COMPRESSION_RLE;
        topDown = layout.orientation == KEL_ORIENTATION_TOP_DOWN;
        passage.layout = layout;
        passage.writtenBits = header.page.tags.bitsPerSample;
        passage.stride = RowStride(layout);
        PageTags out = layout;
        out.bitsPerSample = passage.writtenBits;
        passage.outStride = RowStride(out);
        const uint64_t widest = runLength ? (topDown ? layout.width : 0)
                                          : std::max(passage.stride, passage.outStride);
        header.refusal = WidestRowRefusal(layout.width, widest);
        if (header.refusal.empty()) header.refusal = PixelLimitRefusal(layout, run.maxPixels);
        if (header.refusal.empty()) header.refusal = SpaceRefusal(output, header.page, passage);
        if (!header.refusal.empty()) return false;
        // The row read, it as written, and a call's rows on their way.
        ReserveJobMemory(widest * (kRowsPerWrite + 2));
        scan = RunLengthScan{layout.bitsPerSample, layout.height};
        if (topDown) {
            if (!OpenRowSpool(spool, runLength ? layout.width : passage.outStride)) {
                header.refusal = "no spool file for turning its rows could be made";
                return false;
            }
            passage.spool = &spool;
        }
        if (!runLength) {
            passage.row.resize(static_cast<size_t>(passage.stride));
            passage.outRow.resize(static_cast<size_t>(passage.outStride));
        }
        begun = true;
        writerRefused = !BeginPageWrite(access, document, header.page, w);
        return !writerRefused;
    };
    sink.take = [&](const uint8_t* bytes, uint32_t count) {
        if (runLength) ScanRunLength(scan, bytes, count);
        if (runLength && topDown) {
            runs.insert(runs.end(), bytes, bytes + count);
            return true;
        }
        return runLength ? TakeRuns(passage, bytes, count) : TakeRows(passage, bytes, count);
    };
    const PageReading reading = ReadNamedPageTo(access, name, sink);
    std::string refusal = header.refusal.empty() ? "" : "cannot copy: " + header.refusal;
    if (begun) {
        // Rows cut short by the writer's failure are the output's fault, not
        // the input's: EndPageWrite reports it below.
        if (reading.status == 0 && !writerRefused && w.writing.status == 0 && !runLength &&
            passage.rows < layout.height)
            refusal = "cannot copy: " + CheckRowBytes(layout, passage.delivered);
        if (reading.status == 0 && !writerRefused && w.writing.status == 0 && runLength &&
            !RunLengthWhole(scan))
            refusal = "cannot copy: " + RunLengthTruncation(scan);
        bool good = reading.status == 0 && refusal.empty();
        if (good && topDown) {
            if (runLength) good = SpoolRunLengthRows(passage, runs);
            std::vector<uint8_t>().swap(runs);
            passage.rows = 0;
            passage.spool = nullptr;
            good = good && ReadSpooledRowsLastFirst(spool, runLength ? EncodeRow : BatchRow,
                                                    &passage);
            if (!good && spool.failed)
                refusal = "cannot copy: the spool file for turning its rows could not be written";
        }
        if (good) good = FlushBatch(passage);
        const PageWriting writing = EndPageWrite(w, !good);
        if (reading.status == 0 && refusal.empty() && writing.failedStep == kTooLongStep)
            refusal = "cannot copy: its copy would be " + std::string(kTooLongStep);
        else if (reading.status == 0 && refusal.empty() && writing.status != 0)
            refusal = DriverWriteRefusal(path, writing.failedStep, writing.status, access.driver->module);
    }
    if (reading.status != 0) return ReadingRefusal(access, name, reading);
    return refusal;
}
