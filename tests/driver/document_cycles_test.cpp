// Many cycles of document open, page reading and close through the built-in
// table leave no memory or file handles behind, whichever way a cycle ends:
// page closed, pages left to document close, file refused, file missing, or
// a written page whose close was refused, given up and left to KelBmpFree.

#include <windows.h>
// after windows.h, which it needs
#include <psapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process_state.h"
#include "driver/document_host.h"

namespace {

enum CycleKind {
    PAGE_CLOSED,
    PAGES_LEFT_TO_DOCUMENT_CLOSE,
    REFUSED_BY_READER,
    MISSING_FILE,
    WRITTEN_PAGE_GIVEN_UP,
};

struct CycleCase {
    const char* name;
    CycleKind kind;
    bool reuseInstance;  // one instance for every cycle, not a new one each time
};

// Memory the process has committed, in bytes, whether or not it is in RAM at the moment, so
// trimming of the working set doesn't disturb the comparison.
SIZE_T PagefileUsage() {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PagefileUsage;
}

class Cycles : public testing::TestWithParam<CycleCase> {};

TEST_P(Cycles, LeaveNoMemoryOrHandlesBehind) {
    const CycleCase& c = GetParam();
    LoadedDriver driver;
    const wchar_t* source = c.kind == REFUSED_BY_READER ? L"g\\rgb16.bmp" : L"g\\pal8v5.bmp";
    std::wstring path = CorpusFile(source);
    if (c.kind == MISSING_FILE) path += L".missing";
    const TempDir dir;
    const bool writing = c.kind == WRITTEN_PAGE_GIVEN_UP;
    if (writing) path = dir.File(L"given-up.bmp");
    KeltList options = writing ? MakeOptions(ToAnsi(path), {KEL_FORMAT_BMP, 0, 0,
                                                            KEL_OPEN_ALLOW_CREATE | KEL_OPEN_NO_OPEN})
                               : MakeOptions(ToAnsi(path));
    DriverInstance* shared = nullptr;
    if (c.reuseInstance) {
        ASSERT_EQ(driver.New2()(&shared, options), 0);
    }

    auto cycle = [&](int count) {
        for (int i = 0; i < count; ++i) {
            DriverInstance* instance = shared;
            if (!instance) {
                ASSERT_EQ(driver.New2()(&instance, options), 0);
            }
            const int32_t opened = driver.DocOpen()(instance);
            if (c.kind == REFUSED_BY_READER || c.kind == MISSING_FILE) {
                ASSERT_LT(opened, 0);
            } else if (writing) {
                ASSERT_EQ(opened, 0);
                PageRecord* page = nullptr;
                ASSERT_EQ(driver.PageOpen()(instance, &page, 0, KELBMP_PAGE_WRITE), 0);
                ASSERT_EQ(driver.PageClose()(page), ERR_BAD_FORMAT);  // nothing to finish
            } else {
                ASSERT_EQ(opened, 0);
                PageRecord* page = nullptr;
                PageRecord* other = nullptr;
                ASSERT_EQ(driver.PageOpen()(instance, &page, 0, KELBMP_PAGE_READ), 0);
                const PageEnding end = ReadPageChunks(driver, instance, page, 1000,
                                                      [](const uint8_t*, uint32_t) {});
                ASSERT_EQ(end.status, ERR_END_OF_PAGE);
                if (c.kind == PAGE_CLOSED)
                    driver.PageClose()(page);
                else
                    ASSERT_EQ(driver.PageOpen()(instance, &other, 1, KELBMP_PAGE_READ), 0);
            }
            driver.DocClose()(instance);
            if (!shared) driver.Free()(instance);
        }
    };
    cycle(300);  // let the heaps reach their working size
    const SIZE_T memoryBefore = PagefileUsage();
    const DWORD handlesBefore = HandleCount();
    cycle(2000);
    EXPECT_LT(PagefileUsage(), memoryBefore + 128 * 1024) << "records, tags or streams leak";
    EXPECT_LT(HandleCount(), handlesBefore + 16) << "file handles leak";

    if (shared) driver.Free()(shared);
    KeltListFree(options);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Cycles,
    testing::Values(CycleCase{"page_closed", PAGE_CLOSED, false},
                    CycleCase{"page_closed_one_instance", PAGE_CLOSED, true},
                    CycleCase{"pages_left_to_document_close", PAGES_LEFT_TO_DOCUMENT_CLOSE, false},
                    CycleCase{"refused_by_reader", REFUSED_BY_READER, false},
                    CycleCase{"refused_by_reader_one_instance", REFUSED_BY_READER, true},
                    CycleCase{"missing_file", MISSING_FILE, false},
                    CycleCase{"written_page_given_up", WRITTEN_PAGE_GIVEN_UP, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
