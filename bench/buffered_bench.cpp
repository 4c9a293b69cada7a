// The kit's buffered I/O table against the driver's built-in one, on small
// documents, where the driver's call a field pattern costs most: the small
// file's open cycle (document open, page open, both closes), and a small
// page written and closed (96 x 90 pixels of 8-bit palette, one write a row
// of 96 bytes, behind 1078 bytes of headers and colour table). Each side has
// an instance of its own, handed the buffered table over the built-in one or
// the built-in table itself, and both sides take turns. One untimed cycle a
// side, through a table that counts what reaches the built-in one, gives the
// calls each side makes there.

#include <windows.h>

#include <functional>
#include <vector>

#include "bench/bench_table.h"
#include "bench/driver_document.h"
#include "bench/timing.h"
#include "kelbmp_taglib.h"
#include "tools/hostkit/status_text.h"
#include "tools/kelbufio/kelbufio.h"

namespace {

constexpr int32_t kTurns = 41;
constexpr int32_t kCyclesPerTurn = 25;
constexpr uint32_t kWidth = 96;  // a row of 96 bytes needs no padding
constexpr uint32_t kHeight = 90;
constexpr uint32_t kColours = 256;
constexpr double kMicrosecondsPerSecond = 1e6;

// ---- The counting table: the built-in table, its calls counted ----

KelIOFns counted{};
uint32_t calls = 0;

int32_t KEL_IO_CALL CountCreate(const void* name, uint32_t second, uint32_t third,
                                uint32_t fourth, uint32_t attributes) {
    ++calls;
    return counted.create(name, second, third, fourth, attributes);
}
int32_t KEL_IO_CALL CountDelete(const void* name, uint32_t second) {
    ++calls;
    return counted.remove(name, second);
}
int32_t KEL_IO_CALL CountOpen(const void* name, uint32_t second, uint32_t third,
                              const void* base, uint32_t mode) {
    ++calls;
    return counted.open(name, second, third, base, mode);
}
int32_t KEL_IO_CALL CountClose(int32_t stream) {
    ++calls;
    return counted.close(stream);
}
int32_t KEL_IO_CALL CountWrite(int32_t stream, const void* bytes, uint32_t count) {
    ++calls;
    return counted.write(stream, bytes, count);
}
int32_t KEL_IO_CALL CountRead(int32_t stream, void* buffer, uint32_t count) {
    ++calls;
    return counted.read(stream, buffer, count);
}
int32_t KEL_IO_CALL CountSeek(int32_t stream, int32_t offset, uint32_t origin) {
    ++calls;
    return counted.seek(stream, offset, origin);
}

KelIOFns CountingTable(const KelIOFns& builtIn) {
    counted = builtIn;
    KelIOFns table = builtIn;
    table.create = CountCreate;  // create
    table.remove = CountDelete;  // delete
    table.open = CountOpen;      // open
    table.close = CountClose;    // close
    table.write = CountWrite;    // write
    table.read = CountRead;      // read
    table.seek = CountSeek;      // seek
    return table;
}

// ---- The cycles ----

typedef std::function<bool(DriverDocument*, std::string*)> Cycle;

bool OpenCycle(const LoadedDriver& driver, DriverDocument* document, std::string* failure) {
    if (OpenDocumentAndPage(driver, document, failure) != 0) return false;
    CloseDocumentAndPage(driver, document);
    return true;
}

// Creates the document, writes the small page a row a call and closes both.
bool WriteCycle(const LoadedDriver& driver, DriverDocument* document, std::string* failure) {
    static const std::vector<uint8_t> row(kWidth, 7);
    static const std::vector<uint16_t> colorMap(3 * kColours, 0x8080);
    if (OpenDocumentAndPage(driver, document, failure, KELBMP_PAGE_WRITE) != 0) return false;
    KeltList tags = driver.PageTags()(document->page);
    KeltTagSetValue(KeltListFindTag(tags, TAG_IMAGE_WIDTH), kWidth);
    KeltTagSetValue(KeltListFindTag(tags, TAG_IMAGE_LENGTH), kHeight);
    KeltTagSetValue(KeltListFindTag(tags, TAG_BITS_PER_SAMPLE), 8);
    KeltTagSetValue(KeltListFindTag(tags, TAG_SAMPLES_PER_PIXEL), 1);
    KeltTagSetValue(KeltListFindTag(tags, TAG_PHOTOMETRIC), KEL_PHOTOMETRIC_PALETTE);
    KeltTagSetValues(KeltListFindTag(tags, TAG_COLOR_MAP), 0, KELT_SHORT, 3 * kColours,
                     colorMap.data());
    bool ok = true;
    for (uint32_t y = 0; ok && y < kHeight; ++y)
        ok = driver.PageWrite()(document->page, row.data(), kWidth) == static_cast<int32_t>(kWidth);
    if (!ok) *failure = FailedCallText("KelBmpPageWrite", driver.Error()(document->instance));
    const int32_t status = driver.PageClose()(document->page);
    document->page = nullptr;
    if (ok && status != 0) *failure = FailedCallText("KelBmpPageClose", status);
    driver.DocClose()(document->instance);
    return ok && status == 0;
}

// Seconds of kCyclesPerTurn cycles, or -1 with *failure set.
double Cycles(const Cycle& cycle, DriverDocument* document, std::string* failure) {
    const int64_t start = CounterTicks();
    for (int32_t i = 0; i < kCyclesPerTurn; ++i)
        if (!cycle(document, failure)) return -1;
    return SecondsSince(start);
}

// The calls that reach the built-in table in one cycle on document, whose
// table is `table` over the counting one. Returns -1 with *failure set.
double CallsOfOneCycle(const LoadedDriver& driver, const Cycle& cycle, DriverDocument* document,
                       bool buffered, std::string* failure) {
    const KelIOFns counting = CountingTable(driver.BuiltInWide());
    KelIOFns table = counting;
    if (buffered && KelBufIOMakeTable(&counting, &table) != 0) {
        *failure = "KelBufIOMakeTable refused the counting table";
        return -1;
    }
    driver.SetIOFnsW()(document->instance, &table);
    calls = 0;
    return cycle(document, failure) ? calls : -1;
}

// The figures of one comparison, PREFIX.builtin_us, .buffered_us (each
// side's best turn), .ratio (the median of the turns' buffered time over
// built-in time) with .ratio_min and .ratio_max, .builtin_calls and
// .buffered_calls; make(document) makes each side's document.
BenchOutcome Compare(const LoadedDriver& driver, const std::string& prefix,
                     const std::function<int32_t(DriverDocument*, std::string*)>& make,
                     const Cycle& cycle) {
    BenchOutcome outcome;
    DriverDocument plain, buffered;
    if (make(&plain, &outcome.failure) != 0) return outcome;
    if (make(&buffered, &outcome.failure) != 0) {
        FreeDriverDocument(driver, &plain);
        return outcome;
    }
    const double builtInCalls = CallsOfOneCycle(driver, cycle, &plain, false, &outcome.failure);
    const double bufferedCalls = CallsOfOneCycle(driver, cycle, &buffered, true, &outcome.failure);
    const KelIOFns builtIn = driver.BuiltInWide();
    KelIOFns table{};
    bool ok = builtInCalls >= 0 && bufferedCalls >= 0 && KelBufIOMakeTable(&builtIn, &table) == 0;
    driver.SetIOFnsW()(plain.instance, &builtIn);
    driver.SetIOFnsW()(buffered.instance, &table);
    PairTimes times;
    ok = ok && TimeInTurns(
                   kTurns, [&] { return Cycles(cycle, &buffered, &outcome.failure); },
                   [&] { return Cycles(cycle, &plain, &outcome.failure); }, &times);
    FreeDriverDocument(driver, &plain);
    FreeDriverDocument(driver, &buffered);
    if (!ok) return outcome;
    outcome.figures = {
        {prefix + ".builtin_us", times.rawSeconds * kMicrosecondsPerSecond / kCyclesPerTurn, 2},
        {prefix + ".buffered_us", times.driverSeconds * kMicrosecondsPerSecond / kCyclesPerTurn,
         2},
        {prefix + ".ratio", times.MedianRatio(), 3},
        {prefix + ".ratio_min", times.LowestRatio(), 3},
        {prefix + ".ratio_max", times.HighestRatio(), 3},
        {prefix + ".builtin_calls", builtInCalls, 0},
        {prefix + ".buffered_calls", bufferedCalls, 0},
    };
    return outcome;
}

}  // namespace

