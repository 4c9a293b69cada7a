// Document open as the option tags steer it: which I/O table slot the open
// flags lead to and with which arguments, the required tags, the refusing
// option, and the forms of the document's name.

#include <gtest/gtest.h>

#include <string>

#include "driver/document_host.h"

namespace {

// Opens BMP documents through a test table that records its calls, then compares the calls with
// what the option tags asked for. Most tests are driven by rows: a row gives the tag values,
// TestDocument puts the list on an instance, Open runs, and TestIoCalls returns the recorded calls
// of the chosen slots. The recording is reached through free functions, not through the document,
// and a fault has to be planned before Open. Closing comes before the balance check, since an open
// stream would count against it.
constexpr uint32_t kStreamParameter = 0x5A5A0001;
// The tests compare the address that arrives, not the text, so both bases are single arrays that
// live as long as the program.
const wchar_t kWideBase[] = L"C:\\base\\";  // a base in the wide table's form
const char kNarrowBase[] = "C:\\base\\";   // and in the narrow table's

// A folder with the small BMP "doc.bmp" in it.
struct Folder {
    // Must stay the first member: the two paths below are built from it, and members are
    // initialised in the order they are declared.
    TempDir dir;
    std::wstring existing = dir.File(L"doc.bmp");
    std::wstring missing = dir.File(L"missing.bmp");
    // Only the existing document is written; the other name is left free for the cases that create
    // it.
    Folder() { WriteWholeFile(existing, CorpusBytes(L"g\\pal1.bmp")); }
};

// Gives -1 when the file cannot be queried, which keeps an absent file apart from an empty one of
// size 0. The high half is widened before the shift, because shifting a 32-bit value by 32 is
// undefined; a high half of 1 and a low half of 5 give 4294967301.
int64_t FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The result becomes part of the test's name, so the names within one table must be distinct and
// use only letters, digits and underscores.
std::string Named(const char* name) { return name; }

// ---------------------------------------------------------------------------
// The open flags: open, create, both or neither, and the mode open gets.

enum Calls { NO_CALL, OPEN_ONLY, OPEN_THEN_CREATE, CREATE_ONLY };

// One row of the flag table. The mode, existence, format and openFault are inputs; status, calls,
// modeSeen and pageCount are what must follow.
struct FlagCase {
    const char* name;
    // In the rows, 0x10000 allows creating and 0x20000 rules out opening; together they create at
    // once, and 0x20000 alone leaves nothing to do and fails. With 0x10000 set only the low bits
    // reach open, so 0x10023 arrives as 0x23, while 0x80040000 without it arrives whole.
    uint32_t openMode;
    bool exists;          // the name is that of an existing BMP
    // Passed to open as it is, 0 included. Creating needs KEL_FORMAT_BMP; with 0 the document is
    // refused with ERR_BAD_FORMAT before create is called.
    uint32_t fileFormat;
    int32_t status;       // of KelBmpDocOpen, and the error code after it (0: none recorded)
    Calls calls;
    // Checked only in rows where open is called; the others carry 0 as filler.
    uint32_t modeSeen;    // the mode open receives
    // 1 for an opened document and also after a failed open; only a newly created document has 0
    // pages.
    int32_t pageCount;    // after the open
    // Last and with a default, so rows without a fault can leave it out.
    int32_t openFault = 0;  // what the table's open answers in place of the file's open; 0: none
};

class OpenFlags : public testing::TestWithParam<FlagCase> {};

TEST_P(OpenFlags, LeadToTheSlotsAndStatusOfTheTable) {
    const FlagCase& c = GetParam();
    LoadedDriver driver;
    Folder folder;
    const std::wstring& path = c.exists ? folder.existing : folder.missing;
    // Designated initialisers must follow the order in which the members are declared.
    const OpenValues values = {.fileFormat = c.fileFormat,
                               .streamParameter = kStreamParameter,
                               .baseLocation = AddressValue(kWideBase),
                               .openMode = c.openMode};
    TestDocument document(driver, MakeOptions(ToAnsi(path), values));
    // Planned after the document is made and before Open, so that the first open of this run is
    // the one that gets the fault.
    if (c.openFault) TestIoFault({IO_OPEN, 1, false, FAULT_STATUS, c.openFault});

    EXPECT_EQ(document.Open(), c.status) << TestIoTrace();
    // The instance is new, so its error code is still 0 after a successful open and equals the
    // returned status in both cases.
    EXPECT_EQ(document.Error(), c.status);
    EXPECT_EQ(document.PageCount(), c.pageCount);

    // Keeps only the calls that take a name. Delete is among them although no row expects one, so
    // a stray delete makes the count wrong.
    const std::vector<IoCall> named = TestIoCalls(IO_OPEN | IO_CREATE | IO_DELETE);
    const size_t expectedCount = c.calls == NO_CALL ? 0 : c.calls == OPEN_THEN_CREATE ? 2 : 1;
    ASSERT_EQ(named.size(), expectedCount) << TestIoTrace();
    // Stricter than the count above: not even a read, seek or close may have reached the table.
    if (c.calls == NO_CALL) {
        EXPECT_TRUE(TestIo().calls.empty()) << TestIoTrace();
    }
    if (c.calls == OPEN_ONLY || c.calls == OPEN_THEN_CREATE) {
        const IoCall& open = named[0];
        EXPECT_EQ(open.slot, IO_OPEN);
        // The name went in as ANSI text and reached the table as wide text; both sides are
        // compared in UTF-8.
        EXPECT_EQ(open.name, ToUtf8(path));
        EXPECT_EQ(open.second, c.fileFormat);
        EXPECT_EQ(open.third, kStreamParameter);
        EXPECT_EQ(open.base, reinterpret_cast<uintptr_t>(kWideBase));
        EXPECT_EQ(open.mode, c.modeSeen);
        // Leaves out modes that allow creating, because there the failed open is followed by a
        // create attempt whose status wins. With 0x10000, a missing file and format 0, open fails
        // but the result is ERR_BAD_FORMAT.
        if (c.calls == OPEN_ONLY && c.status != 0 && !(c.openMode & KEL_OPEN_ALLOW_CREATE)) {
            EXPECT_EQ(open.result, c.status) << "the opening's own status is the result";
        }
    }
    if (c.calls == OPEN_THEN_CREATE || c.calls == CREATE_ONLY) {
        // The create is the last named call in both cases: the second after an open, or the only
        // one.
        const IoCall& create = named.back();
        EXPECT_EQ(create.slot, IO_CREATE);
        EXPECT_EQ(create.name, ToUtf8(path));
        EXPECT_EQ(create.second, KEL_FORMAT_BMP);
        EXPECT_EQ(create.third, kStreamParameter);
        EXPECT_EQ(create.fourth, AddressValue(kWideBase));
        // After a failed opening only a missing document is created; creating
        // without opening replaces one.
        EXPECT_EQ(create.mode, c.calls == CREATE_ONLY ? 0u : KEL_CREATE_FAIL_IF_EXISTS)
            << "the create's attributes";
    }

    // Close must answer 0 after a failed open too.
    EXPECT_EQ(document.Close(), 0);
    EXPECT_TRUE(TestIoBalanced()) << TestIoTrace();
    if (c.status == 0) {
        const std::vector<IoCall> closes = TestIoCalls(IO_CLOSE);
        ASSERT_EQ(closes.size(), 1u);
        // When both slots were called, the last result is the create's, so this also shows that
        // the created stream is the one in use.
        EXPECT_EQ(closes[0].stream, named.back().result) << "the stream opened is the one closed";
    }
    // The status matters for OPEN_THEN_CREATE: in the row where the create fails because the name
    // exists, the file must keep its bytes, which the second branch checks.
    if (c.calls == CREATE_ONLY || (c.calls == OPEN_THEN_CREATE && c.status == 0)) {
        EXPECT_EQ(FileSize(path), 0) << "a created document starts empty";
    } else if (c.exists) {
        EXPECT_GT(FileSize(path), 0) << "an existing document stays as it was";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, OpenFlags,
    testing::Values(
        FlagCase{"read_existing", 0, true, 0, 0, OPEN_ONLY, 0, 1},
        FlagCase{"read_missing_never_creates", 0, false, KEL_FORMAT_BMP, ERR_CANNOT_OPEN,
                 OPEN_ONLY, 0, 1},
        FlagCase{"read_low_bits_pass", 0x23, true, 0, 0, OPEN_ONLY, 0x23, 1},
        FlagCase{"read_high_bits_pass", 0x80040000, true, 0, 0, OPEN_ONLY, 0x80040000, 1},
        FlagCase{"create_allowed_existing_opens", 0x10000, true, 0, 0, OPEN_ONLY, 0, 1},
        FlagCase{"create_allowed_low_bits_pass_alone", 0x10023, true, 0, 0, OPEN_ONLY, 0x23, 1},
        FlagCase{"create_allowed_missing_format_0", 0x10000, false, 0, ERR_BAD_FORMAT, OPEN_ONLY,
                 0, 1},
        FlagCase{"create_allowed_missing_bmp_creates", 0x10000, false, KEL_FORMAT_BMP, 0,
                 OPEN_THEN_CREATE, 0, 0},
        // An existing document whose open fails is not replaced: the create
        // asks to fail when the name exists, and the file keeps its bytes.
        FlagCase{"create_allowed_existing_open_fails", 0x10002, true, KEL_FORMAT_BMP,
                 ERR_CREATE_FAILED, OPEN_THEN_CREATE, 2, 1, ERR_CANNOT_OPEN},
        FlagCase{"create_allowed_missing_low_bits", 0x10031, false, KEL_FORMAT_BMP, 0,
                 OPEN_THEN_CREATE, 0x31, 0},
        FlagCase{"no_open_existing", 0x20000, true, 0, ERR_CANNOT_OPEN, NO_CALL, 0, 1},
        FlagCase{"no_open_missing_bmp", 0x20000, false, KEL_FORMAT_BMP, ERR_CANNOT_OPEN, NO_CALL,
                 0, 1},
        FlagCase{"no_open_low_bits", 0x20023, true, 0, ERR_CANNOT_OPEN, NO_CALL, 0, 1},
        FlagCase{"create_at_once_replaces_existing", 0x30000, true, KEL_FORMAT_BMP, 0,
                 CREATE_ONLY, 0, 0},
        FlagCase{"create_at_once_missing", 0x30000, false, KEL_FORMAT_BMP, 0, CREATE_ONLY, 0, 0},
        FlagCase{"create_at_once_low_bits", 0x30023, false, KEL_FORMAT_BMP, 0, CREATE_ONLY, 0, 0},
        FlagCase{"create_at_once_format_0", 0x30000, true, 0, ERR_BAD_FORMAT, NO_CALL, 0, 1}),
    [](const auto& info) { return Named(info.param.name); });

// ---------------------------------------------------------------------------
// Required tags: each one missing fails before the flags are looked at.

struct MissingCase {
    const char* name;
    // The number of the tag that MakeOptions leaves out of the list.
    uint32_t omit;
    // Most tags are tried with 0, 0x20000 and 0x30000, which would otherwise lead to an open, a
    // refusal and a create.
    uint32_t openMode;
    uint32_t fileFormat;
};

class RequiredTag : public testing::TestWithParam<MissingCase> {};

// With mode 0x20000 a complete list gives ERR_CANNOT_OPEN, so getting ERR_TAG_MISSING there shows
// that the tags are checked before the flags.
TEST_P(RequiredTag, MissingFailsWithoutCallingTheTable) {
    const MissingCase& c = GetParam();
    LoadedDriver driver;
    Folder folder;
    TestDocument document(driver, MakeOptions(ToAnsi(folder.existing),
                                              {.fileFormat = c.fileFormat,
                                               .openMode = c.openMode,
                                               .omit = c.omit}));
    EXPECT_EQ(document.Open(), ERR_TAG_MISSING);
    EXPECT_EQ(document.Error(), ERR_TAG_MISSING);
    EXPECT_TRUE(TestIo().calls.empty()) << TestIoTrace();
    // A create made too early in mode 0x30000 would have emptied the file, so its size must still
    // be that of the corpus file.
    EXPECT_EQ(FileSize(folder.existing), static_cast<int64_t>(CorpusBytes(L"g\\pal1.bmp").size()));
}

INSTANTIATE_TEST_SUITE_P(
    Tags, RequiredTag,
    testing::Values(
        MissingCase{"file_name_reading", TAG_FILE_NAME, 0, 0},
        MissingCase{"file_name_no_open", TAG_FILE_NAME, 0x20000, 0},
        MissingCase{"file_name_create_at_once", TAG_FILE_NAME, 0x30000, KEL_FORMAT_BMP},
        MissingCase{"file_format_reading", TAG_FILE_FORMAT, 0, 0},
        MissingCase{"file_format_no_open", TAG_FILE_FORMAT, 0x20000, 0},
        MissingCase{"file_format_create_at_once", TAG_FILE_FORMAT, 0x30000, 0},
        MissingCase{"stream_parameter_reading", TAG_STREAM_PARAMETER, 0, 0},
        MissingCase{"stream_parameter_no_open", TAG_STREAM_PARAMETER, 0x20000, 0},
        MissingCase{"stream_parameter_create_at_once", TAG_STREAM_PARAMETER, 0x30000,
                    KEL_FORMAT_BMP},
        MissingCase{"base_location_reading", TAG_BASE_LOCATION, 0, 0},
        MissingCase{"base_location_no_open", TAG_BASE_LOCATION, 0x20000, 0},
        MissingCase{"base_location_create_at_once", TAG_BASE_LOCATION, 0x30000, KEL_FORMAT_BMP},
        MissingCase{"open_mode", TAG_OPEN_MODE, 0, 0}),
    [](const auto& info) { return Named(info.param.name); });

// The name is read first and its failure ends the reading: a FileName the
// library will not read as text (a LONG tag) gives the library's status,
// whichever of the later tags is missing too. (The later four can only fail
// by being missing, so among themselves their order shows in no status.)
class NameFirst : public testing::TestWithParam<uint32_t> {};

TEST_P(NameFirst, AnUnreadableNameIsReportedBeforeAMissingTag) {
    LoadedDriver driver;
    KeltList list = nullptr;
    ASSERT_EQ(KeltListCreate(&list), 0);
    AddLongTag(list, TAG_FILE_NAME, 0);
    // Sets up two failures at once: the name cannot be read and one later tag is absent.
    // ERR_TAG_MISSING instead of ERR_INVALID_ARGUMENT would mean the later tag was looked at
    // first.
    AddOpenValues(list, {.fileFormat = KEL_FORMAT_BMP, .omit = GetParam()});
    TestDocument document(driver, list);
    EXPECT_EQ(document.Open(), ERR_INVALID_ARGUMENT);
    EXPECT_TRUE(TestIo().calls.empty()) << TestIoTrace();
}

INSTANTIATE_TEST_SUITE_P(Missing, NameFirst,
                         testing::Values(TAG_FILE_FORMAT, TAG_STREAM_PARAMETER, TAG_BASE_LOCATION,
                                         TAG_OPEN_MODE),
                         [](const auto& info) { return "tag_" + std::to_string(info.param); });

// Works on the list that New makes, so it sets up the table and the instance by hand instead of
// handing a ready list to TestDocument.
TEST(RequiredTags, ListOfNewLacksThemUntilTheHostAddsThem) {
    LoadedDriver driver;
    Folder folder;
    TestIoReset(driver.BuiltInWide());
    DriverInstance* instance = nullptr;
    ASSERT_EQ(driver.New()(&instance), 0);
    const KelIOFns table = TestIoTable();
    driver.SetIOFns()(instance, &table);
    KeltList options = driver.DocTags()(instance);
    // The added NUL is part of the string, so size() counts it and the tag's value includes the
    // terminator.
    const std::string name = ToAnsi(folder.existing) + '\0';
    KeltTagSetValues(KeltListFindTag(options, TAG_FILE_NAME), 0, KELT_ASCII,
                     static_cast<uint32_t>(name.size()), name.data());

    // FileName and OpenMode are already in the list, which leaves three tags to add. Each pass
    // fails first and then adds one, so the third failure, below the loop, is down to BaseLocation
    // alone.
    for (uint32_t added : {TAG_FILE_FORMAT, TAG_STREAM_PARAMETER}) {
        EXPECT_EQ(driver.DocOpen()(instance), ERR_TAG_MISSING) << "before adding " << added;
        AddLongTag(options, added, 0);
    }
    EXPECT_EQ(driver.DocOpen()(instance), ERR_TAG_MISSING) << "BaseLocation is still missing";
    EXPECT_TRUE(TestIo().calls.empty()) << TestIoTrace();

    // A value of 0 is enough: the tag has to be present, not nonzero.
    AddLongTag(options, TAG_BASE_LOCATION, 0);
    EXPECT_EQ(driver.DocOpen()(instance), 0) << TestIoTrace();
    const std::vector<IoCall> opens = TestIoCalls(IO_OPEN);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].mode, 2u) << "the list's own OpenMode";
    // The code left by the three failures stays, so after a success Error still tells of an
    // earlier call; the returned status is what counts.
    EXPECT_EQ(driver.Error()(instance), ERR_TAG_MISSING) << "success resets nothing";
    // The document is still open here. The balance check that follows therefore shows that Free
    // closes its stream.
    driver.Free()(instance);
    EXPECT_TRUE(TestIoBalanced()) << TestIoTrace();
}

