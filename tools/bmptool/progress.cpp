// The progress line: one console line rewritten in place with "\r", its
// width held below the console's so that it never wraps (a wrapped line
// could not be rewritten by "\r" alone).
#include "tools/bmptool/progress.h"

#include <windows.h>

#include <algorithm>
#include <mutex>

#include "tools/bmptool/interruption.h"
#include "tools/bmptool/outputs/whole_file.h"

namespace {

constexpr ULONGLONG kQuietMilliseconds = 1000;  // no line for a batch shorter than this
constexpr ULONGLONG kRedrawMilliseconds = 100;

std::mutex lock;
std::vector<std::string> names;  // of the batch under way
ULONGLONG started = 0;
ULONGLONG drawn = 0;
size_t shownWidth = 0;  // characters of the line on the console; 0: none

// The console's width when standard error is a console, else 0.
int ConsoleWidth() {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (error == INVALID_HANDLE_VALUE || !GetConsoleMode(error, &mode)) return 0;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(error, &info) || info.dwSize.X < 20) return 80;
    return info.dwSize.X;
}

// Characters, not bytes, of UTF-8 text.
size_t Characters(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

// text cut to at most width characters, never inside a UTF-8 sequence.
std::string CutTo(const std::string& text, size_t width) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == width)
            return text.substr(0, i);
    }
    return text;
}

void ClearLocked() {
    if (shownWidth == 0) return;
    std::string blank(shownWidth + 2, ' ');
    blank.front() = blank.back() = '\r';
    std::fputs(blank.c_str(), stderr);
    std::fflush(stderr);
    shownWidth = 0;
}

}  // namespace

void BeginProgress(const std::vector<std::string>& given) {
    std::lock_guard<std::mutex> held(lock);
    names = given;
    started = GetTickCount64();
    drawn = 0;
}

void ShowProgress(size_t index) {
    std::lock_guard<std::mutex> held(lock);
    const ULONGLONG now = GetTickCount64();
    if (names.size() < 2 || now - started < kQuietMilliseconds || now - drawn < kRedrawMilliseconds)
        return;
    const int width = ConsoleWidth();
    if (width == 0) return;
    drawn = now;
    const std::string total = std::to_string(names.size());
    std::string count = std::to_string(index + 1);
    count.insert(0, total.size() - std::min(total.size(), count.size()), ' ');
    std::string line = "[" + count + "/" + total + "] " +
                       (index < names.size() ? names[index] : std::string());
    line = CutTo(line, static_cast<size_t>(width) - 1);
    const size_t characters = Characters(line);
    if (characters < shownWidth) line.append(shownWidth - characters, ' ');
    line.insert(line.begin(), '\r');
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    shownWidth = std::max(shownWidth, characters);
}

void EndProgress() {
    std::lock_guard<std::mutex> held(lock);
    ClearLocked();
}

void WriteMessage(std::FILE* stream, const std::string& text) {
    // A reader that stopped reading ends the run without a word, as
    // netpbm's tools end.
    if (stream == stderr && ReaderWentAway()) return;
    std::lock_guard<std::mutex> held(lock);
    ClearLocked();
    if (stream == stdout) {
        WriteStandardOutput({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}
