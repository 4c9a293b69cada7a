// The info, raw and topnm commands: one document after another, a refusal
// reported and counted without stopping the rest. Each pulls its page from
// the driver (commands/named_page.h) and reads straight down: open the
// page, describe it, check the limits, begin the output, copy the rows,
// close. info keeps no byte, raw and topnm hold one read and, for topnm,
// one window of rows (pictures/pnm_stream.h); a run-length page's data is
// gathered (it is at most the file's size) and its pixels then go through
// the same window.
#include "tools/bmptool/commands/read_commands.h"

#include <cstdio>
#include <span>
#include <vector>

#include "tools/bmptool/batch.h"
#include "tools/bmptool/commands/bitfield_page.h"
#include "tools/bmptool/commands/named_page.h"
#include "tools/bmptool/commands/output_job.h"
#include "tools/bmptool/commands/page_report.h"
#include "tools/bmptool/documents/failure_cause.h"
#include "tools/bmptool/outputs/free_space.h"
#include "tools/bmptool/outputs/output_file.h"
#include "tools/bmptool/outputs/output_refusal.h"
#include "tools/bmptool/pictures/page_layout.h"
#include "tools/bmptool/pictures/pixel_decoder.h"
#include "tools/bmptool/pictures/pixel_limit.h"
#include "tools/bmptool/pictures/pnm_stream.h"
#include "tools/bmptool/pictures/run_length.h"
#include "tools/bmptool/pictures/widest_row.h"
#include "tools/bmptool/progress.h"
#include "tools/bmptool/refusal.h"

namespace {

// The raw bytes of name into output.
std::string RawTo(const DocumentAccess& access, const std::string& name, Output& output) {
    NamedPage named;
    PageReader& reader = named.reader;
    if (!OpenNamedPage(access, name, named)) return ReadingRefusal(access, name, reader.reading);
    OutputFile out;
    if (!OpenOutput(output, false, out)) return OutputRefusal(output.target, out.systemError);
    for (std::span<const uint8_t> bytes = PullBytes(reader); !bytes.empty(); bytes = PullBytes(reader))
        if (!AppendOutput(out, bytes.data(), bytes.size()))
            return OutputRefusal(output.target, out.systemError);
    if (reader.reading.status != 0) return ReadingRefusal(access, name, reader.reading);
    if (!CloseOutput(out)) return OutputRefusal(output.target, out.systemError);
    return "";
}

// The PNM of name into output (P6 with run.ppm, else of the smallest kind):
// rows decoded as they are pulled, or a run-length page's data gathered and
// then walked.
std::string PnmTo(const Run& run, const std::string& name, Output& output) {
    const DocumentAccess& access = run.documents;
    NamedPage named;
    PageReader& reader = named.reader;
    if (!OpenNamedPage(access, name, named)) return ReadingRefusal(access, name, reader.reading);
    PageTags layout = PageTagsFrom(reader.reading.tags);
    BitfieldRows bitfields;  // a bitfield page goes on as the 24-bit page it decodes to
    std::string refusal = TakeBitfieldPage(access, reader, layout, bitfields);
    const bool runLength = layout.compression == KEL_COMPRESSION_RLE;
    const bool bottomUp = layout.orientation == KEL_ORIENTATION_BOTTOM_UP;

    RowDecoder decoder;
    if (refusal.empty()) refusal = MakeRowDecoder(layout, decoder);
    if (refusal.empty() && bitfields.active)
        refusal = WidestRowRefusal(layout.width, RowStride(bitfields.delivered));
    if (refusal.empty()) refusal = PixelLimitRefusal(layout, run.maxPixels);
    if (refusal.empty()) refusal = CheckFreeSpace(output, bottomUp, PnmFileBytes(layout, run.ppm));
    if (!refusal.empty()) return "cannot convert: " + refusal;
    ReserveJobMemory(PnmStreamMemory(layout) + (bitfields.active ? RowStride(bitfields.delivered) : 0));

    OutputFile out;
    if (!OpenOutput(output, bottomUp, out)) return OutputRefusal(output.target, out.systemError);
    // A bottom-up page's windows go to their own places in a positioned
    // output; a top-down page's are appended.
    const PnmPut put = [&](uint64_t offset, const uint8_t* bytes, size_t count) {
        return bottomUp ? WriteOutputAt(out, offset, bytes, count) : AppendOutput(out, bytes, count);
    };
    if (runLength) {
        std::vector<uint8_t> runs;  // at most the file's size
        RunLengthScan scan{layout.bitsPerSample, layout.height};
        for (std::span<const uint8_t> bytes = PullBytes(reader); !bytes.empty();
             bytes = PullBytes(reader)) {
            runs.insert(runs.end(), bytes.begin(), bytes.end());
            ScanRunLength(scan, bytes.data(), bytes.size());
        }
        if (reader.reading.status != 0) return ReadingRefusal(access, name, reader.reading);
        if (!RunLengthWhole(scan)) return "cannot convert: " + RunLengthTruncation(scan);
        refusal = RunLengthPnm(layout, run.ppm, runs, put);
    } else {
        PnmStream stream;
        if (refusal = BeginPnmStream(layout, run.ppm, put, stream); !refusal.empty())
            return "cannot convert: " + refusal;
        for (uint32_t y = 0; y < layout.height; ++y) {
            const uint8_t* row = PullDecodedRow(reader, bitfields, stream.stride);
            if (!row || !TakePnmRow(stream, row)) break;
        }
        if (!out.failed && !ReadToEnd(reader)) return ReadingRefusal(access, name, reader.reading);
        if (bitfields.active) stream.pixelBytes = RowBytes(bitfields.delivered);
        if (!out.failed) refusal = FinishPnmStream(stream, reader.reading.dataLength);
    }
    if (!refusal.empty() && !out.failed) return "cannot convert: " + refusal;
    if (!CloseOutput(out)) return OutputRefusal(output.target, out.systemError);
    return "";
}

}  // namespace

