// Writing a page through a table that fails one write or positioning after
// another, and onto a disk that fills up: a failed call returns -1 with the
// writer's status, the page stays where the host can hand the same bytes over
// again, and once the host has retried and closed, the file is whole.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "driver/document_host.h"
#include "tools/hostkit/bmp_builder.h"
#include "support/fault_runner.h"
#include "support/stored_document.h"

namespace {

// A picture as the host describes it in the page's tags, the colour table the
// writer derives from them, and the size of the chunks the host hands over.
struct Picture {
    const char* name;
    uint32_t bitsPerSample;
    uint32_t samplesPerPixel;
    uint32_t photometric;
    int32_t width;
    int32_t height;
    std::vector<std::array<uint8_t, 3>> table;  // blue, green, red
    uint32_t chunk;
};

void PrintTo(const Picture& picture, std::ostream* out) { *out << picture.name; }

std::vector<std::array<uint8_t, 3>> GreyRamp(uint32_t entries) {
    std::vector<std::array<uint8_t, 3>> table;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t grey = static_cast<uint8_t>(i * 255 / (entries - 1));
        table.push_back({grey, grey, grey});
    }
    return table;
}

// The file the writer is to leave for the picture and its pixel bytes.
BmpImage IntendedImage(const Picture& picture, const std::string& pixels) {
    BmpImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.bitCount = static_cast<uint16_t>(picture.bitsPerSample * picture.samplesPerPixel);
    image.coloursUsed = image.bitCount == 24 ? 0 : uint32_t{1} << image.bitCount;
    image.palette = picture.table;
    image.pixels = pixels;
    return image;
}

std::string PixelsOf(const Picture& picture) {
    BmpImage shape = IntendedImage(picture, {});
    std::string pixels(shape.Stride() * shape.Rows(), '\0');
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<char>(i * 7 + 3);
    return pixels;
}

std::vector<std::string> ChunksOf(const std::string& pixels, uint32_t chunk) {
    std::vector<std::string> chunks;
    for (size_t at = 0; at < pixels.size(); at += chunk) chunks.push_back(pixels.substr(at, chunk));
    return chunks;
}

// A document created at path through the test table, its page open for
// writing and the picture's tags set.
struct WritePage {
    const LoadedDriver& driver;
    TestDocument document;
    PageRecord* page = nullptr;

    WritePage(const LoadedDriver& host, const std::wstring& path, const Picture& picture)
        : driver(host),
          document(host, MakeOptions(ToAnsi(path), {KEL_FORMAT_BMP, 0, 0,
                                                      KEL_OPEN_ALLOW_CREATE | KEL_OPEN_NO_OPEN})) {
        EXPECT_EQ(document.Open(), 0) << TestIoTrace();
        EXPECT_EQ(driver.PageOpen()(document.instance, &page, 0, KELBMP_PAGE_WRITE), 0);
        KeltList tags = driver.PageTags()(page);
        auto set = [&](uint32_t number, uint32_t value) {
            KeltTagSetValue(KeltListFindTag(tags, number), value);
        };
        set(TAG_BITS_PER_SAMPLE, picture.bitsPerSample);
        set(TAG_SAMPLES_PER_PIXEL, picture.samplesPerPixel);
        set(TAG_PHOTOMETRIC, picture.photometric);
        set(TAG_IMAGE_WIDTH, static_cast<uint32_t>(picture.width));
        set(TAG_IMAGE_LENGTH, static_cast<uint32_t>(picture.height));
        const uint32_t noResolution[2] = {0, 0};
        KeltTagSetValues(KeltListFindTag(tags, TAG_X_RESOLUTION), 0, KELT_RATIONAL, 1, noResolution);
        KeltTagSetValues(KeltListFindTag(tags, TAG_Y_RESOLUTION), 0, KELT_RATIONAL, 1, noResolution);
    }

    int32_t Write(const std::string& chunk) {
        return driver.PageWrite()(page, chunk.data(), static_cast<uint32_t>(chunk.size()));
    }
    int32_t Close() { return driver.PageClose()(page); }
};

