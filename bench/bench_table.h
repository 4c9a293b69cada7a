// What a benchmark is to the benchmark program: a named function of the
// shared sample files that returns its figures, run in the phase whose files
// it needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/sample_files.h"
#include "bench/timing.h"
#include "tools/hostkit/loaded_driver.h"
#include "tools/hostkit/page_reading.h"

// One printed line, "name value", with value shown to `decimals` places.
struct Figure {
    std::string name;
    double value;
    int32_t decimals;
};

// A benchmark's result: its figures, or a failure message (empty on success)
// that ends the program with a nonzero exit.
struct BenchOutcome {
    std::vector<Figure> figures;
    std::string failure;
};

// The sample files of the run; `large` is valid only in the LargeFile phase.
// `folder` is the run's temporary folder, for files a benchmark writes itself.
struct BenchContext {
    const LoadedDriver* driver;
    SampleFile small;
    SampleFile large;
    std::wstring folder;
};

// SmallFiles runs before the large file is written, so that the peak memory
// after it is that of small documents alone.
// MemoryStreams runs after the peak memory of the large-file phase is
// printed, since it holds the large sample in memory twice.
enum class BenchPhase : int32_t { SmallFiles, LargeFile, MemoryStreams };

typedef BenchOutcome (*BenchFunction)(const BenchContext& context);

struct Benchmark {
    const char* name;
    BenchPhase phase;
    BenchFunction run;
};

// The benchmarks of the table, one per comparison.
BenchOutcome OpenCycleBench(const BenchContext& context);
BenchOutcome BufferedOpenBench(const BenchContext& context);
BenchOutcome BufferedWriteBench(const BenchContext& context);
BenchOutcome Read64kBench(const BenchContext& context);
BenchOutcome ReadRowBench(const BenchContext& context);
BenchOutcome Read64kFloorBench(const BenchContext& context);
BenchOutcome ReadRowFloorBench(const BenchContext& context);
BenchOutcome Write64kBench(const BenchContext& context);
BenchOutcome WriteRowBench(const BenchContext& context);
BenchOutcome MemRead64kBench(const BenchContext& context);
BenchOutcome MemReadRowBench(const BenchContext& context);
BenchOutcome MemWrite64kBench(const BenchContext& context);

// KelBmpPageRead of the document `name` (a file, or a "mem:" block) from its
// first pixel byte to its end, in chunks of `chunk` bytes, or of its first
// `calls` chunks. Returns the seconds of the reads, or -1 with *failure set
// when a whole page does not end as a page ends, or the reads do not
// deliver all of pixelBytes or all of their chunks.
double TimePageRead(const LoadedDriver& driver, const std::wstring& name, uint64_t pixelBytes,
                    uint32_t chunk, std::string* failure, size_t calls = kNoCallLimit);

// The large page the write comparisons write: 6000 × 6000 pixels at 24
// bits, pixel data behind a 54-byte header.
inline constexpr uint32_t kLargePageSide = 6000;
inline constexpr uint32_t kLargePageDataOffset = 14 + 40;
inline constexpr uint32_t kLargePagePixelBytes = 18000 * kLargePageSide;

// KelBmpPageWrite of the large page into the document `name` (a file, or a
// "mem:" block), in chunks of `chunk` bytes of `bytes`, and its close.
// Returns the seconds of the writes and the close, or -1 with *failure set;
// the written document is checked and removed either way.
double TimeLargePageWrite(const LoadedDriver& driver, const std::wstring& name, uint32_t chunk,
                          const std::vector<uint8_t>& bytes, std::string* failure);

// The figures of one throughput comparison: both rates in MB/s from each
// side's best turn, their ratio (driver / raw) as the median of the turns'
// ratios with the lowest and highest turn beside it, and the chunk size.
inline std::vector<Figure> ThroughputFigures(const std::string& prefix, double bytes,
                                             const PairTimes& times, uint32_t chunk) {
    const double megabytes = bytes / 1e6;
    // a turn's rate ratio is its raw time over its driver time
    return {
        {prefix + ".driver_mbps", megabytes / times.driverSeconds, 1},
        {prefix + ".raw_mbps", megabytes / times.rawSeconds, 1},
        {prefix + ".ratio", 1 / times.MedianRatio(), 3},
        {prefix + ".ratio_min", 1 / times.HighestRatio(), 3},
        {prefix + ".ratio_max", 1 / times.LowestRatio(), 3},
        {prefix + ".chunk_bytes", static_cast<double>(chunk), 0},
    };
}

