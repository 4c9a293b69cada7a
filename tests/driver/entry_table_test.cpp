// The entry table as a host receives it from the loaded KELBMP.dll.

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "kelbmp.h"
#include "tools/hostkit/loaded_driver.h"

namespace {

// Fetches the setup functions from the loaded DLL by name, lets them fill a table of entries, and
// compares the slots with the addresses that GetProcAddress gives for the same names. Tables are
// filled beforehand with this marker where a test must tell a written slot from one left alone.
// The marker is compared and not called. The order of kKelBmpSlotNames has to match the slot
// order, since one index serves both.
KelBmpEntry const kUntouched = reinterpret_cast<KelBmpEntry>(static_cast<uintptr_t>(0x5A5A5A5A));

// Pairs the count passed to the setup call with the number of leading slots it must fill; the two
// differ below 23 and above 26.
struct SlotCountCase {
    const char* name;
    int32_t slotCount;
    int32_t slotsWritten;
};

class SetupExSlots : public testing::TestWithParam<SlotCountCase> {};

TEST_P(SetupExSlots, WritesExactlyTheSlotsTheCountReaches) {
    LoadedDriver driver;
    auto setup = reinterpret_cast<KelIFSetupExProc>(GetProcAddress(driver.module, "KelIFSetupEx"));
    ASSERT_NE(setup, nullptr);

    // As long as the largest count in the rows, so even a setup call that filled all the slots
    // asked for would stay inside the table.
    std::vector<KelBmpEntry> table(100, kUntouched);
    uint32_t version = 0;
    EXPECT_EQ(setup(&version, table.data(), GetParam().slotCount), 0);
    EXPECT_EQ(version, KELBMP_DRIVER_VERSION);
    for (int32_t slot = 0; slot < 100; ++slot) {
        if (slot < GetParam().slotsWritten) {
            const FARPROC exported = GetProcAddress(driver.module, kKelBmpSlotNames[slot]);
            ASSERT_NE(exported, nullptr) << kKelBmpSlotNames[slot];
            EXPECT_EQ(reinterpret_cast<void*>(table[slot]), reinterpret_cast<void*>(exported))
                << "slot " << slot << " " << kKelBmpSlotNames[slot];
        } else {
            EXPECT_EQ(table[slot], kUntouched) << "slot " << slot;
        }
    }
}

// Counts below 23 still fill 23 slots, so a host's table needs that much room even when it passes
// 0 or -5. From 23 to 26 the count is followed exactly, and 100 stops at 26.
INSTANTIATE_TEST_SUITE_P(Counts, SetupExSlots,
                         testing::Values(SlotCountCase{"count_23", 23, 23},
                                         SlotCountCase{"count_0", 0, 23},
                                         SlotCountCase{"count_minus_5", -5, 23},
                                         SlotCountCase{"count_24", 24, 24},
                                         SlotCountCase{"count_25", 25, 25},
                                         SlotCountCase{"count_26", 26, 26},
                                         SlotCountCase{"count_100", 100, 26}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Setup, BasicSetupFillsTheBasicTableAndTheVersion) {
    LoadedDriver driver;
    auto setup = reinterpret_cast<KelIFSetupProc>(GetProcAddress(driver.module, "KelIFSetup"));
    ASSERT_NE(setup, nullptr);
    // This setup call takes no count, so the table must have room for the basic slots and one
    // more, which is checked for the marker.
    std::vector<KelBmpEntry> table(30, kUntouched);
    uint32_t version = 0;
    EXPECT_EQ(setup(&version, table.data()), 0);
    EXPECT_EQ(version, 77u);
    for (int32_t slot = 0; slot < KELBMP_BASIC_SLOTS; ++slot)
        EXPECT_EQ(reinterpret_cast<void*>(table[slot]),
                  reinterpret_cast<void*>(GetProcAddress(driver.module, kKelBmpSlotNames[slot])));
    EXPECT_EQ(table[KELBMP_BASIC_SLOTS], kUntouched);
}

TEST(Setup, BothSetIOFnsNamesAreOneFunction) {
    LoadedDriver driver;
    auto setup = reinterpret_cast<KelIFSetupExProc>(GetProcAddress(driver.module, "KelIFSetupEx"));
    KelBmpEntry table[KELBMP_SLOT_COUNT] = {};
    uint32_t version = 0;
    setup(&version, table, KELBMP_SLOT_COUNT);
    EXPECT_EQ(table[KELBMP_SLOT_SET_IO_FNS], table[KELBMP_SLOT_SET_IO_FNS_W]);
    // The two exported names must also resolve to one address, so a host that looks the function
    // up by name gets what the table holders get.
    EXPECT_EQ(GetProcAddress(driver.module, "KelBmpSetIOFns"),
              GetProcAddress(driver.module, "KelBmpSetIOFnsW"));
}

}  // namespace
