// Conversions between the text forms a host meets: UTF-8 (its own strings
// and command lines), UTF-16 (wide names) and the system's ANSI code page
// (narrow names), through the system's converters.
#pragma once

#include <string>
#include <string_view>

// UTF-8 of UTF-16 text; units that are not valid UTF-16 become U+FFFD.
std::string ToUtf8(std::wstring_view text);

// UTF-16 of UTF-8 text; bytes that are not valid UTF-8 become U+FFFD.
std::wstring ToUtf16(std::string_view text);

// The text in the ANSI code page, as a narrow host names its files; units the
// code page lacks become its default character.
std::string ToAnsi(std::wstring_view text);

// UTF-16 of text in the ANSI code page, as a narrow host's names reach a
// wide table.
std::wstring FromAnsi(std::string_view text);

// The text in lower case, unit by unit through the system's table, as the
// file system takes names that differ only in letter case for one name.
std::wstring LowerCase(std::wstring text);

// True when every unit is below 0x80: the text is the same in every form.
bool IsAscii(std::wstring_view text);

// True when a and b are the same text but for the letter case of A to Z:
// option values, suffixes and the names bmptool knows are ASCII.
bool SameAsciiText(std::string_view a, std::string_view b);
