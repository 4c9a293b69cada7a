// Dispatch into a host's table: narrow or wide by the low 16 bits of the
// version, names converted for narrow tables, everything else unchanged.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "io/dispatch.h"

namespace {

// What the recording table's slots saw last.
struct Seen {
    std::string slot;
    std::string narrowName;
    std::wstring wideName;
    // Kept by position, not meaning: the calls on a stream put the handle in second, seek puts its
    // offset in third, and last takes the final argument.
    uint32_t second = 0, third = 0, fourth = 0, last = 0;
    // Open's base or the buffer of a read or write, compared as an address and not read through.
    const void* base = nullptr;
};
// Global because the slots are plain functions with no context argument; each call overwrites it,
// so a test must check it before the next one.
Seen seen;
// The recorder cannot tell the form from a void pointer, so a test sets this before it calls a
// slot that takes a name.
bool wideTable = false;

// Copies the text, so that the later check does not depend on the pointer outliving the call.
void TakeName(const void* name) {
    if (wideTable)
        seen.wideName = static_cast<const wchar_t*>(name);
    else
        seen.narrowName = static_cast<const char*>(name);
}

int32_t KEL_IO_CALL RecordCreate(const void* name, uint32_t second, uint32_t third,
                                 uint32_t fourth, uint32_t attributes) {
    // Cleared first, as in every recorder, so that a value left by an earlier call cannot satisfy
    // a check.
    seen = Seen{};
    seen.slot = "create";
    TakeName(name);
    seen.second = second, seen.third = third, seen.fourth = fourth, seen.last = attributes;
    return 41;
}
int32_t KEL_IO_CALL RecordOpen(const void* name, uint32_t second, uint32_t third,
                               const void* base, uint32_t mode) {
    seen = Seen{};
    seen.slot = "open";
    TakeName(name);
    seen.second = second, seen.third = third, seen.base = base, seen.last = mode;
    // Each recorder returns a number of its own, which shows that the result came from the right
    // slot.
    return -4515;
}
int32_t KEL_IO_CALL RecordDelete(const void* name, uint32_t second) {
    seen = Seen{};
    seen.slot = "delete";
    TakeName(name);
    seen.second = second;
    return -4514;
}
int32_t KEL_IO_CALL RecordClose(int32_t stream) {
    seen = Seen{};
    seen.slot = "close";
    seen.second = stream;
    return -4507;
}
int32_t KEL_IO_CALL RecordWrite(int32_t stream, const void* bytes, uint32_t count) {
    seen = Seen{};
    seen.slot = "write";
    seen.second = stream, seen.base = bytes, seen.last = count;
    return -4509;
}
int32_t KEL_IO_CALL RecordRead(int32_t stream, void* buffer, uint32_t count) {
    seen = Seen{};
    seen.slot = "read";
    seen.second = stream, seen.base = buffer, seen.last = count;
    return 3;  // short, which is not dispatch's affair
}
int32_t KEL_IO_CALL RecordSeek(int32_t stream, int32_t offset, uint32_t origin) {
    seen = Seen{};
    seen.slot = "seek";
    // The offset is stored unsigned, -12 as 0xFFFFFFF4, and the test casts it back.
    seen.second = stream, seen.third = static_cast<uint32_t>(offset), seen.last = origin;
    return 1234;
}

KelIOFns RecordingTable(uint16_t version, uint16_t high) {
    // Filled by position: delete comes before open, and write before read.
    return KelIOFns{version, high, RecordCreate, RecordDelete, RecordOpen, RecordClose,
                    RecordWrite, RecordRead,   RecordSeek,   {0, 0, 0, 0}, 0};
}

struct FormCase {
    const char* name;
    uint16_t version;
    uint16_t high;
    bool wide;
};

// "é" has a form in code page 1252; the CJK character has none, not even a best fit.
const wchar_t kName[] = L"C:\\pics\\caf\u00e9-\u4e2d.bmp";
// U+00E9 becomes the single byte E9 and U+4E2D becomes '?'. This holds only where names are
// converted to code page 1252.
const char kAnsiName[] = "C:\\pics\\caf\xe9-?.bmp";

void ExpectName(bool wide) {
    if (wide)
        EXPECT_EQ(seen.wideName, kName) << seen.slot;
    else
        EXPECT_EQ(seen.narrowName, kAnsiName) << seen.slot;
}

class DispatchForm : public testing::TestWithParam<FormCase> {};

TEST_P(DispatchForm, NameSlotsGetTheNameInTheTablesForm) {
    const KelIOFns table = RecordingTable(GetParam().version, GetParam().high);
    wideTable = GetParam().wide;
    const char base[] = "http://example/dir/";  // handed on untouched, whatever its form

    // 0x60000 has its low 16 bits clear, so an argument cut to 16 bits would arrive as 0.
    EXPECT_EQ(IOFnsOpen(&table, kName, 0x60000, 7, base, 0x23), -4515);
    EXPECT_EQ(seen.slot, "open");
    EXPECT_EQ(seen.base, base);
    EXPECT_EQ(seen.second, 0x60000u);
    EXPECT_EQ(seen.third, 7u);
    EXPECT_EQ(seen.last, 0x23u);
    ExpectName(GetParam().wide);

    EXPECT_EQ(IOFnsCreate(&table, kName, 0x60000, 8, 9, 0x8001), 41);
    EXPECT_EQ(seen.slot, "create");
    EXPECT_EQ(seen.fourth, 9u);
    EXPECT_EQ(seen.last, 0x8001u);
    ExpectName(GetParam().wide);

    EXPECT_EQ(IOFnsDelete(&table, kName, 5), -4514);
    EXPECT_EQ(seen.slot, "delete");
    EXPECT_EQ(seen.second, 5u);
    ExpectName(GetParam().wide);
}

// Only a low half of exactly 4 means wide: version 5 is narrow again. The last two rows,
// 0xABCD0004 and 0x00040003 as whole numbers, fail if the high half is compared as well.
INSTANTIATE_TEST_SUITE_P(Versions, DispatchForm,
                         testing::Values(FormCase{"version_3", 3, 0, false},
                                         FormCase{"version_0", 0, 0, false},
                                         FormCase{"version_5", 5, 0, false},
                                         FormCase{"version_4", 4, 0, true},
                                         FormCase{"version_4_high_bits", 4, 0xABCD, true},
                                         FormCase{"version_3_high_bits_4", 3, 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a name there is nothing to convert, so both forms must behave alike and wideTable need
// not be set.
TEST(Dispatch, HandleSlotsPassEverythingAndReturnResultsUnchanged) {
    for (uint16_t version : {uint16_t{3}, uint16_t{4}}) {
        const KelIOFns table = RecordingTable(version, 0);
        char buffer[8];
        EXPECT_EQ(IOFnsRead(&table, 77, buffer, 8), 3);
        EXPECT_EQ(seen.slot, "read");
        EXPECT_EQ(seen.second, 77u);
        EXPECT_EQ(seen.base, buffer);
        EXPECT_EQ(seen.last, 8u);
        // The count far exceeds the 8-byte buffer, but the recorder only notes it; it shows that
        // the largest unsigned value arrives whole.
        EXPECT_EQ(IOFnsWrite(&table, 78, buffer, 0xFFFFFFFF), -4509);
        EXPECT_EQ(seen.slot, "write");
        EXPECT_EQ(seen.last, 0xFFFFFFFFu);
        EXPECT_EQ(IOFnsSeek(&table, 79, -12, 2), 1234);
        EXPECT_EQ(seen.slot, "seek");
        EXPECT_EQ(static_cast<int32_t>(seen.third), -12);
        EXPECT_EQ(seen.last, 2u);
        // Stream 0 must reach the slot like any other handle, not be taken for "no stream".
        EXPECT_EQ(IOFnsClose(&table, 0), -4507);
        EXPECT_EQ(seen.slot, "close");
        EXPECT_EQ(seen.second, 0u);
    }
}

}  // namespace
