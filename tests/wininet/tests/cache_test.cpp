// The test wininet.dll's cache: offline sessions see only what an online
// handle delivered whole; every way a download can stop short leaves nothing
// at the cached name; the cached copy stays what was delivered while the
// root changes, and outlives the library.
#include <string>

#include "support/named_rows.h"
#include "wininet/tests/inet_fixture.h"

namespace {

using ::testing::ValuesIn;

const wchar_t* const kUrl = L"http://h/dir/a.bmp";
// The same relative path serves under both folders: Serve puts the resource there below the root,
// and CachedFile expects the copy there below the cache.
const wchar_t* const kRelative = L"http\\h\\dir\\a.bmp";

// Looks at the cache folder on disk directly, so that a test can tell what was stored without
// relying on the library's own answer.
class Cache : public InetTest {
protected:
    std::wstring CachedFile() const { return cache + L"\\" + kRelative; }
    bool CachedFileExists() const {
        return GetFileAttributesW(CachedFile().c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    // Files in the cached file's folder, besides the cached file itself.
    int OtherFilesBesideIt() const {
        const std::wstring folder = cache + L"\\http\\h\\dir";
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        // A folder that was never made counts as holding no other files, which is what a download
        // that stored nothing should show.
        if (search == INVALID_HANDLE_VALUE) return 0;
        int others = 0;
        do {
            const std::wstring name = found.cFileName;
            // The name must match exactly, so a leftover "a.bmp.part-<process id>-<number>" from
            // StoreWholeFile is counted.
            if (name != L"." && name != L".." && name != L"a.bmp") ++others;
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return others;
    }
};

// The root does hold the resource, so error 2 (ERROR_FILE_NOT_FOUND) shows that an offline session
// does not fall back on it.
TEST_F(Cache, OfflineMissesWhatWasNeverDownloaded) {
    Serve(kRelative, "bytes");
    EXPECT_EQ(OfflineContent(kUrl), "error 2");
    EXPECT_FALSE(CachedFileExists());
}

TEST_F(Cache, DownloadThenOfflineHitServesWhatWasDelivered) {
    // Each round is 256 bytes, so this makes 51200, more than a single read of 32000 can deliver.
    const std::string bytes = AllByteValues(200);
    Serve(kRelative, bytes);
    EXPECT_EQ(Download(kUrl), bytes);
    EXPECT_EQ(ReadWholeFile(CachedFile()), bytes);  // the cache folders were made
    EXPECT_EQ(OtherFilesBesideIt(), 0);             // no part left behind
    EXPECT_EQ(OfflineContent(kUrl), bytes);
}

// With no bytes to deliver, the very first read is already the one that finds the end. The cached
// file must exist with length 0, and the offline content must be "" rather than an error text.
TEST_F(Cache, AnEmptyResourceIsCachedToo) {
    Serve(kRelative, "");
    EXPECT_EQ(Download(kUrl), "");
    EXPECT_TRUE(CachedFileExists());
    EXPECT_EQ(OfflineContent(kUrl), "");
}

TEST_F(Cache, RereadingFromTheStartCompletesADownload) {
    const std::string bytes = AllByteValues(4);
    Serve(kRelative, bytes);
    HINTERNET session = Session(false);
    HINTERNET url = OpenUrl(session, kUrl);
    char half[512];
    uint32_t read = 0;
    ASSERT_TRUE(inet.read(url, half, sizeof half, &read));
    // Going back to 0 starts the delivery over, so the 512 bytes already read do no harm. The
    // skipped_forward row below is the opposite case, where a gap remains.
    ASSERT_EQ(inet.seek(url, 0, nullptr, FILE_BEGIN, 0), 0u);
    EXPECT_EQ(ReadToEnd(url), bytes);
    // Both handles are still open here, so the copy must have been stored by the read that found
    // the end and not by the close.
    EXPECT_EQ(OfflineContent(kUrl), bytes);
}

// Reads until a read delivers nothing or fails.
void ReadOn(const InetCalls& inet, HINTERNET url) {
    // 300 does not divide 1024, so a full pass reads 300, 300, 300, 124 and then 0 bytes. That
    // last empty read is the one that can complete a download.
    char chunk[300];
    uint32_t read = 0;
    while (inet.read(url, chunk, sizeof chunk, &read) && read > 0) {
    }
}

// Makes exactly one read and insists on the full count. Reading 1024 of 1024 bytes this way
// therefore stops just short of the read that finds the end.
void ReadBytes(const InetCalls& inet, HINTERNET url, uint32_t count) {
    std::string buffer(count, '\0');
    uint32_t read = 0;
    EXPECT_TRUE(inet.read(url, buffer.data(), count, &read));
    EXPECT_EQ(read, count);
}

// Ways for an online handle to stop short of a whole download; the handle
// (of a 1024-byte resource) is closed after each.
struct StopRow {
    const char* name;
    // A plain function pointer, so the lambdas in the table can capture nothing and get the calls
    // and the handle as arguments.
    void (*stop)(const InetCalls& inet, HINTERNET url);
};

const StopRow kStops[] = {
    {"closed_before_any_read", [](const InetCalls&, HINTERNET) {}},
    {"closed_half_way", [](const InetCalls& inet, HINTERNET url) { ReadBytes(inet, url, 512); }},
    // Every byte delivered, but the read that finds the end never made.
    {"closed_before_the_end_read",
     [](const InetCalls& inet, HINTERNET url) { ReadBytes(inet, url, 1024); }},
    {"read_failed_half_way",
     [](const InetCalls& inet, HINTERNET url) {
         // The knob is set just around the reading and cleared within the row, so that later reads
         // are not made to fail as well.
         SetVariable(L"KELBMP_INET_FAIL_READ_AFTER", L"1");
         ReadOn(inet, url);
         ClearVariable(L"KELBMP_INET_FAIL_READ_AFTER");
     }},
    // A download that failed once is never whole, even read on to its end.
    {"read_failed_then_read_to_the_end",
     [](const InetCalls& inet, HINTERNET url) {
         SetVariable(L"KELBMP_INET_FAIL_READ_AFTER", L"1");
         ReadOn(inet, url);
         ClearVariable(L"KELBMP_INET_FAIL_READ_AFTER");
         // Goes on from where the failed read left the handle and does reach the end, so nothing
         // but the earlier failure can keep the copy from being stored.
         ReadOn(inet, url);
     }},
    {"skipped_forward_then_read_to_the_end",
     [](const InetCalls& inet, HINTERNET url) {
         // Bytes 100 to 199 are never delivered, although the handle does reach its end.
         ReadBytes(inet, url, 100);
         EXPECT_EQ(inet.seek(url, 200, nullptr, FILE_BEGIN, 0), 200u);
         ReadOn(inet, url);
     }},
    {"end_reached_by_positioning",
     [](const InetCalls& inet, HINTERNET url) {
         // The end is found at once with none of the 1024 bytes delivered, so an empty read alone
         // must not count as a whole download.
         EXPECT_EQ(inet.seek(url, 0, nullptr, FILE_END, 0), 1024u);
         ReadOn(inet, url);
     }},
};

// Cache already brings in the test base class, so the parameter comes from WithParamInterface;
// TestWithParam would bring in that base a second time.
class StoppedDownload : public Cache, public ::testing::WithParamInterface<StopRow> {};

TEST_P(StoppedDownload, LeavesNothingAtTheCachedName) {
    Serve(kRelative, AllByteValues(4));
    HINTERNET session = Session(false);
    HINTERNET url = OpenUrl(session, kUrl);
    // Without this stop, an open that failed would also leave the cache empty, and the test would
    // pass for the wrong reason.
    ASSERT_NE(url, nullptr);
    GetParam().stop(inet, url);
    // The handles are closed before the checks, so that something stored at the close would show
    // as well.
    inet.close(url);
    inet.close(session);
    EXPECT_FALSE(CachedFileExists());
    EXPECT_EQ(OtherFilesBesideIt(), 0);
    EXPECT_EQ(OfflineContent(kUrl), "error 2");
}

INSTANTIATE_TEST_SUITE_P(Cache, StoppedDownload, ValuesIn(kStops), RowName<StopRow>);

TEST_F(Cache, AStoppedDownloadKeepsAnOlderCopyWhole) {
    Serve(kRelative, "old copy");
    Download(kUrl);
    Serve(kRelative, AllByteValues(4));
    HINTERNET session = Session(false);
    HINTERNET url = OpenUrl(session, kUrl);
    // Half of the new 1024 bytes are delivered, so the older copy must be neither replaced nor cut
    // short.
    ReadBytes(inet, url, 512);
    inet.close(url);
    inet.close(session);
    EXPECT_EQ(OfflineContent(kUrl), "old copy");
}

// Takes the root away step by step, first other content, then no file, then no root variable, and
// expects the same cached bytes after each.
TEST_F(Cache, OfflineServesTheCachedCopyAfterTheRootChangesOrVanishes) {
    Serve(kRelative, "first");
    Download(kUrl);
    Serve(kRelative, "second, longer");
    EXPECT_EQ(OfflineContent(kUrl), "first");
    ASSERT_TRUE(DeleteFileW((root + L"\\" + kRelative).c_str()));
    EXPECT_EQ(OfflineContent(kUrl), "first");
    ClearVariable(L"KELBMP_INET_ROOT");
    EXPECT_EQ(OfflineContent(kUrl), "first");
}

TEST_F(Cache, AnOnlineHandleFetchesAnewAndItsWholeDownloadReplacesTheCopy) {
    Serve(kRelative, "first");
    Download(kUrl);
    Serve(kRelative, "second");
    EXPECT_EQ(Download(kUrl), "second");
    EXPECT_EQ(OfflineContent(kUrl), "second");
}

TEST_F(Cache, AHandleKeepsTheBytesItOpenedWith) {
    Serve(kRelative, "as opened");
    HINTERNET session = Session(false);
    HINTERNET url = OpenUrl(session, kUrl);
    // The root changes between the open and the first read. The open had already loaded the whole
    // file, so both the reads and the stored copy must show the old bytes.
    Serve(kRelative, "changed meanwhile");
    EXPECT_EQ(ReadToEnd(url), "as opened");
    inet.close(url);
    inet.close(session);
    EXPECT_EQ(OfflineContent(kUrl), "as opened");
}

TEST_F(Cache, OfflineReadingNeverStores) {
    Serve(kRelative, "bytes");
    Download(kUrl);
    HINTERNET session = Session(true);
    HINTERNET url = OpenUrl(session, kUrl);
    // The handle holds its bytes in memory, so it can be read on without the file. Were the file
    // left in place, a wrong store by the offline handle would go unseen.
    ASSERT_TRUE(DeleteFileW(CachedFile().c_str()));
    EXPECT_EQ(ReadToEnd(url), "bytes");
    EXPECT_FALSE(CachedFileExists());
}

TEST_F(Cache, TheCacheOutlivesTheLibrary) {
    Serve(kRelative, "bytes");
    Download(kUrl);
    Reload();
    EXPECT_EQ(OfflineContent(kUrl), "bytes");
}

}  // namespace
