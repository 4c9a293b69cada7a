// The prefixes by which the driver's built-in table tells what a document
// name is, in the order its open tests them: a block of the host's
// memory-stream library behind "mem:" (case kept: "MEM:x" is a local file),
// a URL behind "http:", "https:" or "ftp:", and a local path behind
// "file://" (these in any case); every other name is a local file. Host
// programs read the same header (tools/hostkit/document_names.h), so that a
// name is to them what the driver takes it for. Each prefix is ASCII, held
// narrow for UTF-8 names and wide for the driver's UTF-16 ones.
#pragma once

#include <cstddef>

struct NamePrefix {
    const char* text;     // ASCII, lower case
    const wchar_t* wide;  // the same characters as UTF-16 units
    size_t units;         // characters, without the final NUL
};

// Both forms from one literal.
#define KELBMP_NAME_PREFIX(ascii) {ascii, L"" ascii, sizeof(ascii) - 1}

inline constexpr NamePrefix kMemoryPrefix = KELBMP_NAME_PREFIX("mem:");
inline constexpr NamePrefix kUrlPrefixes[] = {
    KELBMP_NAME_PREFIX("http:"),
    KELBMP_NAME_PREFIX("https:"),
    KELBMP_NAME_PREFIX("ftp:"),
};
inline constexpr const NamePrefix& kFtpPrefix = kUrlPrefixes[2];
inline constexpr NamePrefix kFilePrefix = KELBMP_NAME_PREFIX("file://");

#undef KELBMP_NAME_PREFIX

// True when the UTF-16 name (ending in its NUL, which differs from every
// prefix character) begins with prefix, ASCII letters in any case: the rule
// of URLs and of "file://".
inline bool BeginsWithAnyCase(const wchar_t* name, const NamePrefix& prefix) {
    for (size_t i = 0; i < prefix.units; ++i) {
        wchar_t c = name[i];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != static_cast<wchar_t>(prefix.text[i])) return false;
    }
    return true;
}
