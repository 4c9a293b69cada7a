// A host's mistakes, each row in a process of its own so that a crash fails
// the row instead of ending the run: writes through a page opened for
// reading, pages used after their document closed, a second document open,
// page opens after headers that could not be read back, and null where a
// host means none. Every row ends with the document's bytes as the row
// expects them, and with the file free: after KelBmpFree it opens unshared
// and can be deleted. The driver cannot guard a double close or a call
// after KelBmpFree, which stay the host's fault (the integrator's guide says
// so); no row makes them.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "driver/document_host.h"
#include "tools/hostkit/bmp_builder.h"

namespace {

constexpr wchar_t kRowVariable[] = L"KELBMP_MISUSE_ROW";

// What a row works on: a document in a folder of its own, and the bytes it
// must hold once the row has freed everything.
struct Scene {
    LoadedDriver& driver;
    TempDir dir;
    std::wstring path = dir.File(L"document.bmp");
    std::string expected;  // the document's bytes at the end

    explicit Scene(LoadedDriver& host) : driver(host) {}
    // Puts bytes at the document's name; the row expects them back unless it says otherwise.
    void Put(const std::string& bytes) {
        ASSERT_TRUE(WriteWholeFile(path, bytes));
        expected = bytes;
    }
    KeltList Options(uint32_t openMode) const {
        return MakeOptions(ToAnsi(path), {KEL_FORMAT_BMP, 0, 0, openMode});
    }
};

struct MisuseRow {
    const char* name;
    std::function<void(Scene&)> run;
};

void PrintTo(const MisuseRow& row, std::ostream* out) { *out << row.name; }

constexpr uint32_t kReadWrite = 2;  // OpenMode: read and write access, full sharing
constexpr uint32_t kCreate = KEL_OPEN_ALLOW_CREATE | KEL_OPEN_NO_OPEN;

const std::string kPixels = "0123456789abcdef";  // two rows of a 2 x 2 24-bit page

// The tags of a 2 x 2 24-bit page on a page opened for writing.
void SetRgb24(const LoadedDriver& driver, PageRecord* page) {
    KeltList tags = driver.PageTags()(page);
    const uint32_t values[][2] = {{TAG_BITS_PER_SAMPLE, 8}, {TAG_SAMPLES_PER_PIXEL, 3},
                                  {TAG_PHOTOMETRIC, KEL_PHOTOMETRIC_BGR},
                                  {TAG_IMAGE_WIDTH, 2}, {TAG_IMAGE_LENGTH, 2}};
    for (const auto& [number, value] : values)
        KeltTagSetValue(KeltListFindTag(tags, number), value);
}

// The file the page of SetRgb24 and kPixels gives, with its size field as
// the writer leaves it: the whole length once closed, the pixel data offset
// while the page is unfinished.
std::string Rgb24File(bool finished) {
    BmpImage image;
    image.pixels = kPixels;
    std::string bytes = image.Bytes();
    if (!finished) bytes.replace(2, 4, std::string("\x36\0\0\0", 4));
    return bytes;
}

// Creates the document and opens its page for writing.
PageRecord* OpenWritePage(const LoadedDriver& driver, TestDocument& document) {
    PageRecord* page = nullptr;
    EXPECT_EQ(document.Open(), 0) << TestIoTrace();
    EXPECT_EQ(driver.PageOpen()(document.instance, &page, 0, KELBMP_PAGE_WRITE), 0);
    return page;
}

// Creates the document, writes the 2 x 2 page and, when asked, closes it.
PageRecord* WriteRgb24(const LoadedDriver& driver, TestDocument& document, bool close) {
    PageRecord* page = OpenWritePage(driver, document);
    SetRgb24(driver, page);
    EXPECT_EQ(driver.PageWrite()(page, kPixels.data(), 16), 16);
    if (close) {
        EXPECT_EQ(driver.PageClose()(page), 0);
    }
    return page;
}

// Opens page 0 for reading and expects the 2 x 2 page and its bytes.
void ExpectRgb24Page(const LoadedDriver& driver, DriverInstance* instance) {
    PageRecord* page = nullptr;
    ASSERT_EQ(driver.PageOpen()(instance, &page, 0, KELBMP_PAGE_READ), 0) << TestIoTrace();
    KeltList tags = driver.PageTags()(page);
    EXPECT_EQ(TagValues(KeltListFindTag(tags, TAG_IMAGE_WIDTH)), std::vector<uint32_t>{2});
    EXPECT_EQ(TagValues(KeltListFindTag(tags, TAG_IMAGE_LENGTH)), std::vector<uint32_t>{2});
    EXPECT_EQ(TagValues(KeltListFindTag(tags, TAG_SAMPLES_PER_PIXEL)), std::vector<uint32_t>{3});
    EXPECT_EQ(TagValues(KeltListFindTag(tags, TAG_COMPRESSION)),
              std::vector<uint32_t>{KEL_COMPRESSION_NONE});
    EXPECT_EQ(ReadWholePage(driver, instance, page, 7).bytes, kPixels);
    EXPECT_EQ(driver.PageClose()(page), 0);
}

// A write through a page opened for reading: refused before any stream
// call, twice, and the page still reads every byte of the unchanged file.
std::function<void(Scene&)> WriteThroughReadPage(std::function<std::string()> file) {
    return [file](Scene& scene) {
        scene.Put(file());
        TestDocument document(scene.driver, scene.Options(kReadWrite));
        ASSERT_EQ(document.Open(), 0);
        PageRecord* page = nullptr;
        ASSERT_EQ(scene.driver.PageOpen()(document.instance, &page, 0, KELBMP_PAGE_READ), 0);
        const size_t callsBefore = TestIo().calls.size();
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_EQ(scene.driver.PageWrite()(page, kPixels.data(), 16), -1) << attempt;
            EXPECT_EQ(document.Error(), ERR_INVALID_ARGUMENT) << attempt;
        }
        EXPECT_EQ(TestIo().calls.size(), callsBefore) << "no stream call\n" << TestIoTrace();
        EXPECT_EQ(ReadWholePage(scene.driver, document.instance, page, 4096).bytes,
                  PixelBytes(scene.expected));
        EXPECT_EQ(scene.driver.PageClose()(page), 0);
    };
}

