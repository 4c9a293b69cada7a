// URL documents through the driver's built-in wide table, beside the test
// internet library (tests/wininet) in a folder and process of their
// own: resources served from a root folder, a cache on disk, and the
// library's call log to show which calls the driver made. KELBMP_URL_CASE
// names the library this folder holds ("full", "absent", or a build without
// a function); the cases for the others are skipped.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <atomic>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <thread>
#include <vector>

#include "support/process_state.h"
#include "support/document_fixture.h"
#include "support/import_patch.h"
#include "support/temp_dir.h"
#include "tools/hostkit/bmp_builder.h"
#include "tools/hostkit/loaded_driver.h"
#include "tools/hostkit/page_reading.h"
#include "tools/hostkit/text_conversion.h"

namespace {

std::string UrlCase() {
    const char* name = std::getenv("KELBMP_URL_CASE");
    return name ? name : "";
}

#define ONLY_WITH(build) \
    if (UrlCase() != build) GTEST_SKIP() << "for the " << build << " library only"

// ---------------------------------------------------------------------------
// The library's world: root, cache and log in a folder of this process.

struct LogLine {
    std::string function;
    std::map<std::string, std::string> fields;
    std::string Field(const std::string& name) const {
        const auto found = fields.find(name);
        return found == fields.end() ? std::string("(none)") : found->second;
    }
};

struct InternetWorld {
    TempDir dir;
    std::wstring root = dir.File(L"root");
    std::wstring cache = dir.File(L"cache");
    std::wstring log = dir.File(L"calls.log");

    InternetWorld() {
        CreateDirectoryW(root.c_str(), nullptr);
        SetEnvironmentVariableW(L"KELBMP_INET_ROOT", root.c_str());
        SetEnvironmentVariableW(L"KELBMP_INET_CACHE", cache.c_str());
        SetEnvironmentVariableW(L"KELBMP_INET_LOG", log.c_str());
    }

    // Serves bytes as scheme://host/path ('/' between the parts).
    void Serve(const std::wstring& scheme, const std::wstring& host, const std::wstring& path,
               const std::string& bytes) {
        Place(root, scheme, host, path, bytes);
    }
    // Puts bytes in the cache as scheme://host/path, as a finished download leaves them.
    void Cache(const std::wstring& scheme, const std::wstring& host, const std::wstring& path,
               const std::string& bytes) {
        CreateDirectoryW(cache.c_str(), nullptr);
        Place(cache, scheme, host, path, bytes);
    }
    void Place(const std::wstring& folder, const std::wstring& scheme, const std::wstring& host,
               const std::wstring& path, const std::string& bytes) {
        std::wstring file = folder + L"\\" + scheme;
        CreateDirectoryW(file.c_str(), nullptr);
        file += L"\\" + host;
        CreateDirectoryW(file.c_str(), nullptr);
        for (size_t start = 0;;) {
            const size_t slash = path.find(L'/', start);
            file += L"\\" + path.substr(start, slash - start);
            if (slash == std::wstring::npos) break;
            CreateDirectoryW(file.c_str(), nullptr);
            start = slash + 1;
        }
        ASSERT_TRUE(WriteWholeFile(file, bytes));
    }

    void ClearLog() { DeleteFileW(log.c_str()); }

    std::vector<LogLine> Log() const {
        std::vector<LogLine> lines;
        std::istringstream in(ReadWholeFile(log));
        std::string text;
        while (std::getline(in, text)) {
            LogLine line;
            std::istringstream fields(text);
            std::string field;
            std::getline(fields, line.function, '\t');
            while (std::getline(fields, field, '\t')) {
                const size_t equals = field.find('=');
                line.fields[field.substr(0, equals)] =
                    equals == std::string::npos ? std::string() : field.substr(equals + 1);
            }
            lines.push_back(line);
        }
        return lines;
    }

