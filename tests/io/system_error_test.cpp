// The mapping of Win32 errors to status codes, row by row.

#include <gtest/gtest.h>
#include <windows.h>

#include "io/system_error.h"
#include "kelbmp_status.h"

namespace {

// Puts one Win32 error per row into the thread's last error, calls MapSystemError with a fallback
// of -1 and compares what comes back. A row expects either an ERR_ status or the fallback itself,
// which shows that the table leaves that error alone.
struct MappingCase {
    DWORD error;
    int32_t status;
};

class SystemErrors : public testing::TestWithParam<MappingCase> {};

TEST_P(SystemErrors, LastErrorMapsToItsStatus) {
    // The last error is one value per thread that later API calls may overwrite, so it is set
    // directly before the mapping.
    SetLastError(GetParam().error);
    EXPECT_EQ(MapSystemError(-1), GetParam().status) << "error " << GetParam().error;
}

// Has to equal the -1 that LastErrorMapsToItsStatus passes in: error 32, for instance, must hand
// that same value back.
constexpr int32_t kFallback = -1;

INSTANTIATE_TEST_SUITE_P(
    Table, SystemErrors,
    testing::Values(MappingCase{1, ERR_INVALID_ARGUMENT}, MappingCase{87, ERR_INVALID_ARGUMENT},
                    MappingCase{2, ERR_FILE_NOT_FOUND}, MappingCase{3, ERR_FILE_NOT_FOUND},
                    MappingCase{18, ERR_FILE_NOT_FOUND}, MappingCase{4, ERR_TOO_MANY_OPEN},
                    MappingCase{8, ERR_TOO_MANY_OPEN}, MappingCase{16, ERR_TOO_MANY_OPEN},
                    MappingCase{26, ERR_TOO_MANY_OPEN}, MappingCase{109, ERR_TOO_MANY_OPEN},
                    MappingCase{206, ERR_TOO_MANY_OPEN}, MappingCase{234, ERR_TOO_MANY_OPEN},
                    MappingCase{5, ERR_ACCESS_DENIED}, MappingCase{12, ERR_ACCESS_DENIED},
                    MappingCase{6, ERR_INVALID_HANDLE}, MappingCase{33, ERR_LOCK_VIOLATION},
                    MappingCase{36, ERR_SHARING_BUFFER},
                    // Outside the table the caller's status stands, success included.
                    MappingCase{0, kFallback}, MappingCase{32, kFallback},
                    MappingCase{80, kFallback}, MappingCase{112, kFallback},
                    MappingCase{131, kFallback}, MappingCase{183, kFallback}),
    [](const auto& info) { return "error_" + std::to_string(info.param.error); });

}  // namespace
