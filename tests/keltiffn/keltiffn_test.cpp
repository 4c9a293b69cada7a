// Tests of keltiffn.dll, the stand-in tag library, called by name through its
// import library: exports and ordinals, the value rules of tags, lists and
// their ownership of tags, and the version block hosts read.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "standins/keltiffn/keltiffn.h"

#include "support/export_rows.h"
#include "support/named_rows.h"

namespace {

using ::testing::TestWithParam;
using ::testing::Values;

// Owns the tags a test makes: the library frees tags only with their list.
struct TagPool {
    // Stays null if creation fails; KeltListFree(nullptr) returns 0, so the destructor still works
    // then.
    KeltList list = nullptr;
    // Advanced for each tag, because a list refuses a second tag with a number it already holds.
    uint32_t nextNumber = 60000;

    TagPool() { EXPECT_EQ(KeltListCreate(&list), 0); }
    ~TagPool() { KeltListFree(list); }
    // A copy would hold the same list pointer, and both destructors would free it.
    TagPool(const TagPool&) = delete;
    TagPool& operator=(const TagPool&) = delete;

    // Creates a tag, sets its flags and hands it to the list, which owns it from then on, so a
    // test must not use the tag after its pool is gone. The checks are EXPECT_ rather than ASSERT_
    // because GoogleTest's ASSERT_ macros need a function returning void.
    KeltTag Make(uint32_t fieldType, uint32_t flags = 0) {
        KeltTag tag = KeltTagCreate(nextNumber++, fieldType, 0);
        EXPECT_NE(tag, nullptr);
        if (!tag) return nullptr;
        EXPECT_EQ(KeltTagSetFlags(tag, flags), 0);
        EXPECT_EQ(KeltListAddTag(list, tag), 0);
        return tag;
    }
};

// Bytes per buffer word in a field type, and buffer words per value.
size_t UnitSize(uint32_t fieldType) {
    // Types not named here fall through to 4, which covers LONG, RATIONAL and the unknown type 9
    // that AccessRules passes in.
    if (fieldType == KELT_ASCII) return 1;
    if (fieldType == KELT_SHORT || fieldType == KELT_UNICODE) return 2;
    return 4;
}
uint32_t UnitsPerValue(uint32_t fieldType) { return fieldType == KELT_RATIONAL ? 2 : 1; }

// A filler other than zero, so that a zero the library wrote can be told apart from a byte it left
// alone.
constexpr uint8_t kUntouched = 0xAB;

// A buffer in fieldType holding `units` (a RATIONAL value is two units).
std::vector<uint8_t> Pack(uint32_t fieldType, const std::vector<uint32_t>& units) {
    // Copies the low bytes of each unit, relying on little-endian order: 0x263A as UNICODE becomes
    // 3A 26. Higher bytes are dropped without notice, so a row testing an oversized value must be
    // written in a type wide enough to carry it, as 0x10000 is written as LONG.
    const size_t width = UnitSize(fieldType);
    std::vector<uint8_t> bytes(units.size() * width);
    for (size_t i = 0; i < units.size(); ++i) std::memcpy(&bytes[i * width], &units[i], width);
    return bytes;
}

std::vector<uint32_t> Unpack(uint32_t fieldType, const std::vector<uint8_t>& bytes) {
    const size_t width = UnitSize(fieldType);
    // Units start at zero and receive just their low bytes, so values widen unsigned: the SHORT
    // bytes FF FF give 0xFFFF, not a negative number. Bytes that don't fill a whole unit are
    // ignored by the division.
    std::vector<uint32_t> units(bytes.size() / width, 0);
    for (size_t i = 0; i < units.size(); ++i) std::memcpy(&units[i], &bytes[i * width], width);
    return units;
}

// Positions and counts passed to the library are in values, not units: {3, 2, 10, 0} written as
// RATIONAL is a count of 2. Units of a RATIONAL must therefore come in pairs. The status is
// returned unchecked so that tests can expect refusals.
int32_t Write(KeltTag tag, uint32_t first, uint32_t fieldType, const std::vector<uint32_t>& units) {
    const std::vector<uint8_t> bytes = Pack(fieldType, units);
    const auto count = static_cast<uint32_t>(units.size() / UnitsPerValue(fieldType));
    return KeltTagSetValues(tag, first, fieldType, count, bytes.data());
}

struct ReadResult {
    int32_t status;
    std::vector<uint8_t> bytes;  // the whole buffer; kUntouched where nothing was written

    // Includes the guard byte that Read adds at the end, so a refused read that wrote past its
    // range is caught too.
    bool Untouched() const {
        for (uint8_t byte : bytes)
            if (byte != kUntouched) return false;
        return true;
    }
};

// Reads into a buffer one byte longer than the request needs, all filled with kUntouched. Two
// RATIONAL values get 2 * 2 * 4 + 1 = 17 bytes. The size depends on count alone, so first may be
// far out of range without affecting the allocation.
ReadResult Read(KeltTag tag, uint32_t first, uint32_t fieldType, uint32_t count) {
    ReadResult result{0, std::vector<uint8_t>(count * UnitsPerValue(fieldType) * UnitSize(fieldType) + 1,
                                              kUntouched)};
    result.status = KeltTagGetValues(tag, first, fieldType, count, result.bytes.data());
    return result;
}

// The values of a successful read; fails the test otherwise.
std::vector<uint32_t> ReadUnits(KeltTag tag, uint32_t first, uint32_t fieldType, uint32_t count) {
    ReadResult result = Read(tag, first, fieldType, count);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.bytes.back(), kUntouched) << "wrote past the buffer";
    // The guard byte has to go before unpacking, since for one-byte ASCII units it would turn into
    // an extra value.
    result.bytes.pop_back();
    return Unpack(fieldType, result.bytes);
}

uint32_t CountOf(KeltTag tag) {
    // An unlikely start value: a call that reports success without writing its result shows up as
    // 0xDEAD instead of passing for a real count.
    uint32_t count = 0xDEAD;
    EXPECT_EQ(KeltTagGetCount(tag, &count), 0);
    return count;
}

uint32_t ValueOf(KeltTag tag) {
    uint32_t value = 0xDEAD;
    EXPECT_EQ(KeltTagGetValue(tag, &value), 0);
    return value;
}

// ---- Exports --------------------------------------------------------------

class Exports : public TestWithParam<ExportRow> {};

