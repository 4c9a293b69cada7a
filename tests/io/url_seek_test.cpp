// Positioning an http: stream whose resource is larger than a stream's
// signed 32-bit positions: the library's position is 64-bit, and the stream
// refuses with -1 whatever it cannot hold. A stand-in InternetSetFilePointer
// behaves as the WinINet reference documents, over a resource of any size,
// in place of a real one of several GiB.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "io/stream_record.h"
#include "io/url_stream.h"
#include "support/named_rows.h"

namespace {

using ::PrintTo;  // the rows' names, found for rows of this namespace

struct Resource {
    int64_t size = 0;
    int64_t position = 0;
};
Resource resource;

// The low part of the new position; a non-null high holds the high part of
// a signed 64-bit distance and receives that of the new position. A target
// outside the resource fails with INVALID_SET_FILE_POINTER.
DWORD WINAPI StandInSetFilePointer(void*, LONG distance, PLONG high, DWORD method, DWORD_PTR) {
    const int64_t move = high ? (int64_t{*high} << 32) | static_cast<uint32_t>(distance)
                              : int64_t{distance};
    const int64_t from[] = {0, resource.position, resource.size};
    const int64_t target = (method <= 2 ? from[method] : 0) + move;
    if (target < 0 || target > resource.size) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    resource.position = target;
    if (high) *high = static_cast<LONG>(target >> 32);
    return static_cast<DWORD>(target);
}

constexpr int64_t kGiB = int64_t{1} << 30;

struct UrlSeekCase {
    const char* name;
    int64_t size;
    int64_t from;  // where the resource stands before the seek
    int32_t offset;
    uint32_t origin;
    int32_t result;
};

const UrlSeekCase kSeeks[] = {
    {"length_of_100_bytes", 100, 0, 0, 2, 100},
    {"back_from_the_end", 100, 0, -10, 2, 90},
    {"back_from_the_position", 100, 50, -20, 1, 30},
    {"length_of_2GiB_minus_1", 2 * kGiB - 1, 0, 0, 2, 0x7FFFFFFF},
    {"length_of_2GiB", 2 * kGiB, 0, 0, 2, -1},
    {"length_of_3GiB", 3 * kGiB, 0, 0, 2, -1},
    {"length_of_4GiB_and_100_bytes", 4 * kGiB + 100, 0, 0, 2, -1},
    {"forward_past_2GiB", 5 * kGiB, 0x7FFFFFFF, 1, 1, -1},
    {"back_from_the_end_of_5GiB", 5 * kGiB, 0, -100, 2, -1},
    {"within_a_large_resource", 5 * kGiB, 0, 1000, 0, 1000},
};

class UrlSeek : public testing::TestWithParam<UrlSeekCase> {};

TEST_P(UrlSeek, GivesThePositionOrMinusOneForOneTooFar) {
    const UrlSeekCase& c = GetParam();
    resource = Resource{c.size, c.from};
    StreamRecord record{};
    record.url = &resource;  // any non-null URL handle
    record.seekFn = reinterpret_cast<void*>(&StandInSetFilePointer);
    EXPECT_EQ(::UrlSeek(&record, c.offset, c.origin), c.result);
}

INSTANTIATE_TEST_SUITE_P(Positions, UrlSeek, testing::ValuesIn(kSeeks), RowName<UrlSeekCase>);

}  // namespace
