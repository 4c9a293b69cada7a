// Win32 errors to toolkit status codes, as one table.

#include "io/system_error.h"

#include <windows.h>

#include "kelbmp_status.h"

namespace {

// Turns Win32 error codes into toolkit statuses by scanning a table. MapSystemError reads the
// calling thread's last error, so it has to run before another Win32 call can replace that value.
struct SystemErrorRow {
    uint32_t error;
    int32_t status;
};

// Each error has one row, so row order does not affect the result, while several errors may share
// a status.
constexpr SystemErrorRow kSystemErrors[] = {
    {ERROR_INVALID_FUNCTION, ERR_INVALID_ARGUMENT},          // 1
    {ERROR_INVALID_PARAMETER, ERR_INVALID_ARGUMENT},         // 87
    {ERROR_FILE_NOT_FOUND, ERR_FILE_NOT_FOUND},              // 2
    {ERROR_PATH_NOT_FOUND, ERR_FILE_NOT_FOUND},              // 3
    {ERROR_NO_MORE_FILES, ERR_FILE_NOT_FOUND},               // 18
    {ERROR_TOO_MANY_OPEN_FILES, ERR_TOO_MANY_OPEN},          // 4
    {ERROR_NOT_ENOUGH_MEMORY, ERR_TOO_MANY_OPEN},            // 8
    {ERROR_CURRENT_DIRECTORY, ERR_TOO_MANY_OPEN},            // 16
    {ERROR_NOT_DOS_DISK, ERR_TOO_MANY_OPEN},                 // 26
    {ERROR_BROKEN_PIPE, ERR_TOO_MANY_OPEN},                  // 109
    {ERROR_FILENAME_EXCED_RANGE, ERR_TOO_MANY_OPEN},         // 206
    {ERROR_MORE_DATA, ERR_TOO_MANY_OPEN},                    // 234
    {ERROR_ACCESS_DENIED, ERR_ACCESS_DENIED},                // 5
    {ERROR_INVALID_ACCESS, ERR_ACCESS_DENIED},               // 12
    {ERROR_INVALID_HANDLE, ERR_INVALID_HANDLE},              // 6
    {ERROR_LOCK_VIOLATION, ERR_LOCK_VIOLATION},              // 33
    {ERROR_SHARING_BUFFER_EXCEEDED, ERR_SHARING_BUFFER},     // 36
};

}  // namespace

int32_t StatusOfSystemError(uint32_t error, int32_t fallback) {
    for (const SystemErrorRow& row : kSystemErrors)
        if (row.error == error) return row.status;
    // Errors without a row, NO_ERROR included, give the caller's fallback. With ERR_CREATE_FAILED
    // as fallback, error 5 still returns ERR_ACCESS_DENIED, but error 32, which has no row,
    // returns ERR_CREATE_FAILED.
    return fallback;
}

int32_t MapSystemError(int32_t fallback) { return StatusOfSystemError(GetLastError(), fallback); }