// Reads the finished document back through the same instance and then the
// stored document itself: the page's size tags and bytes, and the file or
// block byte for byte.
void ExpectWhole(WritePage& written, Storage storage, const std::wstring& path,
                 const Picture& picture, const std::string& pixels) {
    const LoadedDriver& driver = written.driver;
    PageRecord* page = nullptr;
    ASSERT_EQ(driver.PageOpen()(written.document.instance, &page, 0, KELBMP_PAGE_READ), 0)
        << TestIoTrace();
    KeltList tags = driver.PageTags()(page);
    uint32_t width = 0, height = 0;
    KeltTagGetValue(KeltListFindTag(tags, TAG_IMAGE_WIDTH), &width);
    KeltTagGetValue(KeltListFindTag(tags, TAG_IMAGE_LENGTH), &height);
    EXPECT_EQ(width, static_cast<uint32_t>(picture.width));
    EXPECT_EQ(height, static_cast<uint32_t>(picture.height));
    const PageBytes read = ReadWholePage(driver, written.document.instance, page, 1000);
    EXPECT_EQ(read.ending, ERR_END_OF_PAGE);
    EXPECT_TRUE(read.bytes == pixels) << read.bytes.size() << " bytes read back, "
                                      << pixels.size() << " written";
    EXPECT_EQ(driver.PageClose()(page), 0);
    EXPECT_EQ(written.document.Close(), 0);
    EXPECT_TRUE(TestIoBalanced()) << TestIoTrace();

    const std::string file = StoredBytes(storage, path);
    const std::string intended = IntendedImage(picture, pixels).Bytes();
    ASSERT_EQ(file.size(), intended.size());
    for (size_t i = 0; i < file.size(); ++i)
        ASSERT_EQ(file[i], intended[i]) << "first difference at file offset " << i;
}

// ---------------------------------------------------------------------------
// Faults injected one call later each run.

// A write fails as a full disk makes it fail, with nothing or half of its
// bytes in the file; a positioning fails with a status of the stream's own.
const FaultCase kFaults[] = {
    {"write_fails_once", IO_WRITE, FAULT_STATUS, ERR_DISK_FULL, false},
    {"write_torn_once", IO_WRITE, FAULT_TORN_WRITE, ERR_DISK_FULL, false},
    {"write_torn_from_nth", IO_WRITE, FAULT_TORN_WRITE, ERR_DISK_FULL, true},
    {"seek_fails_once", IO_SEEK, FAULT_STATUS, ERR_INVALID_HANDLE, false},
    {"seek_fails_from_nth", IO_SEEK, FAULT_STATUS, ERR_INVALID_HANDLE, true},
    // A positioning that lands elsewhere: its positive result is no status.
    {"seek_lands_elsewhere_once", IO_SEEK, FAULT_STATUS, 5, false},
};

// No colour table; and a colour table written entry by entry. The last
// chunk of each is shorter than the others.
const Picture kPictures[] = {
    {"rgb24_5x3", 8, 3, KEL_PHOTOMETRIC_BGR, 5, 3, {}, 20},
    {"grey4_7x6", 4, 1, KEL_PHOTOMETRIC_BLACK_IS_ZERO, 7, 6, GreyRamp(16), 10},
};

// The status a call must report when this was its first failed stream call:
// a failed positioning at offset 0 (the file header's) passes on its own
// status, any other failed positioning, and one at offset 0 that lands
// elsewhere, is ERR_SEEK_FAILED, a failed write ERR_WRITE_FAILED.
int32_t StatusFor(const IoCall& fault) {
    if (fault.slot == IO_WRITE) return ERR_WRITE_FAILED;
    return fault.offset == 0 && fault.result < 0 ? fault.result : ERR_SEEK_FAILED;
}

const IoCall* FirstInjected(const std::vector<IoCall>& calls, size_t from) {
    for (size_t i = from; i < calls.size(); ++i)
        if (calls[i].injected) return &calls[i];
    return nullptr;
}

