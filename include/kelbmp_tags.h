// Tag numbers and the host's codes carried in tag values.
#pragma once

#include <stdint.h>

#include "kelbmp_common.h"

// TIFF field types used by the host's tag library.
typedef enum KeltFieldType KELBMP_ENUM_BASE(uint32_t) {
    KELT_ASCII = 2,
    KELT_SHORT = 3,
    KELT_LONG = 4,
    KELT_RATIONAL = 5,
    KELT_UNICODE = 7,  // UTF-16 view of a text tag whose flag word has KELT_FLAG_UNICODE
} KeltFieldType;

// Bits of a tag's flag word that the driver knows; their meaning beyond what
// the driver does with them is the host toolkit's.
typedef enum KeltTagFlag KELBMP_ENUM_BASE(uint32_t) {
    // Cleared by KelBmpPageOpen on every tag of a page opened for reading;
    // the driver never sets it.
    KELT_FLAG_CLEARED_ON_READ = 4,
    // The tag's value is the file offset of its data: KelBmpPageGetData
    // copies the document's bytes from there instead of the tag's values.
    // The driver's page tags never carry it.
    KELT_FLAG_FILE_DATA = 8,
    // The tag's text is UTF-16, read as KELT_UNICODE values: set it on a text
    // tag (FileName) before its values.
    KELT_FLAG_UNICODE = 16,
} KeltTagFlag;

// Standard TIFF tags.
typedef enum KelTiffTag KELBMP_ENUM_BASE(uint32_t) {
    TAG_IMAGE_WIDTH = 256,
    TAG_IMAGE_LENGTH = 257,
    TAG_BITS_PER_SAMPLE = 258,
    TAG_COMPRESSION = 259,
    TAG_PHOTOMETRIC = 262,
    TAG_ORIENTATION = 274,
    TAG_SAMPLES_PER_PIXEL = 277,
    TAG_X_RESOLUTION = 282,
    TAG_Y_RESOLUTION = 283,
    TAG_COLOR_MAP = 320,
} KelTiffTag;

// The host's own tags.
typedef enum KelHostTag KELBMP_ENUM_BASE(uint32_t) {
    TAG_FILE_NAME = 4104,                // option list: ASCII, or UTF-16 with KELT_FLAG_UNICODE
    TAG_FILE_FORMAT = 2311,              // option list: format code
    TAG_OPEN_MODE = 2314,                // option list: access, share and open-flag bits
    TAG_STREAM_PARAMETER = 2323,         // option list: passed on to the table's open and create
    TAG_BASE_LOCATION = 2324,            // option list: address of a base name, or 0
    TAG_UNSUPPORTED_OPEN_OPTION = 2329,  // option list: nonzero refuses the open
    TAG_COLOR_MAP_RUN = 2319,            // page tags: entries in each run of the ColorMap
    // Four presets the catalogue gives for every entry, with the values 1
    // (1685, 1687, 1688) and 7 (276), beside Compression, SamplesPerPixel,
    // BitsPerSample and PhotometricInterpretation. Their meaning is the host
    // toolkit's: the driver hands them over and never reads them back, and a
    // page needs none of them.
    TAG_PRESET_1685 = 1685,
    TAG_PRESET_1687 = 1687,
    TAG_PRESET_1688 = 1688,
    TAG_PRESET_276 = 276,
} KelHostTag;

// Codes of the host carried in tag values.
#define KEL_COMPRESSION_NONE ((uint32_t)50001)
#define KEL_COMPRESSION_RLE ((uint32_t)50006)
#define KEL_FORMAT_BMP ((uint32_t)0x60000)

#define KEL_PHOTOMETRIC_WHITE_IS_ZERO ((uint32_t)0)
#define KEL_PHOTOMETRIC_BLACK_IS_ZERO ((uint32_t)1)
#define KEL_PHOTOMETRIC_PALETTE ((uint32_t)3)
#define KEL_PHOTOMETRIC_BGR ((uint32_t)120)   // 24-bit rows, pixels blue, green, red
#define KEL_PHOTOMETRIC_BGRX ((uint32_t)65)   // 32-bit rows, blue, green, red, a fourth byte

#define KEL_ORIENTATION_TOP_DOWN ((uint32_t)1)
#define KEL_ORIENTATION_BOTTOM_UP ((uint32_t)7)  // the host's code, not TIFF's 4

// Bits of OpenMode (tag 2314) that document open interprets itself; the rest
// is the mode handed to the table's open.
#define KEL_OPEN_ALLOW_CREATE ((uint32_t)0x10000)
#define KEL_OPEN_NO_OPEN ((uint32_t)0x20000)
