// The host library version check: the version of the loaded keltiffn.dll is
// read once per process, and a library older than 51.180, or one with a
// version block but no usable version, gets a warning box on every catalogue
// call. Texts are composed into buffers of fixed size, truncated where a
// translation is longer.

#include "catalogue/version_check.h"

#include <windows.h>

#include <cstdio>
#include <new>
#include <string>

#include "catalogue/localised_text.h"
#include "catalogue/warning_box.h"
#include "io/memory.h"
#include "kelbmp_status.h"

namespace {

constexpr int32_t kRequiredMajor = 51;
constexpr int32_t kRequiredMinor = 180;
constexpr size_t kPhraseBytes = 40;
constexpr size_t kMessageBytes = 260;
constexpr UINT kWarningStyle = MB_OK | MB_ICONEXCLAMATION;  // 0x30

// Process-wide, constant-initialised. The first reading is guarded, and the
// numbers count as read only once it has finished: a second thread that saw
// them half set (0 and 0 on the way) would warn that the library has no
// version information.
volatile LONG hostMajor = -1;
volatile LONG hostMinor = -1;
volatile LONG versionRead = 0;
SRWLOCK versionLock = SRWLOCK_INIT;

// Digits up to the next "." or the end; every character counts as a digit.
int32_t ParseNumber(const char*& text, const char* end) {
    uint32_t number = 0;
    for (; text < end && *text && *text != '.'; ++text)
        number = number * 10 + static_cast<uint32_t>(*text - '0');
    return static_cast<int32_t>(number);
}

// Reads the version from the block; the numbers are 0 and 0 on entry.
void ReadVersionFrom(void* block, const char* path, DWORD size) {
    if (!GetFileVersionInfoA(path, 0, size, block)) return;
    WORD* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block, "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                        &length)) {
        hostMinor = -1;
        return;
    }
    if (length < 2 * sizeof(WORD)) return;
    char query[64];
    std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\FileVersion",
                  static_cast<unsigned>(translation[0]), static_cast<unsigned>(translation[1]));
    char* text = nullptr;
    if (!VerQueryValueA(block, query, reinterpret_cast<void**>(&text), &length)) {
        hostMinor = -1;
        return;
    }
    if (length == 0 || !text || !*text) return;
    const char* next = text;
    const char* end = text + length;
    hostMajor = ParseNumber(next, end);
    if (next < end && *next == '.') {
        ++next;
        hostMinor = ParseNumber(next, end);
    }
}

void ShowWarning(const char* formatName) {
    char phrase[kPhraseBytes];
    if (hostMajor == 0 && hostMinor == 0)
        std::snprintf(phrase, sizeof phrase, "%s",
                      LocalisedText("has no version information").c_str());
    else
        std::snprintf(phrase, sizeof phrase, LocalisedFormat("is version %d.%d").c_str(),
                      static_cast<int>(hostMajor), static_cast<int>(hostMinor));
    const std::string line1 = LocalisedFormat("Couldn't load file driver for %s files.");
    const std::string line2 = LocalisedFormat("It requires a KELTIFF library of version %d.%d or newer.");
    const std::string line3 = LocalisedFormat("The loaded version of KELTIFF %s.");
    const std::string line4 = LocalisedText("You may receive this warning for other file drivers also.");
    const std::string title = LocalisedText("Can't load file driver");

    char message[kMessageBytes];
    size_t used = 0;
    auto append = [&](const char* format, auto... arguments) {
        if (used >= sizeof message - 1) return;
        const int written = std::snprintf(message + used, sizeof message - used, format, arguments...);
        if (written > 0) used = std::min(sizeof message - 1, used + static_cast<size_t>(written));
    };
    append(line1.c_str(), formatName);
    append("\n");
    append(line2.c_str(), static_cast<int>(kRequiredMajor), static_cast<int>(kRequiredMinor));
    append("\n");
    append(line3.c_str(), phrase);
    append("\n");
    append("%s", line4.c_str());
    ShowWarningBox(nullptr, message, title.c_str(), kWarningStyle);
}

}  // namespace

int32_t HostMajorVersion() { return hostMajor; }
int32_t HostMinorVersion() { return hostMinor; }

void ReadHostLibraryVersion() {
    hostMajor = 0;
    hostMinor = 0;
    HMODULE library = GetModuleHandleA("keltiffn.dll");
    char path[MAX_PATH];
    DWORD ignored = 0;
    DWORD size = 0;
    if (!library || !GetModuleFileNameA(library, path, sizeof path) ||
        (size = GetFileVersionInfoSizeA(path, &ignored)) == 0) {
        hostMinor = -1;
        return;
    }
    void* block = AllocBlock(size, BLOCK_ZERO_FILL);
    if (!block) {
        hostMinor = -1;
        return;
    }
    ReadVersionFrom(block, path, size);
    FreeBlock(block);
}

int32_t CheckHostLibraryVersion(const char* formatName) {
    if (!versionRead) {
        AcquireSRWLockExclusive(&versionLock);
        if (!versionRead) {
            if (hostMajor == -1 && hostMinor == -1) ReadHostLibraryVersion();
            InterlockedExchange(&versionRead, 1);
        }
        ReleaseSRWLockExclusive(&versionLock);
    }
    if (hostMajor == -1 && hostMinor == -1) return 0;
    if (hostMajor == 0 && hostMinor == -1) return 0;
    if (hostMajor > kRequiredMajor || (hostMajor == kRequiredMajor && hostMinor >= kRequiredMinor))
        return 0;
    try {
        ShowWarning(formatName);
    } catch (const std::bad_alloc&) {
        // No room to compose the texts: the refusal stands without its box.
    }
    return ERR_HOST_VERSION;
}
