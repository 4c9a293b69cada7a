// The write comparisons: a 24-bit 6000 × 6000 page written with
// KelBmpPageWrite, from its first chunk to its close, against a
// SetFilePointer + WriteFile loop that writes the same 54-byte header and
// then the same chunks at the same offsets. Creating the file, closing it
// and deleting it are outside the timed part of both sides. The driver's
// side also writes into memory blocks, for the memory-stream comparison.

#include <windows.h>

#include <algorithm>
#include <vector>

#include "bench/bench_table.h"
#include "bench/driver_document.h"
#include "bench/timing.h"
#include "standins/kelramn/kelramn.h"
#include "standins/keltiffn/keltiffn.h"
#include "tools/hostkit/bmp_builder.h"
#include "tools/hostkit/row_stride.h"
#include "tools/hostkit/status_text.h"

namespace {

constexpr int32_t kTurns = 15;
constexpr uint32_t kChunk64KiB = 65536;
constexpr uint32_t kSide = kLargePageSide;
constexpr uint32_t kStride = static_cast<uint32_t>(RowStride(24, kSide));
constexpr uint32_t kDataOffset = kLargePageDataOffset;
constexpr uint32_t kPixelBytes = kLargePagePixelBytes;
static_assert(kPixelBytes == kStride * kSide);

// The headers the driver writes for the page's tags: file size and pixel
// data offset, an info header with bit count 24, no compression, no
// resolution and no colours.
std::vector<uint8_t> ExpectedHeaders() {
    BmpImage image;
    image.width = kSide;
    image.height = kSide;
    const std::string headers = image.Headers();
    return std::vector<uint8_t>(headers.begin(), headers.end());
}

bool IsMemoryBlock(const std::wstring& name) { return name.rfind(L"mem:", 0) == 0; }

// Removes the written document, a file or a memory block.
void Remove(const std::wstring& name) {
    if (IsMemoryBlock(name))
        KelRamRemoveBlock(name.c_str());
    else
        DeleteFileW(name.c_str());
}

// The written document's size and its first kDataOffset bytes; false when
// it cannot be read.
bool SizeAndHeaders(const std::wstring& name, uint64_t* size, std::vector<uint8_t>* headers) {
    headers->assign(kDataOffset, 0);
    if (IsMemoryBlock(name)) {
        uint32_t blockSize = 0, copied = 0;
        if (KelRamGetBlockSize(name.c_str(), &blockSize) != 0 ||
            KelRamCopyBlock(name.c_str(), 0, headers->data(), kDataOffset, &copied) != 0)
            return false;
        *size = blockSize;
        return copied == kDataOffset;
    }
    HANDLE in = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER length{};
    DWORD got = 0;
    const bool ok = GetFileSizeEx(in, &length) &&
                    ReadFile(in, headers->data(), kDataOffset, &got, nullptr) && got == kDataOffset;
    CloseHandle(in);
    *size = static_cast<uint64_t>(length.QuadPart);
    return ok;
}

// The written document has the full size and starts with the expected
// headers. Removes it either way. Returns false with *failure set when it
// does not.
bool CheckAndDelete(const std::wstring& path, const char* side, std::string* failure) {
    uint64_t size = 0;
    std::vector<uint8_t> headers;
    const bool ok = SizeAndHeaders(path, &size, &headers) &&
                    size == kDataOffset + uint64_t{kPixelBytes} && headers == ExpectedHeaders();
    Remove(path);
    if (!ok)
        *failure = std::string(side) + " left a file of the wrong size or with other headers";
    return ok;
}

bool SetLong(KeltList tags, uint32_t number, uint32_t value) {
    return KeltTagSetValue(KeltListFindTag(tags, number), value) == 0;
}

// Creates the document and opens its page for writing with the tags of a
// 24-bit 6000 × 6000 picture. Returns false with *failure set, the document
// closed again.
bool OpenWritePage(const LoadedDriver& driver, DriverDocument* document, std::string* failure) {
    if (OpenDocumentAndPage(driver, document, failure, KELBMP_PAGE_WRITE) != 0) return false;
    KeltList tags = driver.PageTags()(document->page);
    const uint32_t noResolution[2] = {0, 0};
    const bool ok =
        SetLong(tags, TAG_BITS_PER_SAMPLE, 8) && SetLong(tags, TAG_SAMPLES_PER_PIXEL, 3) &&
        SetLong(tags, TAG_PHOTOMETRIC, KEL_PHOTOMETRIC_BGR) && SetLong(tags, TAG_IMAGE_WIDTH, kSide) &&
        SetLong(tags, TAG_IMAGE_LENGTH, kSide) &&
        KeltTagSetValues(KeltListFindTag(tags, TAG_X_RESOLUTION), 0, KELT_RATIONAL, 1,
                         noResolution) == 0 &&
        KeltTagSetValues(KeltListFindTag(tags, TAG_Y_RESOLUTION), 0, KELT_RATIONAL, 1,
                         noResolution) == 0;
    if (!ok) {
        CloseDocumentAndPage(driver, document);
        *failure = "setting the write page's tags failed";
    }
    return ok;
}

}  // namespace

