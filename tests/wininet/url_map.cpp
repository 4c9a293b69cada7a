// The test wininet.dll's mapping of URLs to relative file paths: every URL
// that could leave its folder, alias another name or carry a query is
// refused here, before any file is named.
#include "url_map.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "wininet_test_library.h"

namespace {

struct SchemeName {
    const wchar_t* name;  // lower case, as the folder is named
    UrlScheme scheme;
};

constexpr SchemeName kSchemes[] = {
    {L"http", UrlScheme::Http},
    {L"https", UrlScheme::Https},
    {L"ftp", UrlScheme::Ftp},
};

// Longest path a file may have: Win32 calls without the \\?\ form.
constexpr size_t kMaxPathUnits = MAX_PATH - 1;

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

bool IsHostCharacter(wchar_t c) {
    return IsAsciiLetter(c) || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.' || c == L'_';
}

// Characters no segment may hold: those Windows file names cannot (but '/',
// which separates segments), and the query and fragment marks.
bool IsRefusedInSegment(wchar_t c) {
    return c < 0x20 || c == 0x7F || std::wcschr(L"\\:*\"<>|?#", c) != nullptr;
}

// "." and ".." would leave the folder or stand for another name; a trailing
// dot or space is dropped by Windows, so the name would reach another file.
bool IsAcceptableName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..") return false;
    const wchar_t last = name.back();
    return last != L'.' && last != L' ';
}

// The scheme before "://": 0 with *scheme set, 12006 or 12005.
uint32_t ReadScheme(const std::wstring& url, size_t colon, UrlScheme* scheme) {
    std::wstring name = url.substr(0, colon);
    for (wchar_t& c : name) {
        if (!IsAsciiLetter(c)) return testinet::kErrorInvalidUrl;
        c = static_cast<wchar_t>(towlower(c));
    }
    for (const SchemeName& known : kSchemes) {
        if (name == known.name) {
            *scheme = known.scheme;
            return 0;
        }
    }
    return testinet::kErrorUnrecognizedScheme;
}

const wchar_t* SchemeFolder(UrlScheme scheme) {
    for (const SchemeName& known : kSchemes) {
        if (known.scheme == scheme) return known.name;
    }
    return L"";
}

}  // namespace

uint32_t MapUrl(const wchar_t* url, MappedUrl* mapped) {
    if (!url) return ERROR_INVALID_PARAMETER;
    const size_t length = wcsnlen(url, testinet::kMaxUrlLength + 1);
    if (length > testinet::kMaxUrlLength) return testinet::kErrorInvalidUrl;
    const std::wstring text(url, length);

    const size_t colon = text.find(L':');
    if (colon == std::wstring::npos || colon == 0) return testinet::kErrorInvalidUrl;
    UrlScheme scheme;
    if (const uint32_t error = ReadScheme(text, colon, &scheme)) return error;
    if (text.compare(colon + 1, 2, L"//") != 0) return testinet::kErrorInvalidUrl;

    const size_t hostStart = colon + 3;
    const size_t hostEnd = text.find(L'/', hostStart);
    if (hostEnd == std::wstring::npos) return testinet::kErrorInvalidUrl;  // no path
    const std::wstring host = text.substr(hostStart, hostEnd - hostStart);
    if (!IsAcceptableName(host)) return testinet::kErrorInvalidUrl;
    for (wchar_t c : host) {
        if (!IsHostCharacter(c)) return testinet::kErrorInvalidUrl;
    }

    std::wstring relative = std::wstring(SchemeFolder(scheme)) + L"\\" + host;
    const std::wstring hostFolder = relative;
    size_t start = hostEnd + 1;
    for (;;) {
        const size_t end = std::min(text.find(L'/', start), text.size());
        const std::wstring segment = text.substr(start, end - start);
        if (!IsAcceptableName(segment)) return testinet::kErrorInvalidUrl;
        for (wchar_t c : segment) {
            if (IsRefusedInSegment(c)) return testinet::kErrorInvalidUrl;
        }
        relative += L"\\" + segment;
        if (end == text.size()) break;
        start = end + 1;
    }
    mapped->scheme = scheme;
    mapped->hostFolder = hostFolder;
    mapped->relative = relative;
    return 0;
}

uint32_t JoinPath(const std::wstring& folder, const std::wstring& relative, std::wstring* path) {
    std::wstring joined = folder + L"\\" + relative;
    if (joined.size() > kMaxPathUnits) return ERROR_FILENAME_EXCED_RANGE;
    *path = std::move(joined);
    return 0;
}
