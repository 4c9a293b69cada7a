// The test wininet.dll's reading of its environment variables and knobs. The
// read knob's count lives in the process-wide counters, so that it keeps
// counting while the library is unloaded and loaded again.
#include "environment.h"

#include <windows.h>

#include <cwchar>

#include "process_counters.h"
#include "wininet_test_library.h"

std::wstring EnvironmentText(const wchar_t* variable) {
    std::wstring value(64, L'\0');
    for (;;) {
        const DWORD units = GetEnvironmentVariableW(variable, value.data(),
                                                    static_cast<DWORD>(value.size()));
        if (units == 0) return {};
        if (units < value.size()) {
            value.resize(units);
            return value;
        }
        value.resize(units);  // units holds the NUL when the value did not fit
    }
}

std::wstring EnvironmentFolder(const wchar_t* variable) {
    std::wstring folder = EnvironmentText(variable);
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

namespace {

bool IsOn(const wchar_t* variable) { return EnvironmentText(variable) == L"1"; }

// Reads digits only, up to 4294967295, into *count.
bool ParseCount(const std::wstring& text, uint32_t* count) {
    if (text.empty() || text.size() > 10) return false;
    uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        value = value * 10 + static_cast<uint64_t>(c - L'0');
    }
    if (value > UINT32_MAX) return false;
    *count = static_cast<uint32_t>(value);
    return true;
}

// Counts one call against a counting knob: the number the knob's text holds,
// or false when it holds none (the count then stops). A new text starts the
// count again. Stores the count before this call in *before.
bool CountAgainstKnob(const wchar_t* variable, wchar_t (&knob)[16], uint32_t& counted,
                      uint32_t* limit, uint32_t* before) {
    const std::wstring text = EnvironmentText(variable);
    if (!ParseCount(text, limit)) {
        knob[0] = L'\0';
        counted = 0;
        return false;
    }
    if (text != knob) {
        wcscpy(knob, text.c_str());  // ParseCount allowed 10 units at most
        counted = 0;
    }
    *before = counted;
    if (counted < UINT32_MAX) ++counted;
    return true;
}

}  // namespace

bool SessionRefused(uint32_t flags) {
    const std::wstring which = EnvironmentText(L"KELBMP_INET_FAIL_SESSION");
    const bool offline = (flags & testinet::kFlagOffline) != 0;
    if (_wcsicmp(which.c_str(), L"all") == 0) return true;
    if (_wcsicmp(which.c_str(), L"offline") == 0) return offline;
    if (_wcsicmp(which.c_str(), L"online") == 0) return !offline;
    return false;
}

bool OnlineOpenRefused() { return IsOn(L"KELBMP_INET_FAIL_ONLINE_OPEN"); }

bool CombineRefused() { return IsOn(L"KELBMP_INET_FAIL_COMBINE"); }


bool ReadMustFail() {
    ProcessCounters& counters = Counters();
    uint32_t limit = 0, before = 0;
    if (!CountAgainstKnob(L"KELBMP_INET_FAIL_READ_AFTER", counters.readKnob,
                          counters.readsCounted, &limit, &before))
        return false;
    return before >= limit;
}

bool CallMustFail() {
    ProcessCounters& counters = Counters();
    uint32_t nth = 0, before = 0;
    if (!CountAgainstKnob(L"KELBMP_INET_FAIL_CALL", counters.callKnob, counters.callsCounted, &nth,
                          &before))
        return false;
    return before + 1 == nth;
}
