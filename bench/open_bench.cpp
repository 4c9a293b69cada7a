// The open comparison: document open, page open, page close and document
// close of the small 8-bit file with a 124-byte header, against the Windows
// calls the driver's reads of that file come down to.

#include <windows.h>

#include "bench/bench_table.h"
#include "bench/driver_document.h"
#include "bench/timing.h"

namespace {

constexpr int32_t kTurns = 41;
constexpr int32_t kCyclesPerTurn = 25;
constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kV5HeaderBytes = 124;
constexpr uint32_t kCoreFieldBytes = 40;  // the size field and the 36 bytes after it
constexpr uint32_t kPaletteEntries = 256;
constexpr double kMicrosecondsPerSecond = 1e6;

bool ReadExactly(HANDLE file, void* buffer, DWORD count) {
    DWORD got = 0;
    return ReadFile(file, buffer, count, &got, nullptr) && got == count;
}

// One open cycle by hand: the length, the file header, the header's size
// field, its other 36 core bytes, the 84 extension bytes one a read, the
// palette one entry a read, the move to the pixel data, the close. Returns
// false when a call fails.
bool RawOpenCycle(const std::wstring& path) {
    HANDLE in = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    const DWORD length = SetFilePointer(in, 0, nullptr, FILE_END);
    SetFilePointer(in, 0, nullptr, FILE_BEGIN);
    uint8_t fileHeader[kFileHeaderBytes];
    uint8_t header[kV5HeaderBytes];
    uint8_t palette[kPaletteEntries][4];
    bool ok = ReadExactly(in, fileHeader, kFileHeaderBytes) && ReadExactly(in, header, 4) &&
              ReadExactly(in, header + 4, kCoreFieldBytes - 4);
    for (uint32_t i = kCoreFieldBytes; ok && i < kV5HeaderBytes; ++i)
        ok = ReadExactly(in, header + i, 1);
    for (uint32_t i = 0; ok && i < kPaletteEntries; ++i) ok = ReadExactly(in, palette[i], 4);
    const DWORD dataOffset = static_cast<DWORD>(fileHeader[10]) | (fileHeader[11] << 8) |
                             (fileHeader[12] << 16) | (static_cast<DWORD>(fileHeader[13]) << 24);
    ok = ok && dataOffset <= length &&
         SetFilePointer(in, static_cast<LONG>(dataOffset), nullptr, FILE_BEGIN) == dataOffset;
    return CloseHandle(in) && ok;
}

// Seconds of kCyclesPerTurn driver cycles on one instance, or -1 with
// *failure set.
double DriverCycles(const LoadedDriver& driver, DriverDocument* document, std::string* failure) {
    const int64_t start = CounterTicks();
    for (int32_t i = 0; i < kCyclesPerTurn; ++i) {
        if (OpenDocumentAndPage(driver, document, failure) != 0) return -1;
        CloseDocumentAndPage(driver, document);
    }
    return SecondsSince(start);
}

double RawCycles(const std::wstring& path, std::string* failure) {
    const int64_t start = CounterTicks();
    for (int32_t i = 0; i < kCyclesPerTurn; ++i) {
        if (!RawOpenCycle(path)) {
            *failure = "the raw open cycle of the small file failed";
            return -1;
        }
    }
    return SecondsSince(start);
}

}  // namespace

// Figures open.driver_us and open.raw_us (microseconds per cycle) and
// open.ratio (driver time over raw time).
BenchOutcome OpenCycleBench(const BenchContext& context) {
    BenchOutcome outcome;
    const LoadedDriver& driver = *context.driver;
    DriverDocument document;
    if (MakeDriverDocument(driver, context.small.path, &document, &outcome.failure) != 0)
        return outcome;
    // One untimed cycle each, so that a driver that cannot open the file is
    // reported before any timing.
    bool ok = OpenDocumentAndPage(driver, &document, &outcome.failure) == 0;
    if (ok) {
        CloseDocumentAndPage(driver, &document);
        ok = RawOpenCycle(context.small.path);
        if (!ok) outcome.failure = "the raw open cycle of the small file failed";
    }
    PairTimes times;
    ok = ok && TimeInTurns(
                   kTurns, [&] { return DriverCycles(driver, &document, &outcome.failure); },
                   [&] { return RawCycles(context.small.path, &outcome.failure); }, &times);
    FreeDriverDocument(driver, &document);
    if (!ok) return outcome;
    const double driverUs = times.driverSeconds * kMicrosecondsPerSecond / kCyclesPerTurn;
    const double rawUs = times.rawSeconds * kMicrosecondsPerSecond / kCyclesPerTurn;
    outcome.figures = {
        {"open.driver_us", driverUs, 2},
        {"open.raw_us", rawUs, 2},
        {"open.ratio", times.MedianRatio(), 3},
        {"open.ratio_min", times.LowestRatio(), 3},
        {"open.ratio_max", times.HighestRatio(), 3},
    };
    return outcome;
}
