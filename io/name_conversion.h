// Names between ANSI and UTF-16, in the system's ANSI code page, and plain
// global memory blocks.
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

inline constexpr uint32_t BLOCK_ZERO_FILL = 1;
// A fixed global block, zero-filled with BLOCK_ZERO_FILL; null when none.
void* AllocBlock(uint32_t size, uint32_t flags);
// Frees a block from AllocBlock. Returns 0.
int32_t FreeBlock(void* block);
