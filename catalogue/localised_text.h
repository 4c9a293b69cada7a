// Texts of the user interface, in the host's language where the host's
// localisation library has a translation, else in English.
#pragma once

#include <string>

// The localised form of english, by KelLocFindText and KelLocCopyText.
std::string LocalisedText(const char* english);

// The localised form of english used as a format string: the English text
// itself when the translation's placeholders (only %d and %s are used, and
// %%) are not the same, in the same order, as the English text's, so a
// translation can never make the formatting read arguments that are not there.
std::string LocalisedFormat(const char* english);
