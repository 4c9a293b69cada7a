// URL streams through the internet library. Each stream loads the library
// itself and holds its own offline session and URL handle; a library that
// fails to load once is never tried again in the process. No internet error
// reaches the caller: a failed open goes on as a local name, and failed
// reads and seeks return -1.

#include "io/url_stream.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "io/library_load.h"
#include "io/memory.h"
#include "io/name_prefixes.h"
#include "io/stream_record.h"
#include "kelbmp_status.h"

namespace {

constexpr wchar_t kLibrary[] = L"WININET";
constexpr wchar_t kAgent[] = L"KelFile";
constexpr DWORD kOpenTypePreconfig = 0;         // INTERNET_OPEN_TYPE_PRECONFIG
constexpr DWORD kOfflineSession = 0x01000000;   // INTERNET_FLAG_OFFLINE
constexpr DWORD kDownloadSession = 0;
constexpr DWORD kCombinedUnits = 1024;          // the combination's buffer; 1023 units offered
constexpr DWORD kDownloadChunk = 32000;
constexpr int32_t kSkipChunk = 8192;
constexpr int32_t kLargestUrlPosition = 0x7FFFFFFF;

typedef void* Internet;  // a session or URL handle of the library
typedef BOOL(WINAPI* CombineUrlProc)(LPCWSTR base, LPCWSTR relative, LPWSTR buffer,
                                     LPDWORD length, DWORD flags);
typedef Internet(WINAPI* OpenProc)(LPCWSTR agent, DWORD accessType, LPCWSTR proxy,
                                   LPCWSTR proxyBypass, DWORD flags);
typedef Internet(WINAPI* OpenUrlProc)(Internet session, LPCWSTR url, LPCWSTR headers,
                                      DWORD headersLength, DWORD flags, DWORD_PTR context);
typedef BOOL(WINAPI* ReadProc)(Internet handle, LPVOID buffer, DWORD count, LPDWORD read);
typedef DWORD(WINAPI* SetPointerProc)(Internet handle, LONG distance, PLONG high, DWORD method,
                                      DWORD_PTR context);
typedef BOOL(WINAPI* CloseProc)(Internet handle);

// Set the first time the library cannot be loaded, never cleared. Racing
// first loads at worst try the library twice.
volatile LONG internetLoadFailed = 0;

bool IsUrl(const wchar_t* name) {
    for (const NamePrefix& prefix : kUrlPrefixes)
        if (BeginsWithAnyCase(name, prefix)) return true;
    return false;
}

template <typename Proc>
Proc Find(HMODULE module, const char* name) {
    return reinterpret_cast<Proc>(GetProcAddress(module, name));
}

// Reads the resource once to its end through a session of its own, online,
// so that the library has it in its cache. False when that session or the
// resource cannot be had (or the library lacks a function it needs).
bool Download(HMODULE module, OpenProc open, OpenUrlProc openUrl, const wchar_t* url) {
    const ReadProc read = Find<ReadProc>(module, "InternetReadFile");
    const CloseProc close = Find<CloseProc>(module, "InternetCloseHandle");
    if (!read || !close) return false;
    Internet session = open(kAgent, kOpenTypePreconfig, nullptr, nullptr, kDownloadSession);
    if (!session) return false;
    Internet handle = openUrl(session, url, nullptr, 0, 0, 0);
    void* buffer = handle ? AllocBlock(kDownloadChunk, 0) : nullptr;
    if (buffer) {
        DWORD got = 0;
        while (read(handle, buffer, kDownloadChunk, &got) && got > 0) {
        }
        FreeBlock(buffer);
    }
    if (handle) close(handle);
    close(session);
    return handle && buffer;
}

// Reads count bytes in kSkipChunk pieces, the amount asked subtracted each
// time whatever a read delivered.
void SkipByCount(StreamRecord* record, int64_t count) {
    uint8_t scratch[kSkipChunk];
    while (count > 0) {
        const int32_t asked = static_cast<int32_t>(std::min<int64_t>(count, kSkipChunk));
        UrlRead(record, scratch, static_cast<uint32_t>(asked));
        count -= asked;
    }
}

// Reads forward until the position is at least target, or a read delivers
// nothing. Returns the position reached.
int32_t ReadForwardTo(StreamRecord* record, int64_t target) {
    uint8_t scratch[kSkipChunk];
    while (record->ftpPosition < target) {
        const int64_t left = target - record->ftpPosition;
        const int32_t asked = static_cast<int32_t>(std::min<int64_t>(left, kSkipChunk));
        if (UrlRead(record, scratch, static_cast<uint32_t>(asked)) <= 0) break;
    }
    return record->ftpPosition;
}

// The emulated move to an absolute target, from wherever the stream stands.
int32_t FtpMoveTo(StreamRecord* record, int64_t target) {
    if (target < 0) return -1;  // before the start: refused, nothing moved
    if (target == record->ftpPosition) return record->ftpPosition;
    if (target > record->ftpPosition) return ReadForwardTo(record, target);
    if (!FtpReopen(record)) return -1;
    SkipByCount(record, target);
    return record->ftpPosition;
}

}  // namespace

