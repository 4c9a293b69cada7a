// Names between ANSI and UTF-16, in the system's ANSI code page.
#pragma once

#include <cstdint>
#include <string>

// A locked global block (GMEM_MOVEABLE | GMEM_DDESHARE) holding the converted
// text and its NUL, exactly as large as that; null when no block could be
// had. The caller gives it to FreeConverted. Characters without an ANSI form
// become the system's default character; the text stops at its first NUL.
char* WideToNarrow(const wchar_t* text);
wchar_t* NarrowToWide(const char* text);
// Unlocks and frees a block from either converter; null is ignored. Returns 0.
int32_t FreeConverted(const void* converted);

// The converted text as a standard string; throw std::bad_alloc when the
// block cannot be had. The block is freed before they return.
std::string ToNarrowString(const std::wstring& text);
std::wstring ToWideString(const std::string& text);