class WriteFaults
    : public testing::TestWithParam<std::tuple<Picture, FaultCase, StorageRow>> {};

// Written to a file and to a "mem:" block alike.
TEST_P(WriteFaults, EveryFailureIsReportedAndTheRetriedFileIsWhole) {
    const Picture& picture = std::get<0>(GetParam());
    const FaultCase& faultCase = std::get<1>(GetParam());
    const Storage storage = std::get<2>(GetParam()).storage;
    LoadedDriver driver;
    TempDir dir;
    const std::wstring path = StoredName(storage, dir, L"written.bmp");
    const std::string pixels = PixelsOf(picture);
    const std::vector<std::string> chunks = ChunksOf(pixels, picture.chunk);
    const int32_t dataStart = static_cast<int32_t>(IntendedImage(picture, pixels).DataOffset());

    FailEachCallInTurn(faultCase, [&](const FaultPlan& plan) {
        RemoveStored(storage, path);  // nothing of an earlier run can stand in for a lost byte
        WritePage written(driver, path, picture);
        TestIoFault(plan);
        // A persistent fault lasts until the host has seen the same call fail twice.
        auto failedAgain = [&](int32_t attempts) {
            ASSERT_LT(attempts, 3) << "the host's retry failed with the faults lifted\n"
                                   << TestIoTrace();
            if (attempts == 2) TestIoNoFaults();
        };

        int32_t sent = 0;
        for (const std::string& chunk : chunks) {
            for (int32_t attempts = 1;; ++attempts) {
                const size_t before = TestIo().calls.size();
                const int32_t result = written.Write(chunk);
                const std::vector<IoCall>& calls = TestIo().calls;
                const IoCall* fault = FirstInjected(calls, before);
                if (result == static_cast<int32_t>(chunk.size())) {
                    // The chunk went, uninjected, to the offset behind the ones before
                    // it; a fault may only have hit the positioning the headers end with.
                    ASSERT_GE(calls.size() - before, 2u);
                    const IoCall& seek = calls[calls.size() - 2];
                    const IoCall& write = calls.back();
                    EXPECT_TRUE(seek.slot == IO_SEEK && seek.offset == dataStart + sent &&
                                seek.result == seek.offset && !seek.injected)
                        << "the chunk was not placed at offset " << dataStart + sent << "\n"
                        << TestIoTrace();
                    EXPECT_TRUE(write.slot == IO_WRITE && write.count == chunk.size() &&
                                !write.injected)
                        << TestIoTrace();
                    for (size_t i = before; i + 2 < calls.size(); ++i)
                        EXPECT_TRUE(!calls[i].injected ||
                                    (calls[i].slot == IO_SEEK && calls[i].offset == dataStart))
                            << "call " << DescribeCall(calls[i])
                            << " failed and the write was reported a success\n"
                            << TestIoTrace();
                    break;
                }
                ASSERT_EQ(result, -1) << TestIoTrace();
                ASSERT_NE(fault, nullptr) << "a write failed without a fault\n" << TestIoTrace();
                EXPECT_EQ(written.document.Error(), StatusFor(*fault))
                    << "after " << DescribeCall(*fault) << "\n" << TestIoTrace();
                failedAgain(attempts);
                if (HasFatalFailure()) return;
            }
            sent += static_cast<int32_t>(chunk.size());
        }

        for (int32_t attempts = 1;; ++attempts) {
            const size_t before = TestIo().calls.size();
            const int32_t closed = written.Close();
            if (closed == 0) break;
            const IoCall* fault = FirstInjected(TestIo().calls, before);
            ASSERT_NE(fault, nullptr) << "the close failed without a fault\n" << TestIoTrace();
            EXPECT_EQ(closed, StatusFor(*fault)) << TestIoTrace();
            EXPECT_EQ(written.document.Error(), closed) << "a failed close is recorded";
            EXPECT_EQ(written.document.PageCount(), 0) << "a page whose close failed is finished";
            failedAgain(attempts);
            if (HasFatalFailure()) return;
        }
        EXPECT_EQ(written.document.PageCount(), 1);
        TestIoNoFaults();

        ExpectWhole(written, storage, path, picture, pixels);
    });
    RemoveStored(storage, path);
}

