// Tests of kelramn.dll, the host's memory-stream library, called by name
// through its import library: its exports and tables, every status of every
// slot and host call, positions at each boundary, growth past the end, many
// streams on one block, both tables on the same blocks, the 2 GiB limits,
// calls from several threads at once, and the exports and slots of each
// test build.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kelbmp_status.h"
#include "standins/kelramn/kelramn.h"

#include "support/export_rows.h"
#include "support/named_rows.h"

namespace {

using ::testing::TestWithParam;
using ::testing::Values;
using ::testing::ValuesIn;

// The table is fetched again on every use; the Tables test checks that the library hands out the
// same pointer each time.
const KelIOFns& Wide() {
    return *RIOGetIOFuncsW();
}

// Name slots of this table take char strings, but they share a parameter type with the wide ones,
// so the compiler does not catch a name in the wrong form. Handles may be passed to either table,
// whose close, read, write and seek slots are the same.
const KelIOFns& Narrow() {
    return *RIOGetIOFuncs();
}

// A block name no other test uses, "mem:" first as the driver passes it.
std::wstring Unique(std::wstring_view what) {
    // Atomic because the Threads test calls this from several threads, and static because blocks
    // outlive their streams and would otherwise meet those of a later test. The first call with
    // "stream" gives "mem:test/1/stream".
    static std::atomic<int> counter{0};
    return L"mem:test/" + std::to_wstring(++counter) + L"/" + std::wstring(what);
}

// The arguments the driver passes beside the name: FileFormat, StreamParameter
// and BaseLocation; the library ignores them.
constexpr uint32_t kFormat = 0x60000;
constexpr uint32_t kStreamParameter = 0x1234;
// Access bits 0: the stream can read and seek, while a write gives ERR_ACCESS_DENIED, even one of
// no bytes.
constexpr uint32_t kOpenRead = 0;
constexpr uint32_t kOpenWrite = 2;
// An attribute for create: the stream it returns refuses writes, though other streams on the same
// block may still write.
constexpr uint32_t kReadOnly = 0x0001;
// An attribute for create: an existing block makes the call fail with ERR_CREATE_FAILED and keeps
// its bytes, where a plain create would empty it.
constexpr uint32_t kExclusive = 0x8000;
constexpr int32_t kLast = 0x7FFFFFFF;  // the last position a stream can reach

// Gives a positive handle or a negative status. Without kExclusive an existing block of that name
// is emptied, even while other streams are open on it.
int32_t Create(const std::wstring& name, uint32_t attributes = 0) {
    return Wide().create(name.c_str(), kFormat, kStreamParameter, 0, attributes);
}

// Never makes a block: a missing name gives ERR_FILE_NOT_FOUND. The default mode is writable, so a
// test of refused writes has to pass kOpenRead.
int32_t Open(const std::wstring& name, uint32_t mode = kOpenWrite) {
    return Wide().open(name.c_str(), kFormat, kStreamParameter, nullptr, mode);
}

// Success is 0, not the number of bytes written, so callers check the position or the block to see
// what was stored. The length comes from the view, so zero bytes inside it are written too.
int32_t Write(int32_t stream, std::string_view bytes) {
    return Wide().write(stream, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Origin 0 counts from the start, 1 from the current position and 2 from the end of the block. The
// result is the new position, or a negative status when the stream did not move.
int32_t Seek(int32_t stream, int32_t offset, uint32_t origin) {
    return Wide().seek(stream, offset, origin);
}

// A move of 0 from the current position reports it without changing it, even when it lies past the
// end of the block.
int32_t Position(int32_t stream) {
    return Seek(stream, 0, 1);
}

// What a read of count bytes placed; a failed read gives "<status N>".
std::string Read(int32_t stream, uint32_t count) {
    // Filled with 0x5A so that a byte counted as read but never stored shows up as 'Z'; a zero
    // fill would look like the zeros of a gap.
    std::string buffer(count, '\x5A');
    const int32_t placed = Wide().read(stream, buffer.data(), count);
    // Turning the status into text lets callers compare one string, and a failing comparison then
    // shows the status.
    if (placed < 0) return "<status " + std::to_string(placed) + ">";
    buffer.resize(static_cast<size_t>(placed));
    return buffer;
}

uint32_t SizeOf(const std::wstring& name) {
    // Starts above the largest possible size, 0x7FFFFFFF, so a call that succeeds without setting
    // it cannot pass for an empty block.
    uint32_t size = 0xFFFFFFFF;
    EXPECT_EQ(KelRamGetBlockSize(name.c_str(), &size), 0);
    return size;
}

// The whole block through the host call.
std::string BlockBytes(const std::wstring& name) {
    // The buffer is exactly as long as the block, so the copy below has to fill it; the 0x5A fill
    // exposes bytes that were skipped.
    std::string bytes(SizeOf(name), '\x5A');
    uint32_t copied = 0;
    EXPECT_EQ(KelRamCopyBlock(name.c_str(), 0, bytes.data(), static_cast<uint32_t>(bytes.size()),
                              &copied),
              0);
    EXPECT_EQ(copied, bytes.size());
    return bytes;
}

// Returns void because ASSERT_EQ needs it. A failure leaves only this helper, and the calling test
// goes on.
void Put(const std::wstring& name, std::string_view bytes) {
    ASSERT_EQ(KelRamPutBlock(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
}

// A block holding bytes with one writable stream open on it, at 0.
int32_t StreamOn(std::string_view bytes, std::wstring* name = nullptr) {
    // The block is put before it is opened, since open does not make one. Put leaves no stream
    // behind, so the returned handle is the only stream on the block.
    const std::wstring made = Unique(L"stream");
    Put(made, bytes);
    if (name) *name = made;
    return Open(made);
}

// ---- Exports and tables ---------------------------------------------------------

class Exports : public TestWithParam<ExportRow> {};

TEST_P(Exports, NamedAndNumberedExportsMeetAndOnlyTheUndecoratedNameIsExported) {
    ExpectExport("kelramn.dll", GetParam());
}

// Each row gives the name, its ordinal and the decorated form that must not be exported. In the
// decorated form the number after @ is the bytes of arguments under 32-bit stdcall:
// KelRamCopyBlock takes five of 4 bytes, hence 20.
INSTANTIATE_TEST_SUITE_P(Kelramn, Exports,
                         Values(ExportRow{"RIOGetIOFuncsW", 1, "RIOGetIOFuncsW@0"},
                                ExportRow{"RIOGetIOFuncs", 2, "RIOGetIOFuncs@0"},
                                ExportRow{"KelRamPutBlock", 10, "KelRamPutBlock@12"},
                                ExportRow{"KelRamGetBlockSize", 11, "KelRamGetBlockSize@8"},
                                ExportRow{"KelRamCopyBlock", 12, "KelRamCopyBlock@20"},
                                ExportRow{"KelRamRemoveBlock", 13, "KelRamRemoveBlock@4"}),
                         RowName<ExportRow>);

TEST(Tables, WideAndNarrowTablesDifferOnlyInVersionAndTheNameSlots) {
    const KelIOFns* wide = RIOGetIOFuncsW();
    const KelIOFns* narrow = RIOGetIOFuncs();
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(narrow, nullptr);
    // A second call must give the same table, because callers may keep the pointer or, like Wide()
    // and Narrow(), ask again each time.
    EXPECT_EQ(RIOGetIOFuncsW(), wide);
    EXPECT_EQ(RIOGetIOFuncs(), narrow);
    EXPECT_EQ(wide->version, KEL_IO_WIDE);
    EXPECT_EQ(narrow->version, KEL_IO_NARROW);
    for (const KelIOFns* table : {wide, narrow}) {
        EXPECT_EQ(table->unused, 0);
        EXPECT_NE(table->create, nullptr);
        EXPECT_NE(table->remove, nullptr);
        EXPECT_NE(table->open, nullptr);
        EXPECT_NE(table->close, nullptr);
        EXPECT_NE(table->write, nullptr);
        EXPECT_NE(table->read, nullptr);
        EXPECT_NE(table->seek, nullptr);
        for (uint32_t word : table->reserved) EXPECT_EQ(word, 0u);
        EXPECT_EQ(table->extra, 0u);
    }
    // The three slots that take a name must differ, since one table reads wide characters and the
    // other ANSI bytes.
    EXPECT_NE(wide->create, narrow->create);
    EXPECT_NE(wide->remove, narrow->remove);
    EXPECT_NE(wide->open, narrow->open);
    // Slots that take only a handle are shared, which is what lets a stream opened through one
    // table be used and closed through the other.
    EXPECT_EQ(wide->close, narrow->close);
    EXPECT_EQ(wide->write, narrow->write);
    EXPECT_EQ(wide->read, narrow->read);
    EXPECT_EQ(wide->seek, narrow->seek);
}

// ---- Every status -------------------------------------------------------------

struct StatusRow {
    const char* name;
    std::function<int32_t()> call;  // sets up what it needs, then makes the call
    int32_t expected;
};

class Statuses : public TestWithParam<StatusRow> {};

// The row's lambda runs here, inside the test, so whatever it sets up happens only when its own
// row is run.
TEST_P(Statuses, CallGivesItsStatus) {
    EXPECT_EQ(GetParam().call(), GetParam().expected);
}

// A handle that was given out and closed.
int32_t ClosedHandle() {
    // The value was once valid, unlike 0, -1 or a number never given out. As handles are not
    // reused, it stays invalid however many streams are opened later.
    const int32_t stream = StreamOn("abc");
    Wide().close(stream);
    return stream;
}

int32_t ReadOnlyStream() {
    std::wstring name;
    // StreamOn opens for writing, so that stream is closed and the same block is opened again for
    // reading only.
    Wide().close(StreamOn("abc", &name));
    return Open(name, kOpenRead);
}

// Building this table at start-up only stores lambdas and makes no library call. Rows that need a
// block make it under a new Unique name, so they can run alone or in any order. Where a row passes
// one bad argument, the others are mostly valid, so that the status can be put down to that
// argument.
const std::vector<StatusRow> kStatusRows = {
    // create
    {"create_null_name", [] { return Wide().create(nullptr, 0, 0, 0, 0); }, ERR_INVALID_ARGUMENT},
    {"create_empty_name", [] { return Wide().create(L"", 0, 0, 0, 0); }, ERR_INVALID_ARGUMENT},
    {"narrow_create_null_name", [] { return Narrow().create(nullptr, 0, 0, 0, 0); },
     ERR_INVALID_ARGUMENT},
    {"narrow_create_empty_name", [] { return Narrow().create("", 0, 0, 0, 0); },
     ERR_INVALID_ARGUMENT},
    {"create_exclusive_of_existing_block",
     [] {
         // Put leaves the block without open streams, so the refusal can come only from the
         // block's existence.
         const std::wstring name = Unique(L"exclusive");
         Put(name, "kept");
         return Create(name, kExclusive);
     },
     ERR_CREATE_FAILED},
    // open
    {"open_null_name", [] { return Wide().open(nullptr, 0, 0, nullptr, 0); }, ERR_INVALID_ARGUMENT},
    {"open_empty_name", [] { return Wide().open(L"", 0, 0, nullptr, 0); }, ERR_INVALID_ARGUMENT},
    {"narrow_open_empty_name", [] { return Narrow().open("", 0, 0, nullptr, 0); },
     ERR_INVALID_ARGUMENT},
    {"open_missing_block", [] { return Open(Unique(L"missing")); }, ERR_FILE_NOT_FOUND},
    {"open_other_case", [] {
         // Only the first letter changes, "mem:" to "Mem:", so the row shows that case counts in
         // the prefix as well as in the rest of the name.
         const std::wstring name = Unique(L"Case");
         Put(name, "x");
         std::wstring upper = name;
         upper[0] = L'M';
         return Open(upper);
     },
     ERR_FILE_NOT_FOUND},
    {"narrow_open_missing_block", [] { return Narrow().open("mem:no such block", 0, 0, nullptr, 0); },
     ERR_FILE_NOT_FOUND},
    // delete
    {"delete_null_name", [] { return Wide().remove(nullptr, 0); }, ERR_INVALID_ARGUMENT},
    {"delete_empty_name", [] { return Narrow().remove("", 0); }, ERR_INVALID_ARGUMENT},
    {"delete_missing_block", [] { return Wide().remove(Unique(L"missing").c_str(), 0); },
     ERR_FILE_NOT_FOUND},
    {"delete_while_open",
     [] {
         // The returned handle is dropped, so the stream is still open when the delete is tried.
         std::wstring name;
         StreamOn("open", &name);
         return Wide().remove(name.c_str(), 0);
     },
     ERR_DELETE_FAILED},
    // close, read, write, seek with handles that are not open streams
    {"close_handle_0", [] { return Wide().close(0); }, ERR_INVALID_HANDLE},
    {"close_negative_handle", [] { return Wide().close(-1); }, ERR_INVALID_HANDLE},
    {"close_handle_never_given", [] { return Wide().close(kLast); }, ERR_INVALID_HANDLE},
    {"close_closed_handle", [] { return Wide().close(ClosedHandle()); }, ERR_INVALID_HANDLE},
    {"read_closed_handle", [] { return Wide().read(ClosedHandle(), nullptr, 0); },
     ERR_INVALID_HANDLE},
    {"write_closed_handle", [] { return Write(ClosedHandle(), "x"); }, ERR_INVALID_HANDLE},
    {"seek_closed_handle", [] { return Seek(ClosedHandle(), 0, 0); }, ERR_INVALID_HANDLE},
    {"seek_handle_0_with_bad_origin", [] { return Seek(0, 0, 7); }, ERR_INVALID_HANDLE},
    // write
    {"write_opened_for_reading", [] { return Write(ReadOnlyStream(), "x"); }, ERR_ACCESS_DENIED},
    {"write_nothing_opened_for_reading", [] { return Write(ReadOnlyStream(), ""); },
     ERR_ACCESS_DENIED},
    {"write_created_read_only",
     [] { return Write(Create(Unique(L"read-only"), kReadOnly), "x"); }, ERR_ACCESS_DENIED},
    {"write_null_bytes", [] { return Wide().write(StreamOn(""), nullptr, 1); },
     ERR_INVALID_ARGUMENT},
    {"write_null_bytes_count_0", [] { return Wide().write(StreamOn(""), nullptr, 0); }, 0},
    {"write_reaching_2_GiB",
     [] {
         // Seeking to kLast in an empty block is allowed and stores nothing. One byte written
         // there would end at 0x80000000, one more than a block can hold.
         const int32_t stream = StreamOn("");
         Seek(stream, kLast, 0);
         return Write(stream, "x");
     },
     ERR_DISK_FULL},
    {"write_count_2_GiB", [] { return Wide().write(StreamOn(""), "x", 0x80000000u); },
     ERR_DISK_FULL},
    {"write_count_4_GiB_less_1", [] { return Wide().write(StreamOn("abc"), "x", 0xFFFFFFFFu); },
     ERR_DISK_FULL},
    // read
    {"read_null_buffer", [] { return Wide().read(StreamOn("abc"), nullptr, 1); },
     ERR_INVALID_ARGUMENT},
    {"read_null_buffer_count_0", [] { return Wide().read(StreamOn("abc"), nullptr, 0); }, 0},
    // seek
    {"seek_origin_3", [] { return Seek(StreamOn("abc"), 0, 3); }, ERR_INVALID_ARGUMENT},
    {"seek_origin_all_ones", [] { return Seek(StreamOn("abc"), 0, 0xFFFFFFFFu); },
     ERR_INVALID_ARGUMENT},
    // host calls
    {"put_null_name", [] { return KelRamPutBlock(nullptr, "x", 1); }, ERR_INVALID_ARGUMENT},
    {"put_empty_name", [] { return KelRamPutBlock(L"", "x", 1); }, ERR_INVALID_ARGUMENT},
    {"put_null_bytes", [] { return KelRamPutBlock(Unique(L"put").c_str(), nullptr, 1); },
     ERR_INVALID_ARGUMENT},
    {"put_2_GiB", [] { return KelRamPutBlock(Unique(L"put").c_str(), "x", 0x80000000u); },
     ERR_INVALID_ARGUMENT},
    {"put_null_bytes_count_0", [] { return KelRamPutBlock(Unique(L"put").c_str(), nullptr, 0); },
     0},
    {"size_null_name",
     [] {
         uint32_t size = 0;
         return KelRamGetBlockSize(nullptr, &size);
     },
     ERR_INVALID_ARGUMENT},
    {"size_null_size",
     [] {
         // The block exists, so the null pointer is the only thing left to refuse.
         const std::wstring name = Unique(L"size");
         Put(name, "x");
         return KelRamGetBlockSize(name.c_str(), nullptr);
     },
     ERR_INVALID_ARGUMENT},
    {"size_missing_block",
     [] {
         uint32_t size = 0;
         return KelRamGetBlockSize(Unique(L"missing").c_str(), &size);
     },
     ERR_FILE_NOT_FOUND},
    {"copy_null_copied",
     [] {
         // The block does not exist either, so the expected status also fixes the order of the
         // checks: a null copied is refused before the name is looked up.
         char buffer[4];
         return KelRamCopyBlock(Unique(L"copy").c_str(), 0, buffer, 4, nullptr);
     },
     ERR_INVALID_ARGUMENT},
    {"copy_null_buffer",
     [] {
         // The block exists and the count is 1, so a byte would have to be stored through the null
         // buffer.
         const std::wstring name = Unique(L"copy");
         Put(name, "x");
         uint32_t copied = 0;
         return KelRamCopyBlock(name.c_str(), 0, nullptr, 1, &copied);
     },
     ERR_INVALID_ARGUMENT},
    {"copy_missing_block",
     [] {
         char buffer[4];
         // Starts at 7 so that the row can tell whether the failed call set it to 0.
         uint32_t copied = 7;
         const int32_t status = KelRamCopyBlock(Unique(L"missing").c_str(), 0, buffer, 4, &copied);
         // A failed copy must also report 0 bytes. If it does not, the row returns 1, which is not
         // the expected status, and so fails.
         return copied == 0 ? status : 1;
     },
     ERR_FILE_NOT_FOUND},
    {"remove_null_name", [] { return KelRamRemoveBlock(nullptr); }, ERR_INVALID_ARGUMENT},
    {"remove_missing_block", [] { return KelRamRemoveBlock(Unique(L"missing").c_str()); },
     ERR_FILE_NOT_FOUND},
    {"remove_while_open",
     [] {
         // The same refusal as for the delete slot, reached through the host call while the
         // dropped handle's stream is open.
         std::wstring name;
         StreamOn("open", &name);
         return KelRamRemoveBlock(name.c_str());
     },
     ERR_DELETE_FAILED},
};

INSTANTIATE_TEST_SUITE_P(Kelramn, Statuses, ValuesIn(kStatusRows), RowName<StatusRow>);

// ---- Positions ----------------------------------------------------------------

struct SeekRow {
    const char* name;
    // May lie past the 10 bytes, up to kLast.
    int32_t from;  // the position before the seek, in a block of 10 bytes
    int32_t offset;
    uint32_t origin;
    int32_t expected;  // the new position, or the status (the position then stays)
};

class Seeks : public TestWithParam<SeekRow> {};

TEST_P(Seeks, MoveWithinTheLimitsOrStay) {
    const SeekRow& row = GetParam();
    const int32_t stream = StreamOn("0123456789");
    // The starting position is set from the block's start and asserted, so a wrong start is not
    // mistaken for a fault in the seek under test.
    ASSERT_EQ(Seek(stream, row.from, 0), row.from);
    EXPECT_EQ(Seek(stream, row.offset, row.origin), row.expected);
    // A refused seek must leave the stream where it was. In "current_before_0" the target is 5 - 6
    // = -1, so the status comes back and the position is still 5.
    EXPECT_EQ(Position(stream), row.expected >= 0 ? row.expected : row.from);
    EXPECT_EQ(Wide().close(stream), 0);
}

// The rows come in pairs on either side of a limit. From 5, kLast - 5 lands exactly on kLast,
// while kLast - 4 would reach 0x80000000, which does not fit in int32_t, so the library has to
// notice the overflow. From kLast, INT32_MIN leads to -1, just below the lower limit. From the end
// the base is the size, 10, whatever the position was.
INSTANTIATE_TEST_SUITE_P(
    Kelramn, Seeks,
    Values(SeekRow{"start_0", 5, 0, 0, 0}, SeekRow{"start_at_end", 0, 10, 0, 10},
           SeekRow{"start_past_end", 0, 11, 0, 11}, SeekRow{"start_last", 0, kLast, 0, kLast},
           SeekRow{"start_minus_1", 5, -1, 0, ERR_SEEK_FAILED},
           SeekRow{"start_most_negative", 5, INT32_MIN, 0, ERR_SEEK_FAILED},
           SeekRow{"current_back_to_0", 5, -5, 1, 0},
           SeekRow{"current_before_0", 5, -6, 1, ERR_SEEK_FAILED},
           SeekRow{"current_stays", 5, 0, 1, 5},
           SeekRow{"current_to_last", 5, kLast - 5, 1, kLast},
           SeekRow{"current_past_last", 5, kLast - 4, 1, ERR_SEEK_FAILED},
           SeekRow{"current_from_last_past_it", kLast, 1, 1, ERR_SEEK_FAILED},
           SeekRow{"current_most_negative_from_last", kLast, INT32_MIN, 1, ERR_SEEK_FAILED},
           SeekRow{"end_is_size", 0, 0, 2, 10}, SeekRow{"end_back_to_0", 3, -10, 2, 0},
           SeekRow{"end_before_0", 3, -11, 2, ERR_SEEK_FAILED},
           SeekRow{"end_to_last", 3, kLast - 10, 2, kLast},
           SeekRow{"end_past_last", 3, kLast - 9, 2, ERR_SEEK_FAILED},
           SeekRow{"end_most_negative", 3, INT32_MIN, 2, ERR_SEEK_FAILED},
           SeekRow{"origin_3", 3, 0, 3, ERR_INVALID_ARGUMENT}),
    RowName<SeekRow>);

TEST(Streams, ReadsPlaceWhatIsLeftAndStopAtTheEnd) {
    const int32_t stream = StreamOn("0123456789");
    EXPECT_EQ(Read(stream, 4), "0123");
    // Only 6 bytes are left of the 100 asked for. A short read is a success that gives the smaller
    // count, and the position moves by what was placed.
    EXPECT_EQ(Read(stream, 100), "456789");
    EXPECT_EQ(Position(stream), 10);
    EXPECT_EQ(Read(stream, 1), "");
    // Past the end a read gives 0 bytes and no error, and must not pull the position back from 20
    // to the size.
    ASSERT_EQ(Seek(stream, 20, 0), 20);
    EXPECT_EQ(Read(stream, 1), "");
    EXPECT_EQ(Position(stream), 20);
    ASSERT_EQ(Seek(stream, 8, 0), 8);
    EXPECT_EQ(Read(stream, 2), "89");
    EXPECT_EQ(Wide().close(stream), 0);
}

TEST(Streams, FailedWritesStoreNothingAndKeepThePosition) {
    std::wstring name;
    const int32_t stream = StreamOn("abc", &name);
    // At kLast even one byte is too many, as the write would end at 0x80000000.
    ASSERT_EQ(Seek(stream, kLast, 0), kLast);
    EXPECT_EQ(Write(stream, "x"), ERR_DISK_FULL);
    EXPECT_EQ(Position(stream), kLast);
    ASSERT_EQ(Seek(stream, 1, 0), 1);
    // From position 1 this count would also end at 0x80000000. The source holds a single
    // character, so the limit has to be checked before any byte is taken from it.
    EXPECT_EQ(Wide().write(stream, "x", 0x7FFFFFFFu), ERR_DISK_FULL);
    EXPECT_EQ(Position(stream), 1);
    // Neither refused write may have stored a byte or lengthened the block, even though the first
    // was tried far past the end.
    EXPECT_EQ(BlockBytes(name), "abc");
    EXPECT_EQ(Wide().close(stream), 0);
}

// ---- Growth -------------------------------------------------------------------

struct Piece {
    // Counted from the start of the block; the test seeks there before writing, so pieces may
    // overlap, leave gaps or come out of order.
    uint32_t position;
    uint32_t length;
    char fill;
};

struct GrowthRow {
    const char* name;
    std::vector<Piece> pieces;  // written in order through one stream
};

class Growth : public TestWithParam<GrowthRow> {};

// Each piece lands where it was written, bytes between pieces and never
// written read as zeros, and the size is the end of the furthest piece: the
// same through the stream, the host's copy and the narrow table.
TEST_P(Growth, BlockHoldsThePiecesWithZerosBetween) {
    const std::wstring name = Unique(L"growth");
    const int32_t stream = Create(name);
    ASSERT_GT(stream, 0);
    // A plain string that follows the same rules as the block and is compared with it at the end,
    // so a new row needs only its pieces.
    std::string expected;
    for (const Piece& piece : GetParam().pieces) {
        const std::string bytes(piece.length, piece.fill);
        ASSERT_EQ(Seek(stream, static_cast<int32_t>(piece.position), 0),
                  static_cast<int32_t>(piece.position));
        ASSERT_EQ(Write(stream, bytes), 0);
        // The position moves by the piece's length, so after a write of no bytes it stays where
        // the seek put it, even past the end.
        EXPECT_EQ(Position(stream), static_cast<int32_t>(piece.position + piece.length));
        // Skipped before the string is resized, because a write of no bytes must not grow the
        // block. With {0, 4} and then {kPage, 0} the expected size stays 4.
        if (piece.length == 0) continue;  // stores nothing, wherever it is
        // The string grows only when the piece ends beyond it, and the added bytes are zeros. For
        // {0, 3} and {100, 2} it goes from 3 to 102 bytes, with 97 zeros between the pieces.
        if (expected.size() < piece.position + piece.length)
            expected.resize(piece.position + piece.length, '\0');
        // The replaced range and the new bytes have the same length, so an overwrite inside the
        // block leaves its size alone.
        expected.replace(piece.position, piece.length, bytes);
    }
    EXPECT_EQ(SizeOf(name), expected.size());
    EXPECT_EQ(Seek(stream, 0, 2), static_cast<int32_t>(expected.size()));
    // Compared inside EXPECT_TRUE so that a mismatch does not print both strings, which in some
    // rows are about 200,000 bytes long.
    EXPECT_TRUE(BlockBytes(name) == expected);
    ASSERT_EQ(Seek(stream, 0, 0), 0);
    // Asks for 5 bytes more than expected, so a block that is too long would give a longer string
    // and fail.
    EXPECT_TRUE(Read(stream, static_cast<uint32_t>(expected.size() + 5)) == expected);
    EXPECT_EQ(Wide().close(stream), 0);

    const std::string narrowName(name.begin(), name.end());  // the name is ASCII
    // The writing stream is closed by now, so this also shows that the bytes belong to the block
    // and outlive the stream that wrote them.
    const int32_t narrow = Narrow().open(narrowName.c_str(), 0, 0, nullptr, kOpenRead);
    ASSERT_GT(narrow, 0);
    EXPECT_TRUE(Read(narrow, static_cast<uint32_t>(expected.size())) == expected);
    EXPECT_EQ(Narrow().close(narrow), 0);
}

// The rows place their pieces around multiples of this size. The expected bytes come from the
// pieces alone, so a different page size in the library would make the rows less pointed but not
// wrong.
constexpr uint32_t kPage = 64 * 1024;

// Some rows aim at the edges of pages. "across_a_page_boundary" puts 3 bytes in the first page and
// 7 in the second. "longer_than_pages" starts at 5 and ends 16 bytes into the fourth page. In
// "fills_a_gap_later" the last piece covers 65535 to 65537: the end of the page that holds 'a' and
// the start of a page not written before.
INSTANTIATE_TEST_SUITE_P(
    Kelramn, Growth,
    Values(GrowthRow{"appends_in_small_pieces", {{0, 3, 'a'}, {3, 5, 'b'}, {8, 1, 'c'}}},
           GrowthRow{"gap_within_a_page", {{0, 3, 'a'}, {100, 2, 'b'}}},
           GrowthRow{"gap_across_pages", {{0, 3, 'a'}, {3 * kPage + 7, 2, 'b'}}},
           GrowthRow{"first_write_past_the_start", {{kPage + 1, 4, 'a'}}},
           GrowthRow{"across_a_page_boundary", {{kPage - 3, 10, 'a'}}},
           GrowthRow{"longer_than_pages", {{5, 3 * kPage + 11, 'a'}}},
           GrowthRow{"overwrite_keeps_size", {{0, 20, 'a'}, {5, 4, 'b'}}},
           GrowthRow{"fills_a_gap_later", {{0, 2, 'a'}, {2 * kPage, 2, 'b'}, {kPage - 1, 3, 'c'}}},
           GrowthRow{"into_a_page_stored_only_in_part", {{0, 10, 'a'}, {20, 5, 'b'}}},
           GrowthRow{"zero_length_write_past_the_end_does_not_grow",
                     {{0, 4, 'a'}, {kPage, 0, 'b'}}}),
    RowName<GrowthRow>);

// ---- Streams, blocks and handles ------------------------------------------------

TEST(Streams, SeveralStreamsOnOneBlockKeepTheirOwnPositions) {
    const std::wstring name = Unique(L"shared");
    const int32_t writer = Create(name);
    // Opened while the block is still empty, so what it reads later shows that streams look at the
    // live block and not at a copy taken on opening.
    const int32_t reader = Open(name, kOpenRead);
    const int32_t other = Open(name);
    ASSERT_GT(writer, 0);
    ASSERT_GT(reader, 0);
    ASSERT_GT(other, 0);
    ASSERT_EQ(Write(writer, "hello world"), 0);
    EXPECT_EQ(Position(reader), 0);
    EXPECT_EQ(Read(reader, 5), "hello");
    // This stream is still at 0, so it overwrites "he". The reader has already passed those bytes
    // and carries on from 5; it sees "HE" only after going back to the start.
    ASSERT_EQ(Write(other, "HE"), 0);
    EXPECT_EQ(Read(reader, 100), " world");
    EXPECT_EQ(Position(writer), 11);
    EXPECT_EQ(Position(other), 2);
    EXPECT_EQ(Wide().close(other), 0);
    ASSERT_EQ(Seek(reader, 0, 0), 0);
    EXPECT_EQ(Read(reader, 100), "HEllo world");
    EXPECT_EQ(Wide().close(writer), 0);
    EXPECT_EQ(Wide().close(reader), 0);
}

TEST(Streams, CreateEmptiesTheBlockAndItsStreamsKeepTheirPositions) {
    std::wstring name;
    const int32_t old = StreamOn("old bytes", &name);
    ASSERT_EQ(Seek(old, 4, 0), 4);
    // The refusal has to come before the block is emptied, which the next check on its bytes
    // confirms.
    EXPECT_EQ(Create(name, kExclusive), ERR_CREATE_FAILED);
    EXPECT_EQ(BlockBytes(name), "old bytes");
    // Further attribute bits beside kReadOnly must neither make the create fail nor lift the ban
    // on writing.
    const int32_t fresh = Create(name, kReadOnly | 0x0006);
    ASSERT_GT(fresh, 0);
    EXPECT_EQ(SizeOf(name), 0u);
    // The block now has 0 bytes but the older stream stays at 4, past the end, where it reads
    // nothing.
    EXPECT_EQ(Position(old), 4);
    EXPECT_EQ(Read(old, 4), "");
    EXPECT_EQ(Position(fresh), 0);
    EXPECT_EQ(Write(fresh, "x"), ERR_ACCESS_DENIED);
    // The right to write belongs to each stream, so the older one may still write although the
    // newer one may not. It writes at 4, so the emptied block becomes 4 zeros and "new", 7 bytes.
    EXPECT_EQ(Write(old, "new"), 0);
    EXPECT_EQ(BlockBytes(name), std::string("\0\0\0\0new", 7));
    EXPECT_EQ(Wide().close(old), 0);
    EXPECT_EQ(Wide().close(fresh), 0);
}

// Every mode is read-write but for access bits 0; the other bits are ignored.
TEST(Streams, OpenModeAccessBitsDecideWriting) {
    std::wstring name;
    // Leaves an empty block with no stream open; the loops below then open and close one stream
    // for each mode.
    Wide().close(StreamOn("", &name));
    // All of these have their two lowest bits clear, however many higher bits are set.
    for (uint32_t mode : {0u, 0x10u, 0xF0u, 0xFFFCu}) {
        const int32_t stream = Open(name, mode);
        EXPECT_EQ(Write(stream, "x"), ERR_ACCESS_DENIED) << mode;
        EXPECT_EQ(Wide().close(stream), 0);
    }
    // All of these have at least one of the two lowest bits set; 0x12, for example, has 2 in them.
    for (uint32_t mode : {1u, 2u, 3u, 0x12u, 0xFFFFFFFFu}) {
        const int32_t stream = Open(name, mode);
        EXPECT_EQ(Write(stream, "x"), 0) << mode;
        EXPECT_EQ(Wide().close(stream), 0);
    }
}

TEST(Streams, HandlesArePositiveAndNeverGivenTwice) {
    std::set<int32_t> seen;
    // Kept across rounds, so the first handle of a round must be greater than the last of the
    // round before, although that one has been closed.
    int32_t previous = 0;
    const std::wstring name = Unique(L"handles");
    const std::string narrowName(name.begin(), name.end());
    for (int round = 0; round < 4; ++round) {
        // The elements of a braced list are evaluated from left to right, so the array holds the
        // handles in the order they were given. That makes the comparison with previous valid
        // across both tables.
        const int32_t handles[] = {
            Create(name),
            Open(name, kOpenRead),
            Narrow().create(narrowName.c_str(), 0, 0, 0, 0),
            Narrow().open(narrowName.c_str(), 0, 0, nullptr, kOpenWrite),
        };
        for (int32_t handle : handles) {
            EXPECT_GT(handle, previous);
            EXPECT_TRUE(seen.insert(handle).second) << handle;
            previous = handle;
        }
        // Closes the narrow table's handles through the wide table too.
        for (int32_t handle : handles) EXPECT_EQ(Wide().close(handle), 0);
    }
}

TEST(Blocks, DeleteIsRefusedWhileAnyStreamIsOpenAndRemovesTheBlockAfter) {
    const std::wstring name = Unique(L"delete");
    const int32_t first = Create(name);
    const int32_t second = Open(name);
    ASSERT_EQ(Write(first, "bytes"), 0);
    EXPECT_EQ(Wide().remove(name.c_str(), 0), ERR_DELETE_FAILED);
    EXPECT_EQ(Wide().close(first), 0);
    // One of the two streams is closed, which is not enough: the block can go only when its last
    // stream is closed. The host call keeps the same rule as the delete slot.
    EXPECT_EQ(KelRamRemoveBlock(name.c_str()), ERR_DELETE_FAILED);
    EXPECT_EQ(BlockBytes(name), "bytes");
    EXPECT_EQ(Read(second, 10), "bytes");
    EXPECT_EQ(Wide().close(second), 0);
    EXPECT_EQ(Wide().remove(name.c_str(), 0), 0);
    EXPECT_EQ(Open(name), ERR_FILE_NOT_FOUND);
    EXPECT_EQ(Wide().remove(name.c_str(), 0), ERR_FILE_NOT_FOUND);

    // A deleted name is free again, and put makes a new block under it.
    Put(name, "again");
    EXPECT_EQ(KelRamRemoveBlock(name.c_str()), 0);
    EXPECT_EQ(KelRamRemoveBlock(name.c_str()), ERR_FILE_NOT_FOUND);
}

// The narrow table converts its names from the ANSI code page, so that both
// tables and the host calls name the same blocks.
TEST(Blocks, NarrowTableReachesTheBlocksOfTheWideNames) {
    const std::wstring name = Unique(L"caf\u00e9 \u00c5");
    // Two bytes for each wide character leave room for a double-byte code page and for the
    // terminator.
    std::string ansi(name.size() * 2, '\0');
    // With a length of -1 the terminator is converted and counted too, so 1 is taken off to keep
    // it out of the string.
    ansi.resize(static_cast<size_t>(WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, ansi.data(),
                                                        static_cast<int>(ansi.size()), nullptr,
                                                        nullptr)) -
                1);
    // A letter the code page lacks is normally replaced by '?', and the narrow name would then
    // mean another block, so the test stops here.
    ASSERT_EQ(ansi.find('?'), std::string::npos) << "the code page lacks the name's letters";

    Put(name, "put wide");
    const int32_t narrow = Narrow().open(ansi.c_str(), 0, 0, nullptr, kOpenWrite);
    ASSERT_GT(narrow, 0);
    // The read leaves the stream at 8, the end of "put wide", so the write that follows appends.
    EXPECT_EQ(Read(narrow, 100), "put wide");
    ASSERT_EQ(Write(narrow, ", written narrow"), 0);
    EXPECT_EQ(Narrow().remove(ansi.c_str(), 0), ERR_DELETE_FAILED);
    EXPECT_EQ(Narrow().close(narrow), 0);
    EXPECT_EQ(BlockBytes(name), "put wide, written narrow");

    // Create through the narrow table has to empty the block that was put under the wide name; a
    // separate narrow block would leave the wide one its 24 bytes.
    const int32_t created = Narrow().create(ansi.c_str(), 0, 0, 0, 0);
    ASSERT_GT(created, 0);
    EXPECT_EQ(SizeOf(name), 0u);
    EXPECT_EQ(Narrow().close(created), 0);
    EXPECT_EQ(Narrow().remove(ansi.c_str(), 0), 0);
    uint32_t size = 0;
    EXPECT_EQ(KelRamGetBlockSize(name.c_str(), &size), ERR_FILE_NOT_FOUND);
}

// ---- Host calls -----------------------------------------------------------------

struct CopyRow {
    const char* name;
    uint32_t offset;
    uint32_t count;
    const char* expected;
};

class Copies : public TestWithParam<CopyRow> {};

TEST_P(Copies, CopyGivesWhatLiesFromTheOffset) {
    const CopyRow& row = GetParam();
    const std::wstring name = Unique(L"copy");
    Put(name, "0123456789");
    // 16 bytes is also the largest count in the rows, so no copy can run over the buffer.
    std::string buffer(16, '\x5A');
    // If the call left this value alone, substr below would throw for a start beyond the buffer,
    // and the row would fail.
    uint32_t copied = 0xFFFFFFFF;
    ASSERT_EQ(KelRamCopyBlock(name.c_str(), row.offset, buffer.data(), row.count, &copied), 0);
    EXPECT_EQ(buffer.substr(0, copied), row.expected);
    // Bytes after the copied ones must be untouched. In "to_the_end" 3 bytes are copied from
    // offset 7, so the other 13 must still be 0x5A.
    EXPECT_EQ(buffer.substr(copied), std::string(16 - copied, '\x5A'));
}

// An offset at or past the end is a success with 0 bytes. "past_the_end" also guards the
// arithmetic: 0xFFFFFFFF + 16 wraps to 15 in 32 bits, which could pass for a range inside the
// block.
INSTANTIATE_TEST_SUITE_P(Kelramn, Copies,
                         Values(CopyRow{"all", 0, 10, "0123456789"},
                                CopyRow{"more_than_there_is", 0, 16, "0123456789"},
                                CopyRow{"from_the_middle", 4, 3, "456"},
                                CopyRow{"to_the_end", 7, 16, "789"},
                                CopyRow{"at_the_end", 10, 16, ""},
                                CopyRow{"past_the_end", 0xFFFFFFFF, 16, ""},
                                CopyRow{"count_0", 2, 0, ""}),
                         RowName<CopyRow>);

TEST(HostCalls, PutMakesOrReplacesAndOpenStreamsSeeTheNewBytes) {
    const std::wstring name = Unique(L"put");
    std::string big(3 * kPage + 17, '\0');
    // The first term alone repeats every 256 bytes and would make all pages alike. The second
    // shifts it, so bytes 65536 apart differ by 5 or 6 and a swapped or repeated page is noticed.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
    Put(name, big);
    EXPECT_TRUE(BlockBytes(name) == big);
    const int32_t stream = Open(name, kOpenRead);
    ASSERT_EQ(Seek(stream, 0, 2), static_cast<int32_t>(big.size()));
    // 5 is exactly the size of the block after the next put, so the stream then stands at the end
    // and reads nothing.
    ASSERT_EQ(Seek(stream, 5, 0), 5);
    // Unlike a delete, a put is allowed while a stream is open; the stream keeps its position and
    // reads the new bytes.
    Put(name, "short");
    EXPECT_EQ(SizeOf(name), 5u);
    EXPECT_EQ(Position(stream), 5);
    EXPECT_EQ(Read(stream, 10), "");
    ASSERT_EQ(Seek(stream, 1, 0), 1);
    EXPECT_EQ(Read(stream, 10), "hort");
    // Putting no bytes leaves an empty block rather than removing it, which is why the remove
    // below still succeeds.
    Put(name, "");
    EXPECT_EQ(SizeOf(name), 0u);
    EXPECT_EQ(Wide().close(stream), 0);
    EXPECT_EQ(Wide().remove(name.c_str(), 0), 0);
}

TEST(HostCalls, NamesAreWholeAndKeepTheirCase) {
    const std::wstring name = Unique(L"Name");
    Put(name, "one");
    // The prefix is part of the name and is not stripped, so this makes a second block beside the
    // first.
    Put(name.substr(4), "two");  // without "mem:"
    Put(name + L" ", "three");
    EXPECT_EQ(BlockBytes(name), "one");
    EXPECT_EQ(BlockBytes(name.substr(4)), "two");
    EXPECT_EQ(BlockBytes(name + L" "), "three");
    // Swaps the final "Name" for "name" and keeps the rest, so only the case of one letter
    // differs.
    const std::wstring lower = name.substr(0, name.size() - 4) + L"name";
    uint32_t size = 0;
    EXPECT_EQ(KelRamGetBlockSize(lower.c_str(), &size), ERR_FILE_NOT_FOUND);
}

// ---- 2 GiB limits ----------------------------------------------------------------

// A block can reach 0x7FFFFFFF bytes, and a write one past the last page
// costs that page, not the gap before it.
TEST(Limits, BlockGrowsToTheLastPositionAndNoFurther) {
    const std::wstring name = Unique(L"2 GiB");
    const int32_t stream = Create(name);
    ASSERT_EQ(Write(stream, "head"), 0);
    // One below the last position, so the single byte written next brings the block to exactly
    // 0x7FFFFFFF bytes.
    ASSERT_EQ(Seek(stream, kLast - 1, 0), kLast - 1);
    ASSERT_EQ(Write(stream, "z"), 0);
    EXPECT_EQ(Position(stream), kLast);
    EXPECT_EQ(SizeOf(name), 0x7FFFFFFFu);
    EXPECT_EQ(Seek(stream, 0, 2), kLast);
    // The stream stands at kLast, so neither a write of one byte nor a step of one is possible,
    // and the size must stay as it is.
    EXPECT_EQ(Write(stream, "y"), ERR_DISK_FULL);
    EXPECT_EQ(Seek(stream, 1, 1), ERR_SEEK_FAILED);
    EXPECT_EQ(SizeOf(name), 0x7FFFFFFFu);

    // Three bytes before the end: two that were never written, which read as zeros, and then the
    // 'z'.
    ASSERT_EQ(Seek(stream, -3, 2), kLast - 3);
    EXPECT_EQ(Read(stream, 16), std::string("\0\0z", 3));
    ASSERT_EQ(Seek(stream, 0, 0), 0);
    EXPECT_EQ(Read(stream, 8), std::string("head\0\0\0\0", 8));
    // Filled with 0x5A so that the zeros expected from the unwritten middle of the block must have
    // been stored by the copy.
    std::string middle(16, '\x5A');
    uint32_t copied = 0;
    ASSERT_EQ(KelRamCopyBlock(name.c_str(), 0x40000000, middle.data(), 16, &copied), 0);
    EXPECT_EQ(middle, std::string(16, '\0'));
    EXPECT_EQ(Wide().close(stream), 0);
    EXPECT_EQ(KelRamRemoveBlock(name.c_str()), 0);
}

// ---- Threads -------------------------------------------------------------------

// Threads put, read and write blocks of their own and one block they share,
// through both tables and the host calls; no call fails, every thread finds
// its own bytes, and no handle is given twice.
TEST(Threads, CallsFromSeveralThreadsAtOnceStayWhole) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 150;
    constexpr uint32_t kStride = 1000;  // each thread's region of the shared block
    const std::wstring shared = Unique(L"shared by threads");
    // The block has to exist before the threads start, because they open it and open does not make
    // one.
    Put(shared, "");
    // Both vectors get their full length before any thread starts, and each thread touches only
    // the element with its own number, so they need no lock.
    std::vector<std::vector<int32_t>> handles(kThreads);
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes t while the threads run;
        // the rest is captured by reference and lives until after the joins.
        threads.emplace_back([&, t] {
            // Keeps only the first failure of a thread, since later ones often follow from it. The
            // main thread reports them after the joins.
            auto fail = [&](const std::string& what) {
                if (failures[t].empty()) failures[t] = what;
            };
            const std::wstring own = Unique(L"thread " + std::to_wstring(t));
            const std::string ownNarrow(own.begin(), own.end());
            for (int round = 0; round < kRounds; ++round) {
                // One byte longer each round, so bytes left from the round before would not match.
                // The longest is 249, well under the 1000 asked for in the read.
                const std::string bytes(100 + round, static_cast<char>('A' + t));
                if (KelRamPutBlock(own.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())))
                    fail("put");
                const int32_t mine = Narrow().open(ownNarrow.c_str(), 0, 0, nullptr, kOpenWrite);
                // The read ends at the end of the block, so the "!" is appended. The next round's
                // put replaces the block and drops it again.
                if (mine <= 0 || Read(mine, 1000) != bytes || Write(mine, "!") != 0 ||
                    Narrow().close(mine) != 0)
                    fail("own block in round " + std::to_string(round));
                const int32_t stream = Open(shared);
                const std::string piece(kStride, static_cast<char>('a' + t));
                // A thread may write its region before those below it exist; the gap then reads as
                // zeros until the other threads fill it.
                if (stream <= 0 || Seek(stream, static_cast<int32_t>(t * kStride), 0) < 0 ||
                    Write(stream, piece) != 0 || Wide().close(stream) != 0)
                    fail("shared block in round " + std::to_string(round));
                char probe[64];
                uint32_t copied = 0;
                // The thread has just written this region and no other thread writes there, so the
                // first 64 bytes must match whatever the others are doing.
                if (KelRamCopyBlock(shared.c_str(), t * kStride, probe, sizeof probe, &copied) ||
                    copied != sizeof probe || std::string(probe, sizeof probe) != piece.substr(0, 64))
                    fail("copy of the shared block");
                handles[t].push_back(mine);
                handles[t].push_back(stream);
            }
            // Round 149 put 249 letters and then added "!", so 250 bytes must remain.
            if (BlockBytes(own) != std::string(100 + kRounds - 1, static_cast<char>('A' + t)) + "!")
                fail("own block at the end");
        });
    }
    // After the joins the main thread can read failures and handles without a lock.
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
    std::string expected;
    for (int t = 0; t < kThreads; ++t) expected += std::string(kStride, static_cast<char>('a' + t));
    EXPECT_TRUE(BlockBytes(shared) == expected);
    std::set<int32_t> all;
    size_t given = 0;
    for (const auto& list : handles) {
        all.insert(list.begin(), list.end());
        given += list.size();
    }
    // The set drops duplicates, so equal counts mean that no handle was given twice. With 4
    // threads, 150 rounds and 2 handles a round, 1200 are expected.
    EXPECT_EQ(all.size(), given);
    // The set is ordered, so its first element is the smallest handle and checks the sign of them
    // all.
    EXPECT_GT(*all.begin(), 0);
}

// ---- Test builds -----------------------------------------------------------------

struct VariantRow {
    const char* name;  // also the folder
    bool wideExport;
    bool narrowExport;
    // The version the table must report; 0 in rows whose build lacks the export, where it is not
    // looked at.
    uint16_t wideVersion;
    uint16_t narrowVersion;
    bool closeSlot;
    bool deleteSlot;
    // Create and open give 0 instead of a positive handle.
    bool zeroHandle;
};

std::wstring VariantPath(const char* folder) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring result(path);
    // Cuts the program's file name and keeps the last separator, so the variants folder is found
    // beside the program whatever the current directory is.
    result.erase(result.find_last_of(L"\\/") + 1);
    const std::string relative = std::string(KELRAMN_TEST_VARIANTS) + "/" + folder + "/kelramn.dll";
    // Widens byte by byte, which is right only while the folder names are ASCII.
    result += std::wstring(relative.begin(), relative.end());
    // LoadLibraryW expects backslashes in a path, and the relative part is joined with forward
    // slashes.
    for (wchar_t& c : result)
        if (c == L'/') c = L'\\';
    return result;
}