    std::vector<LogLine> Calls(const std::string& function) const {
        std::vector<LogLine> found;
        for (const LogLine& line : Log())
            if (line.function == function) found.push_back(line);
        return found;
    }
};

InternetWorld& World() {
    static InternetWorld world;
    return world;
}

// ---------------------------------------------------------------------------
// The driver, its library loads watched through its import table.

// The test library pins itself, so that the module stays loaded whatever
// the driver does: the driver's own references are counted instead.
struct Watch {
    DWORD loadDelay = 0;            // milliseconds each load of the library waits
    uint32_t internetLoads = 0;     // LoadLibraryW("WININET") calls
    uint32_t internetModules = 0;   // those that gave a module
    uint32_t internetFrees = 0;     // FreeLibrary calls on that module
    HMODULE module = nullptr;
    decltype(&LoadLibraryW) load = nullptr;
    decltype(&FreeLibrary) free = nullptr;
};
Watch watch;

HMODULE WINAPI WatchedLoad(LPCWSTR name) {
    const bool internet = lstrcmpiW(name, L"WININET") == 0;
    if (internet) {
        InterlockedIncrement(reinterpret_cast<volatile LONG*>(&watch.internetLoads));
        if (watch.loadDelay) Sleep(watch.loadDelay);
    }
    HMODULE module = watch.load(name);
    if (internet && module) {
        ++watch.internetModules;
        watch.module = module;
    }
    return module;
}

BOOL WINAPI WatchedFree(HMODULE module) {
    if (module && module == watch.module) ++watch.internetFrees;
    return watch.free(module);
}

// Every internet library the driver loaded it has freed again.
bool DriverHoldsNoInternetLibrary() { return watch.internetModules == watch.internetFrees; }

struct UrlDriver {
    LoadedDriver driver;
    KelIOFns io = driver.BuiltInWide();
    KelIOFns narrow{};  // the built-in narrow table, as a fresh instance gives it
    UrlDriver() {
        DriverInstance* instance = nullptr;
        if (driver.New()(&instance) == 0) {
            driver.GetIOFns()(instance, &narrow);
            driver.Free()(instance);
        }
        watch.load = reinterpret_cast<decltype(&LoadLibraryW)>(PatchImport(
            driver.module, "LoadLibraryW", reinterpret_cast<void*>(&WatchedLoad)));
        watch.free = reinterpret_cast<decltype(&FreeLibrary)>(PatchImport(
            driver.module, "FreeLibrary", reinterpret_cast<void*>(&WatchedFree)));
    }
};

UrlDriver& Driver() {
    static UrlDriver driver;
    return driver;
}

const KelIOFns& Io() { return Driver().io; }

int32_t OpenUrl(const std::wstring& name, const wchar_t* base = nullptr) {
    World();
    return Io().open(name.c_str(), 0, 0, base, 0);
}

std::string Bytes(size_t count, int seed) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(i * 131 + seed);
    return bytes;
}

