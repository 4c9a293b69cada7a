// Texts of the user interface, in the host's language where the host's
// localisation library has a translation, else in English.
#pragma once

#include <cstdint>
#include <string>

// The localised form of english, by KelLocFindText and KelLocCopyText.
std::string LocalisedText(const char* english);

// The text that a copying call of the localisation library answered with:
// the address it returned, which may be the library's own storage rather
// than the buffer it was given, or the buffer when it returned null; at most
// size bytes, up to the first NUL.
std::string TextAt(const char* copied, const char* buffer, uint32_t size);

// The localised form of english used as a format string: the English text
// itself when the translation's placeholders (only %d and %s are used, and
// %%) are not the same, in the same order, as the English text's, so a
// translation can never make the formatting read arguments that are not there.
std::string LocalisedFormat(const char* english);
