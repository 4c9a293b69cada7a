// Reading and positioning URL handles of the test wininet.dll: every byte
// delivered as stored whatever the chunk, the end of the data, refused read
// arguments, positioning of http: and https: handles from each origin with
// its refusals, and ftp: handles that cannot be positioned at all.
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "support/named_rows.h"
#include "wininet/tests/inet_fixture.h"

namespace {

using ::testing::Combine;
using ::testing::Values;
using ::testing::ValuesIn;

// Each call costs a line of the log, so the small chunks read less.
struct ChunkRow {
    const char* name;
    // The number of bytes asked for in each read; the last read before the end may deliver fewer.
    uint32_t chunk;
    size_t repeats;  // of the 256 byte values
};

class Chunked : public InetTest, public ::testing::WithParamInterface<ChunkRow> {};

TEST_P(Chunked, DeliversEveryByteAsStoredThenZeroAtTheEndAgainAndAgain) {
    const std::string bytes = AllByteValues(GetParam().repeats);
    Serve(L"https\\h\\all.bin", bytes);
    HINTERNET session = Session(false);
    HINTERNET url = OpenUrl(session, L"https://h/all.bin");
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(ReadToEnd(url, GetParam().chunk), bytes);
    char buffer[16];
    // Reading at the end is a success with 0 bytes, not an error, and stays so however often it is
    // repeated. Starting from 99 shows that each call writes the count.
    for (int again = 0; again < 3; ++again) {
        uint32_t read = 99;
        EXPECT_TRUE(inet.read(url, buffer, sizeof buffer, &read));
        EXPECT_EQ(read, 0u);
    }
}

// The sizes place the end differently. 20 repeats are 5120 bytes, so chunks of 7 leave a last read
// of 3. 300 repeats are 76800 bytes: exactly 300 chunks of 256, two of 32000 and a rest of 12800,
// or a single read with the largest chunk.
INSTANTIATE_TEST_SUITE_P(Transfer, Chunked,
                         Values(ChunkRow{"one_byte", 1, 3}, ChunkRow{"seven_bytes", 7, 20},
                                ChunkRow{"256_bytes", 256, 300},
                                ChunkRow{"driver_download_chunk", 32000, 300},
                                ChunkRow{"more_than_all", 1u << 20, 300}),
                         RowName<ChunkRow>);

TEST_F(InetTest, ThreadsReadingTheirOwnHandlesEachGetTheirBytes) {
    constexpr int kThreads = 4;
    std::vector<std::string> served;
    for (int i = 0; i < kThreads; ++i) {
        // Dropping the first i bytes gives each thread data with its own first byte and its own
        // length, 2048 - i, so bytes delivered to the wrong handle show up.
        served.push_back(AllByteValues(8).substr(static_cast<size_t>(i)));
        Serve(L"http\\h\\" + std::to_wstring(i), served.back());
    }
    HINTERNET session = Session(false);
    // Sized before the threads start. Each thread appends only to its own element and the vector
    // itself never grows, so no lock is needed.
    std::vector<std::string> got(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop goes on changing it; the rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, i] {
            HINTERNET url = OpenUrl(session, (L"http://h/" + std::to_wstring(i)).c_str());
            // 61 divides none of the lengths 2048 to 2045, so each thread also gets a short last
            // read.
            char chunk[61];
            uint32_t read = 0;
            while (url && inet.read(url, chunk, sizeof chunk, &read) && read > 0)
                got[i].append(chunk, read);
            inet.close(url);
        });
    }
    // The results may be compared only after the joins, since until then the threads are still
    // writing them.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(got, served);
    EXPECT_EQ(inet.liveHandles(), 1u);
}