TEST_P(Exports, OrdinalReachesTheNamedFunctionAndOnlyTheUndecoratedNameIsExported) {
    ExpectExport("keltiffn.dll", GetParam());
}

// Each row gives the plain name, the ordinal and the stdcall-decorated name. The number after the
// @ is the size of the arguments in bytes on 32-bit Windows, so KeltTagCreate with three 4-byte
// arguments is @12 and KeltTagGetValues with five is @20. A changed signature needs a changed
// suffix here.
INSTANTIATE_TEST_SUITE_P(
    Ordinals, Exports,
    Values(ExportRow{"KeltTagCreate", 2, "KeltTagCreate@12"},
           ExportRow{"KeltTagGetFlags", 10, "KeltTagGetFlags@8"},
           ExportRow{"KeltTagGetCount", 11, "KeltTagGetCount@8"},
           ExportRow{"KeltTagGetValues", 12, "KeltTagGetValues@20"},
           ExportRow{"KeltTagGetValue", 13, "KeltTagGetValue@8"},
           ExportRow{"KeltTagSetFlags", 14, "KeltTagSetFlags@8"},
           ExportRow{"KeltTagSetCount", 15, "KeltTagSetCount@8"},
           ExportRow{"KeltTagSetValues", 16, "KeltTagSetValues@20"},
           ExportRow{"KeltTagSetValue", 17, "KeltTagSetValue@8"},
           ExportRow{"KeltListCreate", 18, "KeltListCreate@4"},
           ExportRow{"KeltListFree", 19, "KeltListFree@4"},
           ExportRow{"KeltListFindTag", 20, "KeltListFindTag@8"},
           ExportRow{"KeltListAddTag", 21, "KeltListAddTag@8"},
           ExportRow{"KeltListGetCount", 23, "KeltListGetCount@4"},
           ExportRow{"KeltListGetTag", 24, "KeltListGetTag@8"}),
    RowName<ExportRow>);

// Looks the function up at run time and calls it through the pointer, with no ordinal expected,
// which is why it isn't a row of the table above.
TEST(ExportsByName, UnicodeGetCountIsFoundByNameAndCountsUnits) {
    // GetModuleHandleA finds a module that is already loaded; it neither loads one nor adds a
    // reference, so there is nothing to release here.
    HMODULE module = GetModuleHandleA("keltiffn.dll");
    ASSERT_NE(module, nullptr);
    auto proc = reinterpret_cast<KeltTagUnicodeGetCountProc>(
        reinterpret_cast<void*>(GetProcAddress(module, "KeltTagUnicodeGetCount")));
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(GetProcAddress(module, "KeltTagUnicodeGetCount@8"), nullptr);

    TagPool pool;
    KeltTag text = pool.Make(KELT_ASCII, KELT_FLAG_UNICODE);
    ASSERT_EQ(Write(text, 0, KELT_UNICODE, {'a', 'b', 'c'}), 0);
    uint32_t units = 0;
    EXPECT_EQ(proc(text, &units), 0);
    EXPECT_EQ(units, 3u);
}

// Uses a list of its own because TagPool picks tag numbers itself, while here the number is what
// is checked. Adding the type to 40000 keeps the numbers distinct within the list.
TEST(ExportsByName, HostsLearnATagsNumberAndType) {
    KeltList list = nullptr;
    ASSERT_EQ(KeltListCreate(&list), 0);
    for (uint32_t type : {KELT_ASCII, KELT_SHORT, KELT_LONG, KELT_RATIONAL}) {
        KeltTag tag = KeltTagCreate(40000 + type, type, 0);
        ASSERT_EQ(KeltListAddTag(list, tag), 0);
        uint32_t number = 0, fieldType = 0;
        EXPECT_EQ(KeltTagGetNumber(tag, &number), 0);
        EXPECT_EQ(number, 40000 + type);
        EXPECT_EQ(KeltTagGetType(tag, &fieldType), 0);
        EXPECT_EQ(fieldType, type);
    }
    uint32_t ignored = 0;
    // The first call has a valid out pointer and a null tag, the second a live tag and a null out
    // pointer, so each has a single fault. Both must run before the list is freed, because that
    // frees the tag fetched at index 0.
    EXPECT_EQ(KeltTagGetNumber(nullptr, &ignored), ERR_INVALID_ARGUMENT);
    EXPECT_EQ(KeltTagGetType(KeltListGetTag(list, 0), nullptr), ERR_INVALID_ARGUMENT);
    KeltListFree(list);
}

// ---- New tags ---------------------------------------------------------------

struct FreshRow {
    const char* name;
    // UTF-16 text has no tag type of its own: it is an ASCII tag with KELT_FLAG_UNICODE set,
    // accessed as KELT_UNICODE. That is why the tag's type and its access type are separate
    // fields.
    uint32_t fieldType;
    uint32_t flags;
    uint32_t access;  // the type the tag is read in
};

class FreshTag : public TestWithParam<FreshRow> {};

// A new tag reports a count of 0, yet a read of one value at index 0 succeeds and gives zero, or
// the units {0, 0} for a RATIONAL. The allowance covers exactly that request.
TEST_P(FreshTag, HasNoValueButReadsZeroAtIndexZeroOnly) {
    const FreshRow& row = GetParam();
    TagPool pool;
    KeltTag tag = pool.Make(row.fieldType, row.flags);
    ASSERT_NE(tag, nullptr);

    EXPECT_EQ(CountOf(tag), 0u);
    EXPECT_EQ(ValueOf(tag), 0u);
    EXPECT_EQ(ReadUnits(tag, 0, row.access, 1),
              std::vector<uint32_t>(UnitsPerValue(row.access), 0));
    // One request starts past index 0, the other starts there but runs on to index 1; both fail
    // and leave the buffer alone.
    for (auto [first, count] : {std::pair{1u, 1u}, std::pair{0u, 2u}}) {
        ReadResult past = Read(tag, first, row.access, count);
        EXPECT_EQ(past.status, ERR_TAG_VALUE) << "first " << first << " count " << count;
        EXPECT_TRUE(past.Untouched());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, FreshTag,
    Values(FreshRow{"Ascii", KELT_ASCII, 0, KELT_ASCII},
           FreshRow{"Utf16Text", KELT_ASCII, KELT_FLAG_UNICODE, KELT_UNICODE},
           FreshRow{"Short", KELT_SHORT, 0, KELT_SHORT},
           FreshRow{"Long", KELT_LONG, 0, KELT_LONG},
           FreshRow{"Rational", KELT_RATIONAL, 0, KELT_RATIONAL}),
    RowName<FreshRow>);

class UnknownFieldType : public TestWithParam<uint32_t> {};

TEST_P(UnknownFieldType, CreatesNoTag) {
    EXPECT_EQ(KeltTagCreate(256, GetParam(), 0), nullptr);
}

// The parameters are bare numbers without a name field, so the test name is built here: 6 becomes
// Type6. GoogleTest needs these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Types, UnknownFieldType, Values(0u, 1u, 6u, 7u, 8u, 0xFFFFFFFFu),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return "Type" + std::to_string(info.param);
                         });

