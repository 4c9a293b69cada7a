// Conversions of names between the ANSI code page and UTF-16. Converted
// strings live in global memory blocks that their caller releases; the two
// wrappers hold the block in a shared pointer so it is freed exactly once,
// even when making the owner itself fails.

#include "io/name_conversion.h"

#include <windows.h>

#include <boost/shared_ptr.hpp>
#include <new>

#include "io/memory.h"

namespace {

constexpr UINT kGb18030 = 54936;

// No best fit: a character without an ANSI form becomes the default
// character, never a look-alike ("a" for "\u0101") that would name another
// file. A process whose ANSI code page is UTF-8 or GB18030 (a user's setting,
// or a host's manifest) gets flags 0: WideCharToMultiByte refuses any other
// flags there with ERROR_INVALID_FLAGS, and both have a form for every
// character, so no best fit can arise.
DWORD NarrowFlags() {
    const UINT codePage = GetACP();
    return (codePage == CP_UTF8 || codePage == kGb18030) ? 0 : WC_NO_BEST_FIT_CHARS;
}

}  // namespace

char* WideToNarrow(const wchar_t* text) {
    const int units = lstrlenW(text) + 1;  // the NUL is converted too
    const wchar_t* source = text ? text : L"";
    const DWORD flags = NarrowFlags();
    const int bytes =
        WideCharToMultiByte(CP_ACP, flags, source, units, nullptr, 0, nullptr, nullptr);
    char* converted = static_cast<char*>(AllocConvertedBlock(static_cast<uint32_t>(bytes)));
    if (converted)
        WideCharToMultiByte(CP_ACP, flags, source, units, converted, bytes, nullptr, nullptr);
    return converted;
}

wchar_t* NarrowToWide(const char* text) {
    const int bytes = lstrlenA(text) + 1;
    const int units = MultiByteToWideChar(CP_ACP, 0, text ? text : "", bytes, nullptr, 0);
    wchar_t* converted = static_cast<wchar_t*>(
        AllocConvertedBlock(static_cast<uint32_t>(units * sizeof(wchar_t))));
    if (converted) MultiByteToWideChar(CP_ACP, 0, text ? text : "", bytes, converted, units);
    return converted;
}

int32_t FreeConverted(const void* converted) {
    FreeConvertedBlock(converted);
    return 0;
}

std::string ToNarrowString(const std::wstring& text) {
    boost::shared_ptr<char> owner(WideToNarrow(text.c_str()), FreeConverted);
    if (!owner) throw std::bad_alloc();
    return std::string(owner.get());
}

std::wstring ToWideString(const std::string& text) {
    boost::shared_ptr<wchar_t> owner(NarrowToWide(text.c_str()), FreeConverted);
    if (!owner) throw std::bad_alloc();
    return std::wstring(owner.get());
}
