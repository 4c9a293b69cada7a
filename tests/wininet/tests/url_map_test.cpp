// The test wininet.dll's mapping of URLs to files: the accepted forms and the
// file each names, and the hostile ones refused before any file is named
// (leaving the folder, aliasing, queries, odd characters, empty parts,
// lengths at and past the limit), by TestInetMapUrl and InternetOpenUrlW alike.
#include <string>

#include "support/named_rows.h"
#include "wininet/tests/inet_fixture.h"

namespace {

using ::testing::TestWithParam;
using ::testing::ValuesIn;

// A URL of exactly units units: "http://h/" and one long name.
std::wstring UrlOfLength(size_t units) {
    const std::wstring start = L"http://h/";
    // The prefix is 9 units, so 2083 asks for 2074 n's. units must be at least 9, since a smaller
    // value would wrap the unsigned subtraction into a huge count.
    return start + std::wstring(units - start.size(), L'n');
}

struct AcceptedRow {
    const char* name;
    std::wstring url;
    std::wstring relative;  // the file below the root or the cache
};

// The scheme's folder is lower-cased while host and segments keep their case. A mapping is two
// units shorter than its URL, as "://" becomes one backslash: the longest URL, 2083 units, gives 7
// + 2074 = 2081.
const AcceptedRow kAccepted[] = {
    {"plain_http", L"http://h/a.bmp", L"http\\h\\a.bmp"},
    {"scheme_lowered_host_kept", L"HTTPS://Example.org/a/b.bmp", L"https\\Example.org\\a\\b.bmp"},
    {"mixed_case_ftp", L"fTp://files/x", L"ftp\\files\\x"},
    {"every_host_character", L"http://a-b_c.D9/x.bmp", L"http\\a-b_c.D9\\x.bmp"},
    {"percent_taken_as_it_is", L"http://h/a%20b.bmp", L"http\\h\\a%20b.bmp"},
    {"space_inside_a_name", L"http://h/a b.bmp", L"http\\h\\a b.bmp"},
    {"non_ascii_name", L"http://h/\u00e9t\u00e9/\u4e2d.bmp", L"http\\h\\\u00e9t\u00e9\\\u4e2d.bmp"},
    {"dots_that_stay_inside", L"http://h/a..b/.hidden/...x", L"http\\h\\a..b\\.hidden\\...x"},
    {"longest_url", UrlOfLength(testinet::kMaxUrlLength),
     L"http\\h\\" + std::wstring(testinet::kMaxUrlLength - 9, L'n')},
};

// InetTest already brings the googletest base class, so only the parameter interface is added;
// TestWithParam would bring that base a second time.
class AcceptedUrl : public InetTest, public ::testing::WithParamInterface<AcceptedRow> {};

TEST_P(AcceptedUrl, MapsToItsFileAndOpensIt) {
    const AcceptedRow& row = GetParam();
    // Room for the longest mapping, 2081 units and its NUL, so a short buffer cannot be the cause
    // of a failure.
    std::wstring mapped(4096, L'\0');
    ASSERT_EQ(inet.mapUrl(row.url.c_str(), mapped.data(), static_cast<uint32_t>(mapped.size())),
              0u);
    // Compared through c_str() because mapped keeps its size of 4096, and its trailing NULs would
    // count as a difference.
    EXPECT_EQ(std::wstring(mapped.c_str()), row.relative);

    HINTERNET session = Session(false);
    // The same sum JoinPath checks against 259 units. The 12 units of "http\h\a.bmp" pass with a
    // root of up to 246 (246 + 1 + 12 = 259); the longest URL takes this branch whatever the root.
    if (root.size() + 1 + row.relative.size() > MAX_PATH - 1) {
        // Too long a path for Win32: refused, never reached by another name.
        EXPECT_EQ(OpenUrl(session, row.url.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
        return;
    }
    // The file goes where the row says, not where mapUrl said, so the open finds it only if the
    // library's own mapping agrees. It must exist before the open, which fetches the whole file.
    Serve(row.relative, "served");
    HINTERNET handle = OpenUrl(session, row.url.c_str());
    ASSERT_NE(handle, nullptr) << GetLastError();
    EXPECT_EQ(ReadToEnd(handle), "served");
}

INSTANTIATE_TEST_SUITE_P(Mapping, AcceptedUrl, ValuesIn(kAccepted), RowName<AcceptedRow>);

// The units passed to mapUrl include the NUL: the 12-unit mapping is refused with 12 and accepted
// with 13.
TEST_F(InetTest, MappingNeedsRoomForTheNul) {
    const std::wstring relative = L"http\\h\\a.bmp";
    std::wstring buffer(relative.size() + 1, L'#');
    EXPECT_EQ(inet.mapUrl(L"http://h/a.bmp", buffer.data(), static_cast<uint32_t>(relative.size())),
              static_cast<uint32_t>(ERROR_INSUFFICIENT_BUFFER));
    // The whole buffer is compared, so even a partial copy before the refusal would show. The
    // refused call has to come first, as the accepted one overwrites the fill.
    EXPECT_EQ(buffer, std::wstring(relative.size() + 1, L'#'));
    EXPECT_EQ(inet.mapUrl(L"http://h/a.bmp", buffer.data(), static_cast<uint32_t>(buffer.size())),
              0u);
    // The last unit held '#' until now, so a missing NUL would leave it at the end and break the
    // equality.
    EXPECT_EQ(std::wstring(buffer.c_str()), relative);
}

// url is a bare pointer so that a row can hold null; the text it points to must outlive the tests.
struct RefusedRow {
    const char* name;
    const wchar_t* url;  // null: a null pointer
    uint32_t error;
};

constexpr uint32_t kInvalid = testinet::kErrorInvalidUrl;

// These strings stand before kRefused, which keeps their c_str() pointers: they must be
// initialized first and last as long as the table.
const std::wstring kTooLong = UrlOfLength(testinet::kMaxUrlLength + 1);
// Joined from pieces because a hex escape takes every hex digit after it: "\x01b.bmp" would read
// the b as part of the escape.
const std::wstring kControlInName = std::wstring(L"http://h/a") + L'\x01' + L"b.bmp";
const std::wstring kDeleteInName = std::wstring(L"http://h/a") + L'\x7F' + L"b.bmp";

// The expected error follows the order of checks in MapUrl. The scheme's letters are tested before
// the table of schemes, so "http2" gives 12005 and "gopher" 12006; the scheme is judged before the
// "//", so "C:\x.bmp" gives 12006 but "http:" 12005.
const RefusedRow kRefused[] = {
    {"null_url", nullptr, static_cast<uint32_t>(ERROR_INVALID_PARAMETER)},
    {"empty", L"", kInvalid},
    {"no_scheme", L"//h/a.bmp", kInvalid},
    {"empty_scheme", L"://h/a.bmp", kInvalid},
    {"scheme_with_digit", L"http2://h/a.bmp", kInvalid},
    {"unknown_scheme", L"gopher://h/a.bmp", testinet::kErrorUnrecognizedScheme},
    {"file_scheme", L"file:///C:/x.bmp", testinet::kErrorUnrecognizedScheme},
    {"memory_name", L"mem:picture", testinet::kErrorUnrecognizedScheme},
    {"drive_path", L"C:\\x.bmp", testinet::kErrorUnrecognizedScheme},
    {"scheme_only", L"http:", kInvalid},
    {"one_slash", L"http:/h/a.bmp", kInvalid},
    {"nothing_after_slashes", L"http://", kInvalid},
    {"host_without_path", L"http://h", kInvalid},
    {"host_with_empty_path", L"http://h/", kInvalid},
    {"empty_host", L"http:///a.bmp", kInvalid},
    {"empty_segment", L"http://h/a//b.bmp", kInvalid},
    {"folder_not_file", L"http://h/a/", kInvalid},
    {"dot_dot_first", L"http://h/../x.bmp", kInvalid},
    {"dot_dot_past_root", L"http://h/a/../../x.bmp", kInvalid},
    {"dot_dot_last", L"http://h/a/..", kInvalid},
    {"dot_segment", L"http://h/./x.bmp", kInvalid},
    {"dot_dot_host", L"http://../x.bmp", kInvalid},
    {"dot_host", L"http://./x.bmp", kInvalid},
    {"host_trailing_dot", L"http://h./x.bmp", kInvalid},
    {"name_trailing_dot", L"http://h/x.bmp.", kInvalid},
    {"name_trailing_space", L"http://h/x.bmp ", kInvalid},
    {"query", L"http://h/x.bmp?size=2", kInvalid},
    {"empty_query", L"http://h/x.bmp?", kInvalid},
    {"fragment", L"http://h/x.bmp#top", kInvalid},
    {"port", L"http://h:80/x.bmp", kInvalid},
    {"user", L"http://me@h/x.bmp", kInvalid},
    {"space_in_host", L"http://h h/x.bmp", kInvalid},
    {"percent_in_host", L"http://h%41/x.bmp", kInvalid},
    {"non_ascii_host", L"http://\u00e9/x.bmp", kInvalid},
    {"backslash_in_path", L"http://h/a\\..\\..\\x.bmp", kInvalid},
    {"colon_in_name", L"http://h/c:x.bmp", kInvalid},
    {"star_in_name", L"http://h/*.bmp", kInvalid},
    {"quote_in_name", L"http://h/a\"b.bmp", kInvalid},
    {"angle_in_name", L"http://h/a<b>.bmp", kInvalid},
    {"bar_in_name", L"http://h/a|b.bmp", kInvalid},
    {"control_in_name", kControlInName.c_str(), kInvalid},
    {"delete_in_name", kDeleteInName.c_str(), kInvalid},
    {"one_unit_too_long", kTooLong.c_str(), kInvalid},
};

class RefusedUrl : public InetTest, public ::testing::WithParamInterface<RefusedRow> {};

TEST_P(RefusedUrl, IsRefusedByTheMappingAndByTheOpenAlike) {
    const RefusedRow& row = GetParam();
    // The known text shows whether a refused URL wrote anything to the buffer.
    wchar_t mapped[64] = L"untouched";
    EXPECT_EQ(inet.mapUrl(row.url, mapped, 64), row.error);
    EXPECT_STREQ(mapped, L"untouched");
    // Online opens look below the root and offline ones in the cache; the same error from both
    // shows that the URL's form decided, not a missing file.
    for (const bool offline : {false, true}) {
        HINTERNET session = Session(offline);
        // Cleared so that a code left by an earlier call, such as the same error from the previous
        // pass, cannot satisfy the check below.
        SetLastError(0);
        EXPECT_EQ(OpenUrl(session, row.url), nullptr) << (offline ? "offline" : "online");
        EXPECT_EQ(GetLastError(), row.error) << (offline ? "offline" : "online");
    }
}

INSTANTIATE_TEST_SUITE_P(Mapping, RefusedUrl, ValuesIn(kRefused), RowName<RefusedRow>);

}  // namespace
