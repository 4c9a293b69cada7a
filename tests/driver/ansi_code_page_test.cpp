// Names for a narrow table in a process whose ANSI code page is UTF-8 or
// GB18030, as Windows 10 and 11 allow (a user's setting, or a host's
// manifest). Wine's own conversion takes any flags for any code page, so the
// driver's imports of GetACP and WideCharToMultiByte are pointed at stand-ins
// that behave as the Win32 reference documents: for those two code pages any
// flags but 0 and WC_ERR_INVALID_CHARS fail with ERROR_INVALID_FLAGS.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "driver/document_host.h"
#include "support/import_patch.h"
#include "support/named_rows.h"
#include "tools/hostkit/option_list.h"

namespace {

using ::PrintTo;  // the rows' names, found for rows of this namespace

constexpr UINT kGb18030 = 54936;

// The ANSI code page the stand-ins answer for, and what the driver asked.
struct CodePageWorld {
    UINT ansiCodePage = 1252;
    decltype(&WideCharToMultiByte) real = nullptr;
    bool flagsRefused = false;  // some conversion was refused for its flags
    DWORD flagsSeen = 0xFFFFFFFF;
};
CodePageWorld world;

UINT WINAPI StandInGetAcp() { return world.ansiCodePage; }

int WINAPI StandInWideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int units,
                                      LPSTR out, int size, LPCCH defaultChar, LPBOOL usedDefault) {
    if (codePage == CP_ACP || codePage == CP_THREAD_ACP) codePage = world.ansiCodePage;
    world.flagsSeen = flags;
    const bool everyCharacter = codePage == CP_UTF8 || codePage == kGb18030;
    if (everyCharacter && flags != 0 && flags != WC_ERR_INVALID_CHARS) {
        world.flagsRefused = true;
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    // Wine has no GB18030 tables: the stand-in writes UTF-8 for it, an
    // encoding that, like GB18030, has a form for every character.
    if (codePage == kGb18030) codePage = CP_UTF8;
    if (codePage == CP_UTF8) defaultChar = nullptr, usedDefault = nullptr;  // not allowed there
    return world.real(codePage, flags, text, units, out, size, defaultChar, usedDefault);
}

struct CodePageCase {
    const char* name;
    UINT ansiCodePage;
    std::string nameBytes;  // what the narrow table receives for the name below
    DWORD flags;            // the flags of the driver's conversion
};

const std::wstring kName = L"C:\\missing\\\u00e9\u0101\u4e2d.bmp";

const CodePageCase kCodePages[] = {
    {"windows_1252", 1252, "C:\\missing\\\xe9??.bmp", WC_NO_BEST_FIT_CHARS},
    {"utf8", CP_UTF8, "C:\\missing\\\xc3\xa9\xc4\x81\xe4\xb8\xad.bmp", 0},
    {"gb18030", kGb18030, "C:\\missing\\\xc3\xa9\xc4\x81\xe4\xb8\xad.bmp", 0},
};

class AnsiCodePage : public testing::TestWithParam<CodePageCase> {
protected:
    LoadedDriver driver;
    void* realGetAcp = nullptr;

    void SetUp() override {
        world = CodePageWorld{};
        world.ansiCodePage = GetParam().ansiCodePage;
        realGetAcp = PatchImport(driver.module, "GetACP", reinterpret_cast<void*>(&StandInGetAcp));
        ASSERT_NE(realGetAcp, nullptr) << "the driver imports GetACP";
        world.real = reinterpret_cast<decltype(&WideCharToMultiByte)>(PatchImport(
            driver.module, "WideCharToMultiByte",
            reinterpret_cast<void*>(&StandInWideCharToMultiByte)));
        ASSERT_NE(world.real, nullptr) << "the driver imports WideCharToMultiByte";
    }
    void TearDown() override {
        if (world.real)
            PatchImport(driver.module, "WideCharToMultiByte", reinterpret_cast<void*>(world.real));
        if (realGetAcp) PatchImport(driver.module, "GetACP", realGetAcp);
    }
};

TEST_P(AnsiCodePage, NamesReachANarrowTableInThatCodePage) {
    const CodePageCase& c = GetParam();
    {
        TestDocument document(driver, OptionList(kName, KEL_FORMAT_BMP, kOpenForReading),
                              KEL_IO_NARROW);
        EXPECT_EQ(document.Open(), ERR_CANNOT_OPEN) << "a missing file, not ERR_NO_MEMORY";
    }
    EXPECT_FALSE(world.flagsRefused);
    EXPECT_EQ(world.flagsSeen, c.flags);
    const std::vector<IoCall> opens = TestIoCalls(IO_OPEN);
    ASSERT_EQ(opens.size(), 1u) << TestIoTrace();
    EXPECT_EQ(opens[0].name, c.nameBytes);
}

INSTANTIATE_TEST_SUITE_P(CodePages, AnsiCodePage, testing::ValuesIn(kCodePages),
                         RowName<CodePageCase>);

}  // namespace