bool UrlOpen(StreamRecord* record, const wchar_t* name, const wchar_t* base) {
    const wchar_t* baseText = base ? base : L"";
    if (!internetLoadFailed && (*baseText || IsUrl(name))) {
        record->internetModule = LoadLibraryQuietly(kLibrary);
        if (!record->internetModule) internetLoadFailed = 1;
    }
    HMODULE module = record->internetModule;
    if (!module) return false;

    wchar_t combined[kCombinedUnits] = {};
    DWORD length = kCombinedUnits - 1;
    const CombineUrlProc combine = Find<CombineUrlProc>(module, "InternetCombineUrlW");
    if (!combine || !combine(baseText, name, combined, &length, 0)) combined[0] = L'\0';
    combined[kCombinedUnits - 1] = L'\0';
    if (!IsUrl(combined)) return false;
    // A URL the record's name cannot hold is refused before it is copied.
    if (std::wcslen(combined) >= kStreamNameUnits) return false;

    const OpenProc open = Find<OpenProc>(module, "InternetOpenW");
    if (!open) return false;
    record->session = open(kAgent, kOpenTypePreconfig, nullptr, nullptr, kOfflineSession);
    if (!record->session) return false;
    const OpenUrlProc openUrl = Find<OpenUrlProc>(module, "InternetOpenUrlW");
    if (!openUrl) return false;
    record->url = openUrl(record->session, combined, nullptr, 0, 0, 0);
    if (!record->url) {
        if (!Download(module, open, openUrl, combined)) return false;
        record->url = openUrl(record->session, combined, nullptr, 0, 0, 0);
        if (!record->url) return false;
    }
    if (BeginsWithAnyCase(combined, kFtpPrefix)) {
        record->ftp = 1;
        record->ftpPosition = 0;
        record->ftpLength = 0;
    }
    std::wcscpy(record->name, combined);
    return true;
}

int32_t UrlRead(StreamRecord* record, void* buffer, uint32_t count) {
    if (!record->readFn && record->internetModule)
        record->readFn =
            reinterpret_cast<void*>(GetProcAddress(record->internetModule, "InternetReadFile"));
    if (!record->readFn || !record->url) return -1;
    DWORD got = 0;
    if (!reinterpret_cast<ReadProc>(record->readFn)(record->url, buffer, count, &got)) return -1;
    if (record->ftp == 1) record->ftpPosition += static_cast<int32_t>(got);
    return static_cast<int32_t>(got);
}

int32_t UrlSeek(StreamRecord* record, int32_t offset, uint32_t origin) {
    if (record->ftp == 1) return FtpSeek(record, offset, origin);
    const DWORD method = origin <= 2 ? origin : 0;
    if (!record->seekFn && record->internetModule)
        record->seekFn = reinterpret_cast<void*>(
            GetProcAddress(record->internetModule, "InternetSetFilePointer"));
    if (!record->seekFn || !record->url) return -1;
    // The library's positions are 64-bit: the high part, given the offset's
    // sign, keeps backward moves backward, and comes back as the high part of
    // the new position. A position past 0x7FFFFFFF (a resource of 2 GiB or
    // more) is none a stream can hold, and a failure is such a low part too.
    LONG high = offset < 0 ? -1 : 0;
    const DWORD low =
        reinterpret_cast<SetPointerProc>(record->seekFn)(record->url, offset, &high, method, 0);
    if (high != 0 || low > static_cast<DWORD>(kLargestUrlPosition)) return -1;
    return static_cast<int32_t>(low);
}

int32_t UrlWrite(StreamRecord*, const void*, uint32_t) { return ERR_ACCESS_DENIED; }

int32_t FtpSeek(StreamRecord* record, int32_t offset, uint32_t origin) {
    if (record->lostUrl) return -1;
    const int64_t position = record->ftpPosition;
    if (origin == 2 && record->ftpLength != 0) return FtpMoveTo(record, int64_t{record->ftpLength} + offset);
    if (origin == 1) {
        if (offset == 0) return record->ftpPosition;
        if (offset > 0) {
            SkipByCount(record, offset);
            return record->ftpPosition;
        }
        return FtpMoveTo(record, position + offset);
    }
    if (origin == 2) {
        uint8_t scratch[kSkipChunk];
        while (UrlRead(record, scratch, kSkipChunk) == kSkipChunk) {
        }
        record->ftpLength = record->ftpPosition;
        if (offset >= 0) return record->ftpPosition;
        const int64_t target = int64_t{record->ftpPosition} + offset;
        if (target < 0) {
            // Before the start: back where the stream stood, and refused.
            FtpMoveTo(record, position);
            return -1;
        }
        return FtpMoveTo(record, target);
    }
    return FtpMoveTo(record, offset);
}

bool FtpReopen(StreamRecord* record) {
    HMODULE module = record->internetModule;
    const CloseProc close = module ? Find<CloseProc>(module, "InternetCloseHandle") : nullptr;
    const OpenUrlProc openUrl = module ? Find<OpenUrlProc>(module, "InternetOpenUrlW") : nullptr;
    if (!close || !openUrl || !record->url) return false;
    close(record->url);
    record->url = openUrl(record->session, record->name, nullptr, 0, 0, 0);
    record->ftpPosition = 0;
    if (record->url) return true;
    record->lostUrl = 1;
    return false;
}

void ReleaseUrlResources(StreamRecord* record) {
    if (!record->internetModule) return;
    if (record->session) {
        if (const CloseProc close = Find<CloseProc>(record->internetModule, "InternetCloseHandle")) {
            if (record->url) close(record->url);
            close(record->session);
        }
    }
    FreeLibrary(record->internetModule);
}
