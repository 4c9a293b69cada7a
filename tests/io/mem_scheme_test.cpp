// "mem:" names through the driver's built-in tables, beside one build of the
// memory-stream library (or none), each in a process and folder of its own:
// KELBMP_MEM_LIBRARY names the build in this folder, and the cases for other
// builds are skipped. The driver's calls of the system (loading, look-ups,
// files) are watched through its import table, installed before its first
// use of a "mem:" name.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/import_patch.h"
#include "support/kelramn_blocks.h"
#include "tools/hostkit/loaded_driver.h"
#include "tools/hostkit/text_conversion.h"

namespace {

// ---------------------------------------------------------------------------
// The build of the library in this folder.

std::string Library() {
    const char* name = std::getenv("KELBMP_MEM_LIBRARY");
    return name ? name : "";
}

#define ONLY_WITH(build)                                                        \
    if (Library() != build) GTEST_SKIP() << "for the " << build << " build only"

// The library's host API; the test never loads the library itself where the
// driver's loading is the subject.
const KelramnBlockCalls& Api() { return KelramnBlocks(); }

void Put(const std::wstring& name, const std::string& bytes) {
    ASSERT_NE(Api().put, nullptr);
    ASSERT_EQ(Api().put(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
}

bool BlockExists(const std::wstring& name) {
    uint32_t size = 0;
    return Api().size(name.c_str(), &size) == 0;
}

// ---------------------------------------------------------------------------
// What the driver asked of the system.

struct Watch {
    std::mutex lock;
    std::vector<std::wstring> loaded;    // LoadLibraryW names
    std::vector<std::wstring> files;     // CreateFileW names
    std::vector<std::wstring> deleted;   // DeleteFileW names
    std::vector<std::string> lookups;    // GetProcAddress names
    std::vector<UINT> errorModeAtLoad;   // the error mode while LoadLibraryW ran
    uint32_t freed = 0;                  // FreeLibrary calls
    decltype(&LoadLibraryW) load = nullptr;
    decltype(&CreateFileW) create = nullptr;
    decltype(&DeleteFileW) remove = nullptr;
    decltype(&GetProcAddress) lookup = nullptr;
    decltype(&FreeLibrary) free = nullptr;
    DWORD loadDelay = 0;  // milliseconds each load waits, to widen a race
};

Watch watch;

template <typename Item>
size_t CountOf(const std::vector<Item>& items, const Item& item) {
    std::lock_guard<std::mutex> guard(watch.lock);
    return static_cast<size_t>(std::count(items.begin(), items.end(), item));
}

HMODULE WINAPI WatchedLoad(LPCWSTR name) {
    {
        std::lock_guard<std::mutex> guard(watch.lock);
        watch.loaded.push_back(name);
        watch.errorModeAtLoad.push_back(GetErrorMode());
    }
    if (watch.loadDelay) Sleep(watch.loadDelay);
    return watch.load(name);
}

HANDLE WINAPI WatchedCreateFile(LPCWSTR name, DWORD access, DWORD share,
                                LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                HANDLE templateFile) {
    {
        std::lock_guard<std::mutex> guard(watch.lock);
        watch.files.push_back(name);
    }
    return watch.create(name, access, share, security, disposition, flags, templateFile);
}

BOOL WINAPI WatchedDeleteFile(LPCWSTR name) {
    {
        std::lock_guard<std::mutex> guard(watch.lock);
        watch.deleted.push_back(name);
    }
    return watch.remove(name);
}

FARPROC WINAPI WatchedLookup(HMODULE module, LPCSTR name) {
    if (reinterpret_cast<uintptr_t>(name) > 0xFFFF) {
        std::lock_guard<std::mutex> guard(watch.lock);
        watch.lookups.push_back(name);
    }
    return watch.lookup(module, name);
}

BOOL WINAPI WatchedFree(HMODULE module) {
    {
        std::lock_guard<std::mutex> guard(watch.lock);
        ++watch.freed;
    }
    return watch.free(module);
}

template <typename Function>
void Patch(HMODULE module, const char* name, Function replacement, Function* original) {
    *original = reinterpret_cast<Function>(
        PatchImport(module, name, reinterpret_cast<void*>(replacement)));
    if (!*original) throw std::runtime_error(std::string("KELBMP.dll imports no ") + name);
}

// The driver, loaded once for the program, watched from before its first
// "mem:" name; the error mode a host left is a distinct one.
constexpr UINT kHostErrorMode = SEM_FAILCRITICALERRORS;

struct WatchedDriver {
    LoadedDriver driver;
    KelIOFns wide{};
    KelIOFns narrow{};

    WatchedDriver() {
        SetErrorMode(kHostErrorMode);
        Patch(driver.module, "LoadLibraryW", &WatchedLoad, &watch.load);
        Patch(driver.module, "CreateFileW", &WatchedCreateFile, &watch.create);
        Patch(driver.module, "DeleteFileW", &WatchedDeleteFile, &watch.remove);
        Patch(driver.module, "GetProcAddress", &WatchedLookup, &watch.lookup);
        Patch(driver.module, "FreeLibrary", &WatchedFree, &watch.free);
        wide = driver.BuiltInWide();
        DriverInstance* instance = nullptr;
        driver.New()(&instance);
        driver.GetIOFns()(instance, &narrow);
        driver.Free()(instance);
    }
};

WatchedDriver& Driver() {
    static WatchedDriver watched;
    return watched;
}

const KelIOFns& Wide() { return Driver().wide; }

int32_t Open(const std::wstring& name, uint32_t mode = 2) {
    return Wide().open(name.c_str(), 0, 0, nullptr, mode);
}

size_t LoadsOfLibrary() { return CountOf(watch.loaded, std::wstring(L"kelramn")); }

// ---------------------------------------------------------------------------
// The full library.

TEST(MemScheme, NamesOfTheLibraryGoToItAndNeverToAFile) {
    ONLY_WITH("full");
    const KelIOFns& io = Wide();
    const int32_t stream = io.create(L"mem:made", 0x60000, 7, 0, 0);
    ASSERT_GT(stream, 0);
    EXPECT_EQ(io.write(stream, "hello", 5), 0);
    EXPECT_EQ(io.seek(stream, 1, 0), 1);
    char bytes[8] = {};
    EXPECT_EQ(io.read(stream, bytes, 8), 4);
    EXPECT_EQ(std::string(bytes, 4), "ello");
    EXPECT_EQ(io.seek(stream, 0, 2), 5);
    EXPECT_EQ(io.close(stream), 0);
    uint32_t size = 0;
    EXPECT_EQ(Api().size(L"mem:made", &size), 0);
    EXPECT_EQ(size, 5u);

    const int32_t again = Open(L"mem:made", 0);
    ASSERT_GT(again, 0);
    EXPECT_EQ(io.read(again, bytes, 8), 5);
    EXPECT_EQ(io.close(again), 0);
    EXPECT_EQ(io.remove(L"mem:made", 0), 0);
    EXPECT_FALSE(BlockExists(L"mem:made"));
    EXPECT_EQ(io.remove(L"mem:made", 0), ERR_FILE_NOT_FOUND) << "the library's own answer";

    EXPECT_EQ(CountOf(watch.files, std::wstring(L"mem:made")), 0u);
    EXPECT_EQ(CountOf(watch.deleted, std::wstring(L"mem:made")), 0u);
}

TEST(MemScheme, ThePrefixKeepsItsCase) {
    ONLY_WITH("full");
    Put(L"MEM:upper", "abc");
    Put(L"mem:lower", "abc");
    const int32_t stream = Open(L"mem:lower");
    ASSERT_GT(stream, 0);
    EXPECT_EQ(Wide().close(stream), 0);
    EXPECT_EQ(Open(L"MEM:upper"), ERR_CANNOT_OPEN);
    EXPECT_EQ(CountOf(watch.files, std::wstring(L"MEM:upper")), 1u) << "an ordinary name";
    EXPECT_EQ(CountOf(watch.files, std::wstring(L"mem:lower")), 0u);
}

// The library's wide table takes UTF-16 names as they are, from either of
// the driver's tables: a name with a unit the code page lacks finds only its
// own block.
TEST(MemScheme, AWideTableReceivesUtf16Names) {
    ONLY_WITH("full");
    Put(L"mem:caf\u00e9", "wide");
    Put(L"mem:?", "question mark");
    const int32_t wide = Open(L"mem:caf\u00e9");
    ASSERT_GT(wide, 0);
    char bytes[16] = {};
    EXPECT_EQ(Wide().read(wide, bytes, 16), 4);
    EXPECT_EQ(Wide().close(wide), 0);
    const std::string ansi = ToAnsi(L"mem:caf\u00e9");
    const int32_t narrow = Driver().narrow.open(ansi.c_str(), 0, 0, nullptr, 0);
    ASSERT_GT(narrow, 0);
    EXPECT_EQ(Driver().narrow.close(narrow), 0);
    EXPECT_EQ(Open(L"mem:\u0394"), ERR_CANNOT_OPEN) << "no block of that UTF-16 name";
}

// The stream record holds 259 units, but a scheme stream's name is never
// read back from it: a longer name goes to the library whole, which makes,
// opens, writes and reads its block like any other.
TEST(MemScheme, ANameLongerThanTheRecordHoldsIsTheLibrarys) {
    ONLY_WITH("full");
    const std::wstring longest = L"mem:" + std::wstring(255, L'x');
    for (const std::wstring& name : {longest, longest + L"x", longest + std::wstring(700, L'y')}) {
        const int32_t stream = Wide().create(name.c_str(), 0, 0, 0, 0);
        ASSERT_GT(stream, 0) << name.size();
        EXPECT_EQ(Wide().write(stream, "made", 4), 0);
        EXPECT_EQ(Wide().close(stream), 0);
        EXPECT_TRUE(BlockExists(name));
        const int32_t opened = Open(name);
        ASSERT_GT(opened, 0) << name.size();
        char bytes[8] = {};
        EXPECT_EQ(Wide().read(opened, bytes, sizeof bytes), 4);
        EXPECT_EQ(std::string(bytes, 4), "made");
        EXPECT_EQ(Wide().close(opened), 0);
        EXPECT_EQ(Wide().remove(name.c_str(), 0), 0);
        EXPECT_FALSE(BlockExists(name));
    }
    EXPECT_FALSE(BlockExists(longest.substr(0, 259))) << "no block of a cut name";
}

TEST(MemScheme, TheLibraryIsLoadedOnceWithoutTheErrorBoxAndTheModeRestored) {
    ONLY_WITH("full");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Open(L"mem:missing"), ERR_CANNOT_OPEN);
    EXPECT_EQ(LoadsOfLibrary(), 1u);
    ASSERT_EQ(watch.errorModeAtLoad.size(), 1u);
    EXPECT_EQ(watch.errorModeAtLoad[0], static_cast<UINT>(SEM_NOOPENFILEERRORBOX));
    EXPECT_EQ(GetErrorMode(), kHostErrorMode);
    EXPECT_EQ(CountOf(watch.lookups, std::string("RIOGetIOFuncsW")), 1u);
    EXPECT_EQ(CountOf(watch.lookups, std::string("RIOGetIOFuncs")), 0u) << "W first";
}

// ---------------------------------------------------------------------------
// Builds that miss something.

// Only the narrow table: names reach it in ANSI, where a unit the code page
// lacks becomes its default character.
TEST(MemScheme, ANarrowTableReceivesAnsiNames) {
    ONLY_WITH("only_ansi");
    Put(L"mem:?", "question mark");
    const int32_t stream = Open(L"mem:\u0394");
    ASSERT_GT(stream, 0);
    char bytes[32] = {};
    EXPECT_EQ(Wide().read(stream, bytes, 32), 13);
    EXPECT_EQ(Wide().close(stream), 0);
    EXPECT_EQ(CountOf(watch.lookups, std::string("RIOGetIOFuncs")), 1u);
}

// A table older than the narrow form: the library is unloaded, never used,
// never loaded again, and "mem:" names are ordinary names from then on.
TEST(MemScheme, ATableOfVersion2IsRefusedForGood) {
    ONLY_WITH("version_2");
    EXPECT_EQ(Open(L"mem:x"), ERR_CANNOT_OPEN);
    EXPECT_EQ(Open(L"mem:x"), ERR_CANNOT_OPEN);
    EXPECT_EQ(LoadsOfLibrary(), 1u);
    EXPECT_EQ(watch.freed, 1u);
    EXPECT_EQ(GetModuleHandleW(L"kelramn"), nullptr);
    EXPECT_EQ(CountOf(watch.files, std::wstring(L"mem:x")), 2u);
}

// A library without either export stays loaded and unused; its table is
// looked for again at every use.
TEST(MemScheme, ALibraryWithoutATableStaysLoadedAndUnused) {
    ONLY_WITH("no_export");
    EXPECT_EQ(Open(L"mem:x"), ERR_CANNOT_OPEN);
    EXPECT_EQ(Open(L"mem:x"), ERR_CANNOT_OPEN);
    EXPECT_EQ(LoadsOfLibrary(), 1u);
    EXPECT_EQ(watch.freed, 0u);
    EXPECT_NE(GetModuleHandleW(L"kelramn"), nullptr);
    EXPECT_EQ(CountOf(watch.lookups, std::string("RIOGetIOFuncsW")), 2u);
    EXPECT_EQ(CountOf(watch.lookups, std::string("RIOGetIOFuncs")), 2u);
    EXPECT_EQ(CountOf(watch.files, std::wstring(L"mem:x")), 2u);
}

// Without its DLL in the folder: "mem:" names are ordinary names, and the
// library is not looked for again.
TEST(MemScheme, AnAbsentLibraryIsLookedForOnce) {
    ONLY_WITH("absent");
    EXPECT_EQ(Open(L"mem:x"), ERR_CANNOT_OPEN);
    // Wine makes a file of that name in the current folder, as for any name.
    const int32_t created = Wide().create(L"mem:y", 0, 0, 0, 0);
    if (created > 0) {
        EXPECT_EQ(Wide().close(created), 0);
        EXPECT_EQ(Wide().remove(L"mem:y", 0), 0);
        EXPECT_EQ(CountOf(watch.deleted, std::wstring(L"mem:y")), 1u);
    }
    EXPECT_EQ(LoadsOfLibrary(), 1u);
    EXPECT_EQ(CountOf(watch.files, std::wstring(L"mem:x")), 1u);
    EXPECT_EQ(CountOf(watch.files, std::wstring(L"mem:y")), 1u);
}

TEST(MemScheme, WithoutACloseSlotTheCloseFailsAndTheStreamStaysOpen) {
    ONLY_WITH("no_close");
    const int32_t stream = Wide().create(L"mem:kept", 0, 0, 0, 0);
    ASSERT_GT(stream, 0);
    SetLastError(NO_ERROR);
    EXPECT_EQ(Wide().close(stream), ERR_NOT_AVAILABLE);
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(Wide().close(stream), ERR_ACCESS_DENIED) << "the system's last error, mapped";
    EXPECT_EQ(Wide().write(stream, "z", 1), 0) << "the stream is still open";
    EXPECT_EQ(Wide().seek(stream, 0, 0), 0);
    char byte = 0;
    EXPECT_EQ(Wide().read(stream, &byte, 1), 1);
    EXPECT_EQ(byte, 'z');
}

TEST(MemScheme, WithoutADeleteSlotTheDeleteFailsAndNoFileIsTouched) {
    ONLY_WITH("no_delete");
    Put(L"mem:stays", "x");
    SetLastError(NO_ERROR);
    EXPECT_EQ(Wide().remove(L"mem:stays", 0), ERR_NOT_AVAILABLE);
    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Wide().remove(L"mem:stays", 0), ERR_FILE_NOT_FOUND) << "the last error, mapped";
    EXPECT_TRUE(BlockExists(L"mem:stays"));
    EXPECT_TRUE(watch.deleted.empty());
}

// Handles of 0 are no handles: the open fails as every failed open does, the
// create with mapped ERR_CREATE_FAILED.
TEST(MemScheme, HandlesOfZeroFailTheOpenAndTheCreate) {
    ONLY_WITH("zero_handle");
    Put(L"mem:there", "x");
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(Open(L"mem:there"), ERR_CANNOT_OPEN);
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(Wide().create(L"mem:new", 0, 0, 0, 0), ERR_ACCESS_DENIED)
        << "the system's last error, mapped";
    SetLastError(NO_ERROR);
    EXPECT_EQ(Wide().create(L"mem:new", 0, 0, 0, 0), ERR_CREATE_FAILED) << "no error: the default";
    EXPECT_FALSE(BlockExists(L"mem:new"));
    EXPECT_TRUE(watch.files.empty()) << "never taken for a file";
}

// ---------------------------------------------------------------------------
// The first use from many threads at once: one load, and every stream made.

TEST(MemScheme, ManyThreadsAtTheFirstUseLoadTheLibraryOnce) {
    ONLY_WITH("race");
    const KelIOFns io = Wide();
    watch.loadDelay = 50;
    HANDLE start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    constexpr int kThreads = 8;
    std::vector<int32_t> streams(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            WaitForSingleObject(start, INFINITE);
            const std::wstring name = L"mem:race" + std::to_wstring(i);
            streams[i] = io.create(name.c_str(), 0, 0, 0, 0);
        });
    SetEvent(start);
    for (std::thread& thread : threads) thread.join();
    CloseHandle(start);
    EXPECT_EQ(LoadsOfLibrary(), 1u);
    for (int i = 0; i < kThreads; ++i) {
        ASSERT_GT(streams[i], 0) << "thread " << i;
        EXPECT_EQ(io.close(streams[i]), 0);
    }
    EXPECT_TRUE(watch.files.empty());
}

}  // namespace