std::string WriteFaultName(
    const testing::TestParamInfo<std::tuple<Picture, FaultCase, StorageRow>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name + "_" +
           std::get<2>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Faults, WriteFaults,
                         testing::Combine(testing::ValuesIn(kPictures), testing::ValuesIn(kFaults),
                                          testing::ValuesIn(kStorages)),
                         WriteFaultName);

// The pieces the first page write hands the table, in order: the file header,
// the header size on its own, the rest of the info header, each colour entry,
// the file header again with the pixel data offset, then the host's bytes.
TEST(WriteCalls, TheHeadersGoOutPieceByPiece) {
    const Picture& picture = kPictures[1];
    LoadedDriver driver;
    TempDir dir;
    const std::wstring path = dir.File(L"pieces.bmp");
    WritePage written(driver, path, picture);
    const size_t before = TestIo().calls.size();
    ASSERT_EQ(written.Write("abcd"), 4);
    std::vector<uint32_t> pieces;
    for (size_t i = before; i < TestIo().calls.size(); ++i)
        if (TestIo().calls[i].slot == IO_WRITE) pieces.push_back(TestIo().calls[i].count);
    std::vector<uint32_t> expected = {14, 4, 36};
    expected.insert(expected.end(), picture.table.size(), 4);
    expected.insert(expected.end(), {14, 4});
    EXPECT_EQ(pieces, expected) << TestIoTrace();
    EXPECT_EQ(written.Close(), 0);
    EXPECT_EQ(written.document.Close(), 0);
}

// ---------------------------------------------------------------------------
// A disk that fills up: the small file system the test fixture mounts.

constexpr uint64_t kSmallDiskLimit = 1 << 20;
constexpr uint32_t kFillerBlock = 4096;

// The folder of the small disk (KELBMP_SMALL_DISK), or empty when it is not
// there or is no small file system (the machine refused the mount).
std::wstring SmallDisk() {
    wchar_t folder[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"KELBMP_SMALL_DISK", folder, MAX_PATH)) return {};
    ULARGE_INTEGER available{}, total{}, totalFree{};
    if (!GetDiskFreeSpaceExW((std::wstring(folder) + L"\\").c_str(), &available, &total,
                             &totalFree))
        return {};
    return total.QuadPart <= kSmallDiskLimit ? std::wstring(folder) : std::wstring();
}

uint64_t FreeBytes(const std::wstring& folder) {
    ULARGE_INTEGER available{}, total{}, totalFree{};
    GetDiskFreeSpaceExW((folder + L"\\").c_str(), &available, &total, &totalFree);
    return available.QuadPart;
}

// Writes up to `bytes` bytes to a new file, a block at a time, stopping
// where the disk is full. Returns false when the file cannot be made.
bool MakeFiller(const std::wstring& path, uint64_t bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const std::string block(kFillerBlock, 'f');
    for (uint64_t done = 0; done < bytes; done += kFillerBlock) {
        DWORD wrote = 0;
        if (!WriteFile(file, block.data(), kFillerBlock, &wrote, nullptr) || wrote != kFillerBlock)
            break;
    }
    CloseHandle(file);
    return true;
}

class FullDisk : public testing::Test {
protected:
    LoadedDriver driver;
    std::wstring disk = SmallDisk();
    void TearDown() override {
        if (disk.empty()) return;
        for (const wchar_t* name : {L"filler.bin", L"stream.bin", L"written.bmp"})
            DeleteFileW((disk + L"\\" + name).c_str());
    }
};

