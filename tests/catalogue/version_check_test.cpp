// The driver's check of the tag library's version, run once per build of
// the library in a process of its own: this program is copied beside
// KELBMP.dll, kellocn.dll and one keltiffn.dll variant, and
// KELBMP_EXPECTED_PHRASE names the version phrase its warning must carry
// (unset or empty: the check must pass without a warning). The warning box
// is captured, and so are the driver's version-block readings.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue_host.h"
#include "standins/kellocn/kellocn.h"
#include "standins/keltiffn/keltiffn.h"

#include "support/named_rows.h"

namespace {

using ::testing::TestWithParam;
using ::testing::Values;

// Returned by both name functions when the version check fails. The count function doesn't return
// it: it reports success with a count of 0.
constexpr int32_t kHostVersion = -4594;
constexpr size_t kMessageLimit = 259;  // characters of the warning the driver composes

// The phrase the warning names the loaded version with; empty: no warning.
std::string ExpectedPhrase() {
    // getenv gives null for an unset variable, and a std::string must not be built from null, so
    // unset and empty both end up as the empty phrase.
    const char* phrase = std::getenv("KELBMP_EXPECTED_PHRASE");
    return phrase ? phrase : "";
}

// The rows further down keep c_str() pointers into some of these strings, so they have to stay
// unchanged for the whole run.
const std::string kLine1 = "Couldn't load file driver for Windows Bitmap (*.BMP) files.";
const std::string kLine2 = "It requires a KELTIFF library of version 51.180 or newer.";
const std::string kLine4 = "You may receive this warning for other file drivers also.";
const std::string kTitle = "Can't load file driver";

std::string Line3(const std::string& phrase) {
    return "The loaded version of KELTIFF " + phrase + ".";
}

// Newlines go between the lines only, with none after the last, as the driver's text is compared
// exactly.
std::string Message(const std::string& line1, const std::string& line2, const std::string& line3,
                    const std::string& line4) {
    return line1 + "\n" + line2 + "\n" + line3 + "\n" + line4;
}

// The tag library's counter runs for the whole process, so callers compare two readings. EXPECT is
// used because ASSERT can't stand in a function that returns a value.
uint32_t CatalogueCallsSoFar() {
    KeltFormatCall call{};
    EXPECT_EQ(KeltFormatGetLastCall(&call), 0);
    return call.calls;
}

// Every test starts without translations or captured warnings. The count of version-block readings
// is not reset, because the driver reads the block at most once per process, whichever test comes
// first.
class VersionCheck : public ::testing::Test {
protected:
    void SetUp() override {
        Catalogue();
        KelLocClearTranslations();
        capture.warnings.clear();
    }
    void TearDown() override {
        KelLocClearTranslations();
        if (ExpectedPhrase().empty()) {
            // The streamed front() is evaluated only when the expectation fails, and then the list
            // has at least one warning, so an empty list is never read.
            EXPECT_TRUE(capture.warnings.empty()) << capture.warnings.front().message;
        }
        // Holds after each test and over all of them together: 0 while nothing has needed the
        // check, 1 from then on.
        EXPECT_LE(capture.versionSizeCalls, 1u);
    }
};

TEST_F(VersionCheck, ThreeCatalogueCallsCheckThriceAndReadTheVersionOnce) {
    const std::string phrase = ExpectedPhrase();
    const bool warns = !phrase.empty();
    const uint32_t before = CatalogueCallsSoFar();

    uint16_t count = 0x7777;
    EXPECT_EQ(Catalogue().GetFormatCount()(0, 0, &count), 0);
    EXPECT_EQ(count, warns ? 0 : 10);
    char name[80] = {};
    EXPECT_EQ(Catalogue().GetFormatName()(0, name, sizeof name, nullptr, nullptr), warns ? kHostVersion : 0);
    wchar_t wide[80] = {};
    EXPECT_EQ(Catalogue().GetFormatNameW()(0, wide, 80, nullptr, nullptr), warns ? kHostVersion : 0);

    // Refused calls never reach the tag library.
    EXPECT_EQ(CatalogueCallsSoFar() - before, warns ? 0u : 3u);
    EXPECT_EQ(capture.versionSizeCalls, 1u);
    if (!warns) {
        EXPECT_STREQ(name, "Windows Bitmap (*.BMP) - Binary - None");
        EXPECT_TRUE(capture.warnings.empty());
        return;
    }
    ASSERT_EQ(capture.warnings.size(), 3u);
    for (const CapturedWarning& warning : capture.warnings) {
        EXPECT_EQ(warning.owner, nullptr);
        EXPECT_EQ(warning.message, Message(kLine1, kLine2, Line3(phrase), kLine4));
        EXPECT_EQ(warning.title, kTitle);
        EXPECT_EQ(warning.style, 0x30u);
    }
}

// Passes with every build of the library: the display name comes back with status 0 and no
// warning, even where the other catalogue functions refuse.
TEST_F(VersionCheck, DisplayNameNeedsNoCheck) {
    char name[64] = {};
    EXPECT_EQ(Catalogue().GetName()(name), 0);
    EXPECT_STREQ(name, "Windows & OS/2 Bitmap Format (*.BMP)");
    EXPECT_TRUE(capture.warnings.empty());
}

// ---- Translated warnings -----------------------------------------------------

struct Translation {
    // The driver's own text, with its placeholders, under which the translation is registered.
    const char* english;
    std::string translated;
};

enum class Loaded { Versioned, Unversioned };  // 51.179, or no version

struct WarningRow {
    const char* name;
    Loaded loaded;
    std::vector<Translation> translations;
    std::string message;  // before the driver cuts it to its buffer
    // Expected whole, unlike the message: a title of 300 characters must arrive uncut.
    std::string title;
};

// VersionCheck brings the set-up and tear-down, and WithParamInterface adds only the parameter.
// TestWithParam would bring in a second testing::Test base.
class TranslatedWarning : public VersionCheck, public ::testing::WithParamInterface<WarningRow> {};

TEST_P(TranslatedWarning, UsesTranslationsThatFitTheirArgumentsAndCutsToTheBuffers) {
    const WarningRow& row = GetParam();
    const std::string wanted =
        row.loaded == Loaded::Versioned ? "is version 51.179" : "has no version information";
    if (ExpectedPhrase() != wanted) GTEST_SKIP() << "needs a library whose phrase is " << wanted;
    for (const Translation& translation : row.translations)
        ASSERT_EQ(KelLocRegisterTranslation(translation.english, translation.translated.c_str()), 0);

    char name[80];
    EXPECT_EQ(Catalogue().GetFormatName()(0, name, sizeof name, nullptr, nullptr), kHostVersion);
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_EQ(capture.warnings[0].message, row.message.substr(0, kMessageLimit));
    EXPECT_EQ(capture.warnings[0].title, row.title);
    EXPECT_EQ(capture.warnings[0].style, 0x30u);
}

// These are the keys for registering translations, so they must match the driver's texts character
// for character; with a key that differs, the driver would go on using its English text.
const char kPhrase[] = "is version %d.%d";
const char kNoVersion[] = "has no version information";
const char kLine1Format[] = "Couldn't load file driver for %s files.";
const char kLine2Format[] = "It requires a KELTIFF library of version %d.%d or newer.";
const char kLine3Format[] = "The loaded version of KELTIFF %s.";
// Translated on its own and then put into the first line as an argument, so percent signs in its
// translation appear as they are.
const char kFormatName[] = "Windows Bitmap (*.BMP)";

// What the rows with unfit placeholders expect. It is built at start-up from the strings above,
// which are ready by then because objects in one source file are initialised in order.
const std::string kEnglish51179 = Message(kLine1, kLine2, Line3("is version 51.179"), kLine4);

INSTANTIATE_TEST_SUITE_P(
    Driver, TranslatedWarning,
    Values(
        WarningRow{"AllTextsTranslated", Loaded::Versioned,
                   {{kPhrase, "ist Version %d.%d"},
                    {kLine1Format, "Dateitreiber fuer %s-Dateien nicht ladbar."},
                    {kLine2Format, "Benoetigt KELTIFF %d.%d oder neuer."},
                    {kLine3Format, "Geladenes KELTIFF %s."},
                    {kLine4.c_str(), "Diese Warnung kann auch bei anderen Treibern kommen."},
                    {kTitle.c_str(), "Dateitreiber nicht ladbar"},
                    {kFormatName, "Windows-Bitmap (*.BMP)"}},
                   Message("Dateitreiber fuer Windows-Bitmap (*.BMP)-Dateien nicht ladbar.",
                           "Benoetigt KELTIFF 51.180 oder neuer.",
                           "Geladenes KELTIFF ist Version 51.179.",
                           "Diese Warnung kann auch bei anderen Treibern kommen."),
                   "Dateitreiber nicht ladbar"},
        WarningRow{"PhraseCutToFortyBytes", Loaded::Versioned,
                   {{kPhrase, "is the version numbered %d.%d, as its version block says"}},
                   Message(kLine1, kLine2, Line3("is the version numbered 51.179, as its "), kLine4),
                   kTitle},
        WarningRow{"MessageCutInItsFirstLine", Loaded::Versioned,
                   {{kLine1Format, std::string(250, 'a') + " %s"}},
                   Message(std::string(250, 'a') + " Windows Bitmap (*.BMP)", kLine2,
                           Line3("is version 51.179"), kLine4),
                   kTitle},
        WarningRow{"MessageCutInItsLastLine", Loaded::Versioned,
                   {{kLine4.c_str(), std::string(200, 'z')}},
                   Message(kLine1, kLine2, Line3("is version 51.179"), std::string(200, 'z')),
                   kTitle},
        WarningRow{"LongTitleKeptWhole", Loaded::Versioned,
                   {{kTitle.c_str(), std::string(300, 'T')}}, kEnglish51179,
                   std::string(300, 'T')},
        WarningRow{"EscapedPercentInAPhrase", Loaded::Versioned,
                   {{kPhrase, "ist Version %d.%d (100%%)"}},
                   Message(kLine1, kLine2, Line3("ist Version 51.179 (100%)"), kLine4), kTitle},
        // Placeholders that differ from the English text's: the English text.
        WarningRow{"PhraseWithATextForTwoNumbers", Loaded::Versioned, {{kPhrase, "ist %s"}},
                   kEnglish51179, kTitle},
        WarningRow{"PhraseWithOneNumberForTwo", Loaded::Versioned, {{kPhrase, "Version %d"}},
                   kEnglish51179, kTitle},
        WarningRow{"PhraseWithThreeNumbersForTwo", Loaded::Versioned,
                   {{kPhrase, "Version %d.%d.%d"}}, kEnglish51179, kTitle},
        WarningRow{"FirstLineWithANumberForTheName", Loaded::Versioned,
                   {{kLine1Format, "Treiber %d fehlt."}}, kEnglish51179, kTitle},
        WarningRow{"FirstLineWithAStoringConversion", Loaded::Versioned,
                   {{kLine1Format, "Treiber %s%n fehlt."}}, kEnglish51179, kTitle},
        WarningRow{"SecondLineWithTextsForNumbers", Loaded::Versioned,
                   {{kLine2Format, "Braucht %s.%s"}}, kEnglish51179, kTitle},
        WarningRow{"ThirdLineWithTwoTexts", Loaded::Versioned,
                   {{kLine3Format, "Geladen: %s %s"}}, kEnglish51179, kTitle},
        // Texts without arguments and the format name are texts, not formats.
        WarningRow{"PercentsInTextsWithoutArguments", Loaded::Versioned,
                   {{kLine4.c_str(), "Siehe %s und %d."}, {kTitle.c_str(), "%s%s%s"}},
                   Message(kLine1, kLine2, Line3("is version 51.179"), "Siehe %s und %d."),
                   "%s%s%s"},
        WarningRow{"PercentsInTheFormatName", Loaded::Versioned,
                   {{kFormatName, "Bitmap %s %d (*.BMP)"}},
                   Message("Couldn't load file driver for Bitmap %s %d (*.BMP) files.", kLine2,
                           Line3("is version 51.179"), kLine4),
                   kTitle},
        WarningRow{"NoVersionPhraseTranslated", Loaded::Unversioned,
                   {{kNoVersion, "hat keine Versionsangabe"}},
                   Message(kLine1, kLine2, Line3("hat keine Versionsangabe"), kLine4), kTitle},
        WarningRow{"NoVersionPhraseCutToFortyBytes", Loaded::Unversioned,
                   {{kNoVersion, "has no version information, as far as anyone can tell today"}},
                   Message(kLine1, kLine2, Line3("has no version information, as far as a"),
                           kLine4),
                   kTitle},
        WarningRow{"NoVersionPhraseWithPercents", Loaded::Unversioned,
                   {{kNoVersion, "hat %s%n keine %d Angabe"}},
                   Message(kLine1, kLine2, Line3("hat %s%n keine %d Angabe"), kLine4), kTitle}),
    RowName<WarningRow>);

}  // namespace
