// The records the driver hands to the host's format catalogue: one constant
// format descriptor with its sub-formats and compressions, and the preset
// list that the driver's callback fills for a chosen entry. The meaning of
// the host-defined words is the host's; the driver only supplies them.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t KEL_MAX_SUB_FORMATS = 16;
inline constexpr uint32_t KEL_MAX_COMPRESSIONS = 16;
inline constexpr uint32_t KEL_PRESET_ENTRIES = 8;  // room a host gives the callback, at least

struct KelCompressionEntry {
    const char* name;  // "None", "RLE"
    uint32_t code;     // host compression code
};

struct KelSubFormatRecord {
    uint32_t mark;              // 1 on the first record, 0 on the others
    const char* name;           // "8 bit Palette"
    uint32_t code;              // sub-format code
    uint32_t compressionCount;  // 1 to 16
    KelCompressionEntry compressions[KEL_MAX_COMPRESSIONS];  // past the count: all zero
};

struct KelFormatDescriptor {
    uint32_t hostWord1;        // 0xFFFF0001
    uint32_t hostWord2;        // 30
    const char* formatName;    // description, NUL, pattern, NUL, NUL
    uint32_t formatCode;       // 0x60000
    uint32_t hostWord5;        // 1
    uint32_t hostWord6;        // 0
    uint32_t subFormatCount;   // 6
    KelSubFormatRecord subFormats[KEL_MAX_SUB_FORMATS];  // past the count: all zero
};

struct KelTagPreset {
    uint32_t tag;
    uint32_t value;
};

// A count, then that many presets.
struct KelTagPresetList {
    uint32_t count;
    KelTagPreset entries[KEL_PRESET_ENTRIES];
};

// The host's record naming a chosen catalogue entry; the driver reads only
// its sixth and seventh words.
struct KelFormatChoice {
    uint32_t words[5];        // the host's own
    uint32_t subFormatCode;   // sixth word
    uint32_t compressionCode; // seventh word
    uint32_t more[1];         // the host's own
};

extern "C" {
// The driver's preset callback: fills list with the presets of the choice.
// The second argument is not read. Returns 0.
typedef int32_t(__stdcall* KelSubFormatTagsProc)(const KelFormatChoice* choice, uint32_t unused,
                                                 KelTagPresetList* list);
}

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(KelCompressionEntry) == 8);
static_assert(sizeof(KelSubFormatRecord) == 16 + 16 * 8);
static_assert(offsetof(KelFormatDescriptor, subFormatCount) == 24);
static_assert(offsetof(KelFormatDescriptor, subFormats) == 28);
static_assert(sizeof(KelFormatDescriptor) == 28 + 16 * sizeof(KelSubFormatRecord));
static_assert(offsetof(KelFormatChoice, subFormatCode) == 20);
static_assert(offsetof(KelFormatChoice, compressionCode) == 24);
static_assert(sizeof(KelTagPresetList) == 4 + 8 * 8);
#endif
