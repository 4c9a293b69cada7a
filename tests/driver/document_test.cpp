// The document's life through the loaded DLL and the test I/O table: what
// counts as open, what closing releases, what a refused stream leaves behind,
// the format code stored after a good open, and the page count and check.

#include <gtest/gtest.h>

#include <string>

#include "driver/document_host.h"

namespace {

// Drives a document through opening, reading, closing and freeing, and checks both the driver's
// return codes and the stream calls that the test I/O table recorded. A test loads the driver,
// writes its file, then builds a TestDocument on the file's option list; the driver comes first
// because the document's destructor still calls it. The TestDocument constructor calls
// TestIoReset, so changes to the table's behaviour belong after it. Rows of cases cover the
// refused files, the stored format code and the page count.
std::string Named(const char* name) { return name; }

// The marker comes back if the call stores nothing, so a tag that could not be read is not
// mistaken for one holding 0 or a format code.
uint32_t ValueOf(KeltTag tag) {
    uint32_t value = 0xDEADBEEF;
    KeltTagGetValue(tag, &value);
    return value;
}

// A folder with one file in it, and the list that names it for reading.
struct OneFile {
    // Must stay ahead of path: members are initialised in declaration order, and path is made from
    // dir.
    TempDir dir;
    std::wstring path;
    std::string bytes;
    OneFile(const std::wstring& name, const std::string& content)
        : path(dir.File(name)), bytes(content) {
        WriteWholeFile(path, bytes);
    }
    // Makes a new list at each call. The TestDocument that receives it frees it, after the
    // instance that was made on it.
    KeltList Options(const OpenValues& values = {}) const {
        return MakeOptions(ToAnsi(path), values);
    }
};

// The returned object is built directly in the caller's variable, so the folder is neither copied
// nor moved on the way.
OneFile GoodBmp() { return OneFile(L"good.bmp", CorpusBytes(L"g\\pal8.bmp")); }

TEST(Document, OpenHandleZeroCountsAsOpenAndIsClosed) {
    LoadedDriver driver;
    const OneFile file = GoodBmp();
    TestDocument document(driver, file.Options());
    // Has to follow the construction of the document, whose constructor calls TestIoReset, and
    // precede Open, which obtains the handle.
    TestIoFixedHandle(0);

    ASSERT_EQ(document.Open(), 0) << TestIoTrace();
    EXPECT_EQ(document.PageCount(), 1);
    PageRecord* page = nullptr;
    ASSERT_EQ(driver.PageOpen()(document.instance, &page, 0, KELBMP_PAGE_READ), 0);
    const PageBytes read = ReadWholePage(driver, document.instance, page, 4096);
    EXPECT_EQ(read.ending, ERR_END_OF_PAGE);
    EXPECT_EQ(read.bytes, PixelBytes(file.bytes)) << "the stream 0 serves every read";
    driver.PageClose()(page);
    for (const IoCall& call : TestIoCalls(IO_READ | IO_SEEK)) EXPECT_EQ(call.stream, 0);

    EXPECT_EQ(document.Close(), 0);
    const std::vector<IoCall> closes = TestIoCalls(IO_CLOSE);
    // A driver that took handle 0 for "nothing open" would skip the close and leave this list
    // empty. The assertion also guards the index below.
    ASSERT_EQ(closes.size(), 1u) << TestIoTrace();
    EXPECT_EQ(closes[0].stream, 0);
}

TEST(Document, SecondCloseClosesNothing) {
    LoadedDriver driver;
    const OneFile file = GoodBmp();
    TestDocument document(driver, file.Options());
    ASSERT_EQ(document.Open(), 0);
    EXPECT_EQ(document.Close(), 0);
    // The repeated close still reports success; the count below stays at 1 because no second close
    // reaches the table.
    EXPECT_EQ(document.Close(), 0);
    EXPECT_EQ(TestIo().closes, 1u) << TestIoTrace();
    EXPECT_TRUE(TestIoBalanced());
}

TEST(Document, CloseReleasesReadPagesStillOpen) {
    LoadedDriver driver;
    const OneFile file = GoodBmp();
    TestDocument document(driver, file.Options());
    ASSERT_EQ(document.Open(), 0);
    PageRecord* first = nullptr;
    PageRecord* second = nullptr;
    ASSERT_EQ(driver.PageOpen()(document.instance, &first, 0, KELBMP_PAGE_READ), 0);
    // Page numbers 0 and 1 both open here although the document counts one page, and the two
    // records have separate tag lists.
    ASSERT_EQ(driver.PageOpen()(document.instance, &second, 1, KELBMP_PAGE_READ), 0);
    EXPECT_NE(first, second);
    EXPECT_NE(driver.PageTags()(first), driver.PageTags()(second));

    // Neither page was closed by the test, so this call has to release both. The two pointers are
    // not used after it.
    EXPECT_EQ(document.Close(), 0);
    EXPECT_EQ(TestIo().closes, 1u);

    // The instance is whole again: the next document opens, and its page reads.
    ASSERT_EQ(document.Open(), 0) << TestIoTrace();
    PageRecord* page = nullptr;
    ASSERT_EQ(driver.PageOpen()(document.instance, &page, 0, KELBMP_PAGE_READ), 0);
    // Reads in steps of 1000 bytes where other tests use 4096; the joined bytes must be the same
    // whatever the step.
    const PageBytes read = ReadWholePage(driver, document.instance, page, 1000);
    EXPECT_EQ(read.bytes, PixelBytes(file.bytes));
    EXPECT_EQ(read.ending, ERR_END_OF_PAGE);
    EXPECT_EQ(document.Close(), 0) << "the page left open goes with the document";
    EXPECT_TRUE(TestIoBalanced()) << TestIoTrace();
}

TEST(Document, FreeClosesTheOpenDocumentFirst) {
    LoadedDriver driver;
    const OneFile file = GoodBmp();
    TestDocument document(driver, file.Options());
    ASSERT_EQ(document.Open(), 0);
    PageRecord* page = nullptr;
    ASSERT_EQ(driver.PageOpen()(document.instance, &page, 0, KELBMP_PAGE_READ), 0);
    // Noted before the instance is freed: the result of the recorded open is the handle that the
    // final close must name.
    const int32_t stream = TestIoCalls(IO_OPEN).at(0).result;

    EXPECT_EQ(driver.Free()(document.instance), 0);
    // Keeps the destructor of TestDocument from freeing the instance a second time; it still frees
    // the list.
    document.instance = nullptr;
    ASSERT_FALSE(TestIo().calls.empty());
    // Being the last recorded call, the close shows that freeing the instance does not touch the
    // stream afterwards.
    EXPECT_EQ(TestIo().calls.back().slot, IO_CLOSE) << TestIoTrace();
    EXPECT_EQ(TestIo().calls.back().stream, stream);
    EXPECT_TRUE(TestIoBalanced());
}

// ---------------------------------------------------------------------------
// Streams the header reader refuses: its status, recorded, and the stream
// closed again.

std::string Patched32(std::string bytes, size_t at, uint32_t value) {
    // Stores the low byte first: 60 at offset 10 becomes 3C 00 00 00 in bytes 10 to 13, the pixel
    // data offset. The string is not grown, so it must already reach at + 4 bytes.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// One file the reader refuses. The content is a plain function pointer, so the rows' lambdas
// cannot capture, and the corpus is read when the test runs, not when the rows are registered.
struct RefusedCase {
    const char* name;
    std::string (*content)();
    int32_t status;
};

class RefusedStream : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedStream, StatusIsTheReadersAndTheStreamIsClosed) {
    const RefusedCase& c = GetParam();
    LoadedDriver driver;
    const OneFile file(L"refused.bmp", c.content());
    TestDocument document(driver, file.Options());