// ---------------------------------------------------------------------------
// UnsupportedOpenOption: nonzero refuses before anything else.

struct RefusalCase {
    const char* name;
    // The value of the UnsupportedOpenOption tag; 0 has the same effect as not refusing.
    uint32_t value;
    // When false, the name is missing in both opens, so ERR_BAD_FORMAT in the second shows that
    // the option is looked at before the name.
    bool withFileName;
    // Of the second open, the one made with the option in the list.
    int32_t status;
};

class UnsupportedOption : public testing::TestWithParam<RefusalCase> {};

TEST_P(UnsupportedOption, NonzeroRefusesAndRecordsNothing) {
    const RefusalCase& c = GetParam();
    LoadedDriver driver;
    Folder folder;
    // A first open that fails leaves a known error in the instance: the flags
    // forbid opening, or FileName is missing.
    TestDocument document(driver,
                          MakeOptions(ToAnsi(folder.existing),
                                      {.openMode = c.withFileName ? 0x20000u : 0u,
                                       .omit = c.withFileName ? 0u : uint32_t{TAG_FILE_NAME}}));
    // Kept for comparison: the two ways of failing leave different codes, so an unchanged code
    // later is not a coincidence.
    const int32_t before = document.Open();
    ASSERT_EQ(before, c.withFileName ? ERR_CANNOT_OPEN : ERR_TAG_MISSING);
    // Lifts the ban on opening from the first attempt; otherwise the row with value 0 would fail
    // with ERR_CANNOT_OPEN instead of going on.
    KeltTagSetValue(KeltListFindTag(document.options, TAG_OPEN_MODE), 0);
    // Added only now, since in the list from the start it would have refused the first open as
    // well.
    AddLongTag(document.options, TAG_UNSUPPORTED_OPEN_OPTION, c.value);

    EXPECT_EQ(document.Open(), c.status) << TestIoTrace();
    if (c.status == ERR_BAD_FORMAT) {
        EXPECT_EQ(document.Error(), before) << "the refusal is not recorded";
        EXPECT_TRUE(TestIo().calls.empty()) << TestIoTrace();
    } else {
        // Counts both attempts: the first failed without reaching the table, so the single open
        // comes from the second.
        EXPECT_EQ(TestIoCalls(IO_OPEN).size(), 1u) << TestIoTrace();
    }
    document.Close();
    EXPECT_TRUE(TestIoBalanced());
}