int RunInfo(const Run& run) {
    const std::vector<std::string>& names = run.names;
    int exitStatus = 0;
    BeginProgress(names);
    for (size_t i = 0; i < names.size() && !Interrupted(); ++i) {
        const std::string& name = names[i];
        ShowProgress(i);
        NamedPage named;
        PageReader& reader = named.reader;
        // Bytes are counted, and run-length data scanned for its end as it
        // passes.
        RunLengthScan scan;
        bool scanned = false;
        if (OpenNamedPage(run.documents, name, named)) {
            const PageTags layout = PageTagsFrom(reader.reading.tags);
            scanned = IsRunLengthRows(layout);
            scan = RunLengthScan{layout.bitsPerSample, layout.height};
            for (std::span<const uint8_t> bytes = PullBytes(reader); !bytes.empty() && !Interrupted();
                 bytes = PullBytes(reader))
                if (scanned) ScanRunLength(scan, bytes.data(), bytes.size());
        }
        if (Interrupted()) break;
        const PageReading& reading = reader.reading;
        const PageFindings findings = FindingsOf(run.documents, name, reading, scanned ? &scan : nullptr);
        if (run.json)
            WriteMessage(stdout, PageJson(name, reading, findings) + "\n");
        else if (reading.status == 0)
            WriteMessage(stdout, DescribePage(name, reading, findings));
        if (!findings.refusal.empty()) {
            exitStatus = 1;
            Refuse(name, findings.refusal);
        }
    }
    EndProgress();
    return Interrupted() ? kInterruptedExit : exitStatus;
}

int RunRaw(const Run& run) {
    return RunOutputJobs(run, [&](const std::string& name, Output& output) {
        return RawTo(run.documents, name, output);
    });
}

int RunToPnm(const Run& run) {
    return RunOutputJobs(run, [&](const std::string& name, Output& output) {
        return PnmTo(run, name, output);
    });
}
