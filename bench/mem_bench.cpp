// The memory-stream comparisons: the large sample's bytes in a block of the
// host's memory-stream library, read with KelBmpPageRead through its "mem:"
// name, and the large page written into a block, against plain memory copies
// of the same chunks in the same process. What they show is what the driver
// and the library add to copying the bytes.

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/bench_table.h"
#include "bench/timing.h"
#include "standins/kelramn/kelramn.h"

namespace {

constexpr int32_t kTurns = 41;
constexpr uint32_t kChunk64KiB = 65536;
constexpr wchar_t kReadBlock[] = L"mem:bench/large.bmp";
constexpr wchar_t kWrittenBlock[] = L"mem:bench/written.bmp";

// The block a host would hold: the large sample's bytes, put once.
struct MemorySample {
    std::vector<uint8_t> bytes;
    uint32_t dataOffset = 0;
    bool ready = false;
};

MemorySample& Sample(const SampleFile& file) {
    static MemorySample sample;
    if (sample.ready) return sample;
    HANDLE in = CreateFileW(file.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) return sample;
    sample.bytes.resize(file.size);
    DWORD got = 0;
    const bool read = ReadFile(in, sample.bytes.data(), static_cast<DWORD>(file.size), &got,
                               nullptr) &&
                      got == file.size;
    CloseHandle(in);
    sample.dataOffset = file.dataOffset;
    sample.ready = read && KelRamPutBlock(kReadBlock, sample.bytes.data(),
                                          static_cast<uint32_t>(sample.bytes.size())) == 0;
    return sample;
}

// The plain copy: each chunk of the pixel data copied out of the host's bytes.
double CopyOutPass(const MemorySample& sample, uint32_t chunk, std::vector<uint8_t>& buffer) {
    const int64_t start = CounterTicks();
    for (size_t at = sample.dataOffset; at < sample.bytes.size(); at += chunk)
        std::memcpy(buffer.data(), sample.bytes.data() + at,
                    std::min<size_t>(chunk, sample.bytes.size() - at));
    return SecondsSince(start);
}

BenchOutcome ReadComparison(const BenchContext& context, const std::string& prefix,
                            uint32_t chunk) {
    BenchOutcome outcome;
    const MemorySample& sample = Sample(context.large);
    if (!sample.ready) {
        outcome.failure = "cannot put the large sample into a memory block";
        return outcome;
    }
    const uint64_t pixelBytes = sample.bytes.size() - sample.dataOffset;
    std::vector<uint8_t> buffer(chunk);
    PairTimes times;
    const bool ok = TimeInTurns(
        kTurns,
        [&] {
            return TimePageRead(*context.driver, kReadBlock, pixelBytes, chunk, &outcome.failure);
        },
        [&] { return CopyOutPass(sample, chunk, buffer); }, &times);
    if (!ok) return outcome;
    outcome.figures = ThroughputFigures(prefix, static_cast<double>(pixelBytes),
                                        times, chunk);
    return outcome;
}

// The plain copy of writing: a new buffer of the page's final size, as a new
// document is new memory, and every chunk copied into it behind the headers.
// The buffer is freed outside the timed part, as the block is removed
// outside the driver's.
double CopyInPass(uint32_t dataOffset, uint32_t pixelBytes, uint32_t chunk,
                  const std::vector<uint8_t>& bytes) {
    const int64_t start = CounterTicks();
    std::vector<uint8_t> block(dataOffset + size_t{pixelBytes});
    for (uint32_t at = 0; at < pixelBytes; at += chunk)
        std::memcpy(block.data() + dataOffset + at, bytes.data(), std::min(chunk, pixelBytes - at));
    const double seconds = SecondsSince(start);
    return block.empty() ? -1 : seconds;
}

BenchOutcome WriteComparison(const BenchContext& context, const std::string& prefix,
                             uint32_t chunk) {
    BenchOutcome outcome;
    std::vector<uint8_t> bytes(chunk);
    for (uint32_t i = 0; i < chunk; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + 7);
    PairTimes times;
    const bool ok = TimeInTurns(
        kTurns,
        [&] {
            return TimeLargePageWrite(*context.driver, kWrittenBlock, chunk, bytes,
                                      &outcome.failure);
        },
        [&] { return CopyInPass(kLargePageDataOffset, kLargePagePixelBytes, chunk, bytes); },
        &times);
    if (!ok) return outcome;
    outcome.figures = ThroughputFigures(prefix, kLargePagePixelBytes, times, chunk);
    return outcome;
}

}  // namespace

BenchOutcome MemRead64kBench(const BenchContext& context) {
    return ReadComparison(context, "mem.read.64k", kChunk64KiB);
}

// One padded row a call.
BenchOutcome MemReadRowBench(const BenchContext& context) {
    return ReadComparison(context, "mem.read.row", context.large.stride);
}

BenchOutcome MemWrite64kBench(const BenchContext& context) {
    return WriteComparison(context, "mem.write.64k", kChunk64KiB);
}
