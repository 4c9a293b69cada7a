// Driver instances through the entry table of the loaded DLL: their option
// lists, their ownership, and the exchange of I/O function tables.

#include <windows.h>
// after windows.h, which it needs
#include <psapi.h>

#include <gtest/gtest.h>

#include <cstring>

#include "standins/keltiffn/keltiffn.h"
#include "support/temp_dir.h"
#include "tools/hostkit/loaded_driver.h"
#include "tools/hostkit/text_conversion.h"

namespace {

// Takes driver instances through New or New2, the option list, the I/O table getters and setters,
// and Free. Each entry comes from LoadedDriver as a function pointer and is then called, hence the
// double parentheses in driver.New()(&instance). Instances from New own their list, while a list
// handed to New2 stays with the host. ValueOf starts from 0xDEADBEEF, so a read that writes
// nothing does not look like a stored value.
uint32_t ValueOf(KeltTag tag) {
    uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(KeltTagGetValue(tag, &value), 0);
    return value;
}

TEST(Instance, NewMakesItsOwnOptionListWithFileNameAndOpenMode) {
    LoadedDriver driver;
    DriverInstance* instance = nullptr;
    ASSERT_EQ(driver.New()(&instance), 0);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(driver.Error()(instance), 0);

    // The list belongs to the instance here, so the test does not free it; Free at the end has to.
    KeltList options = driver.DocTags()(instance);
    ASSERT_EQ(KeltListGetCount(options), 2);
    KeltTag fileName = KeltListGetTag(options, 0);
    KeltTag openMode = KeltListGetTag(options, 1);
    // Looking the tags up must give the handles found at positions 0 and 1, which fixes the order
    // as well as the presence.
    EXPECT_EQ(KeltListFindTag(options, TAG_FILE_NAME), fileName);
    EXPECT_EQ(KeltListFindTag(options, TAG_OPEN_MODE), openMode);

    // Starts at 99 so that the 0 expected below must have been written by the call.
    uint32_t count = 99;
    ASSERT_EQ(KeltTagGetCount(fileName, &count), 0);
    EXPECT_EQ(count, 0u) << "FileName is made without a value";
    char text = 'x';
    EXPECT_EQ(KeltTagGetValues(fileName, 0, KELT_ASCII, 1, &text), 0) << "FileName is ASCII";
    EXPECT_EQ(ValueOf(openMode), 2u);
    EXPECT_EQ(driver.DocTags()(instance), options) << "the same list on every call";
    EXPECT_EQ(driver.Free()(instance), 0);
}

TEST(Instance, HostListOutlivesTheInstanceMadeOnIt) {
    LoadedDriver driver;
    KeltList options = nullptr;
    ASSERT_EQ(KeltListCreate(&options), 0);
    KeltTag format = KeltTagCreate(TAG_FILE_FORMAT, KELT_LONG, 0);
    ASSERT_EQ(KeltListAddTag(options, format), 0);
    KeltTagSetValue(format, 1234);

    DriverInstance* instance = nullptr;
    ASSERT_EQ(driver.New2()(&instance, options), 0);
    EXPECT_EQ(driver.DocTags()(instance), options);
    EXPECT_EQ(driver.Error()(instance), 0);
    EXPECT_EQ(driver.Free()(instance), 0);

    // Used after Free on purpose: the list must still be alive, and a count of 1 shows that the
    // instance left no tag of its own in it.
    EXPECT_EQ(KeltListGetCount(options), 1);
    EXPECT_EQ(KeltListFindTag(options, TAG_FILE_FORMAT), format);
    EXPECT_EQ(ValueOf(format), 1234u);
    EXPECT_EQ(KeltListFree(options), 0);
}

// An empty list is enough to make an instance; a missing tag is only reported when the document is
// opened.
TEST(Instance, ListWithoutFileFormatIsAccepted) {
    LoadedDriver driver;
    KeltList options = nullptr;
    ASSERT_EQ(KeltListCreate(&options), 0);
    DriverInstance* instance = nullptr;
    EXPECT_EQ(driver.New2()(&instance, options), 0);
    driver.Free()(instance);
    KeltListFree(options);
}

// PagefileUsage is the memory the process has committed, so heap growth shows even when the pages
// are not resident.
SIZE_T PrivateBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PagefileUsage;
}

TEST(Instance, FreeReleasesEverythingNewMade) {
    LoadedDriver driver;
    auto cycle = [&] {
        for (int i = 0; i < 20000; ++i) {
            DriverInstance* instance = nullptr;
            // ASSERT_EQ returns without a value, so the lambda has to return void.
            ASSERT_EQ(driver.New()(&instance), 0);
            driver.Free()(instance);
        }
    };
    cycle();  // let the heaps reach their working size
    const SIZE_T before = PrivateBytes();
    cycle();
    // Over 20000 cycles the 1 MiB allowance comes to about 52 bytes per instance, so a larger
    // steady leak goes over it.
    EXPECT_LT(PrivateBytes(), before + 1024 * 1024) << "instances or their lists leak";
}

// Compares the whole record, reserved words included, so a field lost or altered on the way is
// noticed.
bool SameBytes(const KelIOFns& a, const KelIOFns& b) {
    return std::memcmp(&a, &b, sizeof(KelIOFns)) == 0;
}

