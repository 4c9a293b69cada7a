// Status codes of the KELBMP driver: 0 is success, negative values are the
// toolkit's codes. One list gives each code its name, so that hosts and the
// driver's own tools print the same names.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "kelbmp_common.h"

// X(name, code, meaning)
#define KELBMP_STATUS_CODES(X)                                                          \
    X(ERR_NO_SUCH_PAGE, -4401, "a page read from a written document with no finished page") \
    X(ERR_SHORT_READ, -4415, "a stream read delivered fewer bytes than asked")          \
    X(ERR_BAD_FORMAT, -4453, "not an acceptable BMP, or open parameters that do not fit") \
    X(ERR_TAG_VALUE, -4459, "more than 256 palette entries")                            \
    X(ERR_NO_MEMORY, -4500, "a record could not be allocated")                          \
    X(ERR_INVALID_ARGUMENT, -4501, "invalid function or parameter")                     \
    X(ERR_TAG_MISSING, -4502, "a required option tag is missing")                       \
    X(ERR_CANNOT_WRITE, -4505, "the stream cannot be written")                          \
    X(ERR_CLOSE_FAILED, -4507, "closing a file failed")                                 \
    X(ERR_CREATE_FAILED, -4508, "creating a stream failed")                             \
    X(ERR_DISK_FULL, -4509, "the disk is full")                                         \
    X(ERR_INVALID_HANDLE, -4510, "invalid handle")                                      \
    X(ERR_WRITE_FAILED, -4512, "a stream write failed")                                 \
    X(ERR_ACCESS_DENIED, -4513, "access denied")                                        \
    X(ERR_FILE_NOT_FOUND, -4514, "file not found")                                      \
    X(ERR_CANNOT_OPEN, -4515, "opening the stream failed")                              \
    X(ERR_SEEK_FAILED, -4517, "positioning failed")                                     \
    X(ERR_NOT_AVAILABLE, -4518, "a needed function is not available")                   \
    X(ERR_END_OF_PAGE, -4522, "read at or past the end of the page")                    \
    X(ERR_TOO_MANY_OPEN, -4523, "too many open files or out of system resources")       \
    X(ERR_DELETE_FAILED, -4524, "deleting a file failed")                               \
    X(ERR_LOCK_VIOLATION, -4542, "lock violation")                                      \
    X(ERR_SHARING_BUFFER, -4543, "sharing buffer exceeded")                             \
    X(ERR_READ_FAILED, -4546, "a file read failed")                                     \
    X(ERR_HOST_VERSION, -4594, "the host's tag library is too old")                     \
    X(ERR_BAD_PAGE_NUMBER, -4607, "page number above 1")                                \
    X(ERR_BMP_BIT_DEPTH, -15001, "Unsupported bitmap bit depth.")                       \
    X(ERR_BMP_COLOR_FORMAT, -15002, "Unsupported bitmap color format.")

// One macro list drives everything here: it is expanded once into the enumerators and once into
// the rows of a constant table, so a code added to or changed in the list reaches both together.
// KelBmpFindStatus then searches those rows to turn a number back into its name and meaning.
// Success, 0, has neither an enumerator nor a row.
typedef enum KelBmpStatus KELBMP_ENUM_BASE(int32_t) {
// Turns X(ERR_SHORT_READ, -4415, ...) into "ERR_SHORT_READ = -4415," and drops the meaning. The
// comma left after the last entry is valid in both C99 and C++11.
#define KELBMP_STATUS_ENUM(name, code, meaning) name = code,
    KELBMP_STATUS_CODES(KELBMP_STATUS_ENUM)
#undef KELBMP_STATUS_ENUM
} KelBmpStatus;

// The member order matters: the table's rows are initialized by position. Both strings are
// literals, so they last as long as the module and must not be freed.
typedef struct KelBmpStatusInfo {
    int32_t code;
    const char* name;     // "ERR_SHORT_READ"
    const char* meaning;  // a short explanation; for -15001 and -15002 the module's own text
} KelBmpStatusInfo;

// The row macro puts the code first, although the list gives the name first, to match
// KelBmpStatusInfo. #name makes the text from the identifier itself, so the printed name cannot
// drift from the enumerator. Where each translation unit has its own copy, row addresses differ
// between units, so compare codes rather than pointers.
KELBMP_CONSTANT_TABLE const KelBmpStatusInfo kKelBmpStatusTable[] = {
#define KELBMP_STATUS_ROW(name, code, meaning) {code, #name, meaning},
    KELBMP_STATUS_CODES(KELBMP_STATUS_ROW)
#undef KELBMP_STATUS_ROW
};

// The row of a status code, or null for a code the driver does not produce.
KELBMP_INLINE const KelBmpStatusInfo* KelBmpFindStatus(int32_t code) {
    size_t row;
    // The bound is computed from the array's size and so follows the list. The codes are all
    // distinct, so row order does not affect the result: -4415 fails against -4401 in row 0 and
    // matches in row 1.
    for (row = 0; row < sizeof kKelBmpStatusTable / sizeof kKelBmpStatusTable[0]; ++row)
        if (kKelBmpStatusTable[row].code == code) return &kKelBmpStatusTable[row];
    // Also reached for 0 and for positive results such as handles or byte counts, so callers must
    // test for null before reading the name.
    return NULL;
}