// Bits without a meaning to the library are kept as well, and a second set replaces the word
// instead of adding to it: after all ones, setting KELT_FLAG_FILE_DATA leaves just that flag.
TEST(TagFlags, HoldTheWholeWordAsLastSet) {
    TagPool pool;
    KeltTag tag = pool.Make(KELT_LONG);
    uint32_t flags = 0;
    ASSERT_EQ(KeltTagSetFlags(tag, 0xFFFFFFFFu), 0);
    ASSERT_EQ(KeltTagGetFlags(tag, &flags), 0);
    EXPECT_EQ(flags, 0xFFFFFFFFu);
    ASSERT_EQ(KeltTagSetFlags(tag, KELT_FLAG_FILE_DATA), 0);
    ASSERT_EQ(KeltTagGetFlags(tag, &flags), 0);
    EXPECT_EQ(flags, uint32_t{KELT_FLAG_FILE_DATA});
}

// ---- KeltTagSetValue and KeltTagGetValue -------------------------------------

struct SingleValueRow {
    const char* name;
    uint32_t fieldType;
    uint32_t flags;
    // Also the value expected back when status is 0; after a refusal the tag must read 0.
    uint32_t value;
    int32_t status;
};

class SingleValue : public TestWithParam<SingleValueRow> {};

// A successful set on an empty tag makes its count 1. A refused one leaves the tag as it was
// created, with count 0 and value 0, rather than storing a shortened number.
TEST_P(SingleValue, IsStoredInTheTagsOwnTypeOrRefusedWhole) {
    const SingleValueRow& row = GetParam();
    TagPool pool;
    KeltTag tag = pool.Make(row.fieldType, row.flags);
    ASSERT_EQ(KeltTagSetValue(tag, row.value), row.status);
    const bool stored = row.status == 0;
    EXPECT_EQ(CountOf(tag), stored ? 1u : 0u);
    EXPECT_EQ(ValueOf(tag), stored ? row.value : 0u);
}

// The rows sit on both sides of each limit: 0xFFFF fits a SHORT and 0x10000 doesn't, and 0x100 is
// the first value too wide for an ASCII byte. The same ASCII type takes 16-bit units once the
// UNICODE flag is set. RationalWhole uses 70000 to show that a numerator isn't held to 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Types, SingleValue,
    Values(SingleValueRow{"ShortLargest", KELT_SHORT, 0, 0xFFFF, 0},
           SingleValueRow{"ShortTooWide", KELT_SHORT, 0, 0x10000, ERR_TAG_VALUE},
           SingleValueRow{"LongLargest", KELT_LONG, 0, 0xFFFFFFFFu, 0},
           SingleValueRow{"RationalWhole", KELT_RATIONAL, 0, 70000, 0},
           SingleValueRow{"AsciiByte", KELT_ASCII, 0, 0xE9, 0},
           SingleValueRow{"AsciiTooWide", KELT_ASCII, 0, 0x100, ERR_TAG_VALUE},
           SingleValueRow{"Utf16Unit", KELT_ASCII, KELT_FLAG_UNICODE, 0x263A, 0},
           SingleValueRow{"Utf16TooWide", KELT_ASCII, KELT_FLAG_UNICODE, 0x10000, ERR_TAG_VALUE}),
    RowName<SingleValueRow>);

// A plain TEST may share the fixture's name: GoogleTest registers the parameterized cases under
// Types/SingleValue, so the two suites stay apart.
TEST(SingleValue, RationalIsStoredOverOne) {
    TagPool pool;
    KeltTag tag = pool.Make(KELT_RATIONAL);
    ASSERT_EQ(KeltTagSetValue(tag, 96), 0);
    EXPECT_EQ(ReadUnits(tag, 0, KELT_RATIONAL, 1), (std::vector<uint32_t>{96, 1}));
}

// KeltTagSetValue writes index 0 and doesn't cut the tag down to one value: {1, 2, 3} becomes {9,
// 2, 3} with the count still 3.
TEST(SingleValue, ReplacesOnlyTheFirstOfSeveralValues) {
    TagPool pool;
    KeltTag tag = pool.Make(KELT_LONG);
    ASSERT_EQ(Write(tag, 0, KELT_LONG, {1, 2, 3}), 0);
    ASSERT_EQ(KeltTagSetValue(tag, 9), 0);
    EXPECT_EQ(CountOf(tag), 3u);
    EXPECT_EQ(ReadUnits(tag, 0, KELT_LONG, 3), (std::vector<uint32_t>{9, 2, 3}));
}

// ---- Field-type conversions --------------------------------------------------

struct ConversionRow {
    const char* name;
    uint32_t tagType;
    uint32_t writeType;
    std::vector<uint32_t> written;
    int32_t writeStatus;
    uint32_t readType;
    int32_t readStatus;
    std::vector<uint32_t> read;  // what a successful read of every value gives
};

class Conversion : public TestWithParam<ConversionRow> {};

TEST_P(Conversion, WritesAndReadsInTheCallersType) {
    const ConversionRow& row = GetParam();
    TagPool pool;
    KeltTag tag = pool.Make(row.tagType);
    ASSERT_EQ(Write(tag, 0, row.writeType, row.written), row.writeStatus);
    // A refused write must not leave a part behind: with {5, 0x10000} into a SHORT tag the 5 would
    // fit, but the count still has to be 0.
    if (row.writeStatus != 0) {
        EXPECT_EQ(CountOf(tag), 0u) << "a refused write stored something";
        EXPECT_EQ(ValueOf(tag), 0u);
        return;
    }
    const uint32_t count = CountOf(tag);
    // Converts units to values before comparing: the six units of RationalTagRoundTrips are three
    // values.
    ASSERT_EQ(count, row.written.size() / UnitsPerValue(row.writeType));
    // A read is refused as a whole too. For {1, 70000} read as SHORT the 1 would fit, yet not a
    // byte may reach the buffer, so the range has to be checked before anything is copied.
    if (row.readStatus != 0) {
        ReadResult refused = Read(tag, 0, row.readType, count);
        EXPECT_EQ(refused.status, row.readStatus);
        EXPECT_TRUE(refused.Untouched());
        return;
    }
    EXPECT_EQ(ReadUnits(tag, 0, row.readType, count), row.read);
}

