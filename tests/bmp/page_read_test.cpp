// Opening the page of a document read from a file, and reading it: page
// numbers, the byte stream, tag values and file-backed tag data, reset.

#include <gtest/gtest.h>

#include "support/document_fixture.h"
#include "support/import_patch.h"
#include "support/temp_dir.h"
#include "tools/hostkit/bmp_builder.h"

namespace {

// A 24-bit picture 2 wide and 2 high: rows of 8 bytes (6 of pixels, 2 of
// padding), pixel data at 54, 70 bytes in all.
const std::string kRows = std::string("\x01\x02\x03\x04\x05\x06\0\0", 8) +
                          std::string("\x11\x12\x13\x14\x15\x16\0\0", 8);

// KeltTagCreate as a tag library that hands out new tags with flag 4 set.
constexpr uint16_t kKeltTagCreateOrdinal = 2;
// The library's own KeltTagCreate while the import is patched. It has to be set before the driver
// creates a tag, since CreateMarkedTag calls through it without a check.
KeltTag(__stdcall* createTag)(uint32_t, uint32_t, uint32_t) = nullptr;
KeltTag __stdcall CreateMarkedTag(uint32_t number, uint32_t fieldType, uint32_t reserved) {
    KeltTag tag = createTag(number, fieldType, reserved);
    // A failed creation is passed on to the driver as null, with no flag set on it.
    if (tag) KeltTagSetFlags(tag, KELT_FLAG_CLEARED_ON_READ);
    return tag;
}

// Each test gets its own loaded driver and a fresh 70-byte file. The order of the members matters:
// path is built from dir, so dir must be declared first. A DocumentFixture is a local of the test
// body and so is gone before the driver it uses.
class PageRead : public testing::Test {
protected:
    LoadedDriver driver;
    TempDir dir;
    std::wstring path = dir.File(L"page.bmp");
    // The bytes last written to path, for tests that compare by file offset and not by pixel row.
    std::string file;

