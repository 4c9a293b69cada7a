// The driver's entry in the host's format catalogue.
#pragma once

#include "kelbmp.h"
#include "kelbmp_catalogue.h"

extern const KelFormatDescriptor kBmpFormatDescriptor;
extern const KelTagPresetList kDefaultPresets;

// Presets for a chosen catalogue entry: the 8 defaults with the choice's
// compression, and the depth and colour kind of its sub-format (an unknown
// code counts as "Binary"). Returns 0.
extern "C" int32_t __stdcall GetSubFormatTags(const KelFormatChoice* choice, uint32_t unused,
                                              KelTagPresetList* list);

// The catalogue's exported operations, as compiled.
extern "C" {
int32_t KELBMP_CALL KelBmpGetName(char* buffer);
int32_t KELBMP_CALL KelBmpGetFormatCount(uint32_t first, uint32_t second, uint16_t* count);
int32_t KELBMP_CALL KelBmpGetFormatName(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
int32_t KELBMP_CALL KelBmpGetFormatNameW(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
}
