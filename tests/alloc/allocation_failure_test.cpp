// Allocation failures at every allocation, in the test builds of the driver
// and of the tag library that count their allocations and fail the Nth
// (this program runs from a folder that holds them as KELBMP.dll and
// keltiffn.dll). Each cycle of work is run with the failure one allocation
// later each time until none is made: every run ends with a listed status,
// recorded where the instance records failures, leaves nothing allocated in
// either library and no stream open, and the cycle then runs whole.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "support/process_state.h"
#include "support/document_fixture.h"
#include "support/named_rows.h"
#include "support/temp_dir.h"
#include "tools/hostkit/bmp_builder.h"
#include "tools/hostkit/status_text.h"

namespace {

using ::PrintTo;  // the rows' names, found for rows of this namespace

typedef void (*FailAtProc)(uint32_t nth);
typedef void (*CountsProc)(uint32_t* made, int32_t* held);

// The probe of one library, looked up by name.
struct Probe {
    FailAtProc failAt = nullptr;
    CountsProc counts = nullptr;

    explicit Probe(const char* module) {
        HMODULE library = GetModuleHandleA(module);
        failAt = reinterpret_cast<FailAtProc>(GetProcAddress(library, "AllocationProbeFailAt"));
        counts = reinterpret_cast<CountsProc>(GetProcAddress(library, "AllocationProbeCounts"));
    }
    uint32_t Made() const {
        uint32_t made = 0;
        int32_t held = 0;
        counts(&made, &held);
        return made;
    }
    int32_t Held() const {
        uint32_t made = 0;
        int32_t held = 0;
        counts(&made, &held);
        return held;
    }
};

// What a failed step may report: no memory (the driver's, mapped from the
// system's last error, or the tag library's), and what the tag library says
// when it was handed no tag, or what page open says when the tag library made
// none.
const std::set<int32_t> kListed = {ERR_NO_MEMORY, ERR_TOO_MANY_OPEN, ERR_INVALID_ARGUMENT, -1};

// One cycle of a host's work; returns the first failed step's status (and
// whether the instance recorded it), or 0 when every step succeeded.
struct Outcome {
    int32_t status = 0;
    bool recorded = true;  // recorded as the rules say: the instance's error code is the
                           // status, where there is an instance to record it in
    std::string step;
};

struct Context {
    const LoadedDriver& driver;
    std::wstring readable;  // a palette BMP to read
    std::wstring writable;  // a name to create
};

typedef Outcome (*Cycle)(const Context& context);

// A failed step; recorded says whether the instance's error code holds the
// status (a step without an instance records nothing and passes true).
Outcome Fail(const char* step, int32_t status, bool recorded = true) {
    return Outcome{status, recorded, step};
}

// Builds the option list before the sweep's failures matter to the driver:
// the list is the host's.
KeltList Options(const std::wstring& name, uint32_t format, uint32_t mode) {
    return OptionList(name, format, mode);
}

// Makes an instance on the host's list options, runs body(instance, fail)
// with fail(step, status) noting the first failed step, frees the instance
// and the list. A list that could not be built is the first failure.
template <typename Body>
Outcome OnInstance(const Context& c, KeltList options, Body body) {
    if (!options) return Fail("option list", ERR_NO_MEMORY);
    DriverInstance* instance = nullptr;
    const int32_t made = c.driver.New2()(&instance, options);
    if (made != 0) {
        KeltListFree(options);
        return Fail("KelBmpNew2", made);
    }
    Outcome outcome;
    auto fail = [&](const char* step, int32_t status) {
        if (outcome.status == 0) outcome = Fail(step, status, c.driver.Error()(instance) == status);
    };
    body(instance, fail, outcome);
    c.driver.Free()(instance);
    KeltListFree(options);
    return outcome;
}

Outcome NewAndFree(const Context& c) {
    DriverInstance* instance = nullptr;
    const int32_t status = c.driver.New()(&instance);
    if (status != 0) return Fail("KelBmpNew", status);
    c.driver.Free()(instance);
    return {};
}

// Reads the document: instance, document open, page open, the page's tags
// and the ColorMap's values, every byte, page close, document close.
Outcome ReadCycle(const Context& c) {
    return OnInstance(c, Options(c.readable, 0, 0), [&](DriverInstance* instance, auto& fail,
                                                       const Outcome& outcome) {
        int32_t status = c.driver.DocOpen()(instance);
        if (status != 0) return fail("KelBmpDocOpen", status);
        PageRecord* page = nullptr;
        if ((status = c.driver.PageOpen()(instance, &page, 0, KELBMP_PAGE_READ)) != 0) {
            fail("KelBmpPageOpen", status);
        } else {
            KeltList tags = c.driver.PageTags()(page);
            uint16_t entry = 0;
            status = c.driver.PageGetData()(page, KeltListFindTag(tags, TAG_COLOR_MAP), 0,
                                            KELT_SHORT, 1, &entry);
            if (status != 0) fail("KelBmpPageGetData", status);
            std::string bytes;
            const PageEnding end = ReadPageToEnd(c.driver, instance, page, 700, bytes);
            if (outcome.status == 0 && end.status != ERR_END_OF_PAGE)
                fail("KelBmpPageRead", end.status);
            c.driver.PageClose()(page);
        }
        c.driver.DocClose()(instance);
    });
}

// Writes a palette page: instance, document create, page open for writing,
// the tags, two writes, page close, then reads the page back.
Outcome WriteCycle(const Context& c) {
    DeleteFileW(c.writable.c_str());
    KeltList options =
        Options(c.writable, KEL_FORMAT_BMP, KEL_OPEN_ALLOW_CREATE | KEL_OPEN_NO_OPEN);
    return OnInstance(c, options, [&](DriverInstance* instance, auto& fail, Outcome& outcome) {
        int32_t status = c.driver.DocOpen()(instance);
        if (status != 0) return fail("KelBmpDocOpen (create)", status);
        PageRecord* page = nullptr;
        if ((status = c.driver.PageOpen()(instance, &page, 0, KELBMP_PAGE_WRITE)) != 0) {
            fail("KelBmpPageOpen (write)", status);
            c.driver.DocClose()(instance);
            return;
        }
        KeltList tags = c.driver.PageTags()(page);
        const uint32_t values[][2] = {{TAG_BITS_PER_SAMPLE, 8}, {TAG_SAMPLES_PER_PIXEL, 1},
                                      {TAG_PHOTOMETRIC, KEL_PHOTOMETRIC_BLACK_IS_ZERO},
                                      {TAG_IMAGE_WIDTH, 4}, {TAG_IMAGE_LENGTH, 2}};
        // The host's own settings can fail too, in the tag library: a host that
        // sees one fail writes nothing.
        for (const auto& [number, value] : values)
            if (outcome.status == 0 &&
                (status = KeltTagSetValue(KeltListFindTag(tags, number), value)) != 0)
                outcome = Fail("page tag", status);
        const uint32_t none[2] = {0, 0};
        for (uint32_t number : {TAG_X_RESOLUTION, TAG_Y_RESOLUTION})
            if (outcome.status == 0 &&
                (status = KeltTagSetValues(KeltListFindTag(tags, number), 0, KELT_RATIONAL, 1,
                                           none)) != 0)
                outcome = Fail("page tag", status);
        const char rows[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        for (int row = 0; row < 2 && outcome.status == 0; ++row)
            if (c.driver.PageWrite()(page, rows + 4 * row, 4) != 4)
                fail("KelBmpPageWrite", c.driver.Error()(instance));
        if ((status = c.driver.PageClose()(page)) != 0) {
            fail("KelBmpPageClose", status);
            c.driver.PageClose()(page);  // once more, as a host would
        }
        PageRecord* back = nullptr;
        if (outcome.status == 0) {
            if ((status = c.driver.PageOpen()(instance, &back, 0, KELBMP_PAGE_READ)) != 0)
                fail("KelBmpPageOpen (read back)", status);
            else
                c.driver.PageClose()(back);
        }
        c.driver.DocClose()(instance);
    });
}

struct CycleCase {
    const char* name;
    Cycle cycle;
    const char* library;  // whose allocations fail: "KELBMP.dll" or "keltiffn.dll"
};

const CycleCase kCycles[] = {
    {"instance_driver", NewAndFree, "KELBMP.dll"},
    {"instance_tag_library", NewAndFree, "keltiffn.dll"},
    {"read_driver", ReadCycle, "KELBMP.dll"},
    {"read_tag_library", ReadCycle, "keltiffn.dll"},
    {"write_driver", WriteCycle, "KELBMP.dll"},
    {"write_tag_library", WriteCycle, "keltiffn.dll"},
};

class AllocationFailures : public testing::TestWithParam<CycleCase> {};

TEST_P(AllocationFailures, EveryFailureEndsListedLeavesNothingAndTheCycleRunsAfter) {
    const CycleCase& c = GetParam();
    LoadedDriver driver;
    const Probe driverProbe("KELBMP.dll");
    const Probe tagProbe("keltiffn.dll");
    ASSERT_NE(driverProbe.failAt, nullptr) << "this folder's KELBMP.dll has no allocation probe";
    ASSERT_NE(tagProbe.failAt, nullptr) << "this folder's keltiffn.dll has no allocation probe";
    const Probe& failing = std::string(c.library) == "KELBMP.dll" ? driverProbe : tagProbe;

    TempDir dir;
    BmpImage image;
    image.width = 5;
    image.height = 3;
    image.bitCount = 8;
    image.palette = GreyPalette(256);
    const Context context{driver, dir.File(L"palette.bmp"), dir.File(L"written.bmp")};
    ASSERT_TRUE(WriteWholeFile(context.readable, image.Bytes()));
    ASSERT_EQ(c.cycle(context).status, 0) << "the cycle runs whole without failures";

    uint32_t nth = 1;
    for (;; ++nth) {
        ASSERT_LT(nth, 5000u) << "failures keep coming";
        SCOPED_TRACE("allocation " + std::to_string(nth) + " of " + c.library + " fails");
        const int32_t driverHeld = driverProbe.Held();
        const int32_t tagsHeld = tagProbe.Held();
        const DWORD handles = HandleCount();
        failing.failAt(nth);
        const Outcome outcome = c.cycle(context);
        const bool injected = failing.Made() >= nth;
        failing.failAt(0);
        if (outcome.status != 0) {
            EXPECT_TRUE(kListed.count(outcome.status))
                << outcome.step << ": " << StatusText(outcome.status);
            EXPECT_TRUE(outcome.recorded) << outcome.step << " did not record its failure";
        }
        EXPECT_EQ(driverProbe.Held(), driverHeld) << "the driver holds what it allocated";
        EXPECT_EQ(tagProbe.Held(), tagsHeld) << "the tag library holds what was allocated";
        EXPECT_EQ(HandleCount(), handles) << "a stream stayed open";
        EXPECT_EQ(c.cycle(context).status, 0) << "the cycle runs whole after the failure";
        if (!injected || HasFatalFailure()) break;
    }
    EXPECT_GT(nth, 2u) << "the cycle allocates";
}

INSTANTIATE_TEST_SUITE_P(Cycles, AllocationFailures, testing::ValuesIn(kCycles), RowName<CycleCase>);

}  // namespace