TEST_F(InetTest, ReadRefusesMissingPointersAndTakesAnEmptyRead) {
    Serve(L"http\\h\\a.bmp", "abc");
    HINTERNET session = Session(false);
    HINTERNET url = OpenUrl(session, L"http://h/a.bmp");
    char buffer[4];
    EXPECT_FALSE(inet.read(url, buffer, sizeof buffer, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    uint32_t read = 99;
    // A null buffer is refused when bytes are asked for, and the count is set to 0. The same null
    // buffer is accepted below with a length of 0.
    EXPECT_FALSE(inet.read(url, nullptr, 1, &read));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(inet.read(url, nullptr, 0, &read));
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(ReadToEnd(url), "abc");  // nothing above moved the position
}

// A resource of 100 bytes, 0..99; each row starts from position `from`.
struct SeekRow {
    const char* name;
    // Reached by a first seek from the beginning, so the value must lie within 0 to 100.
    uint32_t from;
    int32_t distance;
    // Kept as a plain number so that rows can pass values outside FILE_BEGIN, FILE_CURRENT and
    // FILE_END, which are 0, 1 and 2.
    uint32_t method;
    bool high;          // pass a high part: the sign of distance, or highValue
    int32_t highValue;  // when not 0, the high part passed in its place
    uint32_t expected;  // new position, or INVALID_SET_FILE_POINTER
    uint32_t error;
};

constexpr uint32_t kFailed = testinet::kInvalidSetFilePointer;
constexpr uint32_t kSize = 100;

// A target may lie anywhere from 0 to 100 inclusive. From 30, a move of 70 lands on the end and
// succeeds, 71 would reach 101 and gives ERROR_HANDLE_EOF, and -31 would reach -1 and gives
// ERROR_NEGATIVE_SEEK. With a high part the distance is 64 bits wide: high 1 and low 0 is
// 4294967296, past the end, and high -1 and low 0 is -4294967296, before the start.
const SeekRow kSeeks[] = {
    {"begin_zero", 40, 0, FILE_BEGIN, false, 0, 0, 0},
    {"begin_middle", 0, 57, FILE_BEGIN, false, 0, 57, 0},
    {"begin_end", 0, kSize, FILE_BEGIN, false, 0, kSize, 0},
    {"begin_past_end", 10, kSize + 1, FILE_BEGIN, false, 0, kFailed, ERROR_HANDLE_EOF},
    {"begin_negative", 10, -1, FILE_BEGIN, false, 0, kFailed, ERROR_NEGATIVE_SEEK},
    {"begin_most_negative", 10, INT32_MIN, FILE_BEGIN, false, 0, kFailed, ERROR_NEGATIVE_SEEK},
    {"begin_largest", 10, INT32_MAX, FILE_BEGIN, false, 0, kFailed, ERROR_HANDLE_EOF},
    {"current_zero", 33, 0, FILE_CURRENT, false, 0, 33, 0},
    {"current_forward", 30, 5, FILE_CURRENT, false, 0, 35, 0},
    {"current_back_to_start", 30, -30, FILE_CURRENT, false, 0, 0, 0},
    {"current_before_start", 30, -31, FILE_CURRENT, false, 0, kFailed, ERROR_NEGATIVE_SEEK},
    {"current_to_end", 30, 70, FILE_CURRENT, false, 0, kSize, 0},
    {"current_past_end", 30, 71, FILE_CURRENT, false, 0, kFailed, ERROR_HANDLE_EOF},
    {"end_zero_is_length", 0, 0, FILE_END, false, 0, kSize, 0},
    {"end_back", 0, -10, FILE_END, false, 0, kSize - 10, 0},
    {"end_back_to_start", 50, -100, FILE_END, false, 0, 0, 0},
    {"end_before_start", 50, -101, FILE_END, false, 0, kFailed, ERROR_NEGATIVE_SEEK},
    {"end_forward", 50, 1, FILE_END, false, 0, kFailed, ERROR_HANDLE_EOF},
    {"method_three", 20, 0, 3, false, 0, kFailed, ERROR_INVALID_PARAMETER},
    {"method_huge", 20, 0, 0xFFFFFFFF, false, 0, kFailed, ERROR_INVALID_PARAMETER},
    {"high_part_forward", 20, 5, FILE_CURRENT, true, 0, 25, 0},
    {"high_part_backward", 20, -5, FILE_CURRENT, true, 0, 15, 0},
    {"high_part_from_the_end", 0, -10, FILE_END, true, 0, kSize - 10, 0},
    {"high_part_past_4GiB", 20, 0, FILE_BEGIN, true, 1, kFailed, ERROR_HANDLE_EOF},
    {"high_part_before_start", 20, 0, FILE_CURRENT, true, -1, kFailed, ERROR_NEGATIVE_SEEK},
};

// The URL and the path below the root must name the same file, as relative is what Serve writes
// before url is opened.
struct SchemeRow {
    const char* name;
    const wchar_t* url;
    const wchar_t* relative;
};

const SchemeRow kPositionable[] = {
    {"http", L"http://h/hundred.bin", L"http\\h\\hundred.bin"},
    {"https", L"https://h/hundred.bin", L"https\\h\\hundred.bin"},
};

// Because a byte's value equals its offset, reading a single byte is enough to tell where a handle
// stands.
std::string Hundred() {
    std::string bytes;
    for (uint32_t i = 0; i < kSize; ++i) bytes += static_cast<char>(i);
    return bytes;
}

// Each of the 25 seeks runs under both schemes, 50 cases in total.
class Positioning : public InetTest,
                    public ::testing::WithParamInterface<std::tuple<SchemeRow, SeekRow>> {};

TEST_P(Positioning, MovesToTheTargetOrFailsWithThePositionUnchanged) {
    const auto& [scheme, row] = GetParam();
    Serve(scheme.relative, Hundred());
    HINTERNET session = Session(false);
    HINTERNET url = OpenUrl(session, scheme.url);
    ASSERT_EQ(inet.seek(url, static_cast<int32_t>(row.from), nullptr, FILE_BEGIN, 0), row.from);
    // A high part has to carry the sign of the low one: -5 is passed as low -5 with high -1, which
    // together form the 64-bit -5. Without the -1 it would be a large forward distance.
    const int32_t highIn = row.highValue ? row.highValue : (row.distance < 0 ? -1 : 0);
    int32_t high = highIn;
    // Rows that succeed expect 0, so the seek itself must clear this value.
    SetLastError(1234);
    EXPECT_EQ(inet.seek(url, row.distance, row.high ? &high : nullptr, row.method, 0),
              row.expected);
    EXPECT_EQ(GetLastError(), row.error);
    if (row.high) {
        // On success the high part becomes the upper half of the new position, 0 for a file this
        // small, so high_part_backward turns -1 into 0. On failure it keeps what was passed in.
        EXPECT_EQ(high, row.expected == kFailed ? highIn : 0) << "the new position's";
    }
    // The returned number alone does not prove where the handle stands, so one byte is read. After
    // current_before_start fails, the byte must still be 30, the starting position.
    const uint32_t position = row.expected == kFailed ? row.from : row.expected;
    unsigned char next = 0;
    uint32_t read = 0;
    ASSERT_TRUE(inet.read(url, &next, 1, &read));
    if (position < kSize) {
        ASSERT_EQ(read, 1u);
        EXPECT_EQ(next, position);  // byte i holds i
    } else {
        EXPECT_EQ(read, 0u);
    }
}

// The parentheses around RowPairName keep the macro from splitting its template arguments at the
// comma.
INSTANTIATE_TEST_SUITE_P(Transfer, Positioning, Combine(ValuesIn(kPositionable), ValuesIn(kSeeks)),
                         (RowPairName<SchemeRow, SeekRow>));

TEST_F(InetTest, OfflineHandlesArePositionedLikeOnlineOnes) {
    Serve(L"http\\h\\hundred.bin", Hundred());
    // The whole file has to be read online first; that is what puts it in the cache for the
    // offline open.
    Download(L"http://h/hundred.bin");
    HINTERNET session = Session(true);
    HINTERNET url = OpenUrl(session, L"http://h/hundred.bin");
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(inet.seek(url, 0, nullptr, FILE_END, 0), kSize);
    // Relative to the end just reached: 100 - 3 is 97, so the read below gets the last three
    // bytes.
    EXPECT_EQ(inet.seek(url, -3, nullptr, FILE_CURRENT, 0), kSize - 3);
    EXPECT_EQ(ReadToEnd(url), Hundred().substr(kSize - 3));
}

class FtpPositioning : public InetTest, public ::testing::WithParamInterface<SeekRow> {};

// The rows supply only distance, method and high part; their start, expected position and error do
// not apply. Even method_three must give the invalid-operation error, so the scheme is judged
// before the arguments.
TEST_P(FtpPositioning, AlwaysFailsWithInvalidOperationAndReadingGoesOn) {
    const SeekRow& row = GetParam();
    Serve(L"ftp\\h\\hundred.bin", Hundred());
    HINTERNET session = Session(false);
    HINTERNET url = OpenUrl(session, L"ftp://h/hundred.bin");
    ASSERT_NE(url, nullptr);
    unsigned char first[10];
    uint32_t read = 0;
    // Moves the handle to 10 first. If a refused seek went back to the start or to any other
    // place, the rest read below would not begin at byte 10.
    ASSERT_TRUE(inet.read(url, first, sizeof first, &read));
    int32_t high = 0;
    EXPECT_EQ(inet.seek(url, row.distance, row.high ? &high : nullptr, row.method, 0), kFailed);
    EXPECT_EQ(GetLastError(), testinet::kErrorInvalidOperation);
    EXPECT_EQ(ReadToEnd(url), Hundred().substr(sizeof first));
}

INSTANTIATE_TEST_SUITE_P(Transfer, FtpPositioning, ValuesIn(kSeeks), RowName<SeekRow>);

}  // namespace