TEST(IOTableExchange, NewInstanceAnswersWideAndNarrowBuiltInTables) {
    LoadedDriver driver;
    DriverInstance* instance = nullptr;
    ASSERT_EQ(driver.New()(&instance), 0);
    KelIOFns wide, narrow;
    // Filled with 0xCC so that a field the getter leaves unwritten cannot pass the zero checks
    // below.
    std::memset(&wide, 0xCC, sizeof wide);
    std::memset(&narrow, 0xCC, sizeof narrow);
    EXPECT_EQ(driver.GetIOFnsW()(instance, &wide), 0);
    EXPECT_EQ(driver.GetIOFns()(instance, &narrow), 0);

    EXPECT_EQ(wide.version, KEL_IO_WIDE);
    EXPECT_EQ(narrow.version, KEL_IO_NARROW);
    for (const KelIOFns* table : {&wide, &narrow}) {
        EXPECT_EQ(table->unused, 0);
        EXPECT_EQ(table->extra, 0u);
        for (uint32_t word : table->reserved) EXPECT_EQ(word, 0u);
        // The slots have different function types; the casts to void* let one loop check them
        // together.
        for (void* slot : {(void*)table->create, (void*)table->remove, (void*)table->open,
                           (void*)table->close, (void*)table->write, (void*)table->read,
                           (void*)table->seek})
            EXPECT_NE(slot, nullptr);
    }
    // Only create, remove and open take a name, so only they differ between the two forms; the
    // rest work on a stream and are shared.
    EXPECT_NE((void*)wide.create, (void*)narrow.create);
    EXPECT_NE((void*)wide.remove, (void*)narrow.remove);
    EXPECT_NE((void*)wide.open, (void*)narrow.open);
    EXPECT_EQ(wide.close, narrow.close);
    EXPECT_EQ(wide.write, narrow.write);
    EXPECT_EQ(wide.read, narrow.read);
    EXPECT_EQ(wide.seek, narrow.seek);

    // Each form takes names in its own form.
    TempDir dir;
    const std::wstring path = dir.File(L"forms.bin");
    ASSERT_TRUE(WriteWholeFile(path, "abc"));
    const int32_t wideStream = wide.open(path.c_str(), 0, 0, nullptr, 0);
    ASSERT_GT(wideStream, 0);
    EXPECT_EQ(wide.close(wideStream), 0);
    // The string from ToAnsi lives until the end of the full expression, long enough for the call.
    const int32_t narrowStream = narrow.open(ToAnsi(path).c_str(), 0, 0, nullptr, 0);
    ASSERT_GT(narrowStream, 0);
    EXPECT_EQ(narrow.close(narrowStream), 0);
    driver.Free()(instance);
}

TEST(IOTableExchange, HostTableComesBackByteForByteFromBothGetters) {
    LoadedDriver driver;
    const KelIOFns builtIn = driver.BuiltInWide();
    // Starts from the built-in table so the slots hold real functions; every other field then gets
    // a value that differs from its neighbours, so a swap would show.
    KelIOFns host = builtIn;
    host.version = KEL_IO_NARROW;
    host.unused = 0x1234;
    host.reserved[0] = 11;
    host.reserved[1] = 22;
    host.reserved[2] = 33;
    host.reserved[3] = 44;
    host.extra = 0xFEEDFACE;

    for (KelBmpSetIOFnsProc set : {driver.SetIOFns(), driver.SetIOFnsW()}) {
        DriverInstance* instance = nullptr;
        // A new instance for each setter, so the second pass cannot read back what the first one
        // stored.
        ASSERT_EQ(driver.New()(&instance), 0);
        EXPECT_EQ(set(instance, &host), 0);
        KelIOFns viaNarrow{}, viaWide{};
        driver.GetIOFns()(instance, &viaNarrow);
        driver.GetIOFnsW()(instance, &viaWide);
        EXPECT_TRUE(SameBytes(viaNarrow, host));
        EXPECT_TRUE(SameBytes(viaWide, host));
        driver.Free()(instance);
    }
}

TEST(IOTableExchange, BuiltInWideTableSetByTheHostStaysWide) {
    LoadedDriver driver;
    DriverInstance* instance = nullptr;
    ASSERT_EQ(driver.New()(&instance), 0);
    KelIOFns wide{};
    driver.GetIOFnsW()(instance, &wide);
    ASSERT_EQ(driver.SetIOFnsW()(instance, &wide), 0);
    KelIOFns answer{};
    // Asks through the narrow getter, which on a new instance answers with the narrow table; after
    // the set it must give the wide one unchanged.
    driver.GetIOFns()(instance, &answer);
    EXPECT_TRUE(SameBytes(answer, wide)) << "a table the host set counts as the host's";
    EXPECT_EQ(answer.version, KEL_IO_WIDE);
    driver.Free()(instance);
}

TEST(IOTableExchange, LaterChangesToTheHostRecordDoNotReachTheInstance) {
    LoadedDriver driver;
    DriverInstance* instance = nullptr;
    ASSERT_EQ(driver.New()(&instance), 0);
    KelIOFns host = driver.BuiltInWide();
    host.extra = 1;
    driver.SetIOFns()(instance, &host);
    // Changed after the set: an answer of 2 would mean the instance kept a pointer to the host's
    // record instead of a copy.
    host.extra = 2;
    KelIOFns answer{};
    driver.GetIOFnsW()(instance, &answer);
    EXPECT_EQ(answer.extra, 1u);
    driver.Free()(instance);
}

}  // namespace
