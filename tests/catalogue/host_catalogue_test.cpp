// The stand-in tag library's catalogue services on their own, with
// descriptors and a preset callback of the test's: entries numbered over
// several descriptors, names and choices in both text forms, the callback's
// part, and every refusal leaving the caller's records unwritten.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "standins/keltiffn/keltiffn.h"

#include "support/named_rows.h"

namespace {

using ::testing::TestWithParam;
using ::testing::Values;

// Status for something wrong in what the caller passes: a null address, a reserved word that isn't
// 0, a count outside its range, an entry past the last, or a wide form other than 1.
constexpr int32_t kInvalidArgument = -4501;
// Status for an amount that doesn't fit: more than 65535 entries, a name longer than its buffer,
// or more presets than the list holds.
constexpr int32_t kTagValue = -4459;

// The services take addresses as 32-bit words, so this works only where a pointer fits in 32 bits;
// a wider one would lose its upper half. A null pointer becomes 0, the same word the tests pass
// for "not wanted".
uint32_t Word(const void* address) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
}

// Two formats: Alpha with sub-formats One (1 compression) and Two (3), Beta
// with Three (1): five entries.
std::vector<KelFormatDescriptor> Formats() {
    // Each call builds a fresh pair, so a row that changes its copy can't affect the next row.
    // Slots beyond the ones filled here stay zero, with null names.
    std::vector<KelFormatDescriptor> formats(2);
    KelFormatDescriptor& alpha = formats[0];
    // The name holds a second string after its first NUL. Entry names use only the first part, so
    // entry 0 reads "Alpha (*.a) - One - Plain".
    alpha = KelFormatDescriptor{0xFFFF0001, 30, "Alpha (*.a)\0*.a\0", 0x10000, 1, 0, 2, {}};
    // The leading 1 comes back as word 4 of an entry's choice and the 11 as word 5; Two has 0 and
    // 22 there, so a mixed-up sub-format shows.
    alpha.subFormats[0] = KelSubFormatRecord{1, "One", 11, 1, {{"Plain", 1}}};
    // The three codes are 1, 2 and 3 at positions 0, 1 and 2. Position and code never agree, so a
    // choice that swaps words 3 and 6 fails the comparison.
    alpha.subFormats[1] =
        KelSubFormatRecord{0, "Two", 22, 3, {{"Plain", 1}, {"Packed", 2}, {"Dense", 3}}};
    KelFormatDescriptor& beta = formats[1];
    beta = KelFormatDescriptor{0, 0, "Beta", 0x20000, 0, 0, 1, {}};
    // Entry 4 in the numbering, after Alpha's 1 + 3 entries, yet its sub-format and compression
    // positions start again at 0.
    beta.subFormats[0] = KelSubFormatRecord{1, "Three", 33, 1, {{"Raw", 9}}};
    return formats;
}

// ---- Counting ----------------------------------------------------------------

struct CountRow {
    const char* name;
    // Applied to the row's own copy of Formats() before the call. The lambdas in the rows capture
    // nothing, which is what lets them convert to this plain pointer.
    void (*change)(std::vector<KelFormatDescriptor>&);  // null: as made
    uint32_t descriptorCount;
    // Passes null in place of the array. That is accepted with a descriptor count of 0 and refused
    // with a count of 1.
    bool nullDescriptors;
    int32_t status;
    uint16_t count;  // stored on success
};

class Counting : public TestWithParam<CountRow> {};