std::string Twenty8BitColours() {
    BmpImage image;
    image.width = 4;
    image.bitCount = 8;
    image.coloursUsed = 20;
    image.palette = GreyPalette(20);
    return image.Bytes();
}

// A page opened for writing whose document was closed: every later write
// and close is refused with ERR_INVALID_HANDLE and reaches no stream. The
// page stays the instance's until KelBmpFree.
void ExpectStalePageRefused(const LoadedDriver& driver, TestDocument& document,
                            PageRecord* page) {
    const size_t callsBefore = TestIo().calls.size();
    EXPECT_EQ(driver.PageWrite()(page, kPixels.data(), 16), -1);
    EXPECT_EQ(document.Error(), ERR_INVALID_HANDLE);
    EXPECT_EQ(driver.PageClose()(page), ERR_INVALID_HANDLE);
    EXPECT_EQ(driver.PageWrite()(page, kPixels.data(), 16), -1);
    EXPECT_EQ(driver.PageClose()(page), ERR_INVALID_HANDLE);
    EXPECT_EQ(TestIo().calls.size(), callsBefore) << "no stream call\n" << TestIoTrace();
}

const MisuseRow kRows[] = {
    // A write on a page opened for reading rewrote the headers from the
    // page's tags, byte 11 on, and then failed.
    {"write_through_read_page_pal8topdown", WriteThroughReadPage([] { return CorpusBytes(L"g\\pal8topdown.bmp"); })},
    {"write_through_read_page_pal8", WriteThroughReadPage([] { return CorpusBytes(L"g\\pal8.bmp"); })},
    {"write_through_read_page_rgb24", WriteThroughReadPage([] { return CorpusBytes(L"g\\rgb24.bmp"); })},
    {"write_through_read_page_pal4", WriteThroughReadPage([] { return CorpusBytes(L"g\\pal4.bmp"); })},
    {"write_through_read_page_20_colours", WriteThroughReadPage(Twenty8BitColours)},

    // The stream handle of a closed document went on to the built-in slots.
    {"written_page_after_its_document_closed", [](Scene& scene) {
         TestDocument document(scene.driver, scene.Options(kCreate));
         PageRecord* page = WriteRgb24(scene.driver, document, false);
         EXPECT_EQ(document.Close(), 0);
         ExpectStalePageRefused(scene.driver, document, page);
         scene.expected = Rgb24File(false);
     }},
    {"first_write_after_its_document_closed", [](Scene& scene) {
         TestDocument document(scene.driver, scene.Options(kCreate));
         PageRecord* page = OpenWritePage(scene.driver, document);
         SetRgb24(scene.driver, page);
         EXPECT_EQ(document.Close(), 0);
         ExpectStalePageRefused(scene.driver, document, page);
         scene.expected = "";
     }},
    // The page of an earlier document finds another open in its place.
    {"written_page_after_the_next_document_opened", [](Scene& scene) {
         TestDocument document(scene.driver, scene.Options(KEL_OPEN_ALLOW_CREATE));
         PageRecord* page = WriteRgb24(scene.driver, document, false);
         EXPECT_EQ(document.Close(), 0);
         ASSERT_EQ(document.Open(), 0) << "the unfinished file opens for reading";
         ExpectStalePageRefused(scene.driver, document, page);
         ExpectRgb24Page(scene.driver, document.instance);
         scene.expected = Rgb24File(false);
     }},

    // A second open kept the first stream open for good, or created the
    // written document again.
    {"second_open_while_reading", [](Scene& scene) {
         scene.Put(CorpusBytes(L"g\\rgb24.bmp"));
         TestDocument document(scene.driver, scene.Options(0));
         ASSERT_EQ(document.Open(), 0);
         EXPECT_EQ(document.Open(), ERR_TOO_MANY_OPEN);
         EXPECT_EQ(document.Error(), ERR_TOO_MANY_OPEN);
         EXPECT_EQ(TestIo().opens, 1u) << TestIoTrace();
         PageRecord* page = nullptr;
         ASSERT_EQ(scene.driver.PageOpen()(document.instance, &page, 0, KELBMP_PAGE_READ), 0);
         EXPECT_EQ(ReadWholePage(scene.driver, document.instance, page, 4096).bytes,
                   PixelBytes(scene.expected));
         EXPECT_EQ(scene.driver.PageClose()(page), 0);
         EXPECT_EQ(document.Close(), 0);
         EXPECT_TRUE(TestIoBalanced()) << TestIoTrace();
         EXPECT_EQ(document.Open(), 0) << "once closed, the instance opens a document again";
     }},
    {"second_open_of_a_created_document", [](Scene& scene) {
         TestDocument document(scene.driver, scene.Options(kCreate));
         WriteRgb24(scene.driver, document, true);
         EXPECT_EQ(document.Open(), ERR_TOO_MANY_OPEN);
         EXPECT_EQ(TestIo().creates, 1u) << TestIoTrace();
         ExpectRgb24Page(scene.driver, document.instance);
         scene.expected = Rgb24File(true);
     }},
    {"second_open_while_writing", [](Scene& scene) {
         TestDocument document(scene.driver, scene.Options(kCreate));
         PageRecord* page = WriteRgb24(scene.driver, document, false);
         EXPECT_EQ(document.Open(), ERR_TOO_MANY_OPEN);
         EXPECT_EQ(scene.driver.PageClose()(page), 0) << "the page goes on as if nothing happened";
         ExpectRgb24Page(scene.driver, document.instance);
         scene.expected = Rgb24File(true);
     }},

    // A read page opened on headers that were never read described the
    // writer's leftovers (ImageWidth 0, BitsPerSample 4, Compression 1)
    // and handed over the file header as pixels.
    {"read_page_of_a_page_never_finished", [](Scene& scene) {
         TestDocument document(scene.driver, scene.Options(kCreate));
         PageRecord* page = OpenWritePage(scene.driver, document);
         EXPECT_EQ(scene.driver.PageClose()(page), ERR_BAD_FORMAT) << "nothing to finish";
         PageRecord* again = nullptr;
         ASSERT_EQ(scene.driver.PageOpen()(document.instance, &again, 0, KELBMP_PAGE_WRITE), 0);
         PageRecord* read = nullptr;
         EXPECT_EQ(scene.driver.PageOpen()(document.instance, &read, 0, KELBMP_PAGE_READ),
                   ERR_NO_SUCH_PAGE);
         EXPECT_EQ(read, nullptr);
         scene.expected = "";
     }},
    {"page_open_after_a_failed_read_back", [](Scene& scene) {
         TestDocument document(scene.driver, scene.Options(kCreate));
         WriteRgb24(scene.driver, document, true);
         TestIoFault({IO_READ, 1, true, FAULT_STATUS, ERR_READ_FAILED});
         for (const uint32_t mode : {KELBMP_PAGE_READ, KELBMP_PAGE_READ, KELBMP_PAGE_WRITE}) {
             PageRecord* page = nullptr;
             EXPECT_EQ(scene.driver.PageOpen()(document.instance, &page, 0, mode), ERR_SHORT_READ)
                 << "mode " << mode;
             EXPECT_EQ(page, nullptr);
         }
         TestIoNoFaults();
         ExpectRgb24Page(scene.driver, document.instance);
         scene.expected = Rgb24File(true);
     }},

    // Null where a host means none: refused, and nothing recorded where
    // there is no instance to record it in.
    {"null_instance", [](Scene& scene) {
         scene.Put(CorpusBytes(L"g\\pal8.bmp"));
         const LoadedDriver& d = scene.driver;
         PageRecord* page = nullptr;
         KelIOFns table{};
         int32_t word = 5;
         char name[256];
         EXPECT_EQ(d.New()(nullptr), ERR_INVALID_ARGUMENT);
         EXPECT_EQ(d.New2()(nullptr, nullptr), ERR_INVALID_ARGUMENT);
         EXPECT_EQ(d.Free()(nullptr), 0) << "nothing to free";
         EXPECT_EQ(d.Error()(nullptr), ERR_INVALID_ARGUMENT);
         EXPECT_EQ(d.DocOpen()(nullptr), ERR_INVALID_ARGUMENT);
         EXPECT_EQ(d.DocClose()(nullptr), ERR_INVALID_ARGUMENT);
         EXPECT_EQ(d.DocTags()(nullptr), nullptr);
         EXPECT_EQ(d.DocPageCount()(nullptr), 0);
         EXPECT_EQ(d.DocPageCheck()(nullptr, 0, &word), 0);
         EXPECT_EQ(d.PageOpen()(nullptr, &page, 0, KELBMP_PAGE_READ), ERR_INVALID_ARGUMENT);
         EXPECT_EQ(page, nullptr);
         EXPECT_EQ(d.SetIOFns()(nullptr, &table), ERR_INVALID_ARGUMENT);
         EXPECT_EQ(d.At<KelBmpGetIOFnsProc>(KELBMP_SLOT_GET_IO_FNS)(nullptr, &table), ERR_INVALID_ARGUMENT);
         EXPECT_EQ(d.At<KelBmpGetIOFnsWProc>(KELBMP_SLOT_GET_IO_FNS_W)(nullptr, &table), ERR_INVALID_ARGUMENT);
         EXPECT_EQ(d.At<KelBmpGetNameProc>(KELBMP_SLOT_GET_NAME)(nullptr), ERR_INVALID_ARGUMENT);
         EXPECT_EQ(d.At<KelBmpGetNameProc>(KELBMP_SLOT_GET_NAME)(name), 0);
     }},
    {"null_page", [](Scene& scene) {
         scene.Put(CorpusBytes(L"g\\pal8.bmp"));
         TestDocument document(scene.driver, scene.Options(0));
         ASSERT_EQ(document.Open(), 0);
         const LoadedDriver& d = scene.driver;
         char buffer[16];
         KeltTag tag = KeltListFindTag(document.options, TAG_OPEN_MODE);
         EXPECT_EQ(d.PageRead()(nullptr, buffer, 16), -1);
         EXPECT_EQ(d.PageWrite()(nullptr, buffer, 16), -1);
         EXPECT_EQ(d.PageTags()(nullptr), nullptr);
         EXPECT_EQ(d.PageGetData()(nullptr, tag, 0, KELT_LONG, 1, buffer), ERR_INVALID_ARGUMENT);
         EXPECT_EQ(d.PageReset()(nullptr), ERR_INVALID_ARGUMENT);
         EXPECT_EQ(d.PageClose()(nullptr), ERR_INVALID_ARGUMENT);
         EXPECT_EQ(document.Error(), 0) << "no page, so no instance to record in";
     }},
    {"null_page_address_and_table", [](Scene& scene) {
         scene.Put(CorpusBytes(L"g\\pal8.bmp"));
         TestDocument document(scene.driver, scene.Options(kReadWrite));
         ASSERT_EQ(document.Open(), 0);
         const LoadedDriver& d = scene.driver;
         const size_t callsBefore = TestIo().calls.size();
         for (const uint32_t mode : {KELBMP_PAGE_READ, KELBMP_PAGE_WRITE}) {
             EXPECT_EQ(d.PageOpen()(document.instance, nullptr, 0, mode), ERR_INVALID_ARGUMENT);
             EXPECT_EQ(document.Error(), ERR_INVALID_ARGUMENT);
         }
         EXPECT_EQ(d.SetIOFns()(document.instance, nullptr), ERR_INVALID_ARGUMENT);
         EXPECT_EQ(d.At<KelBmpGetIOFnsProc>(KELBMP_SLOT_GET_IO_FNS)(document.instance, nullptr), ERR_INVALID_ARGUMENT);
         EXPECT_EQ(d.At<KelBmpGetIOFnsWProc>(KELBMP_SLOT_GET_IO_FNS_W)(document.instance, nullptr), ERR_INVALID_ARGUMENT);
         EXPECT_EQ(TestIo().calls.size(), callsBefore) << "no stream call\n" << TestIoTrace();
         // The document is as it was: its page reads in full through the same table.
         PageRecord* page = nullptr;
         ASSERT_EQ(d.PageOpen()(document.instance, &page, 0, KELBMP_PAGE_READ), 0);
         EXPECT_EQ(ReadWholePage(d, document.instance, page, 4096).bytes, PixelBytes(scene.expected));
         EXPECT_EQ(d.PageClose()(page), 0);
     }},
    {"null_buffers", [](Scene& scene) {
         scene.Put(CorpusBytes(L"g\\pal8.bmp"));
         const LoadedDriver& d = scene.driver;
         {
             TestDocument document(d, scene.Options(0));
             ASSERT_EQ(document.Open(), 0);
             PageRecord* page = nullptr;
             ASSERT_EQ(d.PageOpen()(document.instance, &page, 0, KELBMP_PAGE_READ), 0);
             KeltTag width = KeltListFindTag(d.PageTags()(page), TAG_IMAGE_WIDTH);
             EXPECT_EQ(d.PageRead()(page, nullptr, 16), -1);
             EXPECT_EQ(document.Error(), ERR_INVALID_ARGUMENT);
             EXPECT_EQ(d.PageRead()(page, nullptr, 0), 0) << "no byte asked, none needed";
             EXPECT_EQ(d.PageGetData()(page, width, 0, KELT_LONG, 1, nullptr), ERR_INVALID_ARGUMENT);
             EXPECT_EQ(ReadWholePage(d, document.instance, page, 4096).bytes,
                       PixelBytes(scene.expected)) << "the refused read moved nothing";
             EXPECT_EQ(d.PageClose()(page), 0);
         }
         TestDocument created(d, scene.Options(kCreate));
         PageRecord* page = WriteRgb24(d, created, false);
         const size_t callsBefore = TestIo().calls.size();
         EXPECT_EQ(d.PageWrite()(page, nullptr, 16), -1);
         EXPECT_EQ(created.Error(), ERR_INVALID_ARGUMENT);
         EXPECT_EQ(TestIo().calls.size(), callsBefore) << "no stream call\n" << TestIoTrace();
         EXPECT_EQ(d.PageClose()(page), 0);
         scene.expected = Rgb24File(true);
     }},
};

