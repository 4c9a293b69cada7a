// InternetCombineUrlW of the test wininet.dll: what comes out for the names
// the driver meets (relative names on directory URLs, absolute URLs with and
// without a base, local paths), the flags passed on, and the buffer rules.
#include <string>

#include "support/named_rows.h"
#include "wininet/tests/inet_fixture.h"

namespace {

using ::testing::ValuesIn;

// One successful call: its two inputs, its flags and the exact text expected. Refused calls have
// tests of their own below.
struct CombineRow {
    const char* name;
    const wchar_t* base;
    const wchar_t* relative;
    uint32_t flags;
    const wchar_t* combined;
};

const CombineRow kCombinations[] = {
    {"empty_base_absolute_url", L"", L"http://h/a.bmp", 0, L"http://h/a.bmp"},
    {"empty_base_url_case_kept", L"", L"hTTp://h/A.bmp", 0, L"hTTp://h/A.bmp"},
    {"empty_base_plain_name", L"", L"x.bmp", 0, L"x.bmp"},
    {"empty_base_drive_path", L"", L"C:\\x.bmp", 0, L"file:///C:/x.bmp"},
    {"empty_base_empty_name", L"", L"", 0, L""},
    {"directory_base_relative_name", L"http://h/d/", L"x.bmp", 0, L"http://h/d/x.bmp"},
    {"file_base_relative_name", L"http://h/d", L"x.bmp", 0, L"http://h/x.bmp"},
    {"directory_base_up_one", L"http://h/d/", L"../x.bmp", 0, L"http://h/x.bmp"},
    {"directory_base_current_folder", L"http://h/d/", L"./x.bmp", 0, L"http://h/d/x.bmp"},
    // Wine keeps a ".." that climbs above the host; the open refuses it.
    {"directory_base_up_past_the_host", L"http://h/d/", L"../../x.bmp", 0, L"http://h/../x.bmp"},
    {"directory_base_rooted_name", L"http://h/d/", L"/x.bmp", 0, L"http://h/x.bmp"},
    {"space_escaped", L"http://h/d/", L"a b.bmp", 0, L"http://h/d/a%20b.bmp"},
    {"space_kept_without_encoding", L"http://h/d/", L"a b.bmp", testinet::kIcuNoEncode,
     L"http://h/d/a b.bmp"},
    {"capital_scheme_lowered", L"HTTP://H/D/", L"x.bmp", 0, L"http://H/D/x.bmp"},
    {"base_with_absolute_url", L"http://h/d/", L"ftp://o/y.bmp", 0, L"ftp://o/y.bmp"},
    {"url_base_drive_path", L"http://h/d/", L"C:\\x.bmp", 0, L"file:///C:/x.bmp"},
    {"drive_base_relative_name", L"C:\\d\\", L"x.bmp", 0, L"file:///C:/d/x.bmp"},
    {"https_base", L"https://h/d/", L"x.bmp", 0, L"https://h/d/x.bmp"},
    {"ftp_base", L"ftp://h/d/", L"x.bmp", 0, L"ftp://h/d/x.bmp"},
};

class Combination : public InetTest, public ::testing::WithParamInterface<CombineRow> {};

TEST_P(Combination, GivesTheCombinedUrlAndItsLength) {
    const CombineRow& row = GetParam();
    wchar_t buffer[1024];
    // One less than the buffer holds, as the driver's call pattern in the log test also passes it.
    uint32_t length = 1023;
    ASSERT_TRUE(inet.combine(row.base, row.relative, buffer, &length, row.flags))
        << GetLastError();
    // The last error must read 0 after a success too, not be left over from an earlier call.
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_STREQ(buffer, row.combined);
    // On success the length comes back without the NUL.
    EXPECT_EQ(length, wcslen(row.combined));
}

INSTANTIATE_TEST_SUITE_P(Combine, Combination, ValuesIn(kCombinations), RowName<CombineRow>);

TEST_F(InetTest, CombinedUrlMustFitWithItsNul) {
    const std::wstring expected = L"http://h/d/x.bmp";
    // 16 units for this URL, so the buffer of 17 has room for the text and its NUL. The '#'
    // filling shows whether a refused call wrote anything.
    const uint32_t units = static_cast<uint32_t>(expected.size());
    std::wstring buffer(units + 1, L'#');

    uint32_t length = units;  // no room for the NUL
    EXPECT_FALSE(inet.combine(L"http://h/d/", L"x.bmp", buffer.data(), &length, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // On failure the length is the size needed with the NUL, 17, whereas the success at the end of
    // this test gives 16 without it.
    EXPECT_EQ(length, units + 1);
    EXPECT_EQ(buffer, std::wstring(units + 1, L'#'));

    // Set again because the call before overwrote it. A null buffer is answered with the size
    // needed, however large the length claims to be.
    length = 1023;
    EXPECT_FALSE(inet.combine(L"http://h/d/", L"x.bmp", nullptr, &length, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(length, units + 1);

    length = units + 1;  // exactly enough
    ASSERT_TRUE(inet.combine(L"http://h/d/", L"x.bmp", buffer.data(), &length, 0));
    EXPECT_EQ(length, units);
    // The buffer is one element longer than the text because of the NUL, so it is cut at the NUL
    // before comparing.
    EXPECT_EQ(std::wstring(buffer.c_str()), expected);
}

TEST_F(InetTest, CombinationLongerThanTheDriversBuffer) {
    const std::wstring name(2000, L'n');
    std::wstring buffer(1024, L'\0');
    uint32_t length = 1023;
    EXPECT_FALSE(inet.combine(L"http://h/d/", name.c_str(), buffer.data(), &length, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(length, 11 + name.size() + 1);
}

// Each call spoils a single argument and leaves the others valid, so the error can have no other
// cause. An empty base is valid and a null one is not.
TEST_F(InetTest, CombineRefusesNullArgumentsAndUnknownFlags) {
    wchar_t buffer[64];
    uint32_t length = 64;
    EXPECT_FALSE(inet.combine(nullptr, L"x.bmp", buffer, &length, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(inet.combine(L"", nullptr, buffer, &length, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(inet.combine(L"", L"x.bmp", buffer, nullptr, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(inet.combine(L"", L"x.bmp", buffer, &length, 0x1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Calls refused for their arguments leave the length alone, unlike those refused for a small
    // buffer, which write the size needed.
    EXPECT_EQ(length, 64u);
}

}  // namespace
