// Many threads at once, each with instances of its own, reading and writing
// documents through local files, "mem:" blocks and URLs (beside the test
// internet library in this program's folder): every result is what one
// thread alone gets, and nothing is left open afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "standins/kelramn/kelramn.h"
#include "support/document_fixture.h"
#include "support/process_state.h"
#include "support/temp_dir.h"
#include "tools/hostkit/bmp_builder.h"
#include "tools/hostkit/page_reading.h"

namespace {

// Reads each document once on a single thread to get the expected result, then lets 16 threads
// repeat the reads together and write documents of their own in between. Source documents are
// shared out by thread number and output names carry that number, so threads share the driver and
// the process but no document. Mismatches are counted per thread and judged after all threads have
// finished, followed by checks for handles and blocks still in use.
constexpr int kThreads = 16;
constexpr int kDocumentsPerThread = 2000;

// What reading a document gave: its open status and every byte of its page.
struct Reading {
    int32_t status = 0;
    std::string bytes;
    // Compares status and bytes, so a page cut short differs from the expected one even when both
    // statuses are 0.
    bool operator==(const Reading&) const = default;
};

Reading ReadDocument(const LoadedDriver& driver, const std::wstring& name) {
    Reading reading;
    DocumentFixture document(driver, name);
    reading.status = document.Open();
    if (reading.status != 0) return reading;
    PageRecord* page = nullptr;
    reading.status = driver.PageOpen()(document.instance, &page, 0, KELBMP_PAGE_READ);
    if (reading.status == 0) {
        // How the page ended is not kept; a read that stops early shows only through the missing
        // bytes.
        ReadPageToEnd(driver, document.instance, page, 1500, reading.bytes);
        driver.PageClose()(page);
    }
    driver.DocClose()(document.instance);
    return reading;
}

// Writes a 24-bit page of the given rows to name; returns the first failed
// status, or 0.
int32_t WriteDocument(const LoadedDriver& driver, const std::wstring& name, uint32_t width,
                      uint32_t height, const std::string& rows) {
    DocumentFixture document(driver, name, KEL_OPEN_ALLOW_CREATE | KEL_OPEN_NO_OPEN);
    KeltTagSetValue(KeltListFindTag(document.options, TAG_FILE_FORMAT), KEL_FORMAT_BMP);
    int32_t status = document.Open();
    if (status != 0) return status;
    PageRecord* page = nullptr;
    status = driver.PageOpen()(document.instance, &page, 0, KELBMP_PAGE_WRITE);
    if (status == 0) {
        KeltList tags = driver.PageTags()(page);
        const uint32_t values[][2] = {{TAG_BITS_PER_SAMPLE, 8}, {TAG_SAMPLES_PER_PIXEL, 3},
                                      {TAG_PHOTOMETRIC, KEL_PHOTOMETRIC_BGR},
                                      {TAG_IMAGE_WIDTH, width}, {TAG_IMAGE_LENGTH, height}};
        for (const auto& [number, value] : values)
            KeltTagSetValue(KeltListFindTag(tags, number), value);
        const uint32_t none[2] = {0, 0};
        KeltTagSetValues(KeltListFindTag(tags, TAG_X_RESOLUTION), 0, KELT_RATIONAL, 1, none);
        KeltTagSetValues(KeltListFindTag(tags, TAG_Y_RESOLUTION), 0, KELT_RATIONAL, 1, none);
        if (driver.PageWrite()(page, rows.data(), static_cast<uint32_t>(rows.size())) < 0)
            status = document.Error();
        const int32_t closed = driver.PageClose()(page);
        // The first failure wins: the status of closing the page counts only when opening and
        // writing gave none.
        if (status == 0) status = closed;
    }
    driver.DocClose()(document.instance);
    return status;
}

TEST(Threads, EachReadsAndWritesItsOwnDocumentsAsOneThreadAloneWould) {
    LoadedDriver driver;
    TempDir dir;
    const std::wstring root = dir.File(L"root");
    // CreateDirectoryW makes one level at a time, so the parents come first.
    CreateDirectoryW(root.c_str(), nullptr);
    CreateDirectoryW((root + L"\\http").c_str(), nullptr);
    CreateDirectoryW((root + L"\\http\\threads").c_str(), nullptr);
    SetEnvironmentVariableW(L"KELBMP_INET_ROOT", root.c_str());
    SetEnvironmentVariableW(L"KELBMP_INET_CACHE", dir.File(L"cache").c_str());

    // One document a thread, the same bytes behind a file, a block and a URL.
    std::vector<std::wstring> names[3];
    std::vector<Reading> expected;
    for (int t = 0; t < kThreads; ++t) {
        BmpImage image;
        // Widths run from 7 to 22 and so cover each remainder modulo 4, on which the padding of an
        // 8-bit BMP row depends.
        image.width = 7 + t;
        image.height = 3;
        image.bitCount = 8;
        image.palette = GreyPalette(256);
        std::string pixels(image.Stride() * image.Rows(), '\0');
        // Adding the thread number makes the pixels of any two threads differ, so a read that
        // strays into another thread's document is noticed.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<char>(i * 13 + t);
        image.pixels = pixels;
        const std::string bytes = image.Bytes();
        const std::wstring leaf = L"doc" + std::to_wstring(t) + L".bmp";
        names[0].push_back(dir.File(leaf));
        ASSERT_TRUE(WriteWholeFile(names[0].back(), bytes));
        names[1].push_back(L"mem:threads/" + leaf);
        ASSERT_EQ(KelRamPutBlock(names[1].back().c_str(), bytes.data(),
                                 static_cast<uint32_t>(bytes.size())),
                  0);
        names[2].push_back(L"http://threads/" + leaf);
        ASSERT_TRUE(WriteWholeFile(root + L"\\http\\threads\\" + leaf, bytes));
        expected.push_back(ReadDocument(driver, names[0].back()));
        ASSERT_EQ(expected.back().status, 0);
        // Block and URL must match the file while only one thread runs; a mismatch counted later
        // then points to the threads running together.
        for (int kind = 1; kind < 3; ++kind)
            ASSERT_EQ(ReadDocument(driver, names[kind].back()), expected.back());
    }
    // Eight 24-bit pixels take 24 bytes, already a multiple of 4, so padding adds nothing and the
    // same 48 bytes are expected back.
    const std::string rows(3 * 8 * 2, '\x5A');  // two rows of 8 pixels, padding included
    // Taken after the single-threaded reads, so whatever those keep open for good belongs to the
    // baseline.
    const DWORD handles = HandleCount();

    // Each thread increments only its own element, so the counters need no lock.
    std::vector<int> wrong(kThreads, 0);
    RunTogether(kThreads, [&](int t) {
        const std::wstring written[2] = {dir.File(L"out" + std::to_wstring(t) + L".bmp"),
                                         L"mem:threads/out" + std::to_wstring(t)};
        for (int d = 0; d < kDocumentsPerThread; ++d) {
            const int kind = d % 3;
            if (!(ReadDocument(driver, names[kind][t]) == expected[t])) ++wrong[t];
            // Every eighth round also writes, taking turns between the two targets: round 0 the
            // file, round 8 the block, round 16 the file again. That makes 250 writes a thread,
            // and from the third on each replaces an earlier document.
            if (d % 8 == 0) {
                const std::wstring& target = written[d / 8 % 2];
                // A failed write skips the read and counts as one error.
                if (WriteDocument(driver, target, 8, 2, rows) != 0 ||
                    ReadDocument(driver, target).bytes != rows)
                    ++wrong[t];
            }
        }
    });

    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
    EXPECT_EQ(HandleCount(), handles) << "a stream stayed open";
    EXPECT_EQ(InternetHandlesOpen(), 0u);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(KelRamRemoveBlock(names[1][t].c_str()), 0) << "a stream stayed open on a block";
        // This block exists because round 8 wrote it; removing it also clears it from the process.
        EXPECT_EQ(KelRamRemoveBlock((L"mem:threads/out" + std::to_wstring(t)).c_str()), 0);
    }
}

}  // namespace
