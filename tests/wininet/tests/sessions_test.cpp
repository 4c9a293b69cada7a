// The test wininet.dll's sessions and URL handles: what InternetOpenW
// accepts, every refusal of InternetOpenUrlW online and offline, closing,
// handles of the wrong kind, the live-handle count across unloads, and the
// last error of a call that succeeds.
#include <string>

#include "support/named_rows.h"
#include "wininet/tests/inet_fixture.h"

namespace {

using ::testing::Values;

// The error column decides the whole expected outcome: 0 means a handle and one live record, any
// other value a null handle and none.
struct AccessRow {
    const char* name;
    uint32_t accessType;
    uint32_t error;  // 0: a session
};

class AccessType : public InetTest, public ::testing::WithParamInterface<AccessRow> {};

TEST_P(AccessType, OpensASessionOnlyForPreconfigAndDirect) {
    const AccessRow& row = GetParam();
    // Calls the library directly because the fixture's Session helper fixes the access type and
    // passes no others.
    HINTERNET session = inet.openSession(L"KelFile", row.accessType, nullptr, nullptr, 0);
    EXPECT_EQ(GetLastError(), row.error);
    EXPECT_EQ(session != nullptr, row.error == 0);
    // SetUp has reset the library, so the count starts from 0 and a refused open must leave it
    // there.
    EXPECT_EQ(inet.liveHandles(), row.error == 0 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Sessions, AccessType,
                         Values(AccessRow{"preconfig", 0, 0}, AccessRow{"direct", 1, 0},
                                AccessRow{"proxy", 3, ERROR_INVALID_PARAMETER},
                                AccessRow{"no_autoproxy", 4, ERROR_INVALID_PARAMETER},
                                AccessRow{"all_bits", 0xFFFFFFFF, ERROR_INVALID_PARAMETER}),
                         RowName<AccessRow>);

TEST_F(InetTest, SessionTakesANullAgentAndFlagsItDoesNotKnow) {
    // Proxy and bypass strings are accepted here although the access type, 0, is not the proxy
    // one.
    HINTERNET session = inet.openSession(nullptr, 0, L"proxy", L"bypass", 0x10000000);
    ASSERT_NE(session, nullptr);
    Serve(L"http\\h\\a.bmp", "bytes");
    // An unknown bit makes no offline session of it.
    HINTERNET handle = OpenUrl(session, L"http://h/a.bmp");
    ASSERT_NE(handle, nullptr);
    // Nothing has been downloaded, so the cache is empty and an offline session would find no
    // file. Getting the bytes proves that the session is online.
    EXPECT_EQ(ReadToEnd(handle), "bytes");
}

// The flag offline picks the kind of session that tries the URL, and error is the last error its
// refusal must leave.
struct OpenRow {
    const char* name;
    bool offline;
    const wchar_t* url;
    uint32_t error;
};

// The root holds http\h\a.bmp and http\h\folder\, the cache http\h\a.bmp.
class OpenRefusal : public InetTest, public ::testing::WithParamInterface<OpenRow> {};

TEST_P(OpenRefusal, GivesNoHandleAndItsError) {
    const OpenRow& row = GetParam();
    Serve(L"http\\h\\a.bmp", "bytes");
    // Serving a file inside is what makes the folder exist, so that a row can name the folder
    // itself as if it were a file.
    Serve(L"http\\h\\folder\\inside.bmp", "bytes");
    // The cache holds a.bmp before the offline rows run, so their misses come from the URL asked
    // for and not from an empty cache. Download closes its own handles, which keeps the count
    // below at the one session.
    Download(L"http://h/a.bmp");
    HINTERNET session = Session(row.offline);
    EXPECT_EQ(OpenUrl(session, row.url), nullptr);
    EXPECT_EQ(GetLastError(), row.error);
    EXPECT_EQ(inet.liveHandles(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, OpenRefusal,
    Values(OpenRow{"online_host_unknown", false, L"http://other/a.bmp",
                   testinet::kErrorNameNotResolved},
           OpenRow{"online_scheme_folder_missing", false, L"ftp://h/a.bmp",
                   testinet::kErrorNameNotResolved},
           OpenRow{"online_file_missing", false, L"http://h/b.bmp", testinet::kErrorItemNotFound},
           OpenRow{"online_folder_named", false, L"http://h/folder", testinet::kErrorItemNotFound},
           OpenRow{"offline_not_cached", true, L"http://h/b.bmp", ERROR_FILE_NOT_FOUND},
           OpenRow{"offline_other_scheme", true, L"https://h/a.bmp", ERROR_FILE_NOT_FOUND}),
    RowName<OpenRow>);

TEST_F(InetTest, OnlineOpenWithoutARootResolvesNothing) {
    Serve(L"http\\h\\a.bmp", "bytes");
    // An empty value and a removed variable must both count as having no root. The null pointer
    // removes it, and SetVariable cannot be used for that because a std::wstring cannot hold null;
    // the cast gives the list one element type.
    for (const wchar_t* value : {L"", static_cast<const wchar_t*>(nullptr)}) {
        SetEnvironmentVariableW(L"KELBMP_INET_ROOT", value);
        HINTERNET session = Session(false);
        EXPECT_EQ(OpenUrl(session, L"http://h/a.bmp"), nullptr);
        EXPECT_EQ(GetLastError(), testinet::kErrorNameNotResolved);
        inet.close(session);
    }
}

TEST_F(InetTest, WithoutACacheNothingIsStoredAndOfflineAlwaysMisses) {
    Serve(L"http\\h\\a.bmp", "bytes");
    ClearVariable(L"KELBMP_INET_CACHE");
    // The content comes from the root, so a download works without a cache to keep it in.
    EXPECT_EQ(Download(L"http://h/a.bmp"), "bytes");
    // The 2 is ERROR_FILE_NOT_FOUND in the form OfflineContent writes it.
    EXPECT_EQ(OfflineContent(L"http://h/a.bmp"), "error 2");
    SetVariable(L"KELBMP_INET_CACHE", cache);
    // With the cache folder named again the entry is still missing, which shows that the earlier
    // download was not stored there and not merely hidden.
    EXPECT_EQ(OfflineContent(L"http://h/a.bmp"), "error 2");
}

TEST_F(InetTest, RootFolderWithATrailingBackslashServesTheSame) {
    Serve(L"http\\h\\a.bmp", "bytes");
    SetVariable(L"KELBMP_INET_ROOT", root + L"\\");
    // The cache folder does not exist yet, so creating it and its parent must also cope with the
    // trailing backslash, as must the later lookup.
    SetVariable(L"KELBMP_INET_CACHE", cache + L"\\");
    EXPECT_EQ(Download(L"http://h/a.bmp"), "bytes");
    EXPECT_EQ(OfflineContent(L"http://h/a.bmp"), "bytes");
}

TEST_F(InetTest, HandlesOfTheWrongKindUnknownOrClosedAreRefused) {
    Serve(L"http\\h\\a.bmp", "bytes");
    HINTERNET session = Session(false);
    HINTERNET url = OpenUrl(session, L"http://h/a.bmp");
    ASSERT_NE(url, nullptr);
    // Its address is a non-null pointer that the library never handed out, so refusing it takes
    // more than a check for null.
    int notAHandle = 0;
    char buffer[8];
    uint32_t read = 99;

    // A live handle of the other kind gets its own error, distinct from the one for a handle the
    // library does not know.
    EXPECT_EQ(OpenUrl(url, L"http://h/a.bmp"), nullptr);
    EXPECT_EQ(GetLastError(), testinet::kErrorIncorrectHandleType);
    EXPECT_FALSE(inet.read(session, buffer, sizeof buffer, &read));
    EXPECT_EQ(GetLastError(), testinet::kErrorIncorrectHandleType);
    // The count started at 99; a read refused because of its handle still sets it to 0.
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(inet.seek(session, 0, nullptr, FILE_BEGIN, 0), testinet::kInvalidSetFilePointer);
    EXPECT_EQ(GetLastError(), testinet::kErrorIncorrectHandleType);

    // Null and unknown pointers must give the same error from open, read, seek and close alike.
    for (HINTERNET bad : {static_cast<HINTERNET>(nullptr), static_cast<HINTERNET>(&notAHandle)}) {
        EXPECT_EQ(OpenUrl(bad, L"http://h/a.bmp"), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(inet.read(bad, buffer, sizeof buffer, &read));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_EQ(inet.seek(bad, 0, nullptr, FILE_BEGIN, 0), testinet::kInvalidSetFilePointer);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(inet.close(bad));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }

    EXPECT_TRUE(inet.close(url));
    // Once closed, a handle is treated exactly like an unknown one, even though the session it
    // came from is still open.
    EXPECT_FALSE(inet.read(url, buffer, sizeof buffer, &read));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(inet.close(url));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(inet.close(session));
    EXPECT_EQ(OpenUrl(session, L"http://h/a.bmp"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // The refused closes above must not have lowered the count: two opens and two successful
    // closes leave 0.
    EXPECT_EQ(inet.liveHandles(), 0u);
}

TEST_F(InetTest, AUrlHandleOutlivesItsSession) {
    Serve(L"http\\h\\a.bmp", "bytes");
    HINTERNET session = Session(false);
    HINTERNET url = OpenUrl(session, L"http://h/a.bmp");
    ASSERT_TRUE(inet.close(session));
    // Closing the session leaves its URL handle alive and still counted, so a caller has to close
    // each of the two.
    EXPECT_EQ(inet.liveHandles(), 1u);
    EXPECT_EQ(ReadToEnd(url), "bytes");
    EXPECT_TRUE(inet.close(url));
    EXPECT_EQ(inet.liveHandles(), 0u);
}

TEST_F(InetTest, LiveHandlesCountEveryOpenUntilItsClose) {
    Serve(L"http\\h\\a.bmp", "bytes");
    HINTERNET online = Session(false);
    HINTERNET offline = Session(true);
    HINTERNET first = OpenUrl(online, L"http://h/a.bmp");
    HINTERNET second = OpenUrl(online, L"http://h/a.bmp");
    EXPECT_EQ(OpenUrl(offline, L"http://h/a.bmp"), nullptr);  // a failed open counts nothing
    // Two sessions and two URL handles make 4. Opening the same URL twice gives separate handles,
    // each needing its own close.
    EXPECT_EQ(inet.liveHandles(), 4u);
    inet.close(first);
    EXPECT_FALSE(inet.close(first));  // a second close counts nothing
    EXPECT_EQ(inet.liveHandles(), 3u);
    inet.close(online);
    inet.close(second);
    inet.close(offline);
    EXPECT_EQ(inet.liveHandles(), 0u);
}

TEST_F(InetTest, HandlesLeftOpenStayCountedAcrossAnUnload) {
    HINTERNET leaked = Session(false);
    ASSERT_NE(leaked, nullptr);
    // Unloads with the session still open. The record goes with the module but the count stays,
    // which lets a test notice a handle leaked before an unload.
    Reload();
    EXPECT_EQ(inet.liveHandles(), 1u);
    // The new load does not know the old record; closing it changes nothing.
    EXPECT_FALSE(inet.close(leaked));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    HINTERNET session = Session(true);
    // One left over from the earlier load plus the one just opened.
    EXPECT_EQ(inet.liveHandles(), 2u);
    inet.close(session);
    // The return value is the number of handles still live, here the leaked one that no close can
    // reach any more; reset is what brings the count back to 0.
    EXPECT_EQ(inet.reset(), 1u);
    EXPECT_EQ(inet.liveHandles(), 0u);
}

TEST_F(InetTest, ResetClosesWhatThisLoadHolds) {
    HINTERNET session = Session(false);
    EXPECT_EQ(inet.reset(), 1u);
    EXPECT_EQ(inet.liveHandles(), 0u);
    // The reset has closed this handle, so it is now refused, and the second reset finds nothing
    // left to report.
    EXPECT_FALSE(inet.close(session));
    EXPECT_EQ(inet.reset(), 0u);
}

TEST_F(InetTest, SuccessClearsTheLastError) {
    Serve(L"http\\h\\a.bmp", "bytes");
    // A nonzero value is planted before each call, so that the 0 read afterwards can only have
    // been set by that call.
    SetLastError(1234);
    HINTERNET session = Session(false);
    EXPECT_EQ(GetLastError(), 0u);
    SetLastError(1234);
    HINTERNET url = OpenUrl(session, L"http://h/a.bmp");
    EXPECT_EQ(GetLastError(), 0u);
    char byte;
    uint32_t read = 0;
    SetLastError(1234);
    EXPECT_TRUE(inet.read(url, &byte, 1, &read));
    EXPECT_EQ(GetLastError(), 0u);
    SetLastError(1234);
    EXPECT_EQ(inet.seek(url, 0, nullptr, FILE_BEGIN, 0), 0u);
    EXPECT_EQ(GetLastError(), 0u);
    SetLastError(1234);
    EXPECT_TRUE(inet.close(url));
    EXPECT_EQ(GetLastError(), 0u);
}

}  // namespace
