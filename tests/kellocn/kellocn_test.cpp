// Tests of kellocn.dll, the stand-in localisation library, called by name
// through its import library: its exports, the answer of each of the four
// lookups with and without translations, cutting texts to the caller's
// buffer, and the lifetime of text handles.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "kelbmp_status.h"
#include "standins/kellocn/kellocn.h"

#include "support/export_rows.h"
#include "support/named_rows.h"

namespace {

using ::testing::TestWithParam;
using ::testing::Values;

// Buffers are filled with this byte before a call, so one that still holds it afterwards was not
// written. That shows both an overrun past the terminator and padding of the unused rest.
constexpr char kCanary = '\x5A';

// Every test starts and ends with no translations.
class Localisation : public ::testing::Test {
protected:
    // The translations live in the library rather than in the fixture, so one left behind by an
    // earlier test in the same process would change the answers here.
    void SetUp() override { ASSERT_EQ(KelLocClearTranslations(), 0); }
    void TearDown() override { KelLocClearTranslations(); }
};

// ---- Exports --------------------------------------------------------------

class Exports : public TestWithParam<ExportRow> {};

TEST_P(Exports, NamedAndNumberedExportsMeetAndOnlyTheUndecoratedNameIsExported) {
    ExpectExport("kellocn.dll", GetParam());
}

// The number after @ is the byte count of the arguments under 32-bit stdcall: KelLocFindText takes
// two of 4 bytes, hence @8, and KelLocClearTranslations takes none, hence @0. Changing a
// function's parameters changes its suffix here.
INSTANTIATE_TEST_SUITE_P(
    Kellocn, Exports,
    Values(ExportRow{"KelLocFindText", 64, "KelLocFindText@8"},
           ExportRow{"KelLocCopyText", 67, "KelLocCopyText@12"},
           ExportRow{"KelLocGetText", 70, "KelLocGetText@12"},
           ExportRow{"KelLocGetTextLength", 71, "KelLocGetTextLength@4"},
           ExportRow{"KelLocRegisterTranslation", 0, "KelLocRegisterTranslation@8"},
           ExportRow{"KelLocClearTranslations", 0, "KelLocClearTranslations@0"}),
    RowName<ExportRow>);

// ---- The four lookups agree ------------------------------------------------

// One registration step; a null english clears every translation.
struct Step {
    const char* english;
    // Null removes the translation of this one english text, while "" registers an empty
    // translation.
    const char* translated;
};

// Rows keep only the pointer from c_str(), so this string must stay unmodified and outlive them.
const std::string kLong(300, 'L');
// The written \0 at the end and the literal's own terminator give the two closing NULs. The array
// has 44 bytes, but a lookup must count only the 36 characters before the first NUL, a size of 37.
const char kDriverName[] = "Windows & OS/2 Bitmap Format (*.BMP)\0*.bmp\0";

struct LookupRow {
    const char* name;
    std::vector<Step> steps;
    const char* key;
    const char* expected;  // the text all four lookups give
    // When false, the handle is null, yet the size and the other lookups still answer with the
    // English text.
    bool translated;       // KelLocFindText gives a handle
};

// Localisation already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Lookups : public Localisation, public ::testing::WithParamInterface<LookupRow> {};

TEST_P(Lookups, AllFourGiveTheSameTextWithItsSize) {
    const LookupRow& row = GetParam();
    // Steps run in row order on an empty table, which is what lets a row show a later registration
    // replacing an earlier one.
    for (const Step& step : row.steps) {
        if (!step.english) {
            ASSERT_EQ(KelLocClearTranslations(), 0);
        } else {
            ASSERT_EQ(KelLocRegisterTranslation(step.english, step.translated), 0);
        }
    }
    const std::string expected = row.expected;

    // Starts at a value no row expects, so a call that leaves the size unwritten fails. The size
    // counts the NUL and is due even without a handle: untranslated "None" gives 5.
    uint32_t size = 0xFFFFFFFF;
    KelLocText text = KelLocFindText(row.key, &size);
    EXPECT_EQ(text != nullptr, row.translated);
    EXPECT_EQ(size, expected.size() + 1);
    if (text) {
        // Eight spare bytes follow the text, so a write just past the NUL lands in memory the test
        // owns and shows up at copy[size].
        std::vector<char> copy(size + 8, kCanary);
        EXPECT_EQ(KelLocCopyText(copy.data(), text, size), copy.data());
        EXPECT_EQ(std::string(copy.data()), expected);
        EXPECT_EQ(copy[size], kCanary);
    }

    // Unlike the size from KelLocFindText, this length leaves out the NUL: "Nein" is 4 here and 5
    // there.
    EXPECT_EQ(KelLocGetTextLength(row.key), expected.size());
    std::vector<char> buffer(expected.size() + 9, kCanary);
    EXPECT_EQ(KelLocGetText(buffer.data(), row.key, static_cast<uint32_t>(expected.size() + 1)),
              buffer.data());
    EXPECT_EQ(std::string(buffer.data()), expected);
    EXPECT_EQ(buffer[expected.size() + 1], kCanary);
}

INSTANTIATE_TEST_SUITE_P(
    Kellocn, Lookups,
    Values(
        LookupRow{"NoTranslationGivesTheEnglishText", {}, "is version %d.%d", "is version %d.%d",
                  false},
        LookupRow{"RegisteredTranslationComesBack",
                  {{"Can't load file driver", "Dateitreiber nicht ladbar"}},
                  "Can't load file driver", "Dateitreiber nicht ladbar", true},
        LookupRow{"TranslationLongerThanTheEnglishText",
                  {{"Can't load file driver", kLong.c_str()}}, "Can't load file driver",
                  kLong.c_str(), true},
        LookupRow{"TranslationShorterThanTheEnglishText",
                  {{"Can't load file driver", "Nein"}}, "Can't load file driver", "Nein", true},
        LookupRow{"EmptyTranslationIsATranslation", {{"Can't load file driver", ""}},
                  "Can't load file driver", "", true},
        LookupRow{"LaterRegistrationReplacesTheEarlier",
                  {{"Binary", "Binaer"}, {"Binary", "Zweiwertig"}}, "Binary", "Zweiwertig", true},
        LookupRow{"NullTranslationRemovesIt", {{"Binary", "Binaer"}, {"Binary", nullptr}},
                  "Binary", "Binary", false},
        LookupRow{"RemovingAnUnknownTextIsHarmless", {{"Binary", nullptr}}, "Binary", "Binary",
                  false},
        LookupRow{"ClearingRemovesEveryTranslation",
                  {{"Binary", "Binaer"}, {"None", "Keine"}, {nullptr, nullptr}}, "None", "None",
                  false},
        LookupRow{"OtherTextsKeepTheirEnglish", {{"Binary", "Binaer"}}, "None", "None", false},
        LookupRow{"KeysMatchWholeTextsOnly", {{"RLE", "Lauflaenge"}}, "RLE4", "RLE4", false},
        LookupRow{"KeysMatchCase", {{"None", "Keine"}}, "none", "none", false},
        // A name stored as description NUL pattern NUL NUL is the description.
        LookupRow{"DoubleNulTextEndsAtItsFirstNul", {}, kDriverName,
                  "Windows & OS/2 Bitmap Format (*.BMP)", false},
        LookupRow{"DoubleNulTextIsLookedUpByItsDescription",
                  {{"Windows & OS/2 Bitmap Format (*.BMP)", "Format bitmap (*.BMP)"}},
                  kDriverName, "Format bitmap (*.BMP)", true}),
    RowName<LookupRow>);

// ---- Cutting to the buffer -------------------------------------------------

struct CutRow {
    const char* name;
    bool translated;  // the text comes from a translation (both copy calls) or English
    // The capacity passed to the library, counting the NUL: 8 leaves room for the seven characters
    // of "You may".
    uint32_t size;
    // An empty string differs from null: with size 1 the NUL must still be written.
    const char* expected;  // null: nothing written
};

class Cutting : public Localisation, public ::testing::WithParamInterface<CutRow> {};

TEST_P(Cutting, TextIsCutToTheBufferAndEndsWithANul) {
    const CutRow& row = GetParam();
    const char* english = "You may receive this warning";
    if (row.translated) {
        ASSERT_EQ(KelLocRegisterTranslation(english, "Sie erhalten"), 0);
    }

    // 64 bytes exceed every size in the rows and both full texts, so even a copy that ignored the
    // limit would stay inside the vector and be seen as changed bytes.
    std::vector<char> viaGet(64, kCanary);
    KelLocGetText(viaGet.data(), english, row.size);
    std::vector<std::vector<char>*> buffers{&viaGet};
    std::vector<char> viaCopy(64, kCanary);
    // KelLocCopyText needs a handle, and only a translated text has one, so English rows check
    // KelLocGetText alone.
    if (row.translated) {
        uint32_t size = 0;
        KelLocText text = KelLocFindText(english, &size);
        ASSERT_NE(text, nullptr);
        KelLocCopyText(viaCopy.data(), text, row.size);
        buffers.push_back(&viaCopy);
    }
    for (const std::vector<char>* buffer : buffers) {
        // Counts the text and its NUL, or 0 when nothing may be written. For "Sie" it is 4, so
        // bytes 4 to 63 must be untouched; in the row with size 60 this also rules out
        // strncpy-like filling after byte 28.
        const size_t written = row.expected ? std::strlen(row.expected) + 1 : 0;
        if (row.expected) {
            EXPECT_EQ(std::string(buffer->data()), row.expected);
        }
        for (size_t i = written; i < buffer->size(); ++i) {
            ASSERT_EQ((*buffer)[i], kCanary) << "byte " << i;
        }
    }
}

// The exact fits are the text length plus one: 28 characters of English need 29, and the 12 of
// "Sie erhalten" need 13.
INSTANTIATE_TEST_SUITE_P(
    Kellocn, Cutting,
    Values(CutRow{"SizeZeroWritesNothing", false, 0, nullptr},
           CutRow{"SizeOneWritesTheNulOnly", false, 1, ""},
           CutRow{"EnglishCutBeforeTheNul", false, 8, "You may"},
           CutRow{"EnglishThatFitsExactly", false, 29, "You may receive this warning"},
           CutRow{"EnglishInALargerBuffer", false, 60, "You may receive this warning"},
           CutRow{"TranslationSizeZeroWritesNothing", true, 0, nullptr},
           CutRow{"TranslationCutBeforeTheNul", true, 4, "Sie"},
           CutRow{"TranslationThatFitsExactly", true, 13, "Sie erhalten"}),
    RowName<CutRow>);

// ---- Handles and odd arguments ---------------------------------------------

TEST_F(Localisation, HandleKeepsItsTextAfterItsTranslationIsReplacedOrCleared) {
    ASSERT_EQ(KelLocRegisterTranslation("None", "Keine"), 0);
    uint32_t size = 0;
    KelLocText first = KelLocFindText("None", &size);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(KelLocRegisterTranslation("None", "Ohne Kompression"), 0);
    ASSERT_EQ(KelLocClearTranslations(), 0);

    char buffer[16];
    // This copy must come before the next lookup, which overwrites size. It is still 6 here, for
    // "Keine" and its NUL; with the later 5 the text would be cut to "Kein".
    EXPECT_STREQ(KelLocCopyText(buffer, first, size), "Keine");
    EXPECT_EQ(KelLocFindText("None", &size), nullptr);
    EXPECT_EQ(size, 5u);
}

TEST_F(Localisation, NullArgumentsAreAnsweredWithoutTouchingMemory) {
    EXPECT_EQ(KelLocRegisterTranslation(nullptr, "x"), ERR_INVALID_ARGUMENT);
    // With a translation present, the null results further down come from the null destination and
    // not from a missing handle.
    ASSERT_EQ(KelLocRegisterTranslation("None", "Keine"), 0);

    uint32_t size = 0xFFFFFFFF;
    EXPECT_EQ(KelLocFindText(nullptr, &size), nullptr);
    // A null key has no text at all, so the size is 0, not the 1 that an empty text would give.
    EXPECT_EQ(size, 0u);
    EXPECT_NE(KelLocFindText("None", nullptr), nullptr);
    EXPECT_EQ(KelLocGetTextLength(nullptr), 0u);
    EXPECT_EQ(KelLocGetText(nullptr, "None", 16), nullptr);
    EXPECT_EQ(KelLocCopyText(nullptr, KelLocFindText("None", nullptr), 16), nullptr);

    char buffer[4] = {kCanary, kCanary, kCanary, kCanary};
    // A null key or handle with a usable buffer gives an empty text: one NUL is written and
    // buffer[1] keeps its canary.
    EXPECT_STREQ(KelLocGetText(buffer, nullptr, sizeof buffer), "");
    EXPECT_STREQ(KelLocCopyText(buffer, nullptr, sizeof buffer), "");
    EXPECT_EQ(buffer[1], kCanary);
}

TEST_F(Localisation, TranslationsAreCopiedWhenRegistered) {
    char english[] = "None";
    char translated[] = "Keine";
    ASSERT_EQ(KelLocRegisterTranslation(english, translated), 0);
    // Both replacements are as long as the originals, so they fit the arrays.
    std::strcpy(translated, "Xxxxx");
    std::strcpy(english, "Zzzz");
    // Had the library kept the caller's key pointer, "Zzzz" would now match the registration and
    // give the translation's 5; as an unknown text it gives its own 4.
    EXPECT_EQ(KelLocGetTextLength("Zzzz"), 4u);
    char buffer[16];
    EXPECT_STREQ(KelLocGetText(buffer, "None", sizeof buffer), "Keine");
}

}  // namespace
