// Building and appending the lines of the test wininet.dll's call log. The
// file is opened for each line and shared, so that a test may read it at any
// time and the log survives the library being unloaded.
#include "call_log.h"

#include <windows.h>

#include <cstdio>

#include "environment.h"

namespace {

std::string ToUtf8(const wchar_t* text) {
    const int units = static_cast<int>(wcslen(text));
    if (units == 0) return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, units, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

// Control characters and '%' as %XX, so that a value never holds a tab or a
// line's end and the escape itself is unambiguous.
std::string Escaped(const std::string& utf8) {
    std::string out;
    for (const char c : utf8) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || byte == '%') {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

void Append(const std::string& text) {
    const std::wstring path = EnvironmentText(kLogVariable);
    if (path.empty()) return;
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

CallLine BeginCall(const char* function) { return CallLine{function}; }

void AddText(CallLine& line, const char* name, const wchar_t* value) {
    if (!value) return AddBare(line, name);
    AddWord(line, name, Escaped(ToUtf8(value)));
}

void AddWord(CallLine& line, const char* name, const std::string& value) {
    line.text += '\t';
    line.text += name;
    line.text += '=';
    line.text += value;
}

void AddBare(CallLine& line, const char* name) {
    line.text += '\t';
    line.text += name;
}

void AddNumber(CallLine& line, const char* name, uint32_t value) {
    AddWord(line, name, std::to_string(value));
}

void AddSigned(CallLine& line, const char* name, int32_t value) {
    AddWord(line, name, std::to_string(value));
}

void AddFlags(CallLine& line, const char* name, uint32_t value) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(value));
    AddWord(line, name, hex);
}

void FinishCall(CallLine& line, uint32_t error) {
    AddNumber(line, "error", error);
    Append(line.text + '\n');
    SetLastError(error);
}
