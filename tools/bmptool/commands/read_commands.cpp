// The info, raw and topnm commands: one document after another, a refusal
// reported and counted without stopping the rest. Pages stream from the
// driver to their outputs: info keeps no byte, raw and topnm hold one read
// chunk and, for topnm, one window of rows (pictures/pnm_stream.h); a run-length
// page's data is gathered (it is at most the file's size) and its pixels
// then go through the same window.
#include "tools/bmptool/commands/read_commands.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "tools/bmptool/batch.h"
#include "tools/bmptool/commands/output_job.h"
#include "tools/bmptool/commands/page_report.h"
#include "tools/bmptool/documents/failure_cause.h"
#include "tools/bmptool/outputs/free_space.h"
#include "tools/bmptool/outputs/output_file.h"
#include "tools/bmptool/outputs/output_refusal.h"
#include "tools/bmptool/outputs/standard_input.h"
#include "tools/bmptool/pictures/page_layout.h"
#include "tools/bmptool/pictures/pixel_decoder.h"
#include "tools/bmptool/pictures/pixel_limit.h"
#include "tools/bmptool/pictures/pnm_stream.h"
#include "tools/bmptool/pictures/run_length.h"
#include "tools/bmptool/progress.h"
#include "tools/bmptool/refusal.h"
#include "tools/hostkit/status_text.h"

namespace {

// Reads name into sink, then gives "" or the reason the page was not
// handled: the driver's refusal (with its cause, failure_cause.h), else what
// finish (called after a reading the driver completed or the sink stopped)
// returns.
template <typename Finish>
std::string ReadInto(const DocumentAccess& access, const std::string& name, const PageSink& sink,
                     Finish&& finish) {
    const PageReading reading = ReadNamedPageTo(access, name, sink);
    if (reading.status != 0) return ReadingRefusal(access, name, reading);
    return finish();
}

// Runs the output call and keeps the system's error when it fails, before
// the driver's own calls replace it. The error is cleared first, so that an
// earlier failure (a search for the target that found none) is never taken
// for this one's; a write the C runtime found short (the disk filled up
// within it) leaves no system error, only ENOSPC.
template <typename Call>
bool Noted(DWORD& systemError, Call&& call) {
    SetLastError(0);
    errno = 0;
    const bool done = call();
    if (!done && systemError == 0)
        systemError = GetLastError() != 0 ? GetLastError() : errno == ENOSPC ? ERROR_DISK_FULL : 0;
    return done;
}

// The raw bytes of name into output.
std::string RawTo(const DocumentAccess& access, const std::string& name, Output& output) {
    const std::string& path = output.target;
    OutputFile out;
    bool opened = false;
    DWORD systemError = 0;
    PageSink sink;
    sink.begin = [&](const std::vector<TagEntry>&) {
        return opened = Noted(systemError, [&]() { return OpenOutput(output, false, out); });
    };
    sink.take = [&](const uint8_t* bytes, uint32_t count) {
        return Noted(systemError, [&]() { return AppendOutput(out, bytes, count); });
    };
    return ReadInto(access, name, sink, [&]() -> std::string {
        if (opened && Noted(systemError, [&]() { return CloseOutput(out); })) return "";
        return OutputRefusal(path, systemError);
    });
}

// The PNM of name into output (P6 with run.ppm, else of the smallest kind):
// rows streamed, or a run-length page's data gathered and then walked.
std::string PnmTo(const Run& run, const std::string& name, Output& output) {
    const bool ppm = run.ppm;
    const std::string& path = output.target;
    OutputFile out;
    bool opened = false;
    DWORD systemError = 0;
    PageTags layout;
    PnmStream stream;
    std::vector<uint8_t> runs;
    bool runLength = false;
    RunLengthScan scan;
    std::string refusal;
    bool bottomUp = false;
    // A bottom-up page's windows go to their own places in a positioned
    // output; a top-down page's are appended.
    const PnmPut put = [&](uint64_t offset, const uint8_t* bytes, size_t count) {
        return bottomUp ? WriteOutputAt(out, offset, bytes, count) : AppendOutput(out, bytes, count);
    };
    PageSink sink;
    sink.begin = [&](const std::vector<TagEntry>& tags) {
        layout = PageTagsFrom(tags);
        runLength = layout.compression == KEL_COMPRESSION_RLE;
        bottomUp = layout.orientation == KEL_ORIENTATION_BOTTOM_UP;
        RowDecoder decoder;
        refusal = MakeRowDecoder(layout, decoder);
        if (refusal.empty()) refusal = PixelLimitRefusal(layout, run.maxPixels);
        if (refusal.empty())
            refusal = CheckFreeSpace(output, bottomUp, PnmFileBytes(layout, ppm));
        if (!refusal.empty()) return false;
        scan = RunLengthScan{layout.bitsPerSample, layout.height};
        ReserveJobMemory(PnmStreamMemory(layout));
        opened = Noted(systemError, [&]() { return OpenOutput(output, bottomUp, out); });
        if (opened && !runLength)
            Noted(systemError, [&]() {
                refusal = BeginPnmStream(layout, ppm, put, stream);
                return !out.failed;
            });
        return opened && refusal.empty();
    };
    sink.take = [&](const uint8_t* bytes, uint32_t count) {
        if (!runLength)
            return Noted(systemError, [&]() { return TakePnmBytes(stream, bytes, count); });
        runs.insert(runs.end(), bytes, bytes + count);
        ScanRunLength(scan, bytes, count);
        return true;
    };
    return ReadInto(run.documents, name, sink, [&]() -> std::string {
        if (refusal.empty() && runLength && !RunLengthWhole(scan))
            refusal = RunLengthTruncation(scan);
        if (!refusal.empty()) {
            if (opened) CloseOutput(out);
            return "cannot convert: " + refusal;
        }
        if (!opened) return OutputRefusal(path, systemError);
        if (out.failed) {
            CloseOutput(out);
            return OutputRefusal(path, systemError);
        }
        Noted(systemError, [&]() {
            refusal = runLength ? RunLengthPnm(layout, ppm, runs, put) : FinishPnmStream(stream);
            return !out.failed;
        });
        const bool closed = Noted(systemError, [&]() { return CloseOutput(out); });
        if (!refusal.empty() && !out.failed) return "cannot convert: " + refusal;
        return closed ? "" : OutputRefusal(path, systemError);
    });
}

}  // namespace

int RunInfo(const Run& run) {
    const std::vector<std::string>& names = run.names;
    int exitStatus = 0;
    // Bytes are counted, and run-length data scanned for its end as it
    // passes.
    RunLengthScan scan;
    bool scanned = false;
    PageSink counting;
    counting.begin = [&](const std::vector<TagEntry>& tags) {
        const PageTags layout = PageTagsFrom(tags);
        scanned = IsRunLengthRows(layout);
        scan = RunLengthScan{layout.bitsPerSample, layout.height};
        return true;
    };
    counting.take = [&](const uint8_t* bytes, uint32_t count) {
        if (scanned) ScanRunLength(scan, bytes, count);
        return !Interrupted();
    };
    BeginProgress(names);
    for (size_t i = 0; i < names.size() && !Interrupted(); ++i) {
        const std::string& name = names[i];
        ShowProgress(i);
        scanned = false;
        const PageReading reading = ReadNamedPageTo(run.documents, name, counting);
        if (Interrupted()) break;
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