// SHORT and LONG convert both ways as long as the values fit, and widening is unsigned: 0x8000
// stays 32768. Either can be read as RATIONAL with 1 as denominator, so {70000, 3} reads as
// {70000, 1, 3, 1}, but a SHORT tag can't be written that way. RATIONAL pairs are stored as given,
// neither reduced nor checked: 10 over 0 comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    ShortAndLong, Conversion,
    Values(ConversionRow{"ShortTagWrittenShortReadLong", KELT_SHORT, KELT_SHORT, {1, 0xFFFF}, 0,
                         KELT_LONG, 0, {1, 0xFFFF}},
           ConversionRow{"ShortTagWrittenLongReadShort", KELT_SHORT, KELT_LONG, {2, 0xFFFF}, 0,
                         KELT_SHORT, 0, {2, 0xFFFF}},
           ConversionRow{"ShortTagRefusesLongAbove65535", KELT_SHORT, KELT_LONG, {5, 0x10000},
                         ERR_TAG_VALUE, 0, 0, {}},
           ConversionRow{"LongTagWrittenShortWidensUnsigned", KELT_LONG, KELT_SHORT,
                         {0xFFFF, 0x8000}, 0, KELT_LONG, 0, {0xFFFF, 0x8000}},
           ConversionRow{"LongTagReadShortRefusesAbove65535", KELT_LONG, KELT_LONG, {1, 70000}, 0,
                         KELT_SHORT, ERR_TAG_VALUE, {}},
           ConversionRow{"LongTagReadRationalIsOverOne", KELT_LONG, KELT_LONG, {70000, 3}, 0,
                         KELT_RATIONAL, 0, {70000, 1, 3, 1}},
           ConversionRow{"ShortTagReadRationalIsOverOne", KELT_SHORT, KELT_SHORT, {9}, 0,
                         KELT_RATIONAL, 0, {9, 1}},
           ConversionRow{"ShortTagRefusesRationalWrite", KELT_SHORT, KELT_RATIONAL, {1, 1},
                         ERR_INVALID_ARGUMENT, 0, 0, {}},
           ConversionRow{"RationalTagRoundTrips", KELT_RATIONAL, KELT_RATIONAL,
                         {3, 2, 10, 0, 0xFFFFFFFFu, 7}, 0, KELT_RATIONAL, 0,
                         {3, 2, 10, 0, 0xFFFFFFFFu, 7}}),
    RowName<ConversionRow>);

struct AccessRow {
    const char* name;
    uint32_t tagType;
    uint32_t flags;
    uint32_t access;
    // Read and write have separate results because the rules differ: a LONG tag can be read as
    // RATIONAL but not written as one.
    int32_t readStatus;
    int32_t writeStatus;
};

class AccessRules : public TestWithParam<AccessRow> {};