INSTANTIATE_TEST_SUITE_P(
    Values, UnsupportedOption,
    testing::Values(RefusalCase{"one", 1, true, ERR_BAD_FORMAT},
                    RefusalCase{"all_bits", 0xFFFFFFFF, true, ERR_BAD_FORMAT},
                    RefusalCase{"before_the_missing_name", 1, false, ERR_BAD_FORMAT},
                    RefusalCase{"zero_goes_on", 0, true, 0}),
    [](const auto& info) { return Named(info.param.name); });

// ---------------------------------------------------------------------------
// The document's name: ASCII counted with or without its NUL, cut at an
// embedded NUL, empty, or UTF-16; through a wide or a narrow table.

enum NameForm {
    ASCII_WITH_NUL,
    ASCII_WITHOUT_NUL,
    // For doc.bmp the value is the path, a NUL and then x.bmp; only the part before the NUL may
    // reach the table.
    ASCII_TEXT_AFTER_NUL,
    // Count 0, whereas the next form has count 1 with a lone NUL; both must arrive as an empty
    // name.
    ASCII_NO_VALUES,
    ASCII_ONLY_NUL,
    UTF16_WITH_NUL,
    UTF16_WITHOUT_NUL,
    UTF16_TEXT_AFTER_NUL,
};

struct NameCase {
    const char* name;
    const wchar_t* file;   // the file's name in the folder, created with CreateFileW
    NameForm form;
    uint16_t version;      // of the test table
    const char* arrives;   // the name's end as the table sees it, in its form; null: as given
    // False where no file can match what arrives: an empty name, or one with a question mark in
    // place of a character.
    bool opens;
};

