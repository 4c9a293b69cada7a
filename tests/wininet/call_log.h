// The call log of the test wininet.dll: one line per call of the six WinINet
// functions, appended to the file KELBMP_INET_LOG names, in the format that
// wininet_test_library.h describes under CALL LOG.
#pragma once

#include <cstdint>
#include <string>

struct CallLine {
    std::string text;  // UTF-8, without the line's end
};

// A line that begins with the function's name.
CallLine BeginCall(const char* function);

// Adds "\tname=value" with value escaped, or "\tname" for a null value.
void AddText(CallLine& line, const char* name, const wchar_t* value);
// Adds "\tname=value" with value as it is (handle names, words).
void AddWord(CallLine& line, const char* name, const std::string& value);
void AddBare(CallLine& line, const char* name);
void AddNumber(CallLine& line, const char* name, uint32_t value);
void AddSigned(CallLine& line, const char* name, int32_t value);
void AddFlags(CallLine& line, const char* name, uint32_t value);

// Adds "\terror=<error>", appends the line to the log when there is one, and
// only then sets the thread's last error to error, so that the log's own
// file calls cannot change what the caller sees.
void FinishCall(CallLine& line, uint32_t error);
