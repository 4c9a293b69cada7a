// Reading documents through a table that fails one call after another: every
// failure ends document open, page open or page reading with a status of its
// own, leaves no stream open, and leaves the instance able to read a good
// document next.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>

#include "driver/document_host.h"
#include "support/fault_runner.h"
#include "support/stored_document.h"
#include "tools/hostkit/text_conversion.h"

namespace {

struct FaultFile {
    const char* name;
    const wchar_t* corpus;
    Storage storage;  // read from the corpus file, or from a memory block of its bytes
};

// The header forms the reader walks differently: a long info header skipped
// byte by byte, no colour table, and 3-byte colour table entries; each from a
// file and from a "mem:" block.
const FaultFile kFiles[] = {
    {"pal8_header_124", L"g\\pal8v5.bmp", Storage::File},
    {"rgb24_header_40", L"g\\rgb24.bmp", Storage::File},
    {"pal8_core_header", L"g\\pal8os2.bmp", Storage::File},
    {"pal8_header_124_mem", L"g\\pal8v5.bmp", Storage::Memory},
    {"rgb24_header_40_mem", L"g\\rgb24.bmp", Storage::Memory},
    {"pal8_core_header_mem", L"g\\pal8os2.bmp", Storage::Memory},
};

const FaultCase kFaults[] = {
    {"read_fails_once", IO_READ, FAULT_STATUS, ERR_READ_FAILED, false},
    {"read_fails_from_nth", IO_READ, FAULT_STATUS, ERR_READ_FAILED, true},
    {"read_short_once", IO_READ, FAULT_SHORT_READ, 0, false},
    {"read_short_from_nth", IO_READ, FAULT_SHORT_READ, 0, true},
    {"seek_fails_once", IO_SEEK, FAULT_STATUS, ERR_INVALID_HANDLE, false},
    {"seek_fails_from_nth", IO_SEEK, FAULT_STATUS, ERR_INVALID_HANDLE, true},
    {"any_call_fails_once", IO_ANY, FAULT_STATUS, ERR_READ_FAILED, false},
    {"any_call_fails_from_nth", IO_ANY, FAULT_STATUS, ERR_READ_FAILED, true},
};

uint32_t Le(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// Width and height as the file's bitmap header states them.
std::pair<uint32_t, uint32_t> SizeOf(const std::string& file) {
    if (Le(file, 14, 4) == 12) return {Le(file, 18, 2), Le(file, 20, 2)};
    const int32_t height = static_cast<int32_t>(Le(file, 22, 4));
    return {Le(file, 18, 4), static_cast<uint32_t>(height < 0 ? -height : height)};
}

bool InjectedInto(IoSlotBit slot, int32_t origin = -1) {
    for (const IoCall& call : TestIo().calls)
        if (call.injected && call.slot == slot && (origin < 0 || call.origin == uint32_t(origin)))
            return true;
    return false;
}

std::string Statuses(const std::set<int32_t>& statuses) {
    std::string text;
    for (int32_t status : statuses) text += std::to_string(status) + " ";
    return text;
}

// Opens the document, checks the page's size tags, reads every byte of the
// page and closes it all again.
void ExpectGoodRead(const LoadedDriver& driver, const TestDocument& document,
                    const std::string& file) {
    ASSERT_EQ(document.Open(), 0) << TestIoTrace();
    PageRecord* page = nullptr;
    ASSERT_EQ(driver.PageOpen()(document.instance, &page, 0, KELBMP_PAGE_READ), 0);
    KeltList tags = driver.PageTags()(page);
    uint32_t width = 0, height = 0;
    KeltTagGetValue(KeltListFindTag(tags, TAG_IMAGE_WIDTH), &width);
    KeltTagGetValue(KeltListFindTag(tags, TAG_IMAGE_LENGTH), &height);
    EXPECT_EQ(std::make_pair(width, height), SizeOf(file));
    const PageBytes read = ReadWholePage(driver, document.instance, page, 1000);
    EXPECT_EQ(read.ending, ERR_END_OF_PAGE);
    EXPECT_TRUE(read.bytes == PixelBytes(file)) << read.bytes.size() << " bytes read";
    EXPECT_EQ(driver.PageClose()(page), 0);
    EXPECT_EQ(document.Close(), 0);
}

class FailingTable : public testing::TestWithParam<std::tuple<FaultFile, FaultCase>> {};

TEST_P(FailingTable, EveryFailureEndsCleanlyAndTheInstanceReadsOnAfterIt) {
    const FaultFile& source = std::get<0>(GetParam());
    const FaultCase& faultCase = std::get<1>(GetParam());
    LoadedDriver driver;
    const std::string file = ReadWholeFile(CorpusFile(source.corpus));
    ASSERT_GT(file.size(), 54u) << "KELBMP_CORPUS must name the BMP Suite folder";
    TempDir dir;
    std::wstring path = CorpusFile(source.corpus);
    if (source.storage == Storage::Memory) {
        path = StoredName(Storage::Memory, dir, L"fault/" + ToUtf16(source.name));
        ASSERT_TRUE(PutStored(Storage::Memory, path, file));
    }
    const std::string pixels = PixelBytes(file);

    FailEachCallInTurn(faultCase, [&](const FaultPlan& plan) {
        TestDocument document(driver, MakeOptions(ToAnsi(path)));
        TestIoFault(plan);

        std::set<int32_t> allowed = {ERR_SHORT_READ, ERR_SEEK_FAILED};
        const int32_t opened = document.Open();
        if (InjectedInto(IO_OPEN)) allowed.insert(plan.status);
        bool complete = false;
        if (opened != 0) {
            EXPECT_TRUE(allowed.count(opened)) << opened << " not in " << Statuses(allowed)
                                               << "\n" << TestIoTrace();
            EXPECT_EQ(document.Error(), opened);
        } else {
            PageRecord* page = nullptr;
            const int32_t pageOpened =
                driver.PageOpen()(document.instance, &page, 0, KELBMP_PAGE_READ);
            if (pageOpened != 0) {
                EXPECT_EQ(pageOpened, ERR_SEEK_FAILED) << TestIoTrace();
                EXPECT_EQ(document.Error(), pageOpened);
            } else {
                const PageBytes read = ReadWholePage(driver, document.instance, page, 1000);
                const std::set<int32_t> endings = {ERR_END_OF_PAGE, ERR_SHORT_READ,
                                                   ERR_SEEK_FAILED};
                EXPECT_TRUE(endings.count(read.ending))
                    << read.ending << " not in " << Statuses(endings) << "\n" << TestIoTrace();
                EXPECT_TRUE(read.bytes.size() <= pixels.size() &&
                            pixels.compare(0, read.bytes.size(), read.bytes) == 0)
                    << "the bytes delivered are the file's, in order\n" << TestIoTrace();
                complete = read.bytes == pixels;
                // The length measured at open is taken as it comes: when that
                // positioning fails, the page ends at once.
                if (read.ending == ERR_END_OF_PAGE && !complete) {
                    EXPECT_TRUE(InjectedInto(IO_SEEK, 2) && read.bytes.empty())
                        << "the page ended early\n" << TestIoTrace();
                }
                EXPECT_EQ(driver.PageClose()(page), 0);
            }
        }
        EXPECT_EQ(document.Close(), 0);
        EXPECT_TRUE(TestIoBalanced()) << TestIo().opens << " opened, " << TestIo().closes
                                      << " closed\n" << TestIoTrace();
        if (TestIo().injected == 0) {
            EXPECT_TRUE(complete) << "a run without faults reads the whole page";
        }

        // The same instance, its table no longer failing, reads the file in full.
        TestIoNoFaults();
        ExpectGoodRead(driver, document, file);
        EXPECT_TRUE(TestIoBalanced());
    });
    if (source.storage == Storage::Memory) RemoveStored(Storage::Memory, path);
}

INSTANTIATE_TEST_SUITE_P(Faults, FailingTable,
                         testing::Combine(testing::ValuesIn(kFiles), testing::ValuesIn(kFaults)),
                         (RowPairName<FaultFile, FaultCase>));

}  // namespace
