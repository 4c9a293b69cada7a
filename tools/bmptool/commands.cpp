// The info, raw and topnm commands: one document after another, a refusal
// reported and counted without stopping the rest. Pages stream from the
// driver to their outputs: info keeps no byte, raw and topnm hold one read
// chunk and, for topnm, one window of rows (ppm_stream.h); a run-length
// page's data is gathered (it is at most the file's size) and its pixels
// then go through the same window.
#include "tools/bmptool/commands.h"

#include <cstdio>

#include "tools/bmptool/batch.h"
#include "tools/bmptool/output_file.h"
#include "tools/bmptool/output_guard.h"
#include "tools/bmptool/page_layout.h"
#include "tools/bmptool/page_report.h"
#include "tools/bmptool/ppm_decoder.h"
#include "tools/bmptool/ppm_stream.h"
#include "tools/bmptool/refusal.h"
#include "tools/bmptool/standard_documents.h"
#include "tools/hostkit/status_text.h"

namespace {

// Reads name into sink, then gives "" or the reason the page was not
// handled: the driver's refusal, else what finish (called after a reading
// the driver completed or the sink stopped) returns.
template <typename Finish>
std::string ReadInto(const LoadedDriver& driver, const std::string& name, const PageSink& sink,
                     Finish&& finish) {
    const PageReading reading = ReadNamedPageTo(driver, name, sink);
    if (reading.status != 0) return FailedCallText(reading.failedStep, reading.status, driver.module);
    return finish();
}

// The raw bytes of name into written.
std::string RawTo(const LoadedDriver& driver, const std::string& name, const std::string& path,
                  const std::string& written) {
    OutputFile out;
    bool opened = false;
    PageSink sink;
    sink.begin = [&](const std::vector<TagEntry>&) { return opened = OpenOutput(written, false, out); };
    sink.take = [&](const uint8_t* bytes, uint32_t count) { return AppendOutput(out, bytes, count); };
    return ReadInto(driver, name, sink, [&]() -> std::string {
        if (opened && CloseOutput(out)) return "";
        return "cannot write " + path;
    });
}

// The PPM of name into written: rows streamed, or a run-length page's data
// gathered and then walked.
std::string PpmTo(const LoadedDriver& driver, const std::string& name, const std::string& path,
                  const std::string& written) {
    OutputFile out;
    bool opened = false;
    PageLayout layout;
    PpmStream stream;
    std::vector<uint8_t> runs;
    bool runLength = false;
    std::string refusal;
    PageSink sink;
    sink.begin = [&](const std::vector<TagEntry>& tags) {
        layout = LayoutFromTags(tags);
        runLength = layout.compression == KEL_COMPRESSION_RLE;
        RowDecoder decoder;
        refusal = MakeRowDecoder(layout, decoder);
        if (!refusal.empty()) return false;
        opened = OpenOutput(written, layout.orientation == KEL_ORIENTATION_BOTTOM_UP, out);
        if (opened && !runLength) refusal = BeginPpmStream(layout, out, stream);
        return opened && refusal.empty();
    };
    sink.take = [&](const uint8_t* bytes, uint32_t count) {
        if (!runLength) return TakePpmBytes(stream, bytes, count);
        runs.insert(runs.end(), bytes, bytes + count);
        return true;
    };
    return ReadInto(driver, name, sink, [&]() -> std::string {
        if (!refusal.empty()) {
            if (opened) CloseOutput(out);
            return "cannot convert: " + refusal;
        }
        if (!opened) return "cannot write " + path;
        refusal = runLength ? RunLengthPpm(layout, runs, out) : FinishPpmStream(stream);
        const bool closed = CloseOutput(out);
        if (!refusal.empty()) return "cannot convert: " + refusal;
        return closed ? "" : "cannot write " + path;
    });
}

}  // namespace

int RunInfo(const LoadedDriver& driver, const std::vector<std::string>& names, bool json) {
    int exitStatus = 0;
    PageSink counting;
    counting.begin = [](const std::vector<TagEntry>&) { return true; };
    counting.take = [](const uint8_t*, uint32_t) { return !Interrupted(); };
    for (const std::string& name : names) {
        if (Interrupted()) break;
        const PageReading reading = ReadNamedPageTo(driver, name, counting);
        if (reading.status != 0) exitStatus = 1;
        const std::string text =
            json ? PageJson(name, reading) + "\n" : DescribePage(driver, name, reading);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    return Interrupted() ? kInterruptedExit : exitStatus;
}

int RunRaw(const LoadedDriver& driver, const OutputJobs& jobs) {
    const bool ok = RunBatch(jobs.size(), [&](size_t i) {
        const auto& [name, path] = jobs[i];
        return WriteGuarded(name, path, [&](const std::string& written) {
            return RawTo(driver, name, path, written);
        });
    });
    return Interrupted() ? kInterruptedExit : ok ? 0 : 1;
}

int RunToPnm(const LoadedDriver& driver, const OutputJobs& jobs) {
    const bool ok = RunBatch(jobs.size(), [&](size_t i) {
        const auto& [name, path] = jobs[i];
        return WriteGuarded(name, path, [&](const std::string& written) {
            return PpmTo(driver, name, path, written);
        });
    });
    return Interrupted() ? kInterruptedExit : ok ? 0 : 1;
}
