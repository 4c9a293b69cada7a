// The format descriptor, the preset callback and the four catalogue exports.
// The three that serve the catalogue check the host library's version first;
// the driver's display name does not need the catalogue and is always given.

#include "catalogue/format_catalogue.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "catalogue/localised_text.h"
#include "catalogue/version_check.h"
#include "hostlib/kelloc.h"
#include "hostlib/kelt.h"

namespace {

// A description, its NUL, the file pattern, a NUL and a closing NUL.
constexpr char kDriverName[] = "Windows & OS/2 Bitmap Format (*.BMP)\0*.bmp\0";
constexpr char kFormatName[] = "Windows Bitmap (*.BMP)\0*.bmp\0";

constexpr uint32_t kSubFormat4Grey = 0x03000000;
constexpr uint32_t kSubFormat8Grey = 0x07000000;
constexpr uint32_t kSubFormat4Palette = 0x03200000;
constexpr uint32_t kSubFormat8Palette = 0x07200000;
constexpr uint32_t kSubFormat24Colour = 0x07300000;

struct SubFormatPresets {
    uint32_t code;
    uint32_t samplesPerPixel;
    uint32_t bitsPerSample;
    uint32_t photometric;
};

// By sub-format code; anything else, "Binary" (0) included, is 1-bit.
constexpr SubFormatPresets kSubFormatPresets[] = {
    {kSubFormat4Grey, 1, 4, KEL_PHOTOMETRIC_BLACK_IS_ZERO},
    {kSubFormat8Grey, 1, 8, KEL_PHOTOMETRIC_BLACK_IS_ZERO},
    {kSubFormat4Palette, 1, 4, KEL_PHOTOMETRIC_PALETTE},
    {kSubFormat8Palette, 1, 8, KEL_PHOTOMETRIC_PALETTE},
    {kSubFormat24Colour, 3, 8, KEL_PHOTOMETRIC_BGR},
};
constexpr SubFormatPresets kBinaryPresets = {0, 1, 1, KEL_PHOTOMETRIC_WHITE_IS_ZERO};

// The driver's own text in the host's language, as long as the library
// reports it, with its NUL.
std::string LocalisedName(const char* english) {
    const uint32_t length = KelLocGetTextLength(english) + 1;
    std::vector<char> buffer(length + 1, '\0');
    return TextAt(KelLocGetText(buffer.data(), english, length), buffer.data(), length);
}

// The version check, named by the localised format name.
int32_t CheckVersion() {
    try {
        return CheckHostLibraryVersion(LocalisedName(kFormatName).c_str());
    } catch (const std::bad_alloc&) {
        return CheckHostLibraryVersion(kFormatName);
    }
}

// The held address of GetFormatNameProcExW: looked up again on every call
// until it is found, then kept for the life of the process.
GetFormatNameProcExWProc formatNameW = nullptr;

GetFormatNameProcExWProc FormatNameW() {
    if (!formatNameW) {
        if (HMODULE library = GetModuleHandleA("keltiffn.dll"))
            formatNameW = reinterpret_cast<GetFormatNameProcExWProc>(
                GetProcAddress(library, "GetFormatNameProcExW"));
    }
    return formatNameW;
}

}  // namespace

// One compression entry a line, named as the host shows it. Entries past a
// record's count, and records past the descriptor's count, are left to
// aggregate initialisation, which makes them all zero as the host expects.
constexpr KelCompressionEntry kNone = {"None", KEL_COMPRESSION_NONE};
constexpr KelCompressionEntry kRle = {"RLE", KEL_COMPRESSION_RLE};

const KelFormatDescriptor kBmpFormatDescriptor = {
    0xFFFF0001,      // host word
    30,              // host word
    kFormatName,     // formatName
    KEL_FORMAT_BMP,  // formatCode
    1,               // host word
    0,               // host word
    6,               // subFormatCount
    {
        {1, "Binary", 0, 1, {kNone}},
        {0, "4 bit Gray", kSubFormat4Grey, 2, {kNone, kRle}},
        {0, "8 bit Gray", kSubFormat8Grey, 2, {kNone, kRle}},
        {0, "4 bit Palette", kSubFormat4Palette, 2, {kNone, kRle}},
        {0, "8 bit Palette", kSubFormat8Palette, 2, {kNone, kRle}},
        {0, "24 bit Color", kSubFormat24Colour, 1, {kNone}},
    },
};

