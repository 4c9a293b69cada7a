// The driver's process-wide look-ups made by many threads at once, before
// any of them was made: every thread gets the right answer. The driver's
// system calls that do the look-up are slowed through its import table, so
// that the threads meet inside it every time, not only by chance.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/process_state.h"
#include "support/document_fixture.h"
#include "support/import_patch.h"
#include "support/temp_dir.h"
#include "tools/hostkit/bmp_builder.h"

namespace {

constexpr int kThreads = 8;
constexpr DWORD kSlowMilliseconds = 30;

decltype(&GetProcAddress) realLookup = nullptr;
FARPROC WINAPI SlowLookup(HMODULE module, LPCSTR name) {
    Sleep(kSlowMilliseconds);
    return realLookup(module, name);
}

decltype(&GetFileVersionInfoSizeA) realVersionSize = nullptr;
DWORD WINAPI SlowVersionSize(LPCSTR path, LPDWORD handle) {
    Sleep(kSlowMilliseconds);
    return realVersionSize(path, handle);
}

std::atomic<int> warnings{0};
int WINAPI CountWarning(HWND, LPCSTR, LPCSTR, UINT) {
    ++warnings;
    return IDOK;
}

// UTF-16 file names need KeltTagUnicodeGetCount, looked up at the first use:
// no thread may take a look-up still under way for a missing function.
TEST(FirstUse, EveryThreadReadsAUtf16NameAtTheFirstLookUp) {
    LoadedDriver driver;
    realLookup = reinterpret_cast<decltype(&GetProcAddress)>(
        PatchImport(driver.module, "GetProcAddress", reinterpret_cast<void*>(&SlowLookup)));
    ASSERT_NE(realLookup, nullptr);
    TempDir dir;
    const std::wstring path = dir.File(L"caf\u00e9.bmp");
    ASSERT_TRUE(WriteWholeFile(path, BmpImage{}.Bytes()));
    std::vector<int32_t> opened(kThreads, 1);
    RunTogether(kThreads, [&](int i) {
        KeltList options = nullptr;
        KeltListCreate(&options);
        AddWideName(options, path);
        for (uint32_t number : {TAG_FILE_FORMAT, TAG_STREAM_PARAMETER, TAG_BASE_LOCATION, TAG_OPEN_MODE})
            AddLongTag(options, number, 0);
        DriverInstance* instance = nullptr;
        driver.New2()(&instance, options);
        opened[i] = driver.DocOpen()(instance);
        driver.Free()(instance);
        KeltListFree(options);
    });
    for (int i = 0; i < kThreads; ++i) EXPECT_EQ(opened[i], 0) << "thread " << i;
}

// The tag library's version is read at the first catalogue call: no thread
// may take a reading still under way for a library without a version.
TEST(FirstUse, EveryThreadFindsTheVersionAtTheFirstCatalogueCall) {
    LoadedDriver driver;
    realVersionSize = reinterpret_cast<decltype(&GetFileVersionInfoSizeA)>(PatchImport(
        driver.module, "GetFileVersionInfoSizeA", reinterpret_cast<void*>(&SlowVersionSize)));
    ASSERT_NE(realVersionSize, nullptr);
    ASSERT_TRUE(PatchLookUp(driver.module, "MessageBoxA", reinterpret_cast<void*>(&CountWarning)));
    std::vector<uint16_t> counts(kThreads, 0);
    RunTogether(kThreads, [&](int i) { driver.GetFormatCount()(0, 0, &counts[i]); });
    EXPECT_EQ(warnings.load(), 0) << "the tag library is recent enough";
    for (int i = 0; i < kThreads; ++i) EXPECT_EQ(counts[i], 10u) << "thread " << i;
}

}  // namespace
