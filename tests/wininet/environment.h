// What the environment tells the test wininet.dll: its folders, its log and
// the knobs that make calls fail. Each is read anew at every call, as
// wininet_test_library.h describes under ENVIRONMENT.
#pragma once

#include <cstdint>
#include <string>

// The folder a variable names, without a trailing backslash; empty when unset.
std::wstring EnvironmentFolder(const wchar_t* variable);

// The text of a variable; empty when it is unset.
std::wstring EnvironmentText(const wchar_t* variable);

constexpr const wchar_t* kRootVariable = L"KELBMP_INET_ROOT";
constexpr const wchar_t* kCacheVariable = L"KELBMP_INET_CACHE";
constexpr const wchar_t* kLogVariable = L"KELBMP_INET_LOG";

// KELBMP_INET_FAIL_SESSION: whether a session with these flags must fail.
bool SessionRefused(uint32_t flags);
// KELBMP_INET_FAIL_ONLINE_OPEN: whether an online URL open must fail.
bool OnlineOpenRefused();
// KELBMP_INET_FAIL_COMBINE: whether a combination must fail.
bool CombineRefused();
// KELBMP_INET_FAIL_READ_AFTER: counts one read against the knob (in the
// process-wide counters) and says whether this read must fail.
bool ReadMustFail();
// KELBMP_INET_FAIL_CALL: counts one call of the six functions against the
// knob and says whether it is the one that must fail.
bool CallMustFail();