class FileNameForm : public testing::TestWithParam<NameCase> {};

TEST_P(FileNameForm, ReachesOpenAsTheTableTakesIt) {
    const NameCase& c = GetParam();
    LoadedDriver driver;
    TempDir dir;
    const std::wstring path = dir.File(c.file);
    ASSERT_TRUE(WriteWholeFile(path, CorpusBytes(L"g\\pal1.bmp")));
    const bool narrow = c.version != KEL_IO_WIDE;
    // The two bases have different character types, so one side is cast to const void* to give the
    // conditional a common type.
    const void* base = narrow ? static_cast<const void*>(kNarrowBase) : kWideBase;

    KeltList options = nullptr;
    KeltListCreate(&options);
    const std::string ansi = ToAnsi(path);
    switch (c.form) {
        case ASCII_WITH_NUL: AddNameBytes(options, ansi + '\0'); break;
        case ASCII_WITHOUT_NUL: AddNameBytes(options, ansi); break;
        // Appending to a std::string keeps the embedded NUL, so the text after it is really stored
        // in the tag.
        case ASCII_TEXT_AFTER_NUL: AddNameBytes(options, ansi + '\0' + "x.bmp"); break;
        case ASCII_NO_VALUES: AddNameBytes(options, ""); break;
        case ASCII_ONLY_NUL: AddNameBytes(options, std::string(1, '\0')); break;
        case UTF16_WITH_NUL: AddWideName(options, path + L'\0'); break;
        case UTF16_WITHOUT_NUL: AddWideName(options, path); break;
        case UTF16_TEXT_AFTER_NUL: AddWideName(options, path + L'\0' + L"x.bmp"); break;
    }
    // Mode and format keep their defaults, so the rows differ only in name, base and table form.
    AddOpenValues(options, {.baseLocation = AddressValue(base)});
    TestDocument document(driver, options, c.version);

    const int32_t status = document.Open();
    const std::vector<IoCall> opens = TestIoCalls(IO_OPEN);
    // An empty name is not refused beforehand; it goes to the table like the others, and the
    // table's answer decides.
    ASSERT_EQ(opens.size(), 1u) << TestIoTrace();
    const bool empty = c.form == ASCII_NO_VALUES || c.form == ASCII_ONLY_NUL;
    // Three cases: empty; the whole path in the table's own form, ANSI for narrow and UTF-8 for
    // the record of a wide one; or the folder in ANSI followed by the spelled-out end. In the last
    // row the end is \caf, the byte E9, then -?.bmp.
    std::string expected;
    if (empty)
        expected = "";
    else if (!c.arrives)
        expected = narrow ? ansi : ToUtf8(path);
    else
        expected = ToAnsi(dir.path) + c.arrives;
    EXPECT_EQ(opens[0].name, expected);
    EXPECT_EQ(opens[0].base, reinterpret_cast<uintptr_t>(base)) << "the base as the tag gave it";
    if (c.opens) {
        EXPECT_EQ(status, 0) << TestIoTrace();
    } else {
        // No fault is planned, so the failure is a real one from the file system and must come
        // back unchanged.
        EXPECT_LT(status, 0);
        EXPECT_EQ(status, opens[0].result) << "the table's own status";
    }
    document.Close();
    EXPECT_TRUE(TestIoBalanced());
}

