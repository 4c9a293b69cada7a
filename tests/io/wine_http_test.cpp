// A document over http through Wine's own internet library, from a plain
// HTTP server on 127.0.0.1 that the test fixture starts (its port in the
// file KELBMP_HTTP_PORT_FILE names). Wine's library downloads, but it cannot
// position a URL handle, so the document's length cannot be measured: the
// open must end with a clear status, promptly, and hold nothing afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "support/document_fixture.h"
#include "tools/hostkit/status_text.h"

namespace {

std::wstring ServerUrl(const std::wstring& file) {
    wchar_t path[MAX_PATH] = {};
    GetEnvironmentVariableW(L"KELBMP_HTTP_PORT_FILE", path, MAX_PATH);
    std::wifstream in(path);
    std::wstring port;
    in >> port;
    return port.empty() ? std::wstring() : L"http://127.0.0.1:" + port + L"/" + file;
}

TEST(WineInternetLibrary, AnHttpDocumentEndsWithAClearStatus) {
    const std::wstring url = ServerUrl(L"rgb24.bmp");
    ASSERT_FALSE(url.empty()) << "no server port (KELBMP_HTTP_PORT_FILE)";
    LoadedDriver driver;
    {
        DocumentFixture document(driver, url);
        const int32_t opened = document.Open();
        // Wine's InternetSetFilePointer fails, so measuring the length fails and
        // the header reader cannot position the stream at its start.
        std::printf("KelBmpDocOpen over http with Wine's internet library: %s\n",
                    StatusText(opened).c_str());
        const std::set<int32_t> clear = {ERR_SEEK_FAILED, ERR_SHORT_READ, ERR_BAD_FORMAT,
                                         ERR_CANNOT_OPEN};
        EXPECT_TRUE(opened == 0 || clear.count(opened)) << StatusText(opened);
        EXPECT_EQ(document.Error(), opened);
        EXPECT_EQ(driver.DocClose()(document.instance), 0);
    }
    EXPECT_EQ(GetModuleHandleW(L"wininet"), nullptr) << "the stream's library reference is gone";
}

}  // namespace
