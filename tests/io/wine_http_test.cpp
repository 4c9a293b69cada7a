// A document over http through Wine's own internet library, from a plain
// HTTP server on 127.0.0.1 that the test fixture starts (its port in the
// file KELBMP_HTTP_PORT_FILE names), serving a copy of g/rgb24.bmp. Wine's
// library downloads, but it cannot position a URL handle (its
// InternetSetFilePointer fails with 12016): the stream opens and reads the
// resource, its length cannot be measured, and the document's open ends with
// ERR_SEEK_FAILED, holding nothing afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/document_fixture.h"
#include "support/import_patch.h"
#include "tools/kelbufio/kelbufio.h"
#include "tools/hostkit/status_text.h"

namespace {

constexpr uint32_t kServedSize = 24630;  // g/rgb24.bmp, as its file header says

std::wstring ServerUrl(const std::wstring& file) {
    wchar_t path[MAX_PATH] = {};
    GetEnvironmentVariableW(L"KELBMP_HTTP_PORT_FILE", path, MAX_PATH);
    std::wifstream in(path);
    std::wstring port;
    in >> port;
    return port.empty() ? std::wstring() : L"http://127.0.0.1:" + port + L"/" + file;
}

// The driver's loads of the internet library, seen through its import of
// LoadLibraryW.
struct LoadWatch {
    decltype(&LoadLibraryW) load = nullptr;
    uint32_t internetLoads = 0;  // loads of "WININET" that gave a module
};
LoadWatch watch;

HMODULE WINAPI WatchedLoad(LPCWSTR name) {
    HMODULE module = watch.load(name);
    if (module && lstrcmpiW(name, L"WININET") == 0) ++watch.internetLoads;
    return module;
}

class WineInternetLibrary : public testing::Test {
protected:
    LoadedDriver driver;
    std::wstring url = ServerUrl(L"rgb24.bmp");

    void SetUp() override {
        ASSERT_FALSE(url.empty()) << "no server port (KELBMP_HTTP_PORT_FILE)";
        ASSERT_EQ(GetModuleHandleW(L"wininet"), nullptr) << "nothing else loads the library";
        watch = LoadWatch{};
        watch.load = reinterpret_cast<decltype(&LoadLibraryW)>(
            PatchImport(driver.module, "LoadLibraryW", reinterpret_cast<void*>(&WatchedLoad)));
        ASSERT_NE(watch.load, nullptr);
    }
    void TearDown() override {
        if (watch.load) PatchImport(driver.module, "LoadLibraryW", reinterpret_cast<void*>(watch.load));
    }
};

TEST_F(WineInternetLibrary, TheStreamReadsTheResourceButCannotPositionIt) {
    const KelIOFns io = driver.BuiltInWide();
    const int32_t stream = io.open(url.c_str(), 0, 0, nullptr, 0);
    ASSERT_GT(stream, 0) << "Wine's library downloads the resource";
    EXPECT_EQ(watch.internetLoads, 1u);
    EXPECT_NE(GetModuleHandleW(L"wininet"), nullptr) << "held while the stream is open";
    std::string bytes;
    char chunk[4096];
    for (int32_t got; (got = io.read(stream, chunk, sizeof chunk)) > 0;) bytes.append(chunk, got);
    ASSERT_EQ(bytes.size(), kServedSize);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(io.seek(stream, 0, 2), -1) << "the length cannot be measured";
    EXPECT_EQ(io.seek(stream, 0, 0), -1);
    EXPECT_EQ(io.write(stream, "x", 1), ERR_ACCESS_DENIED);
    EXPECT_EQ(io.close(stream), 0);
    EXPECT_EQ(GetModuleHandleW(L"wininet"), nullptr) << "the stream's library reference is gone";
}

TEST_F(WineInternetLibrary, AnHttpDocumentEndsWithSeekFailed) {
    {
        DocumentFixture document(driver, url);
        const int32_t opened = document.Open();
        // The length from the end gives -1, and the header reader cannot
        // position the stream at its start.
        EXPECT_EQ(opened, ERR_SEEK_FAILED) << StatusText(opened);
        EXPECT_EQ(document.Error(), ERR_SEEK_FAILED);
        EXPECT_EQ(driver.DocClose()(document.instance), 0);
    }
    EXPECT_EQ(watch.internetLoads, 1u) << "the open went through the internet library";
    EXPECT_EQ(GetModuleHandleW(L"wininet"), nullptr) << "the stream's library reference is gone";
}

// The sample host reads through the kit's buffered table, which answers the
// rewind from what it read ahead without asking the library: the length
// that cannot be measured still ends the open, with the same status.
TEST_F(WineInternetLibrary, ThroughTheSampleHostsBufferedTableToo) {
    {
        DocumentFixture document(driver, url);
        const KelIOFns builtIn = driver.BuiltInWide();
        KelIOFns buffered{};
        ASSERT_EQ(KelBufIOMakeTable(&builtIn, &buffered), 0);
        ASSERT_EQ(driver.SetIOFns()(document.instance, &buffered), 0);
        EXPECT_EQ(document.Open(), ERR_SEEK_FAILED);
        EXPECT_EQ(document.Error(), ERR_SEEK_FAILED);
    }
    EXPECT_EQ(watch.internetLoads, 1u);
    EXPECT_EQ(GetModuleHandleW(L"wininet"), nullptr);
}

}  // namespace
