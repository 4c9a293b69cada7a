// The read comparisons: KelBmpPageRead over the large file's pixel data
// against raw Win32 loops over the same bytes in chunks of the same size.
// The driver positions its stream before every chunk, so the main figures
// compare it with a loop that does the same, SetFilePointer to the chunk's
// offset and then ReadFile; the floor figures compare it with a loop that
// positions once and reads on. Opening the document or the file is outside
// the timed part.

#include <windows.h>

#include <algorithm>
#include <vector>

#include "bench/bench_table.h"
#include "bench/driver_document.h"
#include "bench/timing.h"
#include "tools/hostkit/page_reading.h"
#include "tools/hostkit/status_text.h"

namespace {

constexpr int32_t kTurns = 41;
constexpr uint32_t kChunk64KiB = 65536;
// A turn reads the first 1,000 rows of the page (18 MB), a sixth of it: short
// turns meet a load that comes and goes in the same state on both sides.
constexpr uint64_t kTurnBytes = 1000 * 18000;

// A raw side: reads the pixel data of the open file in chunks of `chunk`
// bytes into buffer, at most `calls` of them, and returns the bytes it read,
// or -1 when a call failed.
typedef int64_t (*RawLoop)(HANDLE in, const SampleFile& file, uint32_t chunk, size_t calls,
                           std::vector<uint8_t>& buffer);

std::string WrongTotal(const char* side, uint64_t total, uint64_t expected) {
    return std::string(side) + " delivered " + std::to_string(total) + " bytes of pixel data, " +
           std::to_string(expected) + " expected";
}

uint64_t PixelBytes(const SampleFile& file) { return file.size - file.dataOffset; }

// The bytes `calls` reads of `chunk` deliver from a page of pixelBytes.
uint64_t BytesOfCalls(uint64_t pixelBytes, uint32_t chunk, size_t calls) {
    return calls == kNoCallLimit ? pixelBytes : std::min<uint64_t>(pixelBytes, uint64_t{chunk} * calls);
}

}  // namespace

double TimePageRead(const LoadedDriver& driver, const std::wstring& name, uint64_t pixelBytes,
                    uint32_t chunk, std::string* failure, size_t calls) {
    DriverDocument document;
    if (MakeDriverDocument(driver, name, &document, failure) != 0) return -1;
    if (OpenDocumentAndPage(driver, &document, failure) != 0) {
        FreeDriverDocument(driver, &document);
        return -1;
    }
    uint64_t total = 0;
    const int64_t start = CounterTicks();
    const PageEnding end = ReadPageChunks(
        driver, document.instance, document.page, chunk,
        [&](const uint8_t*, uint32_t count) { total += count; }, calls);
    const double seconds = SecondsSince(start);
    CloseDocumentAndPage(driver, &document);
    FreeDriverDocument(driver, &document);

    // A read cut short by the call limit ends on a positive count; a whole
    // page ends on the end-of-page status.
    const bool whole = calls == kNoCallLimit;
    if (whole && end.lastRead >= 0) {
        *failure = "KelBmpPageRead returned " + std::to_string(end.lastRead) +
                   " before the end of the page";
        return -1;
    }
    if (end.lastRead < 0 && end.status != ERR_END_OF_PAGE) {
        *failure = FailedCallText("KelBmpPageRead (error recorded)", end.status);
        return -1;
    }
    if (total != BytesOfCalls(pixelBytes, chunk, calls)) {
        *failure = WrongTotal("KelBmpPageRead", total, BytesOfCalls(pixelBytes, chunk, calls));
        return -1;
    }
    return seconds;
}