// The count is the sum of the compression counts over the sub-formats in use: 1 + 3 for Alpha and
// 1 for Beta give 5, and Alpha alone gives 4.
TEST_P(Counting, CountsEveryEntryOrRefusesWithoutStoring) {
    const CountRow& row = GetParam();
    std::vector<KelFormatDescriptor> formats = Formats();
    if (row.change) row.change(formats);
    // A value that no row expects, so a service that stores anything before it refuses, even 0, is
    // caught by the last check.
    uint16_t count = 0x7777;
    EXPECT_EQ(KeltFormatGetCount(0, 0, &count, row.descriptorCount,
                                 row.nullDescriptors ? nullptr : formats.data()),
              row.status);
    EXPECT_EQ(count, row.status == 0 ? row.count : 0x7777);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, Counting,
    Values(
        CountRow{"BothFormats", nullptr, 2, false, 0, 5},
        CountRow{"FirstFormatOnly", nullptr, 1, false, 0, 4},
        CountRow{"NoDescriptors", nullptr, 0, true, 0, 0},
        CountRow{"NullDescriptors", nullptr, 1, true, kInvalidArgument, 0},
        CountRow{"NoSubFormatsIsNoEntries",
                 [](std::vector<KelFormatDescriptor>& f) { f[1].subFormatCount = 0; }, 2, false, 0,
                 4},
        CountRow{"SeventeenSubFormats",
                 [](std::vector<KelFormatDescriptor>& f) { f[1].subFormatCount = 17; }, 2, false,
                 kInvalidArgument, 0},
        CountRow{"SubFormatWithoutCompressions",
                 [](std::vector<KelFormatDescriptor>& f) { f[0].subFormats[1].compressionCount = 0; },
                 2, false, kInvalidArgument, 0},
        CountRow{"SeventeenCompressions",
                 [](std::vector<KelFormatDescriptor>& f) { f[0].subFormats[1].compressionCount = 17; },
                 2, false, kInvalidArgument, 0},
        CountRow{"NullFormatName",
                 [](std::vector<KelFormatDescriptor>& f) { f[1].formatName = nullptr; }, 2, false,
                 kInvalidArgument, 0},
        CountRow{"NullSubFormatName",
                 [](std::vector<KelFormatDescriptor>& f) { f[1].subFormats[0].name = nullptr; }, 2,
                 false, kInvalidArgument, 0},
        CountRow{"NullCompressionName",
                 [](std::vector<KelFormatDescriptor>& f) {
                     // Dense is the last of Two's three compressions, so the check has to reach
                     // the end of the used entries and not stop at the first.
                     f[0].subFormats[1].compressions[2].name = nullptr;
                 },
                 2, false, kInvalidArgument, 0},
        // Records and compressions past their counts are never looked at.
        CountRow{"RecordsPastTheCountAreNotRead",
                 [](std::vector<KelFormatDescriptor>& f) {
                     // Beta uses one sub-format, so this is the first unused record; its 99 would
                     // be refused if it were read.
                     f[1].subFormats[1].compressionCount = 99;
                     // One uses a single compression, which makes position 1 the first unused one.
                     f[0].subFormats[0].compressions[1].name = nullptr;
                 },
                 2, false, 0, 5}),
    RowName<CountRow>);

// Each of the two reserved words is set to 1 on its own, so a check that covers only one of them
// fails. The remaining arguments are valid, so nothing else can cause the refusal.
TEST(CountingLimits, ReservedWordsAndCountAddressAreChecked) {
    std::vector<KelFormatDescriptor> formats = Formats();
    uint16_t count = 0x7777;
    EXPECT_EQ(KeltFormatGetCount(1, 0, &count, 2, formats.data()), kInvalidArgument);
    EXPECT_EQ(KeltFormatGetCount(0, 1, &count, 2, formats.data()), kInvalidArgument);
    EXPECT_EQ(count, 0x7777);
    EXPECT_EQ(KeltFormatGetCount(0, 0, nullptr, 2, formats.data()), kInvalidArgument);
}

// The stored count is 16 bits wide and ends at 65535. 255 * 256 = 65280 still fits, while 256 *
// 256 = 65536 would wrap to 0.
TEST(CountingLimits, MoreEntriesThanASixteenBitCountHoldsAreRefused) {
    // 256 entries each: 255 descriptors give 65280, 256 give 65536.
    KelFormatDescriptor full{0, 0, "Full", 1, 0, 0, 16, {}};
    // Fills all 16 sub-formats with 16 compressions each, the largest counts that are accepted;
    // the Counting rows show 17 refused for both.
    for (KelSubFormatRecord& sub : full.subFormats) {
        sub = KelSubFormatRecord{0, "Sub", 1, 16, {}};
        for (KelCompressionEntry& compression : sub.compressions) compression = {"C", 1};
    }
    std::vector<KelFormatDescriptor> formats(256, full);
    uint16_t count = 0;
    EXPECT_EQ(KeltFormatGetCount(0, 0, &count, 255, formats.data()), 0);
    EXPECT_EQ(count, 65280);
    EXPECT_EQ(KeltFormatGetCount(0, 0, &count, 256, formats.data()), kTagValue);
    // Still the result of the call before: the refused call stored neither a wrapped 0 nor a
    // partial sum.
    EXPECT_EQ(count, 65280);
}

// ---- Names and choices -------------------------------------------------------

struct EntryRow {
    const char* name;
    uint32_t entry;
    const char* text;
    // The eight words in order: entry number, the descriptor's 0x10000 or 0x20000, sub-format
    // position, compression position, the sub-format's leading field, its code, the compression's
    // code, and a last word that is 0 for Alpha's entries and 1 for Beta's.
    uint32_t choice[8];
};

class Naming : public TestWithParam<EntryRow> {};