// The row a child process was started for, or empty in the parent.
std::wstring RowOfThisProcess() {
    wchar_t row[128] = {};
    GetEnvironmentVariableW(kRowVariable, row, 128);
    return row;
}

// Ends the child with the exception's code, without a debugger's report.
LONG WINAPI EndWithCode(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    std::fprintf(stderr, "exception 0x%08lX\n", static_cast<unsigned long>(code));
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_CONTINUE_SEARCH;
}

// Runs this program again for one row; returns its exit code, or
// WAIT_TIMEOUT when it did not end within a minute.
DWORD RunRowInAChild(const std::string& name) {
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    const std::wstring wide(name.begin(), name.end());
    std::wstring command = L"\"" + std::wstring(program) +
                           L"\" --gtest_brief=1 --gtest_filter=Rows/Misuse.HoldsInAProcessOfItsOwn/" + wide;
    SetEnvironmentVariableW(kRowVariable, wide.c_str());
    // The child writes its failures where the parent writes its own.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::fflush(stdout);
    PROCESS_INFORMATION child{};
    const BOOL started = CreateProcessW(program, command.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &child);
    SetEnvironmentVariableW(kRowVariable, nullptr);
    if (!started) return GetLastError();
    DWORD code = WAIT_TIMEOUT;
    if (WaitForSingleObject(child.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(child.hProcess, &code);
    else
        TerminateProcess(child.hProcess, WAIT_TIMEOUT);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return code;
}

class Misuse : public testing::TestWithParam<MisuseRow> {};

TEST_P(Misuse, HoldsInAProcessOfItsOwn) {
    const MisuseRow& row = GetParam();
    const std::wstring chosen = RowOfThisProcess();
    if (chosen.empty()) {
        const DWORD code = RunRowInAChild(row.name);
        EXPECT_EQ(code, 0u) << "the row's process ended with 0x" << std::hex << code
                            << (code >= 0xC0000000u ? " (a crash)" : "");
        return;
    }
    ASSERT_EQ(chosen, std::wstring(row.name, row.name + std::strlen(row.name)));
    SetUnhandledExceptionFilter(EndWithCode);
    LoadedDriver driver;
    Scene scene(driver);
    row.run(scene);
    if (HasFatalFailure()) return;
    // Everything the row made is freed: nothing holds the document any more.
    EXPECT_TRUE(ReadWholeFile(scene.path) == scene.expected)
        << "the document's bytes changed: " << ReadWholeFile(scene.path).size() << " bytes, "
        << scene.expected.size() << " expected";
    HANDLE unshared = CreateFileW(scene.path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(unshared, INVALID_HANDLE_VALUE) << "the document is still open somewhere";
    if (unshared != INVALID_HANDLE_VALUE) CloseHandle(unshared);
    EXPECT_TRUE(DeleteFileW(scene.path.c_str())) << "the document cannot be deleted";
}

INSTANTIATE_TEST_SUITE_P(Rows, Misuse, testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
