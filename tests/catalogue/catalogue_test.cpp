// The BMP driver's format catalogue as a host sees it through the loaded
// KELBMP.dll and the stand-in tag library (version 51.180, so no warning):
// the ten entries with their names, choices and presets, the descriptor
// handed over, the preset callback on its own, the pass-through of the
// catalogue arguments, and the driver's display name.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue_host.h"
#include "standins/kellocn/kellocn.h"
#include "standins/keltiffn/keltiffn.h"

// Found by argument lookup beside the record, for comparing preset lists.
static bool operator==(const KelTagPreset& a, const KelTagPreset& b) {
    // Both fields count, and vectors compare element by element, so a preset list with the right
    // pairs in another order is unequal.
    return a.tag == b.tag && a.value == b.value;
}

// Prints a failing preset as 259=50001 rather than as raw bytes. It stays in the global namespace
// because GoogleTest finds it by argument lookup on the record's type.
static std::ostream& operator<<(std::ostream& out, const KelTagPreset& preset) {
    return out << preset.tag << "=" << preset.value;
}

#include "support/named_rows.h"

namespace {

using ::testing::TestWithParam;
using ::testing::Values;
using ::testing::ValuesIn;

// Four of the 0xEE bytes that memset lays down, so a word still equal to this was not written.
constexpr uint32_t kFill = 0xEEEEEEEE;
// Expected for a null count address, nonzero reserved words and an entry number past the last.
constexpr int32_t kInvalidArgument = -4501;
// Expected when the given length cannot hold the name with its terminator.
constexpr int32_t kTagValue = -4459;

// The presets the driver gives a choice: the defaults with its compression,
// and the sample layout of its sub-format.
std::vector<KelTagPreset> Presets(uint32_t compression, uint32_t samples, uint32_t bits,
                                  uint32_t photometric) {
    // The order is part of the expectation. Tags 259, 277, 258 and 262 take the arguments and the
    // other four values are fixed: Gray4_RLE gives 259=50006, 277=1, 258=4 and 262=1.
    return {{259, compression}, {1687, 1}, {276, 7},       {1688, 1},
            {1685, 1},          {277, samples}, {258, bits}, {262, photometric}};
}

// Cuts the count at 8, so a count left at the 0xEEEEEEEE fill cannot send the copy far past the
// entries. A count above 8 would therefore look like 8 here, which is why tests also compare the
// count itself.
std::vector<KelTagPreset> Listed(const KelTagPresetList& list) {
    return {list.entries, list.entries + (list.count <= 8 ? list.count : 8)};
}

// Copies the tag library's record of its latest format call, so it must run before another driver
// call replaces that record. EXPECT is used because ASSERT cannot return from a function with a
// result; after a failure the caller gets a zeroed record.
KeltFormatCall LastCall() {
    KeltFormatCall call{};
    EXPECT_EQ(KeltFormatGetLastCall(&call), 0);
    return call;
}

// The descriptor the driver hands over, seen through a name call.
const KelFormatDescriptor* Descriptor() {
    char name[80];
    EXPECT_EQ(Catalogue().GetFormatName()(0, name, sizeof name, nullptr, nullptr), 0);
    return LastCall().descriptors;
}

// Every test: no translation left over, and this library never warns.
class CatalogueTest : public ::testing::Test {
protected:
    // Catalogue() comes first so that the driver is loaded and its imports are patched before the
    // test body makes a call. Later tests get the same loaded driver.
    void SetUp() override {
        Catalogue();
        KelLocClearTranslations();
    }
    // The capture record is shared by the whole program and is not reset between tests, so one
    // warning fails the test that raised it and those after it. Translations are cleared here too,
    // so none outlives its test.
    void TearDown() override {
        KelLocClearTranslations();
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // vector.
        EXPECT_TRUE(capture.warnings.empty()) << capture.warnings.front().message;
        // The total runs over all tests so far, not this one alone: a second read of the version
        // at any point would break the limit.
        EXPECT_LE(capture.versionSizeCalls, 1u);
    }
};

// ---- Entries ----------------------------------------------------------------

struct EntryRow {
    const char* name;
    // The catalogue's flat number, counted across all sub-formats and their compressions.
    uint32_t entry;
    const char* text;
    uint32_t subFormat;    // its number in the descriptor
    uint32_t compression;  // its number in the sub-format
    uint32_t mark;
    uint32_t subFormatCode;
    uint32_t compressionCode;
    uint32_t samples, bits, photometric;
};

// Entries are numbered sub-format by sub-format: 1 + 2 + 2 + 2 + 2 + 1 = 10. Entry 6 follows the
// five entries of sub-formats 0 to 2 and one of sub-format 3, so it is sub-format 3, compression
// 1. Keep the rows in entry order, since other tests index this table with 0 and 9.
const EntryRow kEntries[] = {
    {"Binary_None", 0, "Windows Bitmap (*.BMP) - Binary - None", 0, 0, 1, 0, 50001, 1, 1, 0},
    {"Gray4_None", 1, "Windows Bitmap (*.BMP) - 4 bit Gray - None", 1, 0, 0, 0x03000000, 50001, 1,
     4, 1},
    {"Gray4_RLE", 2, "Windows Bitmap (*.BMP) - 4 bit Gray - RLE", 1, 1, 0, 0x03000000, 50006, 1, 4,
     1},
    {"Gray8_None", 3, "Windows Bitmap (*.BMP) - 8 bit Gray - None", 2, 0, 0, 0x07000000, 50001, 1,
     8, 1},
    {"Gray8_RLE", 4, "Windows Bitmap (*.BMP) - 8 bit Gray - RLE", 2, 1, 0, 0x07000000, 50006, 1, 8,
     1},
    {"Palette4_None", 5, "Windows Bitmap (*.BMP) - 4 bit Palette - None", 3, 0, 0, 0x03200000,
     50001, 1, 4, 3},
    {"Palette4_RLE", 6, "Windows Bitmap (*.BMP) - 4 bit Palette - RLE", 3, 1, 0, 0x03200000, 50006,
     1, 4, 3},
    {"Palette8_None", 7, "Windows Bitmap (*.BMP) - 8 bit Palette - None", 4, 0, 0, 0x07200000,
     50001, 1, 8, 3},
    {"Palette8_RLE", 8, "Windows Bitmap (*.BMP) - 8 bit Palette - RLE", 4, 1, 0, 0x07200000, 50006,
     1, 8, 3},
    {"Color24_None", 9, "Windows Bitmap (*.BMP) - 24 bit Color - None", 5, 0, 0, 0x07300000, 50001,
     3, 8, 120},
};

class Entries : public CatalogueTest, public ::testing::WithParamInterface<EntryRow> {};

void ExpectChoice(const KelFormatChoice& choice, const EntryRow& row) {
    // The layout is five words, the two codes and one more word that must be zero. The second
    // word, 0x60000, is the format code that the descriptor test also expects.
    const uint32_t expected[8] = {row.entry,         0x60000,           row.subFormat, row.compression,
                                  row.mark,          row.subFormatCode, row.compressionCode, 0};
    // Compares the first 32 bytes of the record; anything beyond them is not examined.
    EXPECT_EQ(std::memcmp(&choice, expected, sizeof expected), 0)
        << "words " << choice.words[0] << " " << choice.words[1] << " " << choice.words[2] << " "
        << choice.words[3] << " " << choice.words[4] << " " << choice.subFormatCode << " "
        << choice.compressionCode << " " << choice.more[0];
}

TEST_P(Entries, NarrowNameChoiceAndPresets) {
    const EntryRow& row = GetParam();
    char name[80];
    std::memset(name, 'x', sizeof name);
    KelFormatChoice choice;
    std::memset(&choice, 0xEE, sizeof choice);
    KelTagPresetList presets;
    std::memset(&presets, 0xEE, sizeof presets);
    ASSERT_EQ(Catalogue().GetFormatName()(row.entry, name, sizeof name, &choice, &presets), 0);
    EXPECT_STREQ(name, row.text);
    ExpectChoice(choice, row);
    EXPECT_EQ(presets.count, 8u);
    EXPECT_EQ(Listed(presets), Presets(row.compressionCode, row.samples, row.bits, row.photometric));
}

TEST_P(Entries, WideNameChoiceAndPresets) {
    const EntryRow& row = GetParam();
    wchar_t name[80];
    wmemset(name, L'x', 80);
    KelFormatChoice choice;
    std::memset(&choice, 0xEE, sizeof choice);
    KelTagPresetList presets;
    std::memset(&presets, 0xEE, sizeof presets);
    ASSERT_EQ(Catalogue().GetFormatNameW()(row.entry, name, 80, &choice, &presets), 0);
    const std::string narrow = row.text;
    EXPECT_EQ(std::wstring(name), std::wstring(narrow.begin(), narrow.end()));
    ExpectChoice(choice, row);
    EXPECT_EQ(Listed(presets), Presets(row.compressionCode, row.samples, row.bits, row.photometric));
}

// GoogleTest needs the names that RowName gives to be unique within the suite and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Bmp, Entries, ValuesIn(kEntries), RowName<EntryRow>);

// ---- The descriptor handed over ----------------------------------------------

struct SubFormatRow {
    uint32_t mark;
    const char* name;
    uint32_t code;
    // In descriptor order: the position is the compression number that a choice record reports.
    std::vector<std::pair<const char*, uint32_t>> compressions;
};

TEST_F(CatalogueTest, DescriptorHoldsTheBmpFormatAndItsSixSubFormats) {
    const KelFormatDescriptor* descriptor = Descriptor();
    ASSERT_NE(descriptor, nullptr);
    // Still the name call made inside Descriptor(), as nothing has called the driver since.
    EXPECT_EQ(LastCall().descriptorCount, 1u);
    EXPECT_EQ(descriptor->hostWord1, 0xFFFF0001u);
    EXPECT_EQ(descriptor->hostWord2, 30u);
    ASSERT_NE(descriptor->formatName, nullptr);
    const char formatName[] = "Windows Bitmap (*.BMP)\0*.bmp\0";  // and the literal's NUL
    // A string comparison would stop at the first NUL. This covers 30 bytes: the 22-character
    // name, its NUL, the 5-character pattern, its NUL and the closing NUL of the list.
    EXPECT_EQ(std::memcmp(descriptor->formatName, formatName, sizeof formatName), 0);
    EXPECT_EQ(descriptor->formatCode, 0x60000u);
    EXPECT_EQ(descriptor->hostWord5, 1u);
    EXPECT_EQ(descriptor->hostWord6, 0u);
    // Fatal on failure, because the loops below take exactly six records as used.
    ASSERT_EQ(descriptor->subFormatCount, 6u);

    const std::vector<SubFormatRow> expected = {
        {1, "Binary", 0, {{"None", 50001}}},
        {0, "4 bit Gray", 0x03000000, {{"None", 50001}, {"RLE", 50006}}},
        {0, "8 bit Gray", 0x07000000, {{"None", 50001}, {"RLE", 50006}}},
        {0, "4 bit Palette", 0x03200000, {{"None", 50001}, {"RLE", 50006}}},
        {0, "8 bit Palette", 0x07200000, {{"None", 50001}, {"RLE", 50006}}},
        {0, "24 bit Color", 0x07300000, {{"None", 50001}}},
    };
    const KelCompressionEntry none{};
    for (size_t s = 0; s < expected.size(); ++s) {
        SCOPED_TRACE(expected[s].name);
        const KelSubFormatRecord& record = descriptor->subFormats[s];
        EXPECT_EQ(record.mark, expected[s].mark);
        ASSERT_NE(record.name, nullptr);
        EXPECT_STREQ(record.name, expected[s].name);
        EXPECT_EQ(record.code, expected[s].code);
        ASSERT_EQ(record.compressionCount, expected[s].compressions.size());
        // Runs over the full capacity, not just the listed entries, so that leftovers in unused
        // slots are caught.
        for (size_t c = 0; c < KEL_MAX_COMPRESSIONS; ++c) {
            const KelCompressionEntry& entry = record.compressions[c];
            if (c < expected[s].compressions.size()) {
                ASSERT_NE(entry.name, nullptr);
                EXPECT_STREQ(entry.name, expected[s].compressions[c].first);
                EXPECT_EQ(entry.code, expected[s].compressions[c].second);
            } else {
                EXPECT_EQ(std::memcmp(&entry, &none, sizeof none), 0) << "compression " << c;
            }
        }
    }
    const KelSubFormatRecord empty{};
    // Starts at the sub-format count asserted above. A new sub-format means changing this 6, the
    // count and the expected table together.
    for (size_t s = 6; s < KEL_MAX_SUB_FORMATS; ++s)
        EXPECT_EQ(std::memcmp(&descriptor->subFormats[s], &empty, sizeof empty), 0)
            << "record " << s;
}

TEST_F(CatalogueTest, AllThreeServicesGetTheSameDescriptorAndCallback) {
    uint16_t count = 0;
    ASSERT_EQ(Catalogue().GetFormatCount()(0, 0, &count), 0);
    const KeltFormatCall counted = LastCall();
    char name[80];
    ASSERT_EQ(Catalogue().GetFormatName()(0, name, sizeof name, nullptr, nullptr), 0);
    const KeltFormatCall named = LastCall();
    wchar_t wide[80];
    ASSERT_EQ(Catalogue().GetFormatNameW()(0, wide, 80, nullptr, nullptr), 0);
    const KeltFormatCall widened = LastCall();

    EXPECT_EQ(counted.service, 78u);
    EXPECT_EQ(named.service, 79u);
    EXPECT_EQ(widened.service, 91u);
    for (const KeltFormatCall* call : {&counted, &named, &widened}) {
        EXPECT_EQ(call->descriptorCount, 1u);
        EXPECT_EQ(call->descriptors, counted.descriptors);
    }
    EXPECT_EQ(counted.callback, nullptr);
    EXPECT_NE(named.callback, nullptr);
    EXPECT_EQ(widened.callback, named.callback);
    EXPECT_EQ(named.form, 0u);
    EXPECT_EQ(widened.form, 1u);
    EXPECT_EQ(widened.calls, counted.calls + 2);
}

// ---- Arguments passed through ------------------------------------------------

struct CountRow {
    const char* name;
    uint32_t first, second;
    bool withCount;
    int32_t status;  // the tag library's answer
    // Not looked at when withCount is false.
    uint16_t count;
};

class Counts : public CatalogueTest, public ::testing::WithParamInterface<CountRow> {};

TEST_P(Counts, ArgumentsReachTheTagLibraryUnchangedAndItsAnswerComesBack) {
    const CountRow& row = GetParam();
    // Differs from both expected results, 10 and 0, so a count that was never written is noticed.
    uint16_t count = 0x7777;
    uint16_t* address = row.withCount ? &count : nullptr;
    EXPECT_EQ(Catalogue().GetFormatCount()(row.first, row.second, address), row.status);
    if (row.withCount) {
        EXPECT_EQ(count, row.count);
    }
    const KeltFormatCall call = LastCall();
    EXPECT_EQ(call.service, 78u);
    EXPECT_EQ(call.arguments[0], row.first);
    EXPECT_EQ(call.arguments[1], row.second);
    // For the null row this expects a zero word.
    EXPECT_EQ(call.arguments[2], Word(address));
}

INSTANTIATE_TEST_SUITE_P(
    Bmp, Counts,
    Values(CountRow{"TenEntries", 0, 0, true, 0, 10},
           CountRow{"NullCountAddressIsPassedOn", 0, 0, false, kInvalidArgument, 0},
           // The driver clears the count before the library refuses the words.
           CountRow{"ReservedWordsArePassedOn", 3, 4, true, kInvalidArgument, 0}),
    RowName<CountRow>);

struct NameCallRow {
    const char* name;
    bool wide;
    // Entry number, name address, length, choice address and preset address. The addresses are
    // invented, so a row must use an entry number that is refused before they are followed.
    uint32_t arguments[5];
    int32_t status;
};

class NameCalls : public CatalogueTest, public ::testing::WithParamInterface<NameCallRow> {};

TEST_P(NameCalls, ArgumentsReachTheTagLibraryUnchangedAndItsAnswerComesBack) {
    const NameCallRow& row = GetParam();
    const uint32_t* a = row.arguments;
    if (row.wide) {
        EXPECT_EQ(Catalogue().GetFormatNameW()(a[0], Pointer<wchar_t>(a[1]), a[2],
                                               Pointer<KelFormatChoice>(a[3]),
                                               Pointer<KelTagPresetList>(a[4])),
                  row.status);
    } else {
        EXPECT_EQ(Catalogue().GetFormatName()(a[0], Pointer<char>(a[1]), a[2],
                                              Pointer<KelFormatChoice>(a[3]),
                                              Pointer<KelTagPresetList>(a[4])),
                  row.status);
    }
    const KeltFormatCall seen = LastCall();
    EXPECT_EQ(seen.service, row.wide ? 91u : 79u);
    EXPECT_EQ(std::memcmp(seen.arguments, row.arguments, sizeof row.arguments), 0);
}

// Entry numbers out of range: the library refuses them before it looks at
// the other words.
INSTANTIATE_TEST_SUITE_P(
    Bmp, NameCalls,
    Values(NameCallRow{"NarrowEntryPastTheLast", false, {10, 0x1234, 5, 0x5678, 0x9ABC},
                       kInvalidArgument},
           NameCallRow{"WideEntryPastTheLast", true, {0xFFFFFFFF, 0x1111, 2, 3, 4},
                       kInvalidArgument}),
    RowName<NameCallRow>);

TEST_F(CatalogueTest, NameThatDoesNotFitComesBackRefusedAndUnwritten) {
    const std::string expected = kEntries[9].text;
    std::vector<char> name(expected.size() + 4, 'x');
    EXPECT_EQ(Catalogue().GetFormatName()(9, name.data(), static_cast<uint32_t>(expected.size()),
                                          nullptr, nullptr),
              kTagValue);
    EXPECT_EQ(std::string(name.begin(), name.end()), std::string(name.size(), 'x'));
    std::vector<wchar_t> wide(expected.size() + 4, L'x');
    EXPECT_EQ(Catalogue().GetFormatNameW()(9, wide.data(), static_cast<uint32_t>(expected.size()),
                                           nullptr, nullptr),
              kTagValue);
    EXPECT_EQ(std::wstring(wide.begin(), wide.end()), std::wstring(wide.size(), L'x'));
}

// ---- The preset callback on its own ------------------------------------------

struct PresetRow {
    const char* name;
    uint32_t subFormatCode;
    uint32_t compressionCode;
    uint32_t samples, bits, photometric;
};

class PresetCallback : public CatalogueTest, public ::testing::WithParamInterface<PresetRow> {};

TEST_P(PresetCallback, FillsTheEightPresetsAndNothingElse) {
    const PresetRow& row = GetParam();
    // Called only for its side effect: the name call leaves the driver's callback in the library's
    // last-call record.
    Descriptor();
    const KelSubFormatTagsProc callback = LastCall().callback;
    ASSERT_NE(callback, nullptr);

    KelFormatChoice choice;
    std::memset(&choice, 0xEE, sizeof choice);  // words the driver does not read
    choice.subFormatCode = row.subFormatCode;
    choice.compressionCode = row.compressionCode;
    // The spare words sit directly behind the list, so a ninth preset or an overlong write would
    // change them.
    struct {
        KelTagPresetList list;
        uint32_t after[4];
    } room;
    std::memset(&room, 0xEE, sizeof room);
    // A starting count that differs from 8 shows that the callback sets the count rather than
    // adding to it: appending would give 11.
    room.list.count = 3;
    EXPECT_EQ(callback(&choice, 0xDEADBEEF, &room.list), 0);
    EXPECT_EQ(room.list.count, 8u);
    EXPECT_EQ(Listed(room.list), Presets(row.compressionCode, row.samples, row.bits, row.photometric));
    for (uint32_t word : room.after) EXPECT_EQ(word, kFill);
    // The choice record is input, and the callback must leave it as it was.
    EXPECT_EQ(choice.words[0], kFill);
    EXPECT_EQ(choice.subFormatCode, row.subFormatCode);
}

INSTANTIATE_TEST_SUITE_P(
    Bmp, PresetCallback,
    Values(PresetRow{"Binary", 0, 50001, 1, 1, 0},
           PresetRow{"Gray4Rle", 0x03000000, 50006, 1, 4, 1},
           PresetRow{"Gray8", 0x07000000, 50001, 1, 8, 1},
           PresetRow{"Palette4", 0x03200000, 50001, 1, 4, 3},
           PresetRow{"Palette8Rle", 0x07200000, 50006, 1, 8, 3},
           PresetRow{"Color24", 0x07300000, 50001, 3, 8, 120},
           // The compression is taken as given, listed for the sub-format or not.
           PresetRow{"Color24WithAnUnlistedCompression", 0x07300000, 12345, 3, 8, 120},
           // Codes compare as whole words: anything unknown is 1-bit.
           PresetRow{"UnknownCode", 0x12345678, 50001, 1, 1, 0},
           PresetRow{"CodeOneBitAway", 0x03000001, 50006, 1, 1, 0},
           PresetRow{"CodeInTheLowWord", 0x00000300, 50001, 1, 1, 0},
           PresetRow{"AllBitsSet", 0xFFFFFFFF, 0, 1, 1, 0}),
    RowName<PresetRow>);

// ---- Display name ------------------------------------------------------------

const std::string kLongName(200, 'N');
const std::string kTooLongName(KELBMP_NAME_SIZE, 'N');
const std::string kCutName(KELBMP_NAME_SIZE - 1, 'N');

struct DisplayNameRow {
    const char* name;
    const char* translation;  // of the driver name's description; null: none
    const char* expected;
};

class DisplayName : public CatalogueTest, public ::testing::WithParamInterface<DisplayNameRow> {};

// The name ends at its description's NUL: the localisation library answers
// texts up to their first NUL, and the driver copies what it reports, up to
// the KELBMP_NAME_SIZE bytes a host's buffer holds.
TEST_P(DisplayName, CopiesTheLocalisedNameWithItsNulAndNothingMore) {
    const DisplayNameRow& row = GetParam();
    if (row.translation) {
        // Registered before GetName is called, since the driver looks the name up then. A null
        // translation registers nothing, which leaves the English text.
        ASSERT_EQ(KelLocRegisterTranslation("Windows & OS/2 Bitmap Format (*.BMP)", row.translation),
                  0);
    }
    // GetName is given no length, so the buffer must exceed the longest expected name, 200
    // characters and a NUL.
    std::vector<char> buffer(512, 'x');
    EXPECT_EQ(Catalogue().GetName()(buffer.data()), 0);
    const std::string expected = row.expected;
    EXPECT_EQ(std::string(buffer.data()), expected);
    // Starts just after the terminator. For the empty translation byte 0 is the NUL and bytes 1 to
    // 511 must still be 'x'.
    for (size_t i = expected.size() + 1; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 'x') << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Bmp, DisplayName,
    Values(DisplayNameRow{"English", nullptr, "Windows & OS/2 Bitmap Format (*.BMP)"},
           DisplayNameRow{"Translated", "Format bitmap Windows i OS/2 (*.BMP)",
                          "Format bitmap Windows i OS/2 (*.BMP)"},
           DisplayNameRow{"LongerTranslation", kLongName.c_str(), kLongName.c_str()},
           DisplayNameRow{"TranslationPastTheBuffer", kTooLongName.c_str(), kCutName.c_str()},
           DisplayNameRow{"EmptyTranslation", "", ""}),
    RowName<DisplayNameRow>);

TEST_F(CatalogueTest, EntriesKeepTheEnglishTextsWhateverIsTranslated) {
    ASSERT_EQ(KelLocRegisterTranslation("Windows Bitmap (*.BMP)", "Bitmap de Windows (*.BMP)"), 0);
    ASSERT_EQ(KelLocRegisterTranslation("Binary", "Binaire"), 0);
    ASSERT_EQ(KelLocRegisterTranslation("None", "Aucune"), 0);
    char name[80];
    ASSERT_EQ(Catalogue().GetFormatName()(0, name, sizeof name, nullptr, nullptr), 0);
    EXPECT_STREQ(name, kEntries[0].text);
}

}  // namespace
