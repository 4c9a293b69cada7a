// Conversions between the ANSI code page (1252 under Wine) and UTF-16, and
// the global blocks that hold them.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "io/memory.h"
#include "io/name_conversion.h"

namespace {

// Converts short texts in both directions and checks each result together with the global block
// behind it, whose size, handle and lock count are asked of Windows itself. Expected bytes such as
// 0xE9 for U+00E9 hold under code page 1252, so a failure of the first test explains failures
// further down. Converted texts go back through FreeConverted and raw blocks through FreeBlock,
// and both are expected to return 0.
TEST(NameConversion, AnsiCodePageIs1252) { ASSERT_EQ(GetACP(), 1252u); }

TEST(NameConversion, EmptyTextConvertsToABlockOfOneNul) {
    char* narrow = WideToNarrow(L"");
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrow[0], '\0');
    EXPECT_EQ(GlobalSize(GlobalHandle(narrow)), 1u);
    EXPECT_EQ(FreeConverted(narrow), 0);

    wchar_t* wide = NarrowToWide("");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide[0], L'\0');
    EXPECT_EQ(GlobalSize(GlobalHandle(wide)), sizeof(wchar_t));
    EXPECT_EQ(FreeConverted(wide), 0);
}

TEST(NameConversion, BlocksAreMovableLockedAndExactlyAsLargeAsTheText) {
    char* narrow = WideToNarrow(L"C:\\b\u00e9.bmp");
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(narrow, "C:\\b\xe9.bmp");
    HGLOBAL block = GlobalHandle(narrow);
    // Nine characters, each one byte in 1252, and the closing NUL make 10.
    EXPECT_EQ(GlobalSize(block), 10u);
    EXPECT_NE(static_cast<void*>(block), static_cast<void*>(narrow)) << "a moveable block";
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 1u);
    EXPECT_EQ(FreeConverted(narrow), 0);
}

TEST(NameConversion, AnsiTextSurvivesTheRoundTrip) {
    std::string every;
    // Starts at 1 because a zero byte would end the text; 255 values less the five undefined ones
    // leave 250 bytes.
    for (int c = 1; c < 256; ++c)
        if (c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D)  // undefined in 1252
            every.push_back(static_cast<char>(c));
    EXPECT_EQ(ToNarrowString(ToWideString(every)), every);

    wchar_t* wide = NarrowToWide(every.c_str());
    char* back = WideToNarrow(wide);
    EXPECT_STREQ(back, every.c_str());
    FreeConverted(back);
    FreeConverted(wide);
}

TEST(NameConversion, CharactersOutsideTheCodePageAreReplaced) {
    // Every one becomes the default character, also where the system has a
    // look-alike that would name another file: best fit would make "a" of
    // a-macron, "O" of Omega and "8" of infinity.
    EXPECT_EQ(ToNarrowString(L"a\u0101b\u03a9\u221e\u4e2d.bmp"), "a?b???.bmp");
    // Byte 0x80 is the euro sign in 1252, so widening a byte by its value alone, to U+0080, would
    // fail here.
    EXPECT_EQ(ToWideString("\x80"), std::wstring(L"\u20ac"));
}

TEST(NameConversion, TextStopsAtItsFirstNul) {
    // The explicit length 5 keeps the NUL and "cd" inside the string; without it the constructor
    // would itself stop after "ab" and the test would prove nothing.
    EXPECT_EQ(ToWideString(std::string("ab\0cd", 5)), L"ab");
    EXPECT_EQ(ToNarrowString(std::wstring(L"ab\0cd", 5)), "ab");
}

TEST(NameConversion, ZeroFillFlagClearsTheBlock) {
    unsigned char* block = static_cast<unsigned char*>(AllocBlock(4096, BLOCK_ZERO_FILL));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(block[i], 0) << i;
    EXPECT_EQ(GlobalHandle(block), static_cast<HGLOBAL>(block)) << "a fixed block";
    EXPECT_EQ(FreeBlock(block), 0);

    void* plain = AllocBlock(16, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(GlobalHandle(plain), static_cast<HGLOBAL>(plain));
    EXPECT_EQ(FreeBlock(plain), 0);
}

}  // namespace
