// The host's localisation library kellocn.dll, as the driver calls it (bound
// by ordinal, kellocn_ordinals.def). Every text is looked up by its English
// text; without a translation the English text itself comes back.
#pragma once

#include <cstdint>

#define KELLOC_CALL __stdcall

typedef struct KelLocTextRecord* KelLocText;

extern "C" {

// The translation of english, or null when there is none. Always stores in
// *size the bytes, NUL included, of the text to use: the translation's, or
// the English text's when it returns null.
KelLocText KELLOC_CALL KelLocFindText(const char* english, uint32_t* size);  // 64
// Copies the translation into buffer (size bytes, as KelLocFindText gave)
// and returns the buffer.
char* KELLOC_CALL KelLocCopyText(char* buffer, KelLocText text, uint32_t size);  // 67
// Copies the localised text of english into buffer (size bytes) and returns
// the buffer.
char* KELLOC_CALL KelLocGetText(char* buffer, const char* english, uint32_t size);  // 70
// Bytes of the localised text of english, without the NUL.
uint32_t KELLOC_CALL KelLocGetTextLength(const char* english);  // 71

}  // extern "C"