    // Replaces the file on disk, so a test with its own picture calls this before it opens the
    // document. A failed assertion here leaves only this helper, not the test that called it.
    void Write(const BmpImage& image) {
        file = image.Bytes();
        ASSERT_TRUE(WriteWholeFile(path, file));
    }
    void SetUp() override {
        BmpImage image;
        image.pixels = kRows;
        Write(image);
        // Pins the layout that the offsets written out in the tests rely on: 54 bytes before the
        // pixels and 16 bytes of rows.
        ASSERT_EQ(file.size(), 70u);
    }
    // Returns null when the open fails, because the expectation records the failure but does not
    // stop the test.
    PageRecord* OpenPage(DocumentFixture& document, int32_t number = 0) {
        PageRecord* page = nullptr;
        EXPECT_EQ(driver.PageOpen()(document.instance, &page, number, KELBMP_PAGE_READ), 0);
        return page;
    }
};

TEST_F(PageRead, DeliversTheRowsAsStoredThenEndOfPage) {
    DocumentFixture document(driver, path);
    ASSERT_EQ(document.Open(), 0);
    EXPECT_EQ(driver.DocPageCount()(document.instance), 1);
    PageRecord* page = OpenPage(document);
    char buffer[100] = {};
    EXPECT_EQ(driver.PageRead()(page, buffer, 0), 0) << "a read of 0 bytes before the end";
    // Asking for more than is left gives a short count, here 16 of 100; the end is reported only
    // by the next read.
    ASSERT_EQ(driver.PageRead()(page, buffer, 100), 16);
    EXPECT_EQ(std::string(buffer, 16), kRows);
    EXPECT_EQ(driver.PageRead()(page, buffer, 100), -1);
    EXPECT_EQ(document.Error(), ERR_END_OF_PAGE);
    EXPECT_EQ(driver.PageRead()(page, buffer, 100), -1) << "the end is not a state";
    EXPECT_EQ(driver.PageClose()(page), 0);
}

// The page runs to the end of the file, not to height times row size: 16 bytes of rows and 7 of
// trailer make 23.
TEST_F(PageRead, BytesAfterTheLastRowAreDeliveredToo) {
    BmpImage image;
    image.pixels = kRows + "TRAILER";
    Write(image);
    DocumentFixture document(driver, path);
    ASSERT_EQ(document.Open(), 0);
    PageRecord* page = OpenPage(document);
    EXPECT_EQ(document.ReadAll(page, 5), kRows + "TRAILER");
    driver.PageClose()(page);
}

TEST_F(PageRead, PagesZeroAndOneAreTheSamePageAndTwoIsRefused) {
    DocumentFixture document(driver, path);
    ASSERT_EQ(document.Open(), 0);
    PageRecord* first = OpenPage(document, 0);
    PageRecord* second = OpenPage(document, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(TagValues(KeltListFindTag(driver.PageTags()(second), TAG_IMAGE_WIDTH)),
              std::vector<uint32_t>{2});
    EXPECT_EQ(driver.PageTags()(first), driver.PageTags()(first)) << "the same list every call";

    // A recognisable non-null value, never dereferenced. Starting from null, the test could not
    // tell an untouched pointer from one the driver had set to null.
    PageRecord* refused = reinterpret_cast<PageRecord*>(0x1234);
    EXPECT_EQ(driver.PageOpen()(document.instance, &refused, 2, KELBMP_PAGE_READ),
              ERR_BAD_PAGE_NUMBER);
    EXPECT_EQ(refused, reinterpret_cast<PageRecord*>(0x1234)) << "nothing stored";
    EXPECT_EQ(document.Error(), 0) << "not recorded";
    // Closing the document releases both pages that are still open.
    EXPECT_EQ(driver.DocClose()(document.instance), 0);
    // A second close of the same instance succeeds as well.
    EXPECT_EQ(driver.DocClose()(document.instance), 0);
}

// Flag 4 is cleared on every tag of a page opened for reading, whichever
// place the tag has in the list.
TEST_F(PageRead, OpenClearsFlag4OnEveryTagTheLibraryMarked) {
    // Patched before Open, so that tags made during document open or page open both go through
    // CreateMarkedTag.
    createTag = reinterpret_cast<decltype(createTag)>(PatchImportByOrdinal(
        driver.module, "keltiffn.dll", kKeltTagCreateOrdinal, reinterpret_cast<void*>(&CreateMarkedTag)));
    ASSERT_NE(createTag, nullptr);
    DocumentFixture document(driver, path);
    ASSERT_EQ(document.Open(), 0);
    PageRecord* page = OpenPage(document);
    // The import is put back before the assertion below can end the test early.
    PatchImportByOrdinal(driver.module, "keltiffn.dll", kKeltTagCreateOrdinal,
                         reinterpret_cast<void*>(createTag));
    ASSERT_NE(page, nullptr);
    KeltList tags = driver.PageTags()(page);
    // With an empty list the loop would check nothing and the test would still pass.
    ASSERT_GT(KeltListGetCount(tags), 0);
    for (int32_t i = 0; i < KeltListGetCount(tags); ++i) {
        uint32_t flags = 0;
        KeltTagGetFlags(KeltListGetTag(tags, i), &flags);
        EXPECT_EQ(flags & KELT_FLAG_CLEARED_ON_READ, 0u) << "tag " << i << " of the list";
    }
    EXPECT_EQ(driver.PageClose()(page), 0);
}

// The failed open leaves an instance without a document. Page open then refuses both modes and,
// unlike a bad page number, records its status in the instance.
TEST_F(PageRead, PageOpenWithoutADocumentIsRefused) {
    DocumentFixture document(driver, dir.File(L"missing.bmp"));
    ASSERT_EQ(document.Open(), ERR_CANNOT_OPEN);
    for (uint32_t mode : {KELBMP_PAGE_READ, KELBMP_PAGE_WRITE}) {
        PageRecord* page = nullptr;
        EXPECT_EQ(driver.PageOpen()(document.instance, &page, 0, mode), ERR_INVALID_HANDLE);
        EXPECT_EQ(page, nullptr);
        EXPECT_EQ(document.Error(), ERR_INVALID_HANDLE);
    }
}

// The first page reads bytes 0 to 3, then opening the second moves the shared position back to the
// start. The first page therefore gets bytes 0 to 3 again, and the second continues with 4 to 7.
TEST_F(PageRead, PagesOfOneInstanceShareOneReadingPosition) {
    DocumentFixture document(driver, path);
    ASSERT_EQ(document.Open(), 0);
    PageRecord* first = OpenPage(document);
    char buffer[8];
    ASSERT_EQ(driver.PageRead()(first, buffer, 4), 4);
    PageRecord* second = OpenPage(document);  // positions the stream at the pixel data again
    ASSERT_EQ(driver.PageRead()(first, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), kRows.substr(0, 4));
    ASSERT_EQ(driver.PageRead()(second, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), kRows.substr(4, 4));
    driver.PageClose()(second);
    driver.PageClose()(first);
}

// Reset reports success but leaves the position alone: after 6 of the 16 bytes, the next read
// delivers the remaining 10.
TEST_F(PageRead, ResetDoesNotRewindAReadPage) {
    DocumentFixture document(driver, path);
    ASSERT_EQ(document.Open(), 0);
    PageRecord* page = OpenPage(document);
    char buffer[16];
    ASSERT_EQ(driver.PageRead()(page, buffer, 6), 6);
    EXPECT_EQ(driver.PageReset()(page), 0);
    ASSERT_EQ(driver.PageRead()(page, buffer, 16), 10);
    EXPECT_EQ(std::string(buffer, 10), kRows.substr(6));
    driver.PageClose()(page);
}

TEST_F(PageRead, GetDataCopiesTagValuesAndLeavesThePositionAlone) {
    DocumentFixture document(driver, path);
    ASSERT_EQ(document.Open(), 0);
    PageRecord* page = OpenPage(document);
    KeltTag width = KeltListFindTag(driver.PageTags()(page), TAG_IMAGE_WIDTH);
    char bytes[2];
    ASSERT_EQ(driver.PageRead()(page, bytes, 2), 2);
    uint32_t value = 0;
    EXPECT_EQ(driver.PageGetData()(page, width, 0, KELT_LONG, 1, &value), 0);
    EXPECT_EQ(value, 2u);
    uint32_t values[4];
    // Width holds a single value, so index 3 is out of range. The driver must hand back the same
    // negative code as a direct call to the library.
    const int32_t refused = driver.PageGetData()(page, width, 3, KELT_LONG, 1, values);
    EXPECT_EQ(refused, KeltTagGetValues(width, 3, KELT_LONG, 1, values)) << "the library's answer";
    EXPECT_LT(refused, 0);
    EXPECT_EQ(document.Error(), 0) << "the tag library's refusal is not recorded";
    ASSERT_EQ(driver.PageRead()(page, bytes, 2), 2);
    EXPECT_EQ(std::string(bytes, 2), kRows.substr(2, 2)) << "reading went on where it stood";
    driver.PageClose()(page);
}

TEST_F(PageRead, GetDataReadsFileBackedTagsFromTheirOffset) {
    DocumentFixture document(driver, path);
    ASSERT_EQ(document.Open(), 0);
    PageRecord* page = OpenPage(document);
    // A tag of the host's whose value is the offset of its data in the file.
    KeltTag backed = AddLongTag(driver.PageTags()(page), 40000, 50);
    KeltTagSetFlags(backed, KELT_FLAG_FILE_DATA);
    char data[6] = {};
    // For a file-backed tag the start is added to the tag's value, 50 + 4 = 54, the first pixel
    // byte. The count is in bytes even though the type passed is KELT_LONG, so 6 fills the buffer
    // exactly.
    ASSERT_EQ(driver.PageGetData()(page, backed, 4, KELT_LONG, 6, data), 0);
    EXPECT_EQ(std::string(data, 6), file.substr(54, 6));

    char rest[32];
    // The data read ended at offset 60, which leaves 10 of the file's 70 bytes for the page.
    EXPECT_EQ(driver.PageRead()(page, rest, 32), 10) << "the reading point moved with it";
    // 50 + 14 = 64 leaves only 6 bytes in the file, fewer than the 8 asked for.
    EXPECT_EQ(driver.PageGetData()(page, backed, 14, KELT_LONG, 8, data), ERR_SHORT_READ);
    EXPECT_EQ(document.Error(), ERR_SHORT_READ);
    // An offset the driver cannot seek to, which makes the seek itself fail and not the read after
    // it.
    KeltTagSetValue(backed, 0xFFFFFFF0u);
    EXPECT_EQ(driver.PageGetData()(page, backed, 0, KELT_LONG, 1, data), ERR_SEEK_FAILED);
    EXPECT_EQ(document.Error(), ERR_SEEK_FAILED);
    // After a failed seek, page reads fail with the seek error and not with ERR_END_OF_PAGE, so a
    // host cannot mistake this for a page read to its end.
    EXPECT_EQ(driver.PageRead()(page, rest, 4), -1) << "the position is unknown now";
    EXPECT_EQ(document.Error(), ERR_SEEK_FAILED);
    driver.PageClose()(page);
}

}  // namespace
