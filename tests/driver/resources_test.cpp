// The module's version block and string table, as a host reads them.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tools/hostkit/loaded_driver.h"

namespace {

// Reads the DLL's version fields and strings through the Win32 resource calls. VersionString loads
// the version block, takes the first language and code page pair and looks the field up under it;
// a failure gives a bracketed text naming the step, which then shows in the failed comparison. The
// banner test uses it too, tying the string table to the version block.
std::string VersionString(const wchar_t* module, const char* field) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(module, &ignored);
    if (size == 0) return "<no version block>";
    std::vector<char> block(size);
    if (!GetFileVersionInfoW(module, 0, size, block.data())) return "<unreadable>";
    WORD* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &length) || length < 4)
        return "<no translation>";
    char path[128];
    // The pair 0x0409 and 0x04B0 gives the key 040904b0; the zero padding keeps it at eight
    // digits.
    wsprintfA(path, "\\StringFileInfo\\%04x%04x\\%s", translation[0], translation[1], field);
    char* value = nullptr;
    if (!VerQueryValueA(block.data(), path, reinterpret_cast<void**>(&value), &length))
        return "<no field>";
    // The value points into the block, so it is copied out before the block goes.
    return value;
}

TEST(Resources, VersionBlockDescribesTheLibrary) {
    EXPECT_EQ(VersionString(L"KELBMP.dll", "FileDescription"), "BMP File I/O Library");
    EXPECT_EQ(VersionString(L"KELBMP.dll", "InternalName"), "KELBMP");
    // The bracketed failure texts hold no dot, so a failed lookup fails here too.
    EXPECT_NE(VersionString(L"KELBMP.dll", "FileVersion").find('.'), std::string::npos);
}

TEST(Resources, StringTableHoldsBannerAndStatusTexts) {
    const LoadedDriver driver;
    const HMODULE module = driver.module;
    char text[256];
    ASSERT_GT(LoadStringA(module, 1, text, sizeof text), 0);
    // Copied because later loads overwrite the buffer.
    const std::string banner = text;
    EXPECT_EQ(banner.find('\n'), std::string::npos);
    EXPECT_NE(banner.find("KELBMP"), std::string::npos);
    EXPECT_NE(banner.find(VersionString(L"KELBMP.dll", "ProductVersion")), std::string::npos)
        << banner;

    ASSERT_GT(LoadStringA(module, 15001, text, sizeof text), 0);
    EXPECT_STREQ(text, "Unsupported bitmap bit depth.");
    ASSERT_GT(LoadStringA(module, 15002, text, sizeof text), 0);
    EXPECT_STREQ(text, "Unsupported bitmap color format.");
}

}  // namespace
