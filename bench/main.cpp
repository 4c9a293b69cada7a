// kelbmp_bench.exe: runs the benchmark table against KELBMP.dll and prints
// one figure a line, "name value", with the process's peak memory after the
// small-file benchmarks and after the large-file ones. Exits 0, or 1 after
// the first failure, which it reports on the error output.

#include <windows.h>
// after windows.h, which it needs
#include <psapi.h>

#include <cstdio>
#include <exception>

#include "bench/bench_table.h"
#include "bench/run_folder.h"

namespace {

constexpr Benchmark kBenchmarks[] = {
    {"open", BenchPhase::SmallFiles, OpenCycleBench},
    {"buffered.open", BenchPhase::SmallFiles, BufferedOpenBench},
    {"buffered.write", BenchPhase::SmallFiles, BufferedWriteBench},
    {"read.64k", BenchPhase::LargeFile, Read64kBench},
    {"read.row", BenchPhase::LargeFile, ReadRowBench},
    {"read.64k.floor", BenchPhase::LargeFile, Read64kFloorBench},
    {"read.row.floor", BenchPhase::LargeFile, ReadRowFloorBench},
    {"write.64k", BenchPhase::LargeFile, Write64kBench},
    {"write.row", BenchPhase::LargeFile, WriteRowBench},
    {"mem.read.64k", BenchPhase::MemoryStreams, MemRead64kBench},
    {"mem.read.row", BenchPhase::MemoryStreams, MemReadRowBench},
    {"mem.write.64k", BenchPhase::MemoryStreams, MemWrite64kBench},
};

// 6000 × 6000 pixels at 24 bits: 108 000 000 bytes of pixel data.
constexpr uint32_t kLargeSide = 6000;
constexpr double kBytesPerKiB = 1024;

void Print(const std::vector<Figure>& figures) {
    for (const Figure& figure : figures)
        std::printf("%s %.*f\n", figure.name.c_str(), figure.decimals, figure.value);
    std::fflush(stdout);
}

int32_t Fail(const std::string& what) {
    std::fprintf(stderr, "kelbmp_bench: %s\n", what.c_str());
    return 1;
}

// memory.<phase>.peak_kib (peak working set) and
// memory.<phase>.peak_pagefile_kib (peak committed private memory).
std::vector<Figure> PeakMemoryFigures(const std::string& phase) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return {
        {"memory." + phase + ".peak_kib", counters.PeakWorkingSetSize / kBytesPerKiB, 0},
        {"memory." + phase + ".peak_pagefile_kib", counters.PeakPagefileUsage / kBytesPerKiB, 0},
    };
}

// Runs the table's benchmarks of one phase in table order, printing their
// figures. Returns false after the first failure, reported.
bool RunPhase(const BenchContext& context, BenchPhase phase) {
    for (const Benchmark& benchmark : kBenchmarks) {
        if (benchmark.phase != phase) continue;
        const BenchOutcome outcome = benchmark.run(context);
        Print(outcome.figures);
        if (!outcome.failure.empty()) {
            Fail(std::string(benchmark.name) + ": " + outcome.failure);
            return false;
        }
    }
    return true;
}

int32_t Run(const LoadedDriver& driver) {
    const RunFolder folder;
    if (folder.path.empty()) return Fail("cannot make a folder in the temporary folder");
    BenchContext context{&driver, {}, {}, folder.path};
    if (!WriteSmallPaletteFile(folder.File(L"small_v5_8bit.bmp"), &context.small))
        return Fail("cannot write the small sample file");
    if (!RunPhase(context, BenchPhase::SmallFiles)) return 1;
    Print(PeakMemoryFigures("small"));

    if (!WriteLargeRgbFile(folder.File(L"large_24bit.bmp"), kLargeSide, kLargeSide,
                           &context.large))
        return Fail("cannot write the large sample file (108 MB) in the temporary folder");
    if (!ReadThrough(context.large)) return Fail("cannot read the large sample file back");
    if (!RunPhase(context, BenchPhase::LargeFile)) return 1;
    Print(PeakMemoryFigures("large"));
    return RunPhase(context, BenchPhase::MemoryStreams) ? 0 : 1;
}

}  // namespace

int main() {
    try {
        const LoadedDriver driver;
        return Run(driver);
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
}
