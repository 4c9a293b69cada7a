// kellocn.dll, the stand-in for the host's localisation library: it answers
// each text, looked up by its English text, with the translation a host has
// registered for it, or with the English text itself.
//
// Texts are 8-bit and end at their first NUL: a key such as the driver's
// "description NUL pattern NUL NUL" name is the description alone, since
// nothing past the first NUL can be read safely. Lengths and sizes count
// bytes; a size includes the NUL, a length does not.
//
// The four lookups are those of hostlib/kelloc.h, exported at the ordinals
// the driver binds (64, 67, 70, 71) and by name; KelLocRegisterTranslation
// and KelLocClearTranslations are exported by name only, for hosts and
// tests. All six may be called from any thread.
#pragma once

#include "hostlib/kelloc.h"

extern "C" {

// KelLocFindText(english, size): the handle of english's translation, or
// null when there is none (also for a null english). Stores in *size, unless
// size is null, the bytes with the NUL of the text to use: the
// translation's, the English text's when there is none, 0 for a null
// english. A handle stays valid, and its text unchanged, until the library
// is unloaded, even after its translation is replaced or removed.
//
// KelLocCopyText(buffer, text, size): copies the handle's text into buffer,
// cut to size - 1 bytes and always followed by a NUL when size is at least 1
// (size 0 copies nothing); a null text copies as the empty text. Returns
// buffer (null, and nothing copied, for a null buffer).
//
// KelLocGetText(buffer, english, size): as KelLocCopyText, with the
// localised text of english: its translation, or english itself (a null
// english as the empty text). Returns buffer.
//
// KelLocGetTextLength(english): the length of the text KelLocGetText gives
// for english, 0 for a null english.
//
// The build with KELLOC_OWN_STORAGE (a test variant) answers KelLocCopyText
// and KelLocGetText, for a non-null text or english, from storage of its own
// that lives as long as the library: it returns that copy, whole, and leaves
// the buffer untouched. A caller must use the address returned.

// Makes translated the translation of english, replacing an earlier one; a
// null translated removes english's translation (none is no error). Both
// texts are copied. Returns 0, ERR_INVALID_ARGUMENT (-4501) for a null
// english, or ERR_NO_MEMORY (-4500), with the translations unchanged.
int32_t KELLOC_CALL KelLocRegisterTranslation(const char* english, const char* translated);

// Removes every translation, so that every text comes back in English.
// Returns 0.
int32_t KELLOC_CALL KelLocClearTranslations();

}  // extern "C"
