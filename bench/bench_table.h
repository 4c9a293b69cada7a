// What a benchmark is to the benchmark program: a named function of the
// shared sample files that returns its figures, run in the phase whose files
// it needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/sample_files.h"
#include "tools/hostkit/loaded_driver.h"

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
enum class BenchPhase : int32_t { SmallFiles, LargeFile };

typedef BenchOutcome (*BenchFunction)(const BenchContext& context);

struct Benchmark {
    const char* name;
    BenchPhase phase;
    BenchFunction run;
};

// The benchmarks of the table, one per comparison.
BenchOutcome OpenCycleBench(const BenchContext& context);
BenchOutcome Read64kBench(const BenchContext& context);
BenchOutcome ReadRowBench(const BenchContext& context);
BenchOutcome Read64kFloorBench(const BenchContext& context);
BenchOutcome ReadRowFloorBench(const BenchContext& context);
BenchOutcome Write64kBench(const BenchContext& context);
BenchOutcome WriteRowBench(const BenchContext& context);

// The figures of one throughput comparison: both rates in MB/s, their ratio
// (driver / raw) and the chunk size.
inline std::vector<Figure> ThroughputFigures(const std::string& prefix, double bytes,
                                             double driverSeconds, double rawSeconds,
                                             uint32_t chunk) {
    const double megabytes = bytes / 1e6;
    const double driverRate = megabytes / driverSeconds;
    const double rawRate = megabytes / rawSeconds;
    return {
        {prefix + ".driver_mbps", driverRate, 1},
        {prefix + ".raw_mbps", rawRate, 1},
        {prefix + ".ratio", driverRate / rawRate, 3},
        {prefix + ".chunk_bytes", static_cast<double>(chunk), 0},
    };
}