// Entries are numbered through the descriptors in order, sub-format by sub-format and compression
// by compression. Entry 2 skips One's single entry and lands on Two's second compression, Packed.
// Both text forms must give the same name and the same choice.
TEST_P(Naming, NarrowAndWideNamesWithTheEntrysChoice) {
    const EntryRow& row = GetParam();
    const std::vector<KelFormatDescriptor> formats = Formats();
    char narrow[64];
    KelFormatChoice choice;
    // Every byte starts as 0xEE, so a word the service leaves unwritten differs from the row, even
    // where the row expects 0.
    std::memset(&choice, 0xEE, sizeof choice);
    // The 0 after the choice means no presets are wanted, which is why a null callback is accepted
    // here.
    ASSERT_EQ(KeltFormatGetName(row.entry, Word(narrow), sizeof narrow, Word(&choice), 0, 2,
                                formats.data(), nullptr),
              0);
    EXPECT_STREQ(narrow, row.text);
    EXPECT_EQ(std::memcmp(&choice, row.choice, sizeof row.choice), 0);

    wchar_t wide[64];
    std::memset(&choice, 0xEE, sizeof choice);
    // The size of the wide buffer is given in characters, not bytes: 64, where sizeof would give
    // 128 and overstate the room. The final 1 is the only form the service accepts.
    ASSERT_EQ(GetFormatNameProcExW(row.entry, Word(wide), 64, Word(&choice), 0, 2, formats.data(),
                                   nullptr, 1),
              0);
    const std::string text = row.text;
    // Widening one char at a time is enough because the expected names are plain ASCII.
    EXPECT_EQ(std::wstring(wide), std::wstring(text.begin(), text.end()));
    EXPECT_EQ(std::memcmp(&choice, row.choice, sizeof row.choice), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, Naming,
    Values(EntryRow{"AlphaOnePlain", 0, "Alpha (*.a) - One - Plain", {0, 0x10000, 0, 0, 1, 11, 1, 0}},
           EntryRow{"AlphaTwoPlain", 1, "Alpha (*.a) - Two - Plain", {1, 0x10000, 1, 0, 0, 22, 1, 0}},
           EntryRow{"AlphaTwoPacked", 2, "Alpha (*.a) - Two - Packed",
                    {2, 0x10000, 1, 1, 0, 22, 2, 0}},
           EntryRow{"AlphaTwoDense", 3, "Alpha (*.a) - Two - Dense", {3, 0x10000, 1, 2, 0, 22, 3, 0}},
           EntryRow{"BetaThreeRaw", 4, "Beta - Three - Raw", {4, 0x20000, 0, 0, 1, 33, 9, 1}}),
    RowName<EntryRow>);

// ---- The callback ------------------------------------------------------------

struct CallbackLog {
    uint32_t calls;
    KelFormatChoice choice;
    uint32_t second;
    // What the callback finds in the list's count before it writes there.
    uint32_t countOnEntry;
    uint32_t fill;    // presets to give
    int32_t status;   // to return
};
// The callback's parameters carry nothing of the test's own, so its orders and its findings pass
// through this global. Each row has to reset it before the call.
CallbackLog callbackLog;

int32_t __stdcall TestPresets(const KelFormatChoice* choice, uint32_t second, KelTagPresetList* list) {
    ++callbackLog.calls;
    callbackLog.choice = *choice;
    callbackLog.second = second;
    callbackLog.countOnEntry = list->count;
    // The count is stored as ordered, even above the room in the list, while the loop below stops
    // at KEL_PRESET_ENTRIES. The nine-preset row can thus claim too many without writing past the
    // array.
    list->count = callbackLog.fill;
    // Tags run from 1000 upwards, and each value adds the two codes of the choice. For entry 2
    // that is 22 + 2 = 24, which shows that the callback was given the right choice.
    for (uint32_t i = 0; i < callbackLog.fill && i < KEL_PRESET_ENTRIES; ++i)
        list->entries[i] = {1000 + i, choice->subFormatCode + choice->compressionCode};
    return callbackLog.status;
}

struct CallbackRow {
    const char* name;
    bool wantPresets;
    bool withCallback;
    uint32_t fill;
    int32_t callbackStatus;
    int32_t status;
    // Stays 0 when no presets are wanted, even with a callback supplied, and when the callback is
    // missing. It is 1 when the callback ran and its status or its count then made the call fail.
    uint32_t calls;  // of the callback
};

class Presets : public TestWithParam<CallbackRow> {};

// The callback's result decides whether the call succeeds, so name, choice and presets may reach
// the host only after it has returned. A service that wrote the name first would fail the rows
// where the callback refuses or gives nine presets.
TEST_P(Presets, CallbackFillsTheHostsListOnlyWhenEverythingSucceeds) {
    const CallbackRow& row = GetParam();
    const std::vector<KelFormatDescriptor> formats = Formats();
    // The two 0xFFFF values can't pass for the zeros expected later, so those zeros must have come
    // from the callback itself.
    callbackLog = CallbackLog{0, {}, 0xFFFF, 0xFFFF, row.fill, row.callbackStatus};
    char name[64];
    // All three outputs get a filler, 'x' or 0xEE, that shows afterwards whether the service
    // touched them.
    std::memset(name, 'x', sizeof name);
    KelFormatChoice choice;
    std::memset(&choice, 0xEE, sizeof choice);
    KelTagPresetList list;
    std::memset(&list, 0xEE, sizeof list);
    EXPECT_EQ(KeltFormatGetName(2, Word(name), sizeof name, Word(&choice),
                                row.wantPresets ? Word(&list) : 0, 2, formats.data(),
                                row.withCallback ? TestPresets : nullptr),
              row.status);
    EXPECT_EQ(callbackLog.calls, row.calls);
    if (row.calls != 0) {
        const uint32_t given[8] = {2, 0x10000, 1, 1, 0, 22, 2, 0};
        EXPECT_EQ(std::memcmp(&callbackLog.choice, given, sizeof given), 0);
        EXPECT_EQ(callbackLog.second, 0u);
        // The host's own count holds 0xEEEEEEEE at this point, so the 0 shows that the callback
        // doesn't get to see the host's filler.
        EXPECT_EQ(callbackLog.countOnEntry, 0u);
    }
    // Even where the callback ran and filled its list, a failed call leaves the host's name,
    // choice and list as they were.
    if (row.status != 0) {
        EXPECT_EQ(name[0], 'x');
        EXPECT_EQ(choice.words[0], 0xEEEEEEEEu);
        EXPECT_EQ(list.count, 0xEEEEEEEEu);
        return;
    }
    EXPECT_STREQ(name, "Alpha (*.a) - Two - Packed");
    EXPECT_EQ(choice.subFormatCode, 22u);
    if (row.wantPresets) {
        // Stops here on a wrong count, so that the loop below can't run on entries that were never
        // filled.
        ASSERT_EQ(list.count, row.fill);
        for (uint32_t i = 0; i < row.fill; ++i) {
            EXPECT_EQ(list.entries[i].tag, 1000 + i);
            EXPECT_EQ(list.entries[i].value, 24u);
        }
    } else {
        EXPECT_EQ(list.count, 0xEEEEEEEEu);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, Presets,
    Values(CallbackRow{"EightPresets", true, true, 8, 0, 0, 1},
           CallbackRow{"NoPresetsGiven", true, true, 0, 0, 0, 1},
           CallbackRow{"NoPresetsWanted", false, true, 8, 0, 0, 0},
           CallbackRow{"NoPresetsWantedNoCallback", false, false, 8, 0, 0, 0},
           CallbackRow{"PresetsWantedWithoutCallback", true, false, 8, 0, kInvalidArgument, 0},
           CallbackRow{"CallbackStatusComesBack", true, true, 8, -7, -7, 1},
           CallbackRow{"NinePresetsAreTooMany", true, true, 9, 0, kTagValue, 1}),
    RowName<CallbackRow>);

// ---- Refusals ----------------------------------------------------------------

struct RefusalRow {
    const char* name;
    uint32_t entry;
    bool nullName;
    // The name has 25 characters, so 1 gives 26 and an exact fit with the NUL, 0 gives 25 and no
    // room for it, -20 gives 5, and -25 gives a size of 0, which is refused with another status
    // than a short buffer.
    int32_t sizeFromLength;  // buffer size: the name's length plus this
    // The narrow call has no such argument, so in the rows with form 2 or 0 it succeeds while the
    // wide call is refused.
    uint32_t form;           // of the wide call
    int32_t narrowStatus;
    int32_t wideStatus;
};

class Refusals : public TestWithParam<RefusalRow> {};

// Both calls get the same entry and size, counted in char for one and wchar_t for the other. Each
// has its own expected status, and its buffer and choice are checked separately.
TEST_P(Refusals, NothingIsWrittenPastTheBufferOrAtAllOnFailure) {
    const RefusalRow& row = GetParam();
    const std::vector<KelFormatDescriptor> formats = Formats();
    const std::string text = "Alpha (*.a) - Two - Dense";
    // The sum is done in signed arithmetic, as the row's part can be negative, and turned into the
    // unsigned size only at the end.
    const uint32_t size = static_cast<uint32_t>(static_cast<int32_t>(text.size()) + row.sizeFromLength);

    std::vector<char> narrow(64, 'x');
    KelFormatChoice choice;
    std::memset(&choice, 0xEE, sizeof choice);
    EXPECT_EQ(KeltFormatGetName(row.entry, row.nullName ? 0 : Word(narrow.data()), size,
                                Word(&choice), 0, 2, formats.data(), nullptr),
              row.narrowStatus);
    std::vector<wchar_t> wide(64, L'x');
    KelFormatChoice wideChoice;
    std::memset(&wideChoice, 0xEE, sizeof wideChoice);
    EXPECT_EQ(GetFormatNameProcExW(row.entry, row.nullName ? 0 : Word(wide.data()), size,
                                   Word(&wideChoice), 0, 2, formats.data(), nullptr, row.form),
              row.wideStatus);

    // On success the service may write 25 characters and the NUL, 26 in all. On failure this is 0,
    // so the comparison below covers the entire buffer.
    const size_t narrowWritten = row.narrowStatus == 0 ? text.size() + 1 : 0;
    EXPECT_EQ(std::string(narrow.begin() + narrowWritten, narrow.end()),
              std::string(narrow.size() - narrowWritten, 'x'));
    // Word 0 of a choice is the entry number, so a written choice shows 3 here and an untouched
    // one still shows the filler.
    EXPECT_EQ(choice.words[0], row.narrowStatus == 0 ? row.entry : 0xEEEEEEEEu);
    const size_t wideWritten = row.wideStatus == 0 ? text.size() + 1 : 0;
    EXPECT_EQ(std::wstring(wide.begin() + wideWritten, wide.end()),
              std::wstring(wide.size() - wideWritten, L'x'));
    EXPECT_EQ(wideChoice.words[0], row.wideStatus == 0 ? row.entry : 0xEEEEEEEEu);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, Refusals,
    Values(RefusalRow{"ExactFit", 3, false, 1, 1, 0, 0},
           RefusalRow{"NoRoomForTheNul", 3, false, 0, 1, kTagValue, kTagValue},
           RefusalRow{"FarTooSmall", 3, false, -20, 1, kTagValue, kTagValue},
           RefusalRow{"SizeZero", 3, false, -25, 1, kInvalidArgument, kInvalidArgument},
           RefusalRow{"NullBuffer", 3, true, 1, 1, kInvalidArgument, kInvalidArgument},
           RefusalRow{"EntryPastTheLast", 5, false, 40, 1, kInvalidArgument, kInvalidArgument},
           RefusalRow{"WideFormOtherThanOne", 3, false, 1, 2, 0, kInvalidArgument},
           RefusalRow{"WideFormZero", 3, false, 1, 0, 0, kInvalidArgument}),
    RowName<RefusalRow>);

// ---- What the last call was given --------------------------------------------

TEST(LastCall, RecordsTheArgumentsAsGivenRefusedCallsIncluded) {
    // The record is taken before the arguments are judged, so a refused call shows up in it with
    // its values unchanged.
    const std::vector<KelFormatDescriptor> formats = Formats();
    KeltFormatCall before{};
    // Earlier tests in the same process have made calls too, so only the difference from this
    // reading means anything.
    ASSERT_EQ(KeltFormatGetLastCall(&before), 0);
    // Entry 77 and form 5 are both refused. The words 1 to 4 are no usable addresses, so the test
    // also depends on the refusal coming before any of them is written through.
    EXPECT_EQ(GetFormatNameProcExW(77, 1, 2, 3, 4, 2, formats.data(), TestPresets, 5),
              kInvalidArgument);
    KeltFormatCall call{};
    ASSERT_EQ(KeltFormatGetLastCall(&call), 0);
    EXPECT_EQ(call.service, 91u);
    // Exactly one more: the refused call counts, and reading the record does not.
    EXPECT_EQ(call.calls, before.calls + 1);
    const uint32_t arguments[5] = {77, 1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(call.arguments, arguments, sizeof arguments), 0);
    EXPECT_EQ(call.descriptorCount, 2u);
    // Compares addresses, not contents: the record holds the caller's own pointer, which is of use
    // only while that array lives.
    EXPECT_EQ(call.descriptors, formats.data());
    EXPECT_EQ(call.callback, TestPresets);
    EXPECT_EQ(call.form, 5u);
    EXPECT_EQ(KeltFormatGetLastCall(nullptr), kInvalidArgument);
}

}  // namespace