class Variants : public TestWithParam<VariantRow> {};

// A test build loaded from its own folder is a module of its own, beside the
// library this program links.
TEST_P(Variants, ExportsAndSlotsAreAsBuilt) {
    const VariantRow& row = GetParam();
    HMODULE module = LoadLibraryW(VariantPath(row.name).c_str());
    ASSERT_NE(module, nullptr) << GetLastError();
    // Had the loader returned the library this program is linked to, the checks below would look
    // at the wrong build.
    ASSERT_NE(module, GetModuleHandleA("kelramn.dll"));
    EXPECT_NE(GetProcAddress(module, "KelRamPutBlock"), nullptr);
    // The type must carry the library's calling convention, because GetProcAddress gives an
    // untyped pointer and the compiler cannot check the call.
    typedef const KelIOFns*(KELRAM_CALL * GetTable)();
    const auto wide = reinterpret_cast<GetTable>(GetProcAddress(module, "RIOGetIOFuncsW"));
    const auto narrow = reinterpret_cast<GetTable>(GetProcAddress(module, "RIOGetIOFuncs"));
    EXPECT_EQ(wide != nullptr, row.wideExport);
    EXPECT_EQ(narrow != nullptr, row.narrowExport);
    struct Table {
        GetTable get;
        uint16_t version;
        // Must match the table it stands beside, wide for the first and narrow for the second, as
        // a void pointer hides a mix-up.
        const void* name;  // in the table's form
    };
    const Table tables[] = {{wide, row.wideVersion, L"mem:v"}, {narrow, row.narrowVersion, "mem:v"}};
    for (const Table& entry : tables) {
        // A missing export has been checked above and leaves no table to look at; for "no_export"
        // the loop does nothing.
        if (!entry.get) continue;
        const KelIOFns* table = entry.get();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->version, entry.version);
        EXPECT_EQ(table->close != nullptr, row.closeSlot);
        EXPECT_EQ(table->remove != nullptr, row.deleteSlot);
        // Create comes first because open needs the block to exist.
        const int32_t created = table->create(entry.name, 0, 0, 0, 0);
        const int32_t opened = table->open(entry.name, 0, 0, nullptr, 0);
        if (row.zeroHandle) {
            EXPECT_EQ(created, 0);
            EXPECT_EQ(opened, 0);
        } else {
            EXPECT_GT(created, 0);
            EXPECT_GT(opened, 0);
            // The "no_close" build has a null slot here, so its streams are left open instead of
            // calling through null.
            if (table->close) {
                EXPECT_EQ(table->close(created), 0);
                EXPECT_EQ(table->close(opened), 0);
            }
        }
    }
    FreeLibrary(module);
}

// After the name the columns are the wide and narrow exports, their versions, the close and delete
// slots and the zero handle. Each row departs from the usual 4 and 3 with both slots and positive
// handles in the one respect its name gives.
INSTANTIATE_TEST_SUITE_P(
    Kelramn, Variants,
    Values(VariantRow{"only_ansi", false, true, 0, 3, true, true, false},
           VariantRow{"version_2", true, true, 2, 2, true, true, false},
           VariantRow{"no_export", false, false, 0, 0, true, true, false},
           VariantRow{"no_close", true, true, 4, 3, false, true, false},
           VariantRow{"no_delete", true, true, 4, 3, true, false, false},
           VariantRow{"zero_handle", true, true, 4, 3, true, true, true}),
    RowName<VariantRow>);

}  // namespace
