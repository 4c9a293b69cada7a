// The image description: everything the driver knows about the picture of
// the open document. One per instance, reused for every document.
#pragma once

#include <cstdint>

struct PaletteEntry {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
};
static_assert(sizeof(PaletteEntry) == 3);

inline constexpr uint32_t KIND_NONE = 0;       // a page opened for writing
inline constexpr uint32_t KIND_INFO = 1;       // Windows info header (40 bytes or more)
inline constexpr uint32_t KIND_CORE = 2;       // OS/2 core header (12 bytes)
inline constexpr uint32_t kMaxPaletteEntries = 256;

struct ImageDescription {
    uint32_t kind;          // KIND_*
    int32_t width;          // pixels, as stored (a core header's 16 bits widened without sign)
    int32_t height;         // pixels, always the absolute value
    uint32_t compression;   // host code 50001 or 50006; 1 while a page is being written
    uint8_t bitCount;       // low byte of the header's bit count
    uint8_t sampleCount;    // 1 after every successful read
    uint16_t colourCount;   // valid entries in palette, 0 to 256
    PaletteEntry palette[kMaxPaletteEntries];  // file order, blue-green-red
    uint16_t xResolution;   // dots per inch; 0 = not known
    uint16_t yResolution;   // dots per inch; 0 = not known
    int32_t topDown;        // nonzero: rows run from the top row down
};

struct DriverInstance;

// Gives the instance a zero-filled image description unless it holds one:
// the one place where descriptions are made. Returns 0 or ERR_NO_MEMORY.
int32_t ProvideImageDescription(DriverInstance* instance);