// "é" is in code page 1252; the CJK character is not, and becomes "?".
INSTANTIATE_TEST_SUITE_P(
    Forms, FileNameForm,
    testing::Values(
        NameCase{"ascii_counted_with_nul", L"doc.bmp", ASCII_WITH_NUL, KEL_IO_WIDE, nullptr, true},
        NameCase{"ascii_counted_without_nul", L"doc.bmp", ASCII_WITHOUT_NUL, KEL_IO_WIDE, nullptr,
                 true},
        NameCase{"ascii_text_after_nul_ignored", L"doc.bmp", ASCII_TEXT_AFTER_NUL, KEL_IO_WIDE,
                 nullptr, true},
        NameCase{"ascii_ansi_letter", L"caf\u00e9.bmp", ASCII_WITH_NUL, KEL_IO_WIDE, nullptr,
                 true},
        NameCase{"ascii_without_values_is_empty", L"doc.bmp", ASCII_NO_VALUES, KEL_IO_WIDE,
                 nullptr, false},
        NameCase{"ascii_only_nul_is_empty", L"doc.bmp", ASCII_ONLY_NUL, KEL_IO_WIDE, nullptr,
                 false},
        NameCase{"utf16_with_nul", L"caf\u00e9-\u4e2d.bmp", UTF16_WITH_NUL, KEL_IO_WIDE, nullptr,
                 true},
        NameCase{"utf16_without_nul", L"caf\u00e9-\u4e2d.bmp", UTF16_WITHOUT_NUL, KEL_IO_WIDE,
                 nullptr, true},
        NameCase{"utf16_text_after_nul_ignored", L"caf\u00e9-\u4e2d.bmp", UTF16_TEXT_AFTER_NUL,
                 KEL_IO_WIDE, nullptr, true},
        NameCase{"narrow_ascii", L"doc.bmp", ASCII_WITH_NUL, KEL_IO_NARROW, nullptr, true},
        NameCase{"narrow_ascii_ansi_letter", L"caf\u00e9.bmp", ASCII_WITH_NUL, KEL_IO_NARROW,
                 "\\caf\xe9.bmp", true},
        NameCase{"narrow_utf16_in_ansi", L"caf\u00e9.bmp", UTF16_WITH_NUL, KEL_IO_NARROW,
                 "\\caf\xe9.bmp", true},
        NameCase{"narrow_utf16_outside_ansi_replaced", L"caf\u00e9-\u4e2d.bmp", UTF16_WITH_NUL,
                 KEL_IO_NARROW, "\\caf\xe9-?.bmp", false}),
    [](const auto& info) { return Named(info.param.name); });

// The rows spell é as the byte E9 and expect a question mark for the CJK character. Under another
// code page they could fail for that reason alone, and this test then names the cause.
TEST(FileNameForm, NarrowTableGetsCodePage1252UnderWine) {
    EXPECT_EQ(GetACP(), 1252u) << "the narrow name cases spell their ANSI bytes in 1252";
}

}  // namespace
