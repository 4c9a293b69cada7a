// The test wininet.dll's mapping of a URL to a file below the root or the
// cache folder. It only reads the URL's text; it never touches the disk.
#pragma once

#include <cstdint>
#include <string>

enum class UrlScheme : uint32_t { Http, Https, Ftp };

struct MappedUrl {
    UrlScheme scheme;
    std::wstring hostFolder;  // "<scheme>\<host>", relative to the folder
    std::wstring relative;    // "<scheme>\<host>\<segment>\...", relative to the folder
};

// Maps url as wininet_test_library.h describes under URL TO FILE. Returns 0
// with mapped filled, or ERROR_INVALID_PARAMETER for a null url, 12006 for a
// scheme other than http, https and ftp, 12005 for any other fault of form.
uint32_t MapUrl(const wchar_t* url, MappedUrl* mapped);

// Joins folder and a relative path into *path. Returns 0, or
// ERROR_FILENAME_EXCED_RANGE when the result would pass 259 units.
uint32_t JoinPath(const std::wstring& folder, const std::wstring& relative, std::wstring* path);