std::string ReadAll(int32_t stream) {
    std::string bytes;
    char buffer[5000];
    for (;;) {
        const int32_t got = Io().read(stream, buffer, sizeof buffer);
        if (got <= 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return bytes;
}

// ---------------------------------------------------------------------------
// Names.

TEST(UrlNames, ThePrefixesInAnyCaseOpenTheirResource) {
    ONLY_WITH("full");
    const std::string bytes = Bytes(3000, 1);
    for (const wchar_t* scheme : {L"http", L"https", L"ftp"})
        World().Serve(scheme, L"names", L"any-case.bin", bytes);
    for (const wchar_t* prefix : {L"http", L"HTTP", L"Http", L"https", L"HTTPS", L"hTTpS", L"ftp",
                                  L"FTP", L"fTp"}) {
        const std::wstring url = std::wstring(prefix) + L"://names/any-case.bin";
        const int32_t stream = OpenUrl(url);
        ASSERT_GT(stream, 0) << ToUtf8(url);
        EXPECT_EQ(ReadAll(stream), bytes) << ToUtf8(url);
        EXPECT_EQ(Io().close(stream), 0);
    }
    EXPECT_EQ(InternetHandlesOpen(), 0u);
}

TEST(UrlNames, AFileNameIsNoUrlAndLoadsNoLibrary) {
    ONLY_WITH("full");
    const std::wstring path = World().dir.File(L"local.bin");
    ASSERT_TRUE(WriteWholeFile(path, "local"));
    const uint32_t loads = watch.internetLoads;
    const int32_t stream = OpenUrl(L"file://" + path);
    ASSERT_GT(stream, 0);
    EXPECT_EQ(ReadAll(stream), "local");
    EXPECT_EQ(Io().close(stream), 0);
    EXPECT_EQ(watch.internetLoads, loads) << "no base and no URL: the library is not loaded";
}

// A relative name with a directory URL as base opens the combined URL, which
// the stream then holds: reopening an ftp stream opens it again.
TEST(UrlNames, ARelativeNameWithADirectoryBaseOpensTheCombinedUrl) {
    ONLY_WITH("full");
    World().Serve(L"http", L"base", L"dir/relative.bin", "by base");
    World().Serve(L"ftp", L"base", L"dir/relative.bin", "by ftp base");
    const int32_t http = OpenUrl(L"relative.bin", L"http://base/dir/");
    ASSERT_GT(http, 0);
    EXPECT_EQ(ReadAll(http), "by base");
    EXPECT_EQ(Io().close(http), 0);

    const int32_t ftp = OpenUrl(L"relative.bin", L"ftp://base/dir/");
    ASSERT_GT(ftp, 0);
    EXPECT_EQ(Io().seek(ftp, 0, 2), 11);
    World().ClearLog();
    EXPECT_EQ(Io().seek(ftp, 0, 0), 0);
    const std::vector<LogLine> reopened = World().Calls("InternetOpenUrlW");
    ASSERT_EQ(reopened.size(), 1u);
    EXPECT_EQ(reopened[0].Field("url"), "ftp://base/dir/relative.bin");
    EXPECT_EQ(ReadAll(ftp), "by ftp base");
    EXPECT_EQ(Io().close(ftp), 0);
}

// A base whose combination with the name is no URL: the caller's own name
// is opened as a local file.
TEST(UrlNames, ABaseThatMakesNoUrlLeavesTheNameALocalFile) {
    ONLY_WITH("full");
    const std::wstring path = World().dir.File(L"beside-base.bin");
    ASSERT_TRUE(WriteWholeFile(path, "plain file"));
    const int32_t stream = OpenUrl(path, L"C:\\some\\base\\");
    ASSERT_GT(stream, 0);
    EXPECT_EQ(ReadAll(stream), "plain file");
    EXPECT_EQ(Io().close(stream), 0);
    EXPECT_EQ(InternetHandlesOpen(), 0u);
}

// The record's name holds 259 units: a longer combined URL is refused before
// any session is opened, and the open ends as a failed local open.
TEST(UrlNames, ACombinedUrlTooLongForTheRecordIsRefused) {
    ONLY_WITH("full");
    const std::wstring longest = L"http://long/" + std::wstring(259 - 12, L'a');
    const std::wstring tooLong = longest + L"a";
    // The test library's own path limit refuses to serve it, but the driver
    // asks for it.
    World().ClearLog();
    EXPECT_EQ(OpenUrl(longest), ERR_CANNOT_OPEN);
    const std::vector<LogLine> opened = World().Calls("InternetOpenUrlW");
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened[0].Field("url"), ToUtf8(longest));
    World().ClearLog();
    EXPECT_EQ(OpenUrl(tooLong), ERR_CANNOT_OPEN);
    EXPECT_EQ(World().Calls("InternetCombineUrlW").size(), 1u);
    EXPECT_TRUE(World().Calls("InternetOpenW").empty()) << "refused before any session";
    EXPECT_EQ(InternetHandlesOpen(), 0u);
}

// Whole URLs, and relative names with a base, whose combination is 258 to
// 1100 units, through both built-in tables: one the record holds is asked of
// the library whole (the test library serves no path that long, so the open
// ends refused); a longer one is refused before any session, also past the
// 1023 units the combination's buffer offers, and no cut URL is ever asked.
using LongUrlCase = std::tuple<size_t, bool, bool>;  // combined units, relative, narrow

class LongUrls : public testing::TestWithParam<LongUrlCase> {};

TEST_P(LongUrls, AreAskedWholeOrRefusedBeforeAnySession) {
    ONLY_WITH("full");
    const auto [units, relative, narrow] = GetParam();
    const std::wstring base = relative ? L"http://long/" + std::wstring(200, L'b') + L"/" : L"";
    const std::wstring start = relative ? base : L"http://long/";
    const std::wstring whole = start + std::wstring(units - start.size(), L'a');
    const std::wstring name = whole.substr(base.size());
    World().ClearLog();
    const int32_t stream =
        narrow ? Driver().narrow.open(ToAnsi(name).c_str(), 0, 0,
                                      relative ? ToAnsi(base).c_str() : nullptr, 0)
               : Io().open(name.c_str(), 0, 0, relative ? base.c_str() : nullptr, 0);
    EXPECT_EQ(stream, ERR_CANNOT_OPEN);
    const std::vector<LogLine> opened = World().Calls("InternetOpenUrlW");
    if (units <= 259) {
        ASSERT_FALSE(opened.empty());
        for (const LogLine& line : opened) EXPECT_EQ(line.Field("url"), ToUtf8(whole));
    } else {
        EXPECT_TRUE(opened.empty());
        EXPECT_TRUE(World().Calls("InternetOpenW").empty());
    }
    EXPECT_EQ(InternetHandlesOpen(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Units, LongUrls,
                         testing::Combine(testing::Values(258, 259, 260, 1000, 1100),
                                          testing::Bool(), testing::Bool()),
                         [](const auto& info) {
                             return "units_" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "_relative_" : "_whole_") +
                                    (std::get<2>(info.param) ? "narrow" : "wide");
                         });

TEST(UrlStreams, WritesAreRefused) {
    ONLY_WITH("full");
    World().Serve(L"http", L"write", L"x.bin", "abc");
    World().Serve(L"ftp", L"write", L"x.bin", "abc");
    for (const wchar_t* url : {L"http://write/x.bin", L"ftp://write/x.bin"}) {
        const int32_t stream = Io().open(url, 0, 0, nullptr, 2);
        ASSERT_GT(stream, 0);
        EXPECT_EQ(Io().write(stream, "z", 1), ERR_ACCESS_DENIED);
        EXPECT_EQ(ReadAll(stream), "abc") << "the stream is untouched";
        EXPECT_EQ(Io().close(stream), 0);
    }
}

// ---------------------------------------------------------------------------
// The call pattern.

TEST(UrlStreams, AResourceIsDownloadedOnceThenReadOfflineFromTheCache) {
    ONLY_WITH("full");
    const std::string bytes = Bytes(70000, 7);
    World().Serve(L"http", L"pattern", L"big.bin", bytes);
    World().ClearLog();
    const int32_t stream = OpenUrl(L"http://pattern/big.bin");
    ASSERT_GT(stream, 0);
    std::vector<LogLine> log = World().Log();
    // The name is combined with the empty base first.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].function, "InternetCombineUrlW");
    EXPECT_EQ(log[0].Field("base"), "");
    EXPECT_EQ(log[0].Field("relative"), "http://pattern/big.bin");
    EXPECT_EQ(log[0].Field("length"), "1023");
    log.erase(log.begin());
    // The offline session first; the miss; the download session with flags 0.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0].function, "InternetOpenW");
    EXPECT_EQ(log[0].Field("agent"), "KelFile");
    EXPECT_EQ(log[0].Field("access"), "0");
    EXPECT_EQ(log[0].Field("flags"), "0x01000000");
    const std::string offline = log[0].Field("result");
    EXPECT_EQ(log[1].function, "InternetOpenUrlW");
    EXPECT_EQ(log[1].Field("session"), offline);
    EXPECT_EQ(log[1].Field("result"), "0") << "not in the cache yet";
    EXPECT_EQ(log[2].function, "InternetOpenW");
    EXPECT_EQ(log[2].Field("flags"), "0x00000000");
    const std::string online = log[2].Field("result");
    EXPECT_EQ(log[3].function, "InternetOpenUrlW");
    EXPECT_EQ(log[3].Field("session"), online);
    const std::string download = log[3].Field("result");
    size_t at = 4;
    uint64_t downloaded = 0;
    for (; at < log.size() && log[at].function == "InternetReadFile"; ++at) {
        EXPECT_EQ(log[at].Field("handle"), download);
        EXPECT_EQ(log[at].Field("count"), "32000");
        downloaded += std::stoul(log[at].Field("read"));
    }
    EXPECT_EQ(downloaded, bytes.size());
    EXPECT_EQ(log[at - 1].Field("read"), "0") << "read to its end";
    ASSERT_GE(log.size(), at + 3);
    EXPECT_EQ(log[at].function, "InternetCloseHandle");
    EXPECT_EQ(log[at].Field("handle"), download);
    EXPECT_EQ(log[at + 1].Field("handle"), online);
    EXPECT_EQ(log[at + 2].function, "InternetOpenUrlW");
    EXPECT_EQ(log[at + 2].Field("session"), offline);
    EXPECT_NE(log[at + 2].Field("result"), "0");
    EXPECT_EQ(ReadAll(stream), bytes);
    EXPECT_EQ(Io().close(stream), 0);

    World().ClearLog();
    const int32_t again = OpenUrl(L"http://pattern/big.bin");
    ASSERT_GT(again, 0);
    EXPECT_EQ(World().Calls("InternetOpenW").size(), 1u) << "in the cache: no download";
    EXPECT_TRUE(World().Calls("InternetReadFile").empty());
    EXPECT_EQ(Io().seek(again, 0, 2), 70000);
    EXPECT_EQ(Io().seek(again, 69990, 0), 69990);
    EXPECT_EQ(ReadAll(again), bytes.substr(69990));
    EXPECT_EQ(Io().close(again), 0);
    EXPECT_EQ(InternetHandlesOpen(), 0u);
}

// A download that stops half-way leaves nothing in the cache: the open
// fails, and a later open downloads the whole resource.
TEST(UrlStreams, AHalfDownloadIsNeverTakenForTheResource) {
    ONLY_WITH("full");
    const std::string bytes = Bytes(100000, 3);
    World().Serve(L"https", L"half", L"x.bin", bytes);
    SetEnvironmentVariableW(L"KELBMP_INET_FAIL_READ_AFTER", L"1");
    EXPECT_EQ(OpenUrl(L"https://half/x.bin"), ERR_CANNOT_OPEN);
    SetEnvironmentVariableW(L"KELBMP_INET_FAIL_READ_AFTER", nullptr);
    EXPECT_EQ(InternetHandlesOpen(), 0u);
    const int32_t stream = OpenUrl(L"https://half/x.bin");
    ASSERT_GT(stream, 0);
    EXPECT_EQ(ReadAll(stream), bytes);
    EXPECT_EQ(Io().close(stream), 0);
}

struct KnobCase {
    const char* name;
    const wchar_t* variable;
    const wchar_t* value;
    const wchar_t* base;  // null: the URL is given whole
};

// Every failure of the open ends as a failed local open, and leaves no
// handle of the library open.
const KnobCase kKnobs[] = {
    {"offline_session_refused", L"KELBMP_INET_FAIL_SESSION", L"offline", nullptr},
    {"online_session_refused", L"KELBMP_INET_FAIL_SESSION", L"online", nullptr},
    {"every_session_refused", L"KELBMP_INET_FAIL_SESSION", L"all", nullptr},
    {"online_open_refused", L"KELBMP_INET_FAIL_ONLINE_OPEN", L"1", nullptr},
    {"first_download_read_fails", L"KELBMP_INET_FAIL_READ_AFTER", L"0", nullptr},
    {"combination_fails", L"KELBMP_INET_FAIL_COMBINE", L"1", L"http://knobs/"},
};

class UrlKnobs : public testing::TestWithParam<KnobCase> {};

TEST_P(UrlKnobs, AFailedStepEndsTheOpenCleanly) {
    ONLY_WITH("full");
    const KnobCase& c = GetParam();
    const std::wstring leaf = ToUtf16(c.name) + L".bin";
    World().Serve(L"http", L"knobs", leaf, "never cached");
    SetEnvironmentVariableW(c.variable, c.value);
    const std::wstring name = c.base ? leaf : L"http://knobs/" + leaf;
    EXPECT_EQ(OpenUrl(name, c.base), ERR_CANNOT_OPEN);
    SetEnvironmentVariableW(c.variable, nullptr);
    EXPECT_EQ(InternetHandlesOpen(), 0u);
    EXPECT_TRUE(DriverHoldsNoInternetLibrary()) << "the stream's library reference is gone";
}

INSTANTIATE_TEST_SUITE_P(Open, UrlKnobs, testing::ValuesIn(kKnobs),
                         [](const auto& info) { return std::string(info.param.name); });

// A resource already in the cache opens without a download, so reads that
// fail (the read knob, or a library without InternetReadFile) do not stop
// the open: the stream opens, positions, and every read gives -1; as a
// document it is a short read.
TEST(UrlKnobs, ACachedResourceOpensWhenReadsFail) {
    if (UrlCase() != "full" && UrlCase() != "no_read") GTEST_SKIP();
    World().Cache(L"http", L"cached", L"reads-fail.bmp", BmpImage{}.Bytes());
    const bool knob = UrlCase() == "full";
    if (knob) SetEnvironmentVariableW(L"KELBMP_INET_FAIL_READ_AFTER", L"0");
    const int32_t stream = OpenUrl(L"http://cached/reads-fail.bmp");
    ASSERT_GT(stream, 0) << "taken from the cache";
    char buffer[16];
    EXPECT_EQ(Io().read(stream, buffer, sizeof buffer), -1);
    EXPECT_EQ(Io().seek(stream, 0, 2), static_cast<int32_t>(BmpImage{}.Bytes().size()));
    EXPECT_EQ(Io().read(stream, buffer, sizeof buffer), -1);
    EXPECT_EQ(Io().close(stream), 0);
    {
        DocumentFixture document(Driver().driver, L"http://cached/reads-fail.bmp");
        EXPECT_EQ(document.Open(), ERR_SHORT_READ);
    }
    if (knob) SetEnvironmentVariableW(L"KELBMP_INET_FAIL_READ_AFTER", nullptr);
    EXPECT_EQ(InternetHandlesOpen(), 0u);
    EXPECT_TRUE(DriverHoldsNoInternetLibrary()) << "the stream's library reference is gone";
}

// ---------------------------------------------------------------------------
// ftp: positions emulated by reading.

constexpr int32_t kFtpLength = 20000;

struct FtpStream {
    std::string bytes = Bytes(kFtpLength, 5);
    int32_t stream = 0;
    FtpStream() {
        World().Serve(L"ftp", L"emulated", L"file.bin", bytes);
        stream = OpenUrl(L"ftp://emulated/file.bin");
        EXPECT_GT(stream, 0);
    }
    ~FtpStream() { EXPECT_EQ(Io().close(stream), 0); }
    int32_t Seek(int32_t offset, uint32_t origin) { return Io().seek(stream, offset, origin); }
    std::string Read(uint32_t count) {
        std::string got(count, '\0');
        const int32_t read = Io().read(stream, got.data(), count);
        got.resize(read > 0 ? static_cast<size_t>(read) : 0);
        return got;
    }
};

uint64_t BytesRead(const std::vector<LogLine>& log) {
    uint64_t total = 0;
    for (const LogLine& line : log)
        if (line.function == "InternetReadFile") total += std::stoul(line.Field("read"));
    return total;
}

bool Reopened(const std::vector<LogLine>& log) {
    for (const LogLine& line : log)
        if (line.function == "InternetOpenUrlW") return true;
    return false;
}

TEST(FtpPositions, FromTheEndToTheStartAndForward) {
    ONLY_WITH("full");
    FtpStream ftp;
    World().ClearLog();
    EXPECT_EQ(ftp.Seek(0, 2), kFtpLength) << "reads the whole resource for its length";
    EXPECT_EQ(BytesRead(World().Log()), static_cast<uint64_t>(kFtpLength));
    for (const LogLine& line : World().Calls("InternetReadFile"))
        EXPECT_LE(std::stoul(line.Field("count")), 8192u);
    World().ClearLog();
    EXPECT_EQ(ftp.Seek(0, 0), 0);
    EXPECT_TRUE(Reopened(World().Log()));
    World().ClearLog();
    EXPECT_EQ(ftp.Seek(100, 0), 100);
    EXPECT_EQ(BytesRead(World().Log()), 100u) << "exactly the bytes up to the target";
    EXPECT_EQ(ftp.Read(10), ftp.bytes.substr(100, 10));
    EXPECT_EQ(ftp.Seek(0, 1), 110);
}

TEST(FtpPositions, TenBeforeTheEndByReadingOrByReopening) {
    ONLY_WITH("full");
    FtpStream ftp;
    EXPECT_EQ(ftp.Seek(0, 2), kFtpLength);
    EXPECT_EQ(ftp.Seek(50, 0), 50);
    World().ClearLog();
    EXPECT_EQ(ftp.Seek(-10, 2), kFtpLength - 10) << "forward from 50";
    EXPECT_FALSE(Reopened(World().Log()));
    EXPECT_EQ(ftp.Read(10), ftp.bytes.substr(kFtpLength - 10));
    World().ClearLog();
    EXPECT_EQ(ftp.Seek(-10, 2), kFtpLength - 10) << "back from the end";
    EXPECT_TRUE(Reopened(World().Log()));
    EXPECT_EQ(ftp.Read(10), ftp.bytes.substr(kFtpLength - 10));
}

TEST(FtpPositions, BeyondTheEndStopsThereAndBeforeTheStartIsRefused) {
    ONLY_WITH("full");
    FtpStream ftp;
    EXPECT_EQ(ftp.Seek(kFtpLength + 5000, 0), kFtpLength);
    EXPECT_EQ(ftp.Seek(-1, 0), -1);
    EXPECT_EQ(ftp.Seek(0, 1), kFtpLength) << "the refused move left the stream where it was";
    EXPECT_EQ(ftp.Seek(-kFtpLength - 1, 1), -1);
    EXPECT_EQ(ftp.Seek(-kFtpLength - 1, 2), -1);
    EXPECT_EQ(ftp.Seek(0, 1), kFtpLength);
    EXPECT_EQ(ftp.Seek(7, 0), 7);
    EXPECT_EQ(ftp.Read(3), ftp.bytes.substr(7, 3));
}

// An origin above 2 moves from the start, for positions the library keeps
// (http) and for emulated ones (ftp) alike.
TEST(UrlPositions, AnOriginAbove2CountsFromTheStart) {
    ONLY_WITH("full");
    const std::string bytes = Bytes(3000, 9);
    World().Serve(L"http", L"origins", L"a.bin", bytes);
    const int32_t http = OpenUrl(L"http://origins/a.bin");
    ASSERT_GT(http, 0);
    FtpStream ftp;
    for (const uint32_t origin : {3u, 7u, 0xFFFFFFFFu}) {
        EXPECT_EQ(Io().seek(http, 100, 1), 100) << origin;
        EXPECT_EQ(Io().seek(http, 20, origin), 20) << origin;
        char byte = 0;
        EXPECT_EQ(Io().read(http, &byte, 1), 1);
        EXPECT_EQ(byte, bytes[20]) << origin;
        EXPECT_EQ(Io().seek(http, 0, 0), 0);

        EXPECT_EQ(ftp.Seek(100, 0), 100) << origin;
        EXPECT_EQ(ftp.Seek(20, origin), 20) << origin;
        EXPECT_EQ(ftp.Read(1), ftp.bytes.substr(20, 1)) << origin;
    }
    EXPECT_EQ(Io().close(http), 0);
}

// A reopen that finds the resource gone from the cache loses the stream's
// URL: from then on it fails as a URL stream (-1), never as a file, and its
// close releases it.
TEST(FtpPositions, AStreamWhoseReopenFailedKeepsFailing) {
    ONLY_WITH("full");
    World().Serve(L"ftp", L"lost", L"gone.bin", Bytes(5000, 9));
    const int32_t stream = OpenUrl(L"ftp://lost/gone.bin");
    ASSERT_GT(stream, 0);
    char buffer[16];
    EXPECT_EQ(Io().read(stream, buffer, 16), 16);
    ASSERT_TRUE(DeleteFileW((World().cache + L"\\ftp\\lost\\gone.bin").c_str()));
    EXPECT_EQ(Io().seek(stream, 0, 0), -1);
    EXPECT_EQ(Io().read(stream, buffer, 16), -1);
    EXPECT_EQ(Io().seek(stream, 5, 0), -1);
    EXPECT_EQ(Io().write(stream, "z", 1), ERR_ACCESS_DENIED);
    EXPECT_EQ(Io().close(stream), 0);
    EXPECT_EQ(InternetHandlesOpen(), 0u);
}

// ---------------------------------------------------------------------------
// A fault at each internet call of reading a document.

struct CallFaultCase {
    const char* name;
    const wchar_t* scheme;
    bool cachedBefore;  // read once before, so that no run downloads
};

const CallFaultCase kCallFaults[] = {
    {"http_download", L"http", false},
    {"http_cached", L"http", true},
    {"ftp_download", L"ftp", false},
    {"ftp_cached", L"ftp", true},
};

// What reading a document of name gave: how each step ended, and the bytes
// delivered until the page ended.
struct DocumentRun {
    int32_t opened = 0;
    int32_t pageOpened = 0;
    int32_t ending = 0;
    std::string bytes;
};

DocumentRun ReadDocument(const std::wstring& name) {
    const LoadedDriver& driver = Driver().driver;
    DocumentRun run;
    DocumentFixture document(driver, name);
    run.opened = document.Open();
    if (run.opened == 0) {
        PageRecord* page = nullptr;
        run.pageOpened = driver.PageOpen()(document.instance, &page, 0, KELBMP_PAGE_READ);
        if (run.pageOpened == 0) {
            const PageEnding end =
                ReadPageToEnd(driver, document.instance, page, 1000, run.bytes);
            run.ending = end.lastRead < 0 ? end.status : end.lastRead;
            driver.PageClose()(page);
        }
        driver.DocClose()(document.instance);
    }
    return run;
}

class InternetCallFaults : public testing::TestWithParam<CallFaultCase> {};

// Every failing call ends the document with a status of its own, hands over
// only the file's bytes in order, and leaves no handle or library behind.
TEST_P(InternetCallFaults, EndWithAListedStatusAndLeaveNothingOpen) {
    ONLY_WITH("full");
    const CallFaultCase& c = GetParam();
    BmpImage image;
    image.width = 300;
    image.height = 40;
    image.pixels = Bytes(image.Stride() * image.Rows(), 11);
    const std::string file = image.Bytes();
    const std::string pixels = file.substr(image.DataOffset());
    const std::wstring folder = ToUtf16(c.name);
    if (c.cachedBefore) {
        World().Serve(c.scheme, L"faults", folder + L"/page.bmp", file);
        ASSERT_EQ(ReadDocument(std::wstring(c.scheme) + L"://faults/" + folder + L"/page.bmp").bytes,
                  pixels);
    }
    const std::set<int32_t> openings = {ERR_CANNOT_OPEN, ERR_SEEK_FAILED, ERR_SHORT_READ,
                                        ERR_BAD_FORMAT};
    const std::set<int32_t> endings = {ERR_END_OF_PAGE, ERR_SEEK_FAILED, ERR_SHORT_READ};
    uint32_t nth = 1;
    for (;; ++nth) {
        ASSERT_LT(nth, 2000u) << "faults keep coming";
        SCOPED_TRACE("internet call " + std::to_string(nth) + " fails");
        // A resource of its own for each run that is to download it.
        const std::wstring leaf = c.cachedBefore ? L"page.bmp" : std::to_wstring(nth) + L".bmp";
        if (!c.cachedBefore) World().Serve(c.scheme, L"faults", folder + L"/" + leaf, file);
        World().ClearLog();
        SetEnvironmentVariableW(L"KELBMP_INET_FAIL_CALL", std::to_wstring(nth).c_str());
        const DocumentRun run =
            ReadDocument(std::wstring(c.scheme) + L"://faults/" + folder + L"/" + leaf);
        SetEnvironmentVariableW(L"KELBMP_INET_FAIL_CALL", nullptr);
        const bool injected = World().Log().size() >= nth;
        if (run.opened != 0) {
            EXPECT_TRUE(openings.count(run.opened)) << run.opened;
        } else if (run.pageOpened != 0) {
            EXPECT_EQ(run.pageOpened, ERR_SEEK_FAILED);
        } else {
            EXPECT_TRUE(endings.count(run.ending)) << run.ending;
            EXPECT_TRUE(run.bytes.size() <= pixels.size() &&
                        pixels.compare(0, run.bytes.size(), run.bytes) == 0)
                << "the bytes delivered are the file's, in order";
            if (!injected) {
                EXPECT_EQ(run.bytes, pixels);
            }
        }
        EXPECT_EQ(InternetHandlesOpen(), 0u);
        EXPECT_TRUE(DriverHoldsNoInternetLibrary());
        if (!injected || HasFatalFailure()) break;
    }
    EXPECT_GT(nth, 3u) << "the runs reached several calls";
}

INSTANTIATE_TEST_SUITE_P(Reading, InternetCallFaults, testing::ValuesIn(kCallFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Libraries that cannot serve.

// No internet library at all: the first URL tries to load it, and from then
// on URLs are opened as local names without another try.
// The first URLs come from eight threads at once, their loads slowed so that
// they meet: the flag is set without a lock, so each may try the library
// once, but every one ends as the failed local open it is, and no later URL
// tries again.
TEST(UrlLibrary, OneFailedLoadIsTheLast) {
    ONLY_WITH("absent");
    World();
    Driver();
    watch.loadDelay = 30;
    constexpr int kThreads = 8;
    std::vector<int32_t> opened(kThreads, 0);
    RunTogether(kThreads, [&](int i) {
        opened[i] = Io().open(L"http://nowhere/first.bmp", 0, 0, nullptr, 0);
    });
    watch.loadDelay = 0;
    for (int i = 0; i < kThreads; ++i) EXPECT_EQ(opened[i], ERR_CANNOT_OPEN) << "thread " << i;
    const uint32_t loads = watch.internetLoads;
    EXPECT_GE(loads, 1u);
    EXPECT_LE(loads, static_cast<uint32_t>(kThreads));
    EXPECT_EQ(OpenUrl(L"http://nowhere/a.bmp"), ERR_CANNOT_OPEN);
    EXPECT_EQ(OpenUrl(L"https://nowhere/a.bmp"), ERR_CANNOT_OPEN);
    EXPECT_EQ(OpenUrl(L"a.bmp", L"http://nowhere/"), ERR_CANNOT_OPEN);
    EXPECT_EQ(watch.internetLoads, loads) << "not tried again";
}

// A library without InternetCombineUrlW combines nothing, so no name is a
// URL; one without InternetReadFile cannot download, and serves no stream.
TEST(UrlLibrary, AMissingFunctionEndsTheOpenAsALocalOne) {
    if (UrlCase() != "no_combine" && UrlCase() != "no_read") GTEST_SKIP();
    World().Serve(L"http", L"missing", L"a.bin", "x");
    EXPECT_EQ(OpenUrl(L"http://missing/a.bin"), ERR_CANNOT_OPEN);
    EXPECT_EQ(InternetHandlesOpen(), 0u);
    EXPECT_TRUE(DriverHoldsNoInternetLibrary());
}

}  // namespace