    EXPECT_EQ(document.Open(), c.status) << TestIoTrace();
    EXPECT_EQ(document.Error(), c.status);
    EXPECT_EQ(TestIo().opens, 1u);
    const std::vector<IoCall> closes = TestIoCalls(IO_CLOSE);
    ASSERT_EQ(closes.size(), 1u) << TestIoTrace();
    // Compares with the handle the open returned, so closing some other stream would not pass.
    EXPECT_EQ(closes[0].stream, TestIoCalls(IO_OPEN).at(0).result);
    // Options() put the tag in the list with value 0, so 0 here means that the failed open left it
    // alone.
    EXPECT_EQ(ValueOf(KeltListFindTag(document.options, TAG_FILE_FORMAT)), 0u)
        << "no format code for a refused stream";

    EXPECT_EQ(document.Close(), 0);
    EXPECT_EQ(TestIo().closes, 1u) << "nothing is left to close";
}

// The text is 38 bytes, enough for the 14-byte file header, but starts with "Th" and not "BM", so
// it is a bad format and not a short read. In the cut file, 100 bytes less 54 of headers leave 46,
// which is 11 whole entries of 4 bytes. Its offset is patched to 60, inside those 100 bytes, so
// the missing colours end the read and not an offset past the end.
INSTANTIATE_TEST_SUITE_P(
    Readers, RefusedStream,
    testing::Values(
        RefusedCase{"text", [] { return std::string("This file holds text, not a picture.\r\n"); },
                    ERR_BAD_FORMAT},
        RefusedCase{"empty", [] { return std::string(); }, ERR_SHORT_READ},
        RefusedCase{"colour_table_cut",
                    // 8 bits, 256 entries announced, the file ends after 11 of them
                    [] { return Patched32(CorpusBytes(L"g\\pal8.bmp").substr(0, 100), 10, 60); },
                    ERR_SHORT_READ},
        RefusedCase{"sixteen_bits", [] { return CorpusBytes(L"g\\rgb16.bmp"); },
                    ERR_BMP_BIT_DEPTH},
        RefusedCase{"one_bit_blue_green", [] { return CorpusBytes(L"g\\pal1bg.bmp"); },
                    ERR_BMP_COLOR_FORMAT}),
    [](const auto& info) { return Named(info.param.name); });

// ---------------------------------------------------------------------------
// The format code after a good open goes to the FileFormat tag that the list
// held when the instance was made, and nowhere else.

struct FormatCase {
    const char* name;
    bool tagAtCreation;  // FileFormat was in the list when KelBmpNew2 made the instance
    uint32_t before;
    uint32_t after;
};

class FormatCode : public testing::TestWithParam<FormatCase> {};

// Builds its list by hand, since the moment at which the FileFormat tag joins it is what the rows
// vary.
TEST_P(FormatCode, StoredOnlyInTheTagKnownAtCreation) {
    const FormatCase& c = GetParam();
    LoadedDriver driver;
    const OneFile file = GoodBmp();
    KeltList options = nullptr;
    KeltListCreate(&options);
    AddNameBytes(options, ToAnsi(file.path) + '\0');
    if (c.tagAtCreation) AddLongTag(options, TAG_FILE_FORMAT, c.before);
    // Leaves FileFormat out in both kinds of row: it is either in the list already, or must be
    // absent until the instance exists.
    AddOpenValues(options, {.omit = TAG_FILE_FORMAT});
    TestDocument document(driver, options);
    // The constructor above has already called KelBmpNew2, so this tag is new to the instance
    // although it joins the same list.
    if (!c.tagAtCreation) AddLongTag(options, TAG_FILE_FORMAT, c.before);

    ASSERT_EQ(document.Open(), 0) << TestIoTrace();
    EXPECT_EQ(ValueOf(KeltListFindTag(options, TAG_FILE_FORMAT)), c.after);
    // A late tag is still read by the open, though not written: in the last row 0x50000 reaches
    // the stream open and is still in the tag afterwards.
    EXPECT_EQ(TestIoCalls(IO_OPEN).at(0).second, c.before) << "open gets the value before";
}

INSTANTIATE_TEST_SUITE_P(
    Tags, FormatCode,
    testing::Values(FormatCase{"in_list_at_creation", true, 0, KEL_FORMAT_BMP},
                    FormatCase{"in_list_at_creation_other_code", true, 0x50000, KEL_FORMAT_BMP},
                    FormatCase{"added_after_creation", false, 0, 0},
                    FormatCase{"added_after_creation_other_code", false, 0x50000, 0x50000}),
    [](const auto& info) { return Named(info.param.name); });

// ---------------------------------------------------------------------------
// Page count and page check in each state of the instance.

enum DocumentState {
    // This state uses an instance from KelBmpNew, which takes no option list; the other states use
    // the one TestDocument made.
    NO_DOCUMENT_NEW,
    NO_DOCUMENT_NEW2,
    OPEN_FOR_READING,
    CREATED,
    CLOSED_AFTER_CREATING,
};

struct CountCase {
    const char* name;
    DocumentState state;
    int32_t pages;
};

class PageCount : public testing::TestWithParam<CountCase> {};

TEST_P(PageCount, CheckAnswersAsCountForAnyPageNumber) {
    const CountCase& c = GetParam();
    LoadedDriver driver;
    const OneFile file = GoodBmp();
    // The whole "or" expression is the condition, so both states that create a document get the
    // creating mode and the rest get 0.
    const uint32_t mode = c.state == CREATED || c.state == CLOSED_AFTER_CREATING ? 0x30000 : 0;
    TestDocument document(driver, file.Options({.fileFormat = KEL_FORMAT_BMP, .openMode = mode}));
    DriverInstance* fromNew = nullptr;
    DriverInstance* instance = document.instance;
    if (c.state == NO_DOCUMENT_NEW) {
        ASSERT_EQ(driver.New()(&fromNew), 0);
        // The document's own instance stays alive beside this one and is freed by its destructor;
        // fromNew is freed at the end of the test.
        instance = fromNew;
    }
    if (c.state == OPEN_FOR_READING || c.state == CREATED || c.state == CLOSED_AFTER_CREATING) {
        ASSERT_EQ(document.Open(), 0) << TestIoTrace();
    }
    if (c.state == CLOSED_AFTER_CREATING) document.Close();

    EXPECT_EQ(driver.DocPageCount()(instance), c.pages);
    for (int32_t number : {0, 1, 2, 7, -1}) {
        EXPECT_EQ(driver.DocPageCheck()(instance, number, nullptr), c.pages) << number;
        // Starts at a value other than 1, so the check below proves that the call wrote the word.
        // It becomes 1 even in the states where the result is 0.
        int32_t word = 0x55;
        EXPECT_EQ(driver.DocPageCheck()(instance, number, &word), c.pages) << number;
        EXPECT_EQ(word, 1) << number;
    }
    if (fromNew) driver.Free()(fromNew);
}

// Closing does not bring back the count of a new instance: after creating and closing it is still
// 0, while an instance that never had a document answers 1.
INSTANTIATE_TEST_SUITE_P(
    States, PageCount,
    testing::Values(CountCase{"new_instance", NO_DOCUMENT_NEW, 1},
                    CountCase{"new2_instance", NO_DOCUMENT_NEW2, 1},
                    CountCase{"open_for_reading", OPEN_FOR_READING, 1},
                    CountCase{"created_page_unfinished", CREATED, 0},
                    CountCase{"closed_after_creating", CLOSED_AFTER_CREATING, 0}),
    [](const auto& info) { return Named(info.param.name); });

TEST(Document, PageMoveAndDeleteDoNothing) {
    LoadedDriver driver;
    const OneFile file = GoodBmp();
    TestDocument document(driver, file.Options());
    // Runs the same calls before and after the open, and leaves the document open for the checks
    // that follow the loop.
    for (bool open : {false, true}) {
        if (open) {
            ASSERT_EQ(document.Open(), 0);
        }
        EXPECT_EQ(driver.DocPageMove()(document.instance, 0, 1, 2), 0) << open;
        EXPECT_EQ(driver.DocPageMove()(document.instance, 0xFFFFFFFF, 7, 0x80000000), 0) << open;
        EXPECT_EQ(driver.DocPageDelete()(document.instance, 0, 1), 0) << open;
        EXPECT_EQ(driver.DocPageDelete()(document.instance, 0xFFFFFFFF, 0xFFFFFFFF), 0) << open;
        EXPECT_EQ(document.Error(), 0) << open;
    }
    EXPECT_EQ(document.PageCount(), 1);
    // Taken after the loop, so the open's own stream calls are already counted and just the two
    // calls below could change the number.
    const size_t callsBefore = TestIo().calls.size();
    driver.DocPageMove()(document.instance, 0, 1, 2);
    driver.DocPageDelete()(document.instance, 0, 1);
    EXPECT_EQ(TestIo().calls.size(), callsBefore) << "the stream is not touched";

    // The document still reads in full.
    PageRecord* page = nullptr;
    ASSERT_EQ(driver.PageOpen()(document.instance, &page, 0, KELBMP_PAGE_READ), 0);
    EXPECT_EQ(ReadWholePage(driver, document.instance, page, 4096).bytes, PixelBytes(file.bytes));
    driver.PageClose()(page);
}

}  // namespace