// Writes the value 1, which fits all the types used, so a refusal comes from the type and not from
// the range. Every row expects the write to fail, hence the fixed count of 0. The read then asks
// an empty tag for index 0, which is allowed when the types match, so its status also depends on
// the type alone.
TEST_P(AccessRules, MismatchedTypesAreRefusedWithoutEffect) {
    const AccessRow& row = GetParam();
    TagPool pool;
    KeltTag tag = pool.Make(row.tagType, row.flags);
    std::vector<uint32_t> one(UnitsPerValue(row.access), 1);
    EXPECT_EQ(Write(tag, 0, row.access, one), row.writeStatus);
    EXPECT_EQ(CountOf(tag), 0u);
    ReadResult read = Read(tag, 0, row.access, 1);
    EXPECT_EQ(read.status, row.readStatus);
    if (row.readStatus != 0) {
        EXPECT_TRUE(read.Untouched());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, AccessRules,
    Values(AccessRow{"AsciiAsUtf16WithoutFlag", KELT_ASCII, 0, KELT_UNICODE, ERR_INVALID_ARGUMENT,
                     ERR_INVALID_ARGUMENT},
           AccessRow{"Utf16TextAsAscii", KELT_ASCII, KELT_FLAG_UNICODE, KELT_ASCII,
                     ERR_INVALID_ARGUMENT, ERR_INVALID_ARGUMENT},
           AccessRow{"ShortWithFlagAsUtf16", KELT_SHORT, KELT_FLAG_UNICODE, KELT_UNICODE,
                     ERR_INVALID_ARGUMENT, ERR_INVALID_ARGUMENT},
           AccessRow{"ShortAsAscii", KELT_SHORT, 0, KELT_ASCII, ERR_INVALID_ARGUMENT,
                     ERR_INVALID_ARGUMENT},
           AccessRow{"AsciiAsLong", KELT_ASCII, 0, KELT_LONG, ERR_INVALID_ARGUMENT,
                     ERR_INVALID_ARGUMENT},
           AccessRow{"RationalAsShort", KELT_RATIONAL, 0, KELT_SHORT, ERR_INVALID_ARGUMENT,
                     ERR_INVALID_ARGUMENT},
           AccessRow{"RationalAsLong", KELT_RATIONAL, 0, KELT_LONG, ERR_INVALID_ARGUMENT,
                     ERR_INVALID_ARGUMENT},
           AccessRow{"LongAsRationalReadsOnly", KELT_LONG, 0, KELT_RATIONAL, 0,
                     ERR_INVALID_ARGUMENT},
           AccessRow{"LongAsUnknownType", KELT_LONG, 0, 9, ERR_INVALID_ARGUMENT,
                     ERR_INVALID_ARGUMENT}),
    RowName<AccessRow>);

// The expected value is the integer quotient rounded down: 7 over 2 gives 3 and 7 over 8 gives 0.
// A zero denominator gives 0 with a successful status, not an error or a divide fault.
struct QuotientRow {
    const char* name;
    uint32_t numerator;
    uint32_t denominator;
    uint32_t value;
};

class RationalValue : public TestWithParam<QuotientRow> {};

TEST_P(RationalValue, IsTheTruncatedQuotient) {
    const QuotientRow& row = GetParam();
    TagPool pool;
    KeltTag tag = pool.Make(KELT_RATIONAL);
    ASSERT_EQ(Write(tag, 0, KELT_RATIONAL, {row.numerator, row.denominator}), 0);
    EXPECT_EQ(ValueOf(tag), row.value);
}

INSTANTIATE_TEST_SUITE_P(Quotients, RationalValue,
                         Values(QuotientRow{"Exact", 300, 4, 75},
                                QuotientRow{"Truncated", 7, 2, 3},
                                QuotientRow{"BelowOne", 7, 8, 0},
                                QuotientRow{"ZeroDenominator", 10, 0, 0},
                                QuotientRow{"LargestNumerator", 0xFFFFFFFFu, 1, 0xFFFFFFFFu}),
                         RowName<QuotientRow>);

// ---- Text -------------------------------------------------------------------

struct AsciiRow {
    const char* name;
    std::vector<uint32_t> bytes;
};

// The library neither adds nor strips a terminating NUL: "BMP" counts 3 without one and 4 with
// one. Bytes above 127 are unsigned, so a tag starting with 0xE9 has the value 233.
class AsciiText : public TestWithParam<AsciiRow> {};

TEST_P(AsciiText, RoundTripsEveryByteGiven) {
    const AsciiRow& row = GetParam();
    TagPool pool;
    KeltTag tag = pool.Make(KELT_ASCII);
    ASSERT_EQ(Write(tag, 0, KELT_ASCII, row.bytes), 0);
    const auto count = static_cast<uint32_t>(row.bytes.size());
    EXPECT_EQ(CountOf(tag), count);
    EXPECT_EQ(ReadUnits(tag, 0, KELT_ASCII, count), row.bytes);
    // Reads the first byte of the row, so a row must not be empty.
    EXPECT_EQ(ValueOf(tag), row.bytes[0]);
}

INSTANTIATE_TEST_SUITE_P(Bytes, AsciiText,
                         Values(AsciiRow{"WithoutNul", {'B', 'M', 'P'}},
                                AsciiRow{"WithNul", {'B', 'M', 'P', 0}},
                                AsciiRow{"HighBytes", {0xE9, 0x80, 0xFF, 0}}),
                         RowName<AsciiRow>);

// Counts are in 16-bit units, not characters: the surrogate pair takes two and the NUL one, which
// makes 6 units for five code points. On an empty tag the count call succeeds with 0.
TEST(Utf16Text, RoundTripsUnitsAndCountsThem) {
    TagPool pool;
    KeltTag tag = pool.Make(KELT_ASCII, KELT_FLAG_UNICODE);
    uint32_t units = 0xDEAD;
    ASSERT_EQ(KeltTagUnicodeGetCount(tag, &units), 0);
    EXPECT_EQ(units, 0u);

    // 'Z', e acute, a smiley, a surrogate pair and the terminating NUL.
    const std::vector<uint32_t> text{'Z', 0xE9, 0x263A, 0xD83D, 0xDE00, 0};
    ASSERT_EQ(Write(tag, 0, KELT_UNICODE, text), 0);
    ASSERT_EQ(KeltTagUnicodeGetCount(tag, &units), 0);
    EXPECT_EQ(units, 6u);
    EXPECT_EQ(CountOf(tag), 6u);
    EXPECT_EQ(ReadUnits(tag, 0, KELT_UNICODE, 6), text);
    EXPECT_EQ(ValueOf(tag), uint32_t{'Z'});
}

// The flag decides which access type a text tag accepts at the moment, while the stored units stay
// as they are. Bytes 'A' and 'B' can thus be read as UTF-16 once the flag is set.
TEST(Utf16Text, FlagChangesKeepTheValues) {
    TagPool pool;
    KeltTag tag = pool.Make(KELT_ASCII);
    ASSERT_EQ(Write(tag, 0, KELT_ASCII, {'A', 'B'}), 0);
    ASSERT_EQ(KeltTagSetFlags(tag, KELT_FLAG_UNICODE), 0);
    EXPECT_EQ(ReadUnits(tag, 0, KELT_UNICODE, 2), (std::vector<uint32_t>{'A', 'B'}));

    // With the flag cleared, 0x263A remains stored at index 1. Reading index 0 alone still works
    // because just the requested range is checked; a read covering both fails whole.
    ASSERT_EQ(Write(tag, 1, KELT_UNICODE, {0x263A}), 0);
    ASSERT_EQ(KeltTagSetFlags(tag, 0), 0);
    EXPECT_EQ(ReadUnits(tag, 0, KELT_ASCII, 1), (std::vector<uint32_t>{'A'}));
    ReadResult wide = Read(tag, 0, KELT_ASCII, 2);
    EXPECT_EQ(wide.status, ERR_TAG_VALUE) << "a unit above 255 read as a byte";
    EXPECT_TRUE(wide.Untouched());
}

struct NotTextRow {
    const char* name;
    uint32_t fieldType;
    uint32_t flags;
};

class UnicodeCountRefused : public TestWithParam<NotTextRow> {};

TEST_P(UnicodeCountRefused, ForTagsWithoutUtf16Text) {
    TagPool pool;
    KeltTag tag = pool.Make(GetParam().fieldType, GetParam().flags);
    // Gives the tag a value first, so the refusal can't be put down to an empty tag. The flag on a
    // SHORT tag doesn't make it text.
    ASSERT_EQ(KeltTagSetValue(tag, 1), 0);
    uint32_t units = 0xDEAD;
    EXPECT_EQ(KeltTagUnicodeGetCount(tag, &units), ERR_INVALID_ARGUMENT);
    // A failed call must leave the caller's variable as it was.
    EXPECT_EQ(units, 0xDEADu);
}

INSTANTIATE_TEST_SUITE_P(Tags, UnicodeCountRefused,
                         Values(NotTextRow{"AsciiWithoutFlag", KELT_ASCII, 0},
                                NotTextRow{"ShortWithFlag", KELT_SHORT, KELT_FLAG_UNICODE},
                                NotTextRow{"Long", KELT_LONG, 0}),
                         RowName<NotTextRow>);

// ---- Counts -------------------------------------------------------------------

TEST(TagCount, SetCountKeepsTheFirstValuesAndZeroFillsGrowth) {
    TagPool pool;
    KeltTag tag = pool.Make(KELT_LONG);
    ASSERT_EQ(Write(tag, 0, KELT_LONG, {7, 8, 9}), 0);
    ASSERT_EQ(KeltTagSetCount(tag, 5), 0);
    EXPECT_EQ(ReadUnits(tag, 0, KELT_LONG, 5), (std::vector<uint32_t>{7, 8, 9, 0, 0}));
    ASSERT_EQ(KeltTagSetCount(tag, 2), 0);
    EXPECT_EQ(CountOf(tag), 2u);
    ASSERT_EQ(KeltTagSetCount(tag, 4), 0);
    EXPECT_EQ(ReadUnits(tag, 0, KELT_LONG, 4), (std::vector<uint32_t>{7, 8, 0, 0}))
        << "values dropped by shrinking came back";
}

TEST(TagCount, SetCountOfRationalsCountsValuesNotWords) {
    TagPool pool;
    KeltTag tag = pool.Make(KELT_RATIONAL);
    ASSERT_EQ(KeltTagSetCount(tag, 2), 0);
    EXPECT_EQ(CountOf(tag), 2u);
    EXPECT_EQ(ReadUnits(tag, 0, KELT_RATIONAL, 2), (std::vector<uint32_t>{0, 0, 0, 0}));
    // Index 2 would be the third value. Were the count taken in words, two RATIONAL values would
    // make four words and this read would wrongly succeed.
    EXPECT_EQ(Read(tag, 2, KELT_RATIONAL, 1).status, ERR_TAG_VALUE);
}

// Starting at index 4 with a count of 2 leaves a gap at indexes 2 and 3, which must read as zeros.
TEST(TagCount, WritingPastTheCountGrowsItWithZeros) {
    TagPool pool;
    KeltTag tag = pool.Make(KELT_SHORT);
    ASSERT_EQ(Write(tag, 0, KELT_SHORT, {7, 8}), 0);
    ASSERT_EQ(Write(tag, 4, KELT_SHORT, {5}), 0);
    EXPECT_EQ(CountOf(tag), 5u);
    EXPECT_EQ(ReadUnits(tag, 0, KELT_SHORT, 5), (std::vector<uint32_t>{7, 8, 0, 0, 5}));
}

// A count of 0xFFFFFFFF RATIONAL values at 8 bytes each comes to almost 32 GiB, reported as
// ERR_NO_MEMORY. The write fails for another reason: 0xFFFFFFFF plus 2 wraps to 1 in 32 bits, so
// its end can't be expressed. After both, the tag must still hold its one value, 3 over 4.
TEST(TagCount, ImpossibleSizesFailWithoutEffect) {
    TagPool pool;
    KeltTag tag = pool.Make(KELT_RATIONAL);
    ASSERT_EQ(Write(tag, 0, KELT_RATIONAL, {3, 4}), 0);
    EXPECT_EQ(KeltTagSetCount(tag, 0xFFFFFFFFu), ERR_NO_MEMORY);
    EXPECT_EQ(Write(tag, 0xFFFFFFFFu, KELT_RATIONAL, {1, 1, 2, 2}), ERR_TAG_VALUE);
    EXPECT_EQ(CountOf(tag), 1u);
    EXPECT_EQ(ReadUnits(tag, 0, KELT_RATIONAL, 1), (std::vector<uint32_t>{3, 4}));
}

struct RangeRow {
    const char* name;
    uint32_t first;
    uint32_t count;
};

class ReadPastCount : public TestWithParam<RangeRow> {};

TEST_P(ReadPastCount, FailsAndLeavesTheBuffer) {
    TagPool pool;
    KeltTag tag = pool.Make(KELT_LONG);
    ASSERT_EQ(Write(tag, 0, KELT_LONG, {7, 8}), 0);
    ReadResult read = Read(tag, GetParam().first, KELT_LONG, GetParam().count);
    EXPECT_EQ(read.status, ERR_TAG_VALUE);
    EXPECT_TRUE(read.Untouched());
}

// The tag holds two values. Index 1 with count 2 ends at 3, and index 2 is already past the last
// value. In the third row 0xFFFFFFFF + 2 wraps to 1, which a plain comparison of the sum with the
// count would accept.
INSTANTIATE_TEST_SUITE_P(Ranges, ReadPastCount,
                         Values(RangeRow{"EndPastCount", 1, 2}, RangeRow{"FirstAtCount", 2, 1},
                                RangeRow{"EndWrapsAround", 0xFFFFFFFFu, 2}),
                         RowName<RangeRow>);

// ---- Lists ----------------------------------------------------------------------

TEST(TagList, KeepsAddOrderAndFindsByNumber) {
    KeltList list = nullptr;
    ASSERT_EQ(KeltListCreate(&list), 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(KeltListGetCount(list), 0);
    std::vector<KeltTag> tags;
    // The numbers are out of order on purpose of the check: a list that sorted its tags would fail
    // the index comparison below.
    for (uint32_t number : {300u, 100u, 200u}) {
        tags.push_back(KeltTagCreate(number, KELT_SHORT, 0));
        ASSERT_EQ(KeltListAddTag(list, tags.back()), 0);
    }
    EXPECT_EQ(KeltListGetCount(list), 3);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(KeltListGetTag(list, i), tags[i]);
    EXPECT_EQ(KeltListGetTag(list, 3), nullptr);
    EXPECT_EQ(KeltListGetTag(list, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(KeltListFindTag(list, 100), tags[1]);
    EXPECT_EQ(KeltListFindTag(list, 999), nullptr);
    EXPECT_EQ(KeltListFree(list), 0);
}

// The list looks at the number alone, so a different field type doesn't help the second tag. The
// refused tag isn't freed here because the library takes it over even when it returns
// ERR_TAG_VALUE; the first tag keeps its place and its value 640.
TEST(TagList, RefusesASecondTagWithTheSameNumber) {
    TagPool pool;
    KeltTag first = KeltTagCreate(256, KELT_LONG, 0);
    ASSERT_EQ(KeltListAddTag(pool.list, first), 0);
    ASSERT_EQ(KeltTagSetValue(first, 640), 0);
    EXPECT_EQ(KeltListAddTag(pool.list, KeltTagCreate(256, KELT_SHORT, 0)), ERR_TAG_VALUE);
    EXPECT_EQ(KeltListGetCount(pool.list), 1);
    EXPECT_EQ(KeltListFindTag(pool.list, 256), first);
    EXPECT_EQ(ValueOf(first), 640u);
}

// A tag belongs to at most one list. Unlike a refused duplicate number, this refusal must not free
// the tag, since its list still owns it; reading the value 5 afterwards checks that it is intact.
// The different error code lets a caller tell the two cases apart.
TEST(TagList, RefusesATagAlreadyListedAndKeepsIt) {
    TagPool pool;
    TagPool other;
    KeltTag tag = pool.Make(KELT_LONG);
    ASSERT_EQ(KeltTagSetValue(tag, 5), 0);
    EXPECT_EQ(KeltListAddTag(pool.list, tag), ERR_INVALID_ARGUMENT);
    EXPECT_EQ(KeltListAddTag(other.list, tag), ERR_INVALID_ARGUMENT);
    EXPECT_EQ(KeltListGetCount(pool.list), 1);
    EXPECT_EQ(KeltListGetCount(other.list), 0);
    EXPECT_EQ(ValueOf(tag), 5u);
}

TEST(TagList, NullArguments) {
    EXPECT_EQ(KeltListCreate(nullptr), ERR_INVALID_ARGUMENT);
    EXPECT_EQ(KeltListFree(nullptr), 0);
    EXPECT_EQ(KeltListGetCount(nullptr), 0);
    EXPECT_EQ(KeltListFindTag(nullptr, 256), nullptr);
    EXPECT_EQ(KeltListGetTag(nullptr, 0), nullptr);
    // The new tag is taken over by the library despite the null list, so the test has no pointer
    // to clean up.
    EXPECT_EQ(KeltListAddTag(nullptr, KeltTagCreate(256, KELT_SHORT, 0)), ERR_INVALID_ARGUMENT);
    TagPool pool;
    EXPECT_EQ(KeltListAddTag(pool.list, nullptr), ERR_INVALID_ARGUMENT);
    EXPECT_EQ(KeltListGetCount(pool.list), 0);
}

// Committed private memory of this process, in bytes.
uint64_t CommittedPrivateBytes() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    uint64_t total = 0;
    MEMORY_BASIC_INFORMATION region;
    auto* at = static_cast<const char*>(system.lpMinimumApplicationAddress);
    // Steps through the address space region by region. VirtualQuery describes the region
    // containing the address, and adding RegionSize to its base gives the start of the next one.
    // MEM_PRIVATE leaves out loaded images and mapped files. The sum covers the whole process, so
    // callers should compare it with a generous margin.
    while (at < system.lpMaximumApplicationAddress &&
           VirtualQuery(at, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        at = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    }
    return total;
}

// A tag the library takes over is freed: 64 tags of 1 MiB each handed over
// one after another leave no more than a few blocks the heap may keep.
struct ReleaseRow {
    const char* name;
    // Must leave the tag to the library; the test doesn't touch it after this call.
    void (*handOver)(KeltTag tag);
};

class TagsReleased : public TestWithParam<ReleaseRow> {};

TEST_P(TagsReleased, WhenTheLibraryTakesThemOver) {
    // 262144 LONG values of 4 bytes each, which makes 1 MiB per tag.
    constexpr uint32_t kLongs = 256u << 10;
    const uint64_t before = CommittedPrivateBytes();
    for (int round = 0; round < 64; ++round) {
        KeltTag tag = KeltTagCreate(256, KELT_LONG, 0);
        ASSERT_NE(tag, nullptr) << "round " << round;
        ASSERT_EQ(KeltTagSetCount(tag, kLongs), 0) << "round " << round;
        GetParam().handOver(tag);
    }
    const uint64_t after = CommittedPrivateBytes();
    // Tags that were kept would add about 64 MiB, well above the limit of 16 MiB. The comparison
    // comes first because the sizes are unsigned: if memory shrank, a plain subtraction would wrap
    // to a huge number and fail the test.
    EXPECT_LT(after > before ? after - before : 0, uint64_t{16} << 20) << "tags were kept";
}

INSTANTIATE_TEST_SUITE_P(
    Ownership, TagsReleased,
    Values(ReleaseRow{"RefusedDuplicate",
                      [](KeltTag tag) {
                          KeltList list = nullptr;
                          KeltListCreate(&list);
                          // Occupies number 256, the number the test gives its large tag, so that
                          // the next add is refused as a duplicate. Freeing the list then releases
                          // this small tag, and the large one must already have been released by
                          // the refusal.
                          KeltListAddTag(list, KeltTagCreate(256, KELT_SHORT, 0));
                          EXPECT_EQ(KeltListAddTag(list, tag), ERR_TAG_VALUE);
                          KeltListFree(list);
                      }},
           ReleaseRow{"RefusedNullList",
                      [](KeltTag tag) {
                          EXPECT_EQ(KeltListAddTag(nullptr, tag), ERR_INVALID_ARGUMENT);
                      }},
           ReleaseRow{"FreedWithList",
                      [](KeltTag tag) {
                          KeltList list = nullptr;
                          KeltListCreate(&list);
                          EXPECT_EQ(KeltListAddTag(list, tag), 0);
                          KeltListFree(list);
                      }}),
    RowName<ReleaseRow>);

// ---- Null tags and out pointers ----------------------------------------------

struct NullRow {
    const char* name;
    bool realTag;  // call with a UTF-16 text tag and a null out pointer instead
    // A plain function pointer, so the lambdas in the rows can't capture anything.
    int32_t (*call)(KeltTag tag);
};

class NullArgument : public TestWithParam<NullRow> {};

TEST_P(NullArgument, IsInvalid) {
    TagPool pool;
    // The real tag is UTF-16 text so that access as KELT_UNICODE and the unit count are both valid
    // on it. Reading one value at index 0 is allowed on a new tag as well, which leaves the null
    // pointer as the one thing wrong with the call.
    KeltTag tag = GetParam().realTag ? pool.Make(KELT_ASCII, KELT_FLAG_UNICODE) : nullptr;
    EXPECT_EQ(GetParam().call(tag), ERR_INVALID_ARGUMENT);
}

// Valid targets for the null-tag rows, so that the tag is the sole bad argument. They live at
// namespace scope because lambdas without captures can still reach them there.
uint32_t gOut;
uint16_t gUnits[2];

INSTANTIATE_TEST_SUITE_P(
    Tags, NullArgument,
    Values(NullRow{"GetFlagsNullTag", false, [](KeltTag t) { return KeltTagGetFlags(t, &gOut); }},
           NullRow{"GetCountNullTag", false, [](KeltTag t) { return KeltTagGetCount(t, &gOut); }},
           NullRow{"GetValueNullTag", false, [](KeltTag t) { return KeltTagGetValue(t, &gOut); }},
           NullRow{"GetValuesNullTag", false,
                   [](KeltTag t) { return KeltTagGetValues(t, 0, KELT_UNICODE, 1, gUnits); }},
           NullRow{"SetFlagsNullTag", false, [](KeltTag t) { return KeltTagSetFlags(t, 0); }},
           NullRow{"SetCountNullTag", false, [](KeltTag t) { return KeltTagSetCount(t, 1); }},
           NullRow{"SetValuesNullTag", false,
                   [](KeltTag t) { return KeltTagSetValues(t, 0, KELT_UNICODE, 1, gUnits); }},
           NullRow{"SetValueNullTag", false, [](KeltTag t) { return KeltTagSetValue(t, 1); }},
           NullRow{"UnicodeGetCountNullTag", false,
                   [](KeltTag t) { return KeltTagUnicodeGetCount(t, &gOut); }},
           NullRow{"GetFlagsNullOut", true, [](KeltTag t) { return KeltTagGetFlags(t, nullptr); }},
           NullRow{"GetCountNullOut", true, [](KeltTag t) { return KeltTagGetCount(t, nullptr); }},
           NullRow{"GetValueNullOut", true, [](KeltTag t) { return KeltTagGetValue(t, nullptr); }},
           NullRow{"GetValuesNullBuffer", true,
                   [](KeltTag t) { return KeltTagGetValues(t, 0, KELT_UNICODE, 1, nullptr); }},
           NullRow{"SetValuesNullBuffer", true,
                   [](KeltTag t) { return KeltTagSetValues(t, 0, KELT_UNICODE, 1, nullptr); }},
           NullRow{"UnicodeGetCountNullOut", true,
                   [](KeltTag t) { return KeltTagUnicodeGetCount(t, nullptr); }}),
    RowName<NullRow>);

// ---- Version block ------------------------------------------------------------

// The path of the loaded library (variant null) or of a variant build.
std::string LibraryPath(const char* variant) {
    char path[MAX_PATH] = {};
    if (!variant) {
        GetModuleFileNameA(GetModuleHandleA("keltiffn.dll"), path, MAX_PATH);
        return path;
    }
    // A null module means the running program, so variant paths are built from the folder of the
    // test executable and don't depend on the current directory.
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string result(path);
    // Cuts the file name and keeps the last separator. Without a separator, find_last_of returns
    // npos, and adding 1 wraps to 0, which clears the string and leaves a relative path.
    result.erase(result.find_last_of("\\/") + 1);
    result += std::string(KELT_TEST_VARIANTS) + "/" + variant + "/keltiffn.dll";
    for (char& c : result)
        if (c == '/') c = '\\';
    return result;
}

struct VersionRow {
    const char* name;
    const char* variant;  // null: the library this program runs with
    // When false, the test ends after finding no version data, and the fields below aren't used.
    bool hasBlock;
    bool hasTranslation;
    const char* fileVersion;
    // Two 16-bit parts in one word, the major number in the high half: 51.180 is 51 * 65536 + 180
    // = 3342516. versionLS holds the last two parts the same way, so 0.7 is 7.
    uint32_t versionMS;
    uint32_t versionLS;
};

class VersionBlock : public TestWithParam<VersionRow> {};

TEST_P(VersionBlock, GivesTheFileVersionText) {
    const VersionRow& row = GetParam();
    const std::string path = LibraryPath(row.variant);
    // Checks that the file exists first. A missing file would also give a size of 0, and the
    // NoBlock row would then pass without having tested anything.
    ASSERT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (!row.hasBlock) {
        EXPECT_EQ(size, 0u);
        return;
    }
    ASSERT_GT(size, 0u);
    // The pointers VerQueryValueA returns point into this buffer, so it has to outlive all the
    // queries below.
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));

    void* data = nullptr;
    UINT length = 0;
    // The root path "\\" selects the fixed, binary part of the block; its numbers are stored apart
    // from the text and are checked separately.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &data, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(data);
    EXPECT_EQ(fixed->dwFileVersionMS, row.versionMS);
    EXPECT_EQ(fixed->dwFileVersionLS, row.versionLS);

    // US English and code page 1252, used as they are when the block has no translation entry, so
    // the text can still be found in the NoTranslation build.
    uint32_t language = 0x0409;
    uint32_t codePage = 1252;
    // The entry is a list of pairs of 16-bit words, language then code page; 4 bytes is the least
    // that holds one pair, and the first pair is the one used.
    const bool translated =
        VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &data, &length) && length >= 4;
    EXPECT_EQ(translated, row.hasTranslation);
    if (translated) {
        language = static_cast<const uint16_t*>(data)[0];
        codePage = static_cast<const uint16_t*>(data)[1];
        EXPECT_EQ(language, 0x0409u);
        EXPECT_EQ(codePage, 1252u);
    }
    char key[64];
    // The table name is both numbers as four hex digits each, with leading zeros: 0x0409 and 1252,
    // which is 0x04e4, give \\StringFileInfo\\040904e4\\FileVersion.
    std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\FileVersion",
                  static_cast<unsigned>(language), static_cast<unsigned>(codePage));
    // Must succeed for the EmptyText build as well: there the entry exists and its text is empty,
    // which differs from an entry that can't be found.
    ASSERT_TRUE(VerQueryValueA(block.data(), key, &data, &length)) << key;
    EXPECT_STREQ(static_cast<const char*>(data), row.fileVersion);
}

// The rows cover the loaded library and four variant builds that differ in version, text,
// translation entry or the presence of a block. In EmptyText the fixed version numbers are 0 too,
// and NoTranslation keeps the version of the loaded library so that just the missing entry sets it
// apart.
INSTANTIATE_TEST_SUITE_P(
    Builds, VersionBlock,
    Values(VersionRow{"Installed", nullptr, true, true, "51.180.0.0", 51u << 16 | 180, 0},
           VersionRow{"Version60", "v60", true, true, "60.2.0.7", 60u << 16 | 2, 7},
           VersionRow{"EmptyText", "empty", true, true, "", 0, 0},
           VersionRow{"NoTranslation", "no_translation", true, false, "51.180.0.0",
                      51u << 16 | 180, 0},
           VersionRow{"NoBlock", "no_block", false, false, "", 0, 0}),
    RowName<VersionRow>);

}  // namespace