double TimeLargePageWrite(const LoadedDriver& driver, const std::wstring& path, uint32_t chunk,
                          const std::vector<uint8_t>& bytes, std::string* failure) {
    DriverDocument document;
    if (MakeCreatedDocument(driver, path, &document, failure) != 0) return -1;
    if (!OpenWritePage(driver, &document, failure)) {
        FreeDriverDocument(driver, &document);
        Remove(path);
        return -1;
    }
    const KelBmpPageWriteProc write = driver.PageWrite();
    const KelBmpPageCloseProc close = driver.PageClose();
    int32_t wrote = 0;
    uint32_t count = 0;
    const int64_t start = CounterTicks();
    for (uint32_t at = 0; at < kPixelBytes; at += chunk) {
        count = std::min(chunk, kPixelBytes - at);
        if ((wrote = write(document.page, bytes.data(), count)) != static_cast<int32_t>(count))
            break;
    }
    const int32_t closed = wrote == static_cast<int32_t>(count) ? close(document.page) : -1;
    const double seconds = SecondsSince(start);
    const int32_t reason = driver.Error()(document.instance);
    if (closed == 0) document.page = nullptr;
    CloseDocumentAndPage(driver, &document);
    FreeDriverDocument(driver, &document);

    if (wrote != static_cast<int32_t>(count)) {
        Remove(path);
        *failure = "KelBmpPageWrite returned " + std::to_string(wrote) + "; " +
                   FailedCallText("KelBmpError", reason);
        return -1;
    }
    if (closed != 0) {
        Remove(path);
        *failure = FailedCallText("KelBmpPageClose", closed);
        return -1;
    }
    return CheckAndDelete(path, "KelBmpPageWrite", failure) ? seconds : -1;
}

namespace {

// Writes the headers at 0, then each chunk after positioning at its offset.
// Returns the seconds of the positionings and writes, or -1 with *failure set.
double RawPass(const std::wstring& path, uint32_t chunk, const std::vector<uint8_t>& bytes,
               std::string* failure) {
    HANDLE out = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        *failure = "CreateFileW of the file to write failed";
        return -1;
    }
    const std::vector<uint8_t> headers = ExpectedHeaders();
    DWORD wrote = 0;
    const int64_t start = CounterTicks();
    SetFilePointer(out, 0, nullptr, FILE_BEGIN);
    bool ok = WriteFile(out, headers.data(), kDataOffset, &wrote, nullptr) && wrote == kDataOffset;
    for (uint32_t at = 0; ok && at < kPixelBytes; at += chunk) {
        const DWORD count = std::min(chunk, kPixelBytes - at);
        SetFilePointer(out, static_cast<LONG>(kDataOffset + at), nullptr, FILE_BEGIN);
        ok = WriteFile(out, bytes.data(), count, &wrote, nullptr) && wrote == count;
    }
    const double seconds = SecondsSince(start);
    CloseHandle(out);
    if (!ok) {
        DeleteFileW(path.c_str());
        *failure = "WriteFile of the raw side failed";
        return -1;
    }
    return CheckAndDelete(path, "WriteFile", failure) ? seconds : -1;
}

// Both sides at `chunk` bytes a call; figures prefix.driver_mbps,
// prefix.raw_mbps (megabytes of pixel data a second), prefix.ratio (driver
// throughput over raw throughput) and prefix.chunk_bytes.
BenchOutcome WriteComparison(const BenchContext& context, const std::string& prefix,
                             uint32_t chunk) {
    BenchOutcome outcome;
    std::vector<uint8_t> bytes(chunk);
    for (uint32_t i = 0; i < chunk; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + 7);
    const std::wstring driverPath = context.folder + L"\\written_by_driver.bmp";
    const std::wstring rawPath = context.folder + L"\\written_raw.bmp";
    PairTimes times;
    const bool ok = TimeInTurns(
        kTurns,
        [&] {
            return TimeLargePageWrite(*context.driver, driverPath, chunk, bytes, &outcome.failure);
        },
        [&] { return RawPass(rawPath, chunk, bytes, &outcome.failure); }, &times);
    if (!ok) return outcome;
    outcome.figures = ThroughputFigures(prefix, kPixelBytes, times, chunk);
    return outcome;
}

}  // namespace

BenchOutcome Write64kBench(const BenchContext& context) {
    return WriteComparison(context, "write.64k", kChunk64KiB);
}

// One row a call.
BenchOutcome WriteRowBench(const BenchContext& context) {
    return WriteComparison(context, "write.row", kStride);
}