// Figures buffered.open.*: the open cycle of the small file.
BenchOutcome BufferedOpenBench(const BenchContext& context) {
    const LoadedDriver& driver = *context.driver;
    return Compare(
        driver, "buffered.open",
        [&](DriverDocument* document, std::string* failure) {
            return MakeDriverDocument(driver, context.small.path, document, failure);
        },
        [&](DriverDocument* document, std::string* failure) {
            return OpenCycle(driver, document, failure);
        });
}

// Figures buffered.write.*: the small page written, each side into a file
// of its own in the run's folder.
BenchOutcome BufferedWriteBench(const BenchContext& context) {
    const LoadedDriver& driver = *context.driver;
    uint32_t sides = 0;
    BenchOutcome outcome = Compare(
        driver, "buffered.write",
        [&](DriverDocument* document, std::string* failure) {
            const std::wstring path =
                context.folder + L"\\buffered_write_" + std::to_wstring(sides++) + L".bmp";
            return MakeCreatedDocument(driver, path, document, failure);
        },
        [&](DriverDocument* document, std::string* failure) {
            return WriteCycle(driver, document, failure);
        });
    for (uint32_t side = 0; side < sides; ++side)
        DeleteFileW((context.folder + L"\\buffered_write_" + std::to_wstring(side) + L".bmp").c_str());
    return outcome;
}
