// Which library answers LoadLibraryW(L"WININET"), as KELBMP_EXPECT_WININET
// says: "ours" (or unset) from a folder holding the test wininet.dll under
// WINEDLLOVERRIDES wininet=n, every export undecorated at its ordinal but
// those a variant leaves out (KELBMP_EXPECTED_MISSING, comma-separated);
// "wine" without the override, whatever lies in the folder; "none" under the
// override from a folder without the library, where the load fails.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/named_rows.h"

namespace {

using ::testing::ValuesIn;

std::string Variable(const char* name) {
    char value[512];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

std::string ExpectedLibrary() {
    const std::string expected = Variable("KELBMP_EXPECT_WININET");
    return expected.empty() ? "ours" : expected;
}

bool ExpectedMissing(const std::string& name) {
    const std::string list = Variable("KELBMP_EXPECTED_MISSING");
    for (size_t start = 0; start <= list.size();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        if (list.compare(start, comma - start, name) == 0) return true;
        start = comma + 1;
    }
    return false;
}

struct ExportRow {
    const char* name;
    uint32_t ordinal;
    const char* decorated;
};

const ExportRow kExports[] = {
    {"InternetOpenW", 1, "InternetOpenW@20"},
    {"InternetOpenUrlW", 2, "InternetOpenUrlW@24"},
    {"InternetReadFile", 3, "InternetReadFile@16"},
    {"InternetSetFilePointer", 4, "InternetSetFilePointer@20"},
    {"InternetCloseHandle", 5, "InternetCloseHandle@4"},
    {"InternetCombineUrlW", 6, "InternetCombineUrlW@20"},
    {"TestInetLiveHandles", 100, "TestInetLiveHandles@0"},
    {"TestInetReset", 101, "TestInetReset@0"},
    {"TestInetMapUrl", 102, "TestInetMapUrl@12"},
};

class Export : public ::testing::TestWithParam<ExportRow> {};

TEST_P(Export, IsThereUndecoratedAtItsOrdinalUnlessLeftOut) {
    const ExportRow& row = GetParam();
    if (ExpectedLibrary() != "ours") GTEST_SKIP() << "not our library";
    HMODULE module = LoadLibraryW(L"WININET");
    ASSERT_NE(module, nullptr);
    FARPROC byName = GetProcAddress(module, row.name);
    if (ExpectedMissing(row.name)) {
        EXPECT_EQ(byName, nullptr);
        EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(row.ordinal)), nullptr);
    } else {
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(row.ordinal)), byName);
    }
    EXPECT_EQ(GetProcAddress(module, row.decorated), nullptr);
    FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(Wininet, Export, ValuesIn(kExports), RowName<ExportRow>);

TEST(WininetOverride, DecidesWhoseLibraryAnswersWininet) {
    HMODULE module = LoadLibraryW(L"WININET");
    if (ExpectedLibrary() == "none") {
        // Only a native library may serve, and Wine's own is none.
        EXPECT_EQ(module, nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
        return;
    }
    ASSERT_NE(module, nullptr);
    const bool ours = GetProcAddress(module, "TestInetLiveHandles") != nullptr;
    EXPECT_EQ(ours, ExpectedLibrary() == "ours");
    // Either way the module names the file in the program's folder: Wine
    // gives its builtin library the path where a native one was found.
    wchar_t program[MAX_PATH];
    wchar_t library[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    GetModuleFileNameW(module, library, MAX_PATH);
    std::wstring folder = program;
    folder.resize(folder.rfind(L'\\') + 1);
    EXPECT_EQ(_wcsicmp(library, (folder + L"wininet.dll").c_str()), 0);
    FreeLibrary(module);
}

}  // namespace