namespace {


// The driver's call pattern: before every chunk, SetFilePointer to its
// offset from the start; then ReadFile of the chunk, or of what is left.
int64_t SeekEveryChunk(HANDLE in, const SampleFile& file, uint32_t chunk, size_t calls,
                       std::vector<uint8_t>& buffer) {
    uint64_t position = file.dataOffset;
    for (size_t call = 0; call < calls && position < file.size; ++call) {
        const DWORD wanted = static_cast<DWORD>(std::min<uint64_t>(chunk, file.size - position));
        DWORD got = 0;
        if (SetFilePointer(in, static_cast<LONG>(position), nullptr, FILE_BEGIN) != position ||
            !ReadFile(in, buffer.data(), wanted, &got, nullptr) || got != wanted)
            return -1;
        position += got;
    }
    return static_cast<int64_t>(position - file.dataOffset);
}

// The floor: SetFilePointer once to the pixel data, then ReadFile until the
// end of the file.
int64_t SeekOnce(HANDLE in, const SampleFile& file, uint32_t chunk, size_t calls,
                 std::vector<uint8_t>& buffer) {
    uint64_t total = 0;
    DWORD got = 0;
    SetFilePointer(in, static_cast<LONG>(file.dataOffset), nullptr, FILE_BEGIN);
    for (size_t call = 0; call < calls && ReadFile(in, buffer.data(), chunk, &got, nullptr) &&
                          got > 0;
         ++call)
        total += got;
    return static_cast<int64_t>(total);
}

// Opens the file and times loop over its pixel data, `calls` chunks of it.
// Returns the seconds of the loop, or -1 with *failure set.
double RawPass(const SampleFile& file, uint32_t chunk, size_t calls, RawLoop loop,
               std::vector<uint8_t>& buffer, std::string* failure) {
    HANDLE in = CreateFileW(file.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) {
        *failure = "CreateFileW of the large file failed";
        return -1;
    }
    const int64_t start = CounterTicks();
    const int64_t total = loop(in, file, chunk, calls, buffer);
    const double seconds = SecondsSince(start);
    CloseHandle(in);
    const uint64_t expected = BytesOfCalls(PixelBytes(file), chunk, calls);
    if (total < 0 || static_cast<uint64_t>(total) != expected) {
        *failure = total < 0 ? std::string("SetFilePointer or ReadFile of the raw side failed")
                             : WrongTotal("ReadFile", static_cast<uint64_t>(total), expected);
        return -1;
    }
    return seconds;
}

// The driver against loop at `chunk` bytes a call, over the first
// kTurnBytes of the page each turn; figures prefix.driver_mbps,
// prefix.raw_mbps, prefix.ratio (driver throughput over raw throughput) with
// its spread, and prefix.chunk_bytes.
BenchOutcome ReadComparison(const BenchContext& context, const std::string& prefix,
                            uint32_t chunk, RawLoop loop) {
    BenchOutcome outcome;
    std::vector<uint8_t> buffer(chunk);
    const SampleFile& file = context.large;
    const size_t calls = static_cast<size_t>((kTurnBytes + chunk - 1) / chunk);
    PairTimes times;
    const bool ok = TimeInTurns(
        kTurns,
        [&] {
            return TimePageRead(*context.driver, file.path, PixelBytes(file), chunk,
                                &outcome.failure, calls);
        },
        [&] { return RawPass(file, chunk, calls, loop, buffer, &outcome.failure); }, &times);
    if (!ok) return outcome;
    outcome.figures = ThroughputFigures(
        prefix, static_cast<double>(BytesOfCalls(PixelBytes(file), chunk, calls)), times, chunk);
    return outcome;
}

}  // namespace

BenchOutcome Read64kBench(const BenchContext& context) {
    return ReadComparison(context, "read.64k", kChunk64KiB, SeekEveryChunk);
}

// One padded row a call.
BenchOutcome ReadRowBench(const BenchContext& context) {
    return ReadComparison(context, "read.row", context.large.stride, SeekEveryChunk);
}

BenchOutcome Read64kFloorBench(const BenchContext& context) {
    return ReadComparison(context, "read.64k.floor", kChunk64KiB, SeekOnce);
}

BenchOutcome ReadRowFloorBench(const BenchContext& context) {
    return ReadComparison(context, "read.row.floor", context.large.stride, SeekOnce);
}
