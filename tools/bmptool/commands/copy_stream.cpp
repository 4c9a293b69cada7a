// The copy's two documents side by side: rows pulled from the reading
// document are handed to the writing one. Bottom-up rows and run-length
// data go straight on; top-down rows (and the rows of top-down run-length
// data, decoded) wait in a row spool and go on last first once the page has
// been read.
#include "tools/bmptool/commands/copy_stream.h"

#include <algorithm>
#include <vector>

#include "tools/bmptool/batch.h"
#include "tools/bmptool/commands/bitfield_page.h"
#include "tools/bmptool/commands/named_page.h"
#include "tools/bmptool/documents/failure_cause.h"
#include "tools/bmptool/documents/page_writer.h"
#include "tools/bmptool/outputs/free_space.h"
#include "tools/bmptool/outputs/output_refusal.h"
#include "tools/bmptool/outputs/spool_file.h"
#include "tools/bmptool/pictures/page_copy.h"
#include "tools/bmptool/pictures/pixel_limit.h"
#include "tools/bmptool/pictures/run_length.h"
#include "tools/bmptool/pictures/widest_row.h"
#include "tools/bmptool/refusal.h"
#include "tools/hostkit/row_stride.h"

namespace {

constexpr char kSpoolRefusal[] = "cannot copy: the spool file for turning its rows could not be written";

// The shape of a copy's data: what is read, what is written, and what waits.
struct CopyShape {
    bool runLength = false;
    bool topDown = false;    // rows wait in the row spool, to be written last first
    uint64_t stride = 0;     // bytes per row read (uncompressed)
    uint64_t outStride = 0;  // bytes per row written (uncompressed)
    uint64_t spoolRow = 0;   // bytes per row spooled: a row written, or a row of indices
    uint64_t widest = 0;     // the widest row held at once
};

CopyShape ShapeOf(const PageTags& layout, const PageCopy& copy) {
    CopyShape shape;
    shape.runLength = layout.compression == KEL_COMPRESSION_RLE;
    shape.topDown = layout.orientation == KEL_ORIENTATION_TOP_DOWN;
    shape.stride = RowStride(layout);
    shape.outStride = RowStride(copy.page.tags);
    shape.spoolRow = shape.runLength ? layout.width : shape.outStride;
    shape.widest = shape.runLength ? (shape.topDown ? layout.width : 0)
                                   : std::max(shape.stride, shape.outStride);
    return shape;
}

// The rows of a copy on their way from the reading to the writing.
struct Passage {
    PageWrite* w = nullptr;
    PageTags layout;              // the page read (a bitfield page's as decoded)
    BitfieldRows* bitfields = nullptr;  // how a bitfield page's rows are decoded
    uint32_t writtenBits = 0;     // the copy's bits per sample
    CopyShape shape;
    RowSpool* spool = nullptr;    // where rows wait when they must be turned
    std::vector<uint8_t> outRow;  // a row as written, on its way to the spool
    std::vector<uint8_t> batch;   // rows to write, up to kRowsPerWrite
    uint32_t rows = 0;            // rows encoded again (top-down run-length data)
};

bool WriteBatch(Passage& p) {
    if (p.batch.empty()) return true;
    const bool written = WritePageBytes(*p.w, p.batch.data(), static_cast<uint32_t>(p.batch.size()));
    p.batch.clear();
    return written;
}

// Adds one row as written to the batch, written out every kRowsPerWrite.
bool BatchRow(void* context, const uint8_t* row) {
    Passage& p = *static_cast<Passage*>(context);
    p.batch.insert(p.batch.end(), row, row + p.shape.outStride);
    return p.batch.size() < kRowsPerWrite * p.shape.outStride || WriteBatch(p);
}

// One row of indices (one byte each) encoded as run-length data, with the
// end of bitmap after the last.
bool EncodeRow(void* context, const uint8_t* indices) {
    Passage& p = *static_cast<Passage*>(context);
    const IndexPicture one{p.layout.width, 1, std::vector<uint8_t>(indices, indices + p.layout.width)};
    RunLengthData encoded = EncodeRunLength(one, p.layout.bitsPerSample);
    if (++p.rows < p.layout.height) encoded.bytes.resize(encoded.bytes.size() - 2);
    return WritePageBytes(*p.w, encoded.bytes.data(), static_cast<uint32_t>(encoded.bytes.size()));
}

// The uncompressed rows, pulled one at a time and widened where the depth
// needs it: written kRowsPerWrite a call, or spooled to be turned. Returns
// the rows passed; stops early at the page's end, a failed read, a failed
// write or a failed spool.
uint32_t PassRows(PageReader& reader, Passage& p) {
    uint32_t y = 0;
    for (; y < p.layout.height; ++y) {
        const uint8_t* row = PullDecodedRow(reader, *p.bitfields, p.shape.stride);
        if (!row) break;
        if (p.spool) {
            CopyRow(p.layout, p.writtenBits, row, p.outRow.data());
            if (!AppendSpooledRow(*p.spool, p.outRow.data())) break;
            continue;
        }
        const size_t at = p.batch.size();
        p.batch.resize(at + static_cast<size_t>(p.shape.outStride));
        CopyRow(p.layout, p.writtenBits, row, p.batch.data() + at);
        if (p.batch.size() == kRowsPerWrite * p.shape.outStride && !WriteBatch(p)) break;
    }
    return y;
}

// Bottom-up run-length data, scanned for its end and written as read in
// pieces of kRunLengthPerWrite; stops at a failed write.
void PassRuns(PageReader& reader, Passage& p, RunLengthScan& scan) {
    for (std::span<const uint8_t> bytes = PullBytes(reader); !bytes.empty(); bytes = PullBytes(reader)) {
        ScanRunLength(scan, bytes.data(), bytes.size());
        for (size_t at = 0; at < bytes.size(); at += kRunLengthPerWrite) {
            const size_t count = std::min<size_t>(kRunLengthPerWrite, bytes.size() - at);
            if (!WritePageBytes(*p.w, bytes.data() + at, static_cast<uint32_t>(count))) return;
        }
    }
}

// The rows of top-down run-length data as rows of indices in the spool,
// top row first; pixels the data does not reach are index 0.
bool SpoolRunLengthRows(Passage& p, const std::vector<uint8_t>& runs) {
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

// The page's data from the reader to the writer: straight on, or through
// the spool, read back once the page is whole. "" or the refusal of what
// was read (the driver's, data that ends early) or of the spool; a failed
// write ends it with "", the writer's record saying why.
std::string CopyData(const DocumentAccess& access, const std::string& name, PageReader& reader,
                     Passage& p) {
    const PageTags& layout = p.layout;
    RunLengthScan scan{layout.bitsPerSample, layout.height};
    std::vector<uint8_t> runs;  // top-down run-length data, at most the file's size
    uint32_t rows = 0;
    if (p.shape.runLength && !p.shape.topDown) {
        PassRuns(reader, p, scan);
    } else if (p.shape.runLength) {
        for (std::span<const uint8_t> bytes = PullBytes(reader); !bytes.empty();
             bytes = PullBytes(reader)) {
            ScanRunLength(scan, bytes.data(), bytes.size());
            runs.insert(runs.end(), bytes.begin(), bytes.end());
        }
    } else {
        rows = PassRows(reader, p);
    }
    if (p.spool && p.spool->failed) return kSpoolRefusal;
    if (p.w->writing.status != 0) return "";
    if (!ReadToEnd(reader)) return ReadingRefusal(access, name, reader.reading);
    // Rows cut short by the writer's failure are the output's fault, not the
    // input's: that came above.
    if (!p.shape.runLength && rows < layout.height)
        return "cannot copy: " + CheckRowBytes(p.bitfields->active ? p.bitfields->delivered : layout,
                                               reader.reading.dataLength);
    if (p.shape.runLength && !RunLengthWhole(scan)) return "cannot copy: " + RunLengthTruncation(scan);
    if (!p.spool) return "";
    if (p.shape.runLength && !SpoolRunLengthRows(p, runs)) return kSpoolRefusal;
    std::vector<uint8_t>().swap(runs);
    if (!ReadSpooledRowsLastFirst(*p.spool, p.shape.runLength ? EncodeRow : BatchRow, &p) &&
        p.spool->failed)
        return kSpoolRefusal;
    return "";
}

// "" or the refusal of a copy whose sizes known before writing do not fit
// their disks: the BMP of uncompressed rows (headers, colour table and
// rows) where output goes, and the row spool of a top-down page in the
// temporary folder.
std::string SpaceRefusal(const Output& output, const PageToWrite& page, const CopyShape& shape,
                         uint64_t height) {
    if (shape.topDown) {
        if (std::string refusal = CheckTemporarySpace(shape.spoolRow * height, "its row spool");
            !refusal.empty())
            return refusal;
    }
    if (shape.runLength) return "";
    return CheckFreeSpace(output, true, BmpFileBytes(page, shape.outStride * height));
}

// "" or the refusal of a writing that failed.
std::string WritingRefusal(const DocumentAccess& access, const Output& output,
                           const PageWriting& writing) {
    if (writing.status == 0) return "";
    if (writing.failedStep == kTooLongStep) return "cannot copy: its copy would be " + std::string(kTooLongStep);
    return DriverWriteRefusal(output.target, writing.failedStep, writing.status, access.driver->module);
}

}  // namespace

std::string CopyDocument(const Run& run, const std::string& name, Output& output) {
    const DocumentAccess& access = run.documents;
    const std::wstring document = OutputDocument(output, access.table);
    if (document.empty()) return output.target + ": no spool file for standard output could be made";

    NamedPage named;
    PageReader& reader = named.reader;
    if (!OpenNamedPage(access, name, named)) return ReadingRefusal(access, name, reader.reading);
    PageTags layout = PageTagsFrom(reader.reading.tags);
    BitfieldRows bitfields;  // a bitfield page is copied as the 24-bit page it decodes to
    if (std::string refusal = TakeBitfieldPage(access, reader, layout, bitfields); !refusal.empty())
        return "cannot copy: " + refusal;
    PageCopy copy = CopyHeader(layout);
    if (!copy.refusal.empty()) return "cannot copy: " + copy.refusal;
    if (bitfields.active) copy.note = kBitfieldCopyNote;
    if (!copy.note.empty()) Refuse(name, "note: " + copy.note);
    CopyShape shape = ShapeOf(layout, copy);
    if (bitfields.active) shape.widest = std::max(shape.widest, RowStride(bitfields.delivered));

    std::string refusal = WidestRowRefusal(layout.width, shape.widest);
    if (refusal.empty()) refusal = PixelLimitRefusal(layout, run.maxPixels);
    if (refusal.empty()) refusal = SpaceRefusal(output, copy.page, shape, layout.height);
    if (!refusal.empty()) return "cannot copy: " + refusal;
    // The row read, it as written, and a call's rows on their way.
    ReserveJobMemory(shape.widest * (kRowsPerWrite + 2));

    RowSpool spool;
    if (shape.topDown && !OpenRowSpool(spool, shape.spoolRow))
        return "cannot copy: no spool file for turning its rows could be made";
    PageWrite w;
    Passage p;
    p.w = &w;
    p.layout = layout;
    p.bitfields = &bitfields;
    p.writtenBits = copy.page.tags.bitsPerSample;
    p.shape = shape;
    if (shape.topDown) p.spool = &spool;
    if (shape.topDown && !shape.runLength) p.outRow.resize(static_cast<size_t>(shape.outStride));
    if (BeginPageWrite(access, document, copy.page, w)) refusal = CopyData(access, name, reader, p);
    const bool good = refusal.empty() && w.writing.status == 0 && WriteBatch(p);
    const PageWriting writing = EndPageWrite(w, !good);
    return refusal.empty() ? WritingRefusal(access, output, writing) : refusal;
}
