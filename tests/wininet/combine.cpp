// The test wininet.dll's InternetCombineUrlW: the system's UrlCombineW does
// the combining; this file turns its flags and its buffer rules into
// InternetCombineUrlW's.
#include <windows.h>
#include <shlwapi.h>

#include <cwchar>
#include <string>

#include "call_log.h"
#include "environment.h"
#include "handle_table.h"
#include "wininet_test_library.h"

namespace {

// Each ICU_ flag has the value of the URL_ flag that does its work; only the
// sense of ICU_NO_ENCODE is the reverse of URL_ESCAPE_UNSAFE's.
static_assert(testinet::kIcuNoEncode == URL_ESCAPE_UNSAFE);
static_assert(testinet::kIcuDecode == URL_UNESCAPE);
static_assert(testinet::kIcuNoMeta == URL_DONT_SIMPLIFY);
static_assert(testinet::kIcuEncodeSpacesOnly == URL_ESCAPE_SPACES_ONLY);
static_assert(testinet::kIcuBrowserMode == URL_BROWSER_MODE);
static_assert(testinet::kIcuEncodePercent == URL_ESCAPE_PERCENT);

constexpr uint32_t kKnownFlags = testinet::kIcuNoEncode | testinet::kIcuDecode |
                                 testinet::kIcuNoMeta | testinet::kIcuEncodeSpacesOnly |
                                 testinet::kIcuBrowserMode | testinet::kIcuEncodePercent;

// Combines base and relative into *combined. Returns 0 or ERROR_BAD_PATHNAME.
uint32_t Combine(const wchar_t* base, const wchar_t* relative, uint32_t flags,
                 std::wstring* combined) {
    const DWORD urlFlags = flags ^ URL_ESCAPE_UNSAFE;
    std::wstring buffer(1024, L'\0');
    for (;;) {
        DWORD units = static_cast<DWORD>(buffer.size());
        const HRESULT result = UrlCombineW(base, relative, buffer.data(), &units, urlFlags);
        if (result == E_POINTER && units > buffer.size()) {
            buffer.resize(units);  // units: what it needs, NUL included
            continue;
        }
        if (FAILED(result)) return ERROR_BAD_PATHNAME;
        // The text's own length: for an empty result Wine leaves units as it
        // was given.
        buffer.resize(wcslen(buffer.c_str()));
        *combined = std::move(buffer);
        return 0;
    }
}

}  // namespace

extern "C" {

int32_t TEST_INET_CALL InternetCombineUrlW(const wchar_t* base, const wchar_t* relative,
                                           wchar_t* buffer, uint32_t* length, uint32_t flags) {
    std::lock_guard<std::mutex> guard(LibraryLock());
    const bool injected = CallMustFail();
    CallLine line = BeginCall("InternetCombineUrlW");
    AddText(line, "base", base);
    AddText(line, "relative", relative);
    if (length)
        AddNumber(line, "length", *length);
    else
        AddBare(line, "length");
    AddFlags(line, "flags", flags);
    uint32_t error = 0;
    std::wstring combined;
    if (!base || !relative || !length || (flags & ~kKnownFlags))
        error = ERROR_INVALID_PARAMETER;
    else if (CombineRefused() || injected)
        error = ERROR_BAD_PATHNAME;
    else
        error = Combine(base, relative, flags, &combined);
    if (error == 0) {
        const uint32_t units = static_cast<uint32_t>(combined.size());
        if (buffer && *length > units) {
            wmemcpy(buffer, combined.c_str(), units + 1);
            *length = units;
        } else {
            *length = units + 1;
            error = ERROR_INSUFFICIENT_BUFFER;
        }
    }
    if (error == 0)
        AddText(line, "combined", combined.c_str());
    else
        AddBare(line, "combined");
    if (length)
        AddNumber(line, "out", *length);
    else
        AddBare(line, "out");
    AddNumber(line, "result", error == 0 ? 1 : 0);
    FinishCall(line, error);
    return error == 0 ? TRUE : FALSE;
}

}  // extern "C"
