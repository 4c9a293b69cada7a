// The records the driver hands to the host's format catalogue: one constant
// format descriptor with its sub-formats and compressions, and the preset
// list that the driver's callback fills for a chosen entry. The meaning of
// the host-defined words is the host's; the driver only supplies them.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "kelbmp_common.h"

#define KEL_MAX_SUB_FORMATS ((uint32_t)16)
#define KEL_MAX_COMPRESSIONS ((uint32_t)16)
#define KEL_PRESET_ENTRIES ((uint32_t)8)  // room a host gives the callback, at least

typedef struct KelCompressionEntry {
    const char* name;  // "None", "RLE"
    uint32_t code;     // host compression code
} KelCompressionEntry;

typedef struct KelSubFormatRecord {
    uint32_t mark;              // 1 on the first record, 0 on the others
    const char* name;           // "8 bit Palette"
    uint32_t code;              // sub-format code
    uint32_t compressionCount;  // 1 to 16
    KelCompressionEntry compressions[KEL_MAX_COMPRESSIONS];  // past the count: all zero
} KelSubFormatRecord;

typedef struct KelFormatDescriptor {
    uint32_t hostWord1;        // 0xFFFF0001
    uint32_t hostWord2;        // 30
    const char* formatName;    // description, NUL, pattern, NUL, NUL
    uint32_t formatCode;       // 0x60000
    uint32_t hostWord5;        // 1
    uint32_t hostWord6;        // 0
    uint32_t subFormatCount;   // 6
    KelSubFormatRecord subFormats[KEL_MAX_SUB_FORMATS];  // past the count: all zero
} KelFormatDescriptor;

typedef struct KelTagPreset {
    uint32_t tag;
    uint32_t value;
} KelTagPreset;

// A count, then that many presets.
typedef struct KelTagPresetList {
    uint32_t count;
    KelTagPreset entries[KEL_PRESET_ENTRIES];
} KelTagPresetList;

// The host's record naming a chosen catalogue entry; the driver reads only
// its sixth and seventh words.
typedef struct KelFormatChoice {
    uint32_t words[5];        // the host's own
    uint32_t subFormatCode;   // sixth word
    uint32_t compressionCode; // seventh word
    uint32_t more[1];         // the host's own
} KelFormatChoice;

KELBMP_EXTERN_C_BEGIN
// The driver's preset callback: fills list with the presets of the choice.
// The second argument is not read. Returns 0.
typedef int32_t(__stdcall* KelSubFormatTagsProc)(const KelFormatChoice* choice, uint32_t unused,
                                                 KelTagPresetList* list);
KELBMP_EXTERN_C_END

#if defined(_WIN32) && !defined(_WIN64)
KELBMP_LAYOUT_CHECK(compression_entry_size, sizeof(KelCompressionEntry) == 8);
KELBMP_LAYOUT_CHECK(sub_format_size, sizeof(KelSubFormatRecord) == 16 + 16 * 8);
KELBMP_LAYOUT_CHECK(descriptor_sub_format_count,
                    offsetof(KelFormatDescriptor, subFormatCount) == 24);
KELBMP_LAYOUT_CHECK(descriptor_sub_formats, offsetof(KelFormatDescriptor, subFormats) == 28);
KELBMP_LAYOUT_CHECK(descriptor_size,
                    sizeof(KelFormatDescriptor) == 28 + 16 * sizeof(KelSubFormatRecord));
KELBMP_LAYOUT_CHECK(choice_sub_format_code, offsetof(KelFormatChoice, subFormatCode) == 20);
KELBMP_LAYOUT_CHECK(choice_compression_code, offsetof(KelFormatChoice, compressionCode) == 24);
KELBMP_LAYOUT_CHECK(preset_list_size, sizeof(KelTagPresetList) == 4 + 8 * 8);
#endif