const KelTagPresetList kDefaultPresets = {
    8,
    {
        {TAG_COMPRESSION, 1},
        {TAG_PRESET_1687, 1},
        {TAG_PRESET_276, 7},
        {TAG_PRESET_1688, 1},
        {TAG_PRESET_1685, 1},
        {TAG_SAMPLES_PER_PIXEL, 1},
        {TAG_BITS_PER_SAMPLE, 1},
        {TAG_PHOTOMETRIC, 0},
    },
};

extern "C" int32_t __stdcall GetSubFormatTags(const KelFormatChoice* choice, uint32_t,
                                              KelTagPresetList* list) {
    std::memcpy(list, &kDefaultPresets, sizeof kDefaultPresets);
    const SubFormatPresets* presets = &kBinaryPresets;
    for (const SubFormatPresets& row : kSubFormatPresets)
        if (row.code == choice->subFormatCode) presets = &row;
    for (uint32_t i = 0; i < list->count; ++i) {
        KelTagPreset& entry = list->entries[i];
        switch (entry.tag) {
            case TAG_COMPRESSION: entry.value = choice->compressionCode; break;
            case TAG_SAMPLES_PER_PIXEL: entry.value = presets->samplesPerPixel; break;
            case TAG_BITS_PER_SAMPLE: entry.value = presets->bitsPerSample; break;
            case TAG_PHOTOMETRIC: entry.value = presets->photometric; break;
            default: break;
        }
    }
    return 0;
}

// The number of catalogue entries through the host library, or 0 (with the
// count set to 0) when the host library is too old.
extern "C" int32_t KELBMP_CALL KelBmpGetFormatCount(uint32_t first, uint32_t second,
                                                    uint16_t* count) {
    const int32_t status = CheckVersion();
    if (count) *count = 0;
    if (status < 0) return 0;
    return KeltFormatGetCount(first, second, count, 1, &kBmpFormatDescriptor);
}

// The host library's answer, or ERR_HOST_VERSION.
extern "C" int32_t KELBMP_CALL KelBmpGetFormatName(uint32_t a1, uint32_t a2, uint32_t a3,
                                                   uint32_t a4, uint32_t a5) {
    const int32_t status = CheckVersion();
    if (status < 0) return status;
    return KeltFormatGetName(a1, a2, a3, a4, a5, 1, &kBmpFormatDescriptor, GetSubFormatTags);
}

// The host library's wide answer, ERR_HOST_VERSION, or ERR_NOT_AVAILABLE when
// the loaded tag library has no GetFormatNameProcExW.
extern "C" int32_t KELBMP_CALL KelBmpGetFormatNameW(uint32_t a1, uint32_t a2, uint32_t a3,
                                                    uint32_t a4, uint32_t a5) {
    const int32_t status = CheckVersion();
    if (status < 0) return status;
    GetFormatNameProcExWProc formatName = FormatNameW();
    if (!formatName) return ERR_NOT_AVAILABLE;
    return formatName(a1, a2, a3, a4, a5, 1, &kBmpFormatDescriptor, GetSubFormatTags, 1);
}

// Copies the localised driver name with its NUL into buffer, which holds
// KELBMP_NAME_SIZE bytes: the host passes no size, and a translation may be
// of any length, so a longer one is cut to fit. Returns 0, whatever the host
// library's version, or ERR_INVALID_ARGUMENT for a null buffer.
extern "C" int32_t KELBMP_CALL KelBmpGetName(char* buffer) {
    if (!buffer) return ERR_INVALID_ARGUMENT;
    try {
        const std::string text = LocalisedName(kDriverName);
        const size_t kept = std::min<size_t>(text.size(), KELBMP_NAME_SIZE - 1);
        std::memcpy(buffer, text.data(), kept);
        buffer[kept] = '\0';
    } catch (const std::bad_alloc&) {
        std::memcpy(buffer, kDriverName, std::strlen(kDriverName) + 1);
    }
    return 0;
}
