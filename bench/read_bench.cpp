// The read comparisons: KelBmpPageRead over the large file's pixel data
// against a SetFilePointer + ReadFile loop from the same offset in chunks of
// the same size. Opening the document or the file is outside the timed part.

#include <windows.h>

#include <vector>

#include "bench/bench_table.h"
#include "bench/driver_document.h"
#include "bench/timing.h"
#include "tools/hostkit/page_reading.h"
#include "tools/hostkit/status_text.h"

namespace {

constexpr int32_t kRepetitions = 15;
constexpr uint32_t kChunk64KiB = 65536;

std::string WrongTotal(const char* side, uint64_t total, uint64_t expected) {
    return std::string(side) + " delivered " + std::to_string(total) + " bytes of pixel data, " +
           std::to_string(expected) + " expected";
}

// Reads the page from its start to its end in chunks of `chunk` bytes.
// Returns the seconds the reads took, or -1 with *failure set.
double DriverPass(const LoadedDriver& driver, const SampleFile& file, uint32_t chunk,
                  std::string* failure) {
    DriverDocument document;
    if (MakeDriverDocument(driver, file.path, &document, failure) != 0) return -1;
    if (OpenDocumentAndPage(driver, &document, failure) != 0) {
        FreeDriverDocument(driver, &document);
        return -1;
    }
    uint64_t total = 0;
    const int64_t start = CounterTicks();
    const PageEnding end = ReadPageChunks(driver, document.instance, document.page, chunk,
                                          [&](const uint8_t*, uint32_t count) { total += count; });
    const double seconds = SecondsSince(start);
    CloseDocumentAndPage(driver, &document);
    FreeDriverDocument(driver, &document);

    if (end.lastRead >= 0) {
        *failure = "KelBmpPageRead returned " + std::to_string(end.lastRead) +
                   " before the end of the page";
        return -1;
    }
    if (end.status != ERR_END_OF_PAGE) {
        *failure = FailedCallText("KelBmpPageRead (error recorded)", end.status);
        return -1;
    }
    if (total != file.size - file.dataOffset) {
        *failure = WrongTotal("KelBmpPageRead", total, file.size - file.dataOffset);
        return -1;
    }
    return seconds;
}

// Moves to the pixel data and reads to the end of the file in chunks of
// `chunk` bytes. Returns the seconds of the move and the reads, or -1 with
// *failure set.
double RawPass(const SampleFile& file, uint32_t chunk, std::vector<uint8_t>& buffer,
               std::string* failure) {
    HANDLE in = CreateFileW(file.path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) {
        *failure = "CreateFileW of the large file failed";
        return -1;
    }
    uint64_t total = 0;
    DWORD got = 0;
    const int64_t start = CounterTicks();
    SetFilePointer(in, static_cast<LONG>(file.dataOffset), nullptr, FILE_BEGIN);
    while (ReadFile(in, buffer.data(), chunk, &got, nullptr) && got > 0) total += got;
    const double seconds = SecondsSince(start);
    CloseHandle(in);
    if (total != file.size - file.dataOffset) {
        *failure = WrongTotal("ReadFile", total, file.size - file.dataOffset);
        return -1;
    }
    return seconds;
}

// Both sides at `chunk` bytes a call; figures prefix.driver_mbps,
// prefix.raw_mbps, prefix.ratio (driver throughput over raw throughput) and
// prefix.chunk_bytes.
BenchOutcome ReadComparison(const BenchContext& context, const std::string& prefix,
                            uint32_t chunk) {
    BenchOutcome outcome;
    std::vector<uint8_t> buffer(chunk);
    const SampleFile& file = context.large;
    PairTimes best{};
    const bool ok = TimeInTurns(
        kRepetitions,
        [&] { return DriverPass(*context.driver, file, chunk, &outcome.failure); },
        [&] { return RawPass(file, chunk, buffer, &outcome.failure); }, &best);
    if (!ok) return outcome;
    outcome.figures = ThroughputFigures(prefix, static_cast<double>(file.size - file.dataOffset), best.driverSeconds,
                                        best.rawSeconds, chunk);
    return outcome;
}

}  // namespace

BenchOutcome Read64kBench(const BenchContext& context) {
    return ReadComparison(context, "read.64k", kChunk64KiB);
}

// One padded row a call.
BenchOutcome ReadRowBench(const BenchContext& context) {
    return ReadComparison(context, "read.row", context.large.stride);
}
