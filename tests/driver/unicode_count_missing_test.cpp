// Run from a folder whose tag library has no KeltTagUnicodeGetCount, as an
// older one would: UTF-16 names cannot be read, ASCII names still can.

#include <gtest/gtest.h>

#include "support/document_fixture.h"
#include "support/temp_dir.h"
#include "tools/hostkit/bmp_builder.h"

namespace {

TEST(UnicodeCountMissing, Utf16NamesAreRefusedForTheLifeOfTheProcess) {
    ASSERT_EQ(GetProcAddress(GetModuleHandleA("keltiffn.dll"), "KeltTagUnicodeGetCount"), nullptr)
        << "this test runs beside a tag library without the export";
    LoadedDriver driver;
    TempDir dir;
    const std::wstring path = dir.File(L"name.bmp");
    ASSERT_TRUE(WriteWholeFile(path, BmpImage{}.Bytes()));

    DocumentFixture document(driver, path);
    ASSERT_EQ(document.Open(), 0) << "an ASCII name needs no UTF-16 count";
    driver.DocClose()(document.instance);

    KeltTag name = KeltListFindTag(document.options, TAG_FILE_NAME);
    KeltTagSetFlags(name, KELT_FLAG_UNICODE);
    KeltTagSetCount(name, static_cast<uint32_t>(path.size()));
    KeltTagSetValues(name, 0, KELT_UNICODE, static_cast<uint32_t>(path.size()), path.c_str());
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(document.Open(), ERR_NOT_AVAILABLE) << "attempt " << attempt;
        EXPECT_EQ(document.Error(), ERR_NOT_AVAILABLE);
    }
}

}  // namespace