TEST_F(FullDisk, TheLocalStreamReportsTheDiskFullAndWritesOnceThereIsRoom) {
    if (disk.empty()) GTEST_SKIP() << "no small disk mounted (KELBMP_SMALL_DISK)";
    const KelIOFns io = driver.BuiltInWide();
    const std::wstring name = disk + L"\\stream.bin";
    const int32_t stream = io.create(name.c_str(), 0, 0, 0, 0);
    ASSERT_GE(stream, 0);
    ASSERT_EQ(io.write(stream, std::string(kFillerBlock / 2, 's').data(), kFillerBlock / 2), 0);
    ASSERT_TRUE(MakeFiller(disk + L"\\filler.bin", kSmallDiskLimit));
    ASSERT_LT(FreeBytes(disk), kFillerBlock) << "the filler did not fill the disk";

    // The stream's block has room for half of this; the disk for none of the rest.
    const std::string bytes(kFillerBlock, 'w');
    EXPECT_EQ(io.write(stream, bytes.data(), kFillerBlock), ERR_DISK_FULL);
    EXPECT_EQ(io.write(stream, bytes.data(), kFillerBlock), ERR_DISK_FULL);
    ASSERT_TRUE(DeleteFileW((disk + L"\\filler.bin").c_str()));
    EXPECT_EQ(io.seek(stream, kFillerBlock / 2, 0), static_cast<int32_t>(kFillerBlock / 2));
    EXPECT_EQ(io.write(stream, bytes.data(), kFillerBlock), 0);
    EXPECT_EQ(io.close(stream), 0);
    EXPECT_EQ(ReadWholeFile(name), std::string(kFillerBlock / 2, 's') + bytes);
}

TEST_F(FullDisk, TheChunkThatFoundTheDiskFullIsHandedOverAgainOnceThereIsRoom) {
    const Picture picture{"rgb24_96x96", 8, 3, KEL_PHOTOMETRIC_BGR, 96, 96, {}, 4 * 288};
    const std::string pixels = PixelsOf(picture);
    const std::vector<std::string> chunks = ChunksOf(pixels, picture.chunk);
    TempDir elsewhere;
    const bool real = !disk.empty();
    const std::wstring folder = real ? disk : elsewhere.path;
    const std::wstring path = folder + L"\\written.bmp";
    const std::wstring filler = folder + L"\\filler.bin";
    if (real) {
        // Room for the headers and about a third of the pixel data.
        const uint64_t room = FreeBytes(folder);
        ASSERT_GT(room, 2 * pixels.size()) << "the small disk cannot hold the picture";
        ASSERT_TRUE(MakeFiller(filler, (room - pixels.size() / 3) / kFillerBlock * kFillerBlock));
    } else {
        std::printf("No small disk could be mounted: the full disk is injected through the "
                    "I/O table.\n");
        RecordProperty("full_disk", "injected");
    }

    WritePage written(driver, path, picture);
    if (!real) {
        // From the tenth chunk on, after the four header writes, every write tears.
        TestIoFault({IO_WRITE, 4 + 10, true, FAULT_TORN_WRITE, ERR_DISK_FULL});
    }
    int32_t failures = 0;
    for (const std::string& chunk : chunks) {
        int32_t result = written.Write(chunk);
        if (result == -1) {
            ++failures;
            EXPECT_EQ(written.document.Error(), ERR_WRITE_FAILED);
            const std::vector<IoCall> writes = TestIoCalls(IO_WRITE);
            ASSERT_FALSE(writes.empty());
            EXPECT_EQ(writes.back().result, ERR_DISK_FULL) << "the stream's own status";
            EXPECT_EQ(written.Write(chunk), -1) << "the disk is still full";
            EXPECT_EQ(written.document.Error(), ERR_WRITE_FAILED);
            if (real)
                ASSERT_TRUE(DeleteFileW(filler.c_str()));
            else
                TestIoNoFaults();
            result = written.Write(chunk);
        }
        ASSERT_EQ(result, static_cast<int32_t>(chunk.size())) << TestIoTrace();
    }
    EXPECT_EQ(failures, 1) << "the picture was to fill the disk once";
    ASSERT_EQ(written.Close(), 0);
    ExpectWhole(written, Storage::File, path, picture, pixels);
}

}  // namespace
