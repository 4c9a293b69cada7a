// The test wininet.dll's sessions and URL handles: InternetOpenW,
// InternetOpenUrlW and InternetCloseHandle. Opening a URL handle takes the
// whole resource, from the root or from the cache; nothing here stores.
#include <windows.h>

#include "call_log.h"
#include "environment.h"
#include "handle_table.h"
#include "resource_files.h"
#include "url_map.h"
#include "wininet_test_library.h"

namespace {

// The bytes an online session fetches for url: 0, or the open's error.
uint32_t FetchFromRoot(const MappedUrl& url, std::vector<uint8_t>* bytes) {
    // The refusal is tested before the root is looked at, so a refused open gives
    // kErrorCannotConnect even for a resource that exists.
    if (OnlineOpenRefused()) return testinet::kErrorCannotConnect;
    const std::wstring root = EnvironmentFolder(kRootVariable);
    if (root.empty()) return testinet::kErrorNameNotResolved;
    std::wstring path;
    if (const uint32_t error = JoinPath(root, url.relative, &path)) return error;
    // This keeps an unknown host apart from a missing file: without the host's folder the open
    // ends here, and with the folder but no file it ends below in kErrorItemNotFound. Without this
    // test both would give the latter.
    if (!IsFolder(root + L"\\" + url.hostFolder)) return testinet::kErrorNameNotResolved;
    const uint32_t error = LoadWholeFile(path, bytes);
    // Size and memory errors say something about a file that is there, so they pass through; other
    // failures, such as a path that names a folder, all become "not found".
    if (error == ERROR_FILE_TOO_LARGE || error == ERROR_NOT_ENOUGH_MEMORY) return error;
    return error ? testinet::kErrorItemNotFound : 0;
}

// The bytes an offline session finds in the cache for url: 0, or the open's error.
uint32_t FetchFromCache(const MappedUrl& url, std::vector<uint8_t>* bytes) {
    const std::wstring cache = EnvironmentFolder(kCacheVariable);
    // A cache that is not set up looks the same as a miss. There is no host test here either, so
    // an unknown host and a file not yet stored both give ERROR_FILE_NOT_FOUND, the "error 2" of
    // the tests.
    if (cache.empty()) return ERROR_FILE_NOT_FOUND;
    std::wstring path;
    if (const uint32_t error = JoinPath(cache, url.relative, &path)) return error;
    const uint32_t error = LoadWholeFile(path, bytes);
    if (error == ERROR_FILE_TOO_LARGE || error == ERROR_NOT_ENOUGH_MEMORY) return error;
    return error ? ERROR_FILE_NOT_FOUND : 0;
}

// The URL handle for url on session: 0 with *opened set, or the open's error.
uint32_t OpenUrl(const InetHandleRecord& session, const wchar_t* url, InetHandleRecord** opened) {
    MappedUrl mapped;
    if (const uint32_t error = MapUrl(url, &mapped)) return error;
    // The session's flags decide between root and cache; the flags given to InternetOpenUrlW are
    // just logged.
    const bool offline = (session.flags & testinet::kFlagOffline) != 0;
    std::vector<uint8_t> bytes;
    const uint32_t error = offline ? FetchFromCache(mapped, &bytes) : FetchFromRoot(mapped, &bytes);
    if (error) return error;
    // The record is made after the bytes are in hand, so a failed fetch uses up neither a record
    // nor a handle number.
    InetHandleRecord* record = NewRecord(HandleKind::Url);
    if (!record) return ERROR_NOT_ENOUGH_MEMORY;
    record->offline = offline;
    record->scheme = mapped.scheme;
    record->relative = std::move(mapped.relative);
    record->bytes = std::move(bytes);
    *opened = record;
    return 0;
}

}  // namespace

extern "C" {

HINTERNET TEST_INET_CALL InternetOpenW(const wchar_t* agent, uint32_t accessType, const wchar_t*,
                                       const wchar_t*, uint32_t flags) {
    std::lock_guard<std::mutex> guard(LibraryLock());
    // Asked once in each entry point, under the lock and before the arguments are judged, so calls
    // that fail on their own reach it too.
    const bool injected = CallMustFail();
    CallLine line = BeginCall("InternetOpenW");
    AddText(line, "agent", agent);
    AddNumber(line, "access", accessType);
    AddFlags(line, "flags", flags);
    uint32_t error = 0;
    InetHandleRecord* session = nullptr;
    // A bad access type wins over a refused or injected failure: access 7 gives
    // ERROR_INVALID_PARAMETER (87) in any case.
    if (accessType != testinet::kOpenTypePreconfig && accessType != testinet::kOpenTypeDirect) {
        error = ERROR_INVALID_PARAMETER;
    } else if (SessionRefused(flags) || injected) {
        error = testinet::kErrorInternalError;
    } else if (!(session = NewRecord(HandleKind::Session))) {
        error = ERROR_NOT_ENOUGH_MEMORY;
    } else {
        session->agent = agent ? agent : L"";
        session->flags = flags;
    }
    // On failure session is still null here, which is logged as result=0 and returned as the null
    // handle.
    AddWord(line, "result", HandleName(session));
    FinishCall(line, error);
    return session;
}

HINTERNET TEST_INET_CALL InternetOpenUrlW(HINTERNET session, const wchar_t* url, const wchar_t*,
                                          uint32_t, uint32_t flags, uintptr_t) {
    std::lock_guard<std::mutex> guard(LibraryLock());
    const bool injected = CallMustFail();
    CallLine line = BeginCall("InternetOpenUrlW");
    AddWord(line, "session", HandleName(session));
    AddText(line, "url", url);
    AddFlags(line, "flags", flags);
    const InetHandleRecord* record = FindRecord(session);
    uint32_t error = 0;
    InetHandleRecord* opened = nullptr;
    // The handle is judged before the injected failure, so a misused handle keeps its own error
    // even while calls are made to fail.
    if (!record || !record->open)
        error = ERROR_INVALID_HANDLE;
    else if (record->kind != HandleKind::Session)
        error = testinet::kErrorIncorrectHandleType;
    else if (injected)
        error = testinet::kErrorCannotConnect;
    else
        error = OpenUrl(*record, url, &opened);
    AddWord(line, "result", HandleName(opened));
    FinishCall(line, error);
    return opened;
}

int32_t TEST_INET_CALL InternetCloseHandle(HINTERNET handle) {
    std::lock_guard<std::mutex> guard(LibraryLock());
    const bool injected = CallMustFail();
    CallLine line = BeginCall("InternetCloseHandle");
    AddWord(line, "handle", HandleName(handle));
    InetHandleRecord* record = FindRecord(handle);
    // Taken before CloseRecord runs, because the result and the error below depend on the state in
    // which the handle was found. The kind is not tested: sessions and URL handles both close
    // here.
    const bool closes = record && record->open;
    // An injected failure still closes the handle, so that only the caller's
    // own leaks show in the live count.
    if (closes) CloseRecord(record);
    const bool succeeds = closes && !injected;
    AddNumber(line, "result", succeeds ? 1 : 0);
    // Three outcomes: closed as asked gives 0, closed under an injected failure gives
    // kErrorInternalError, and a handle that was not open gives ERROR_INVALID_HANDLE, injected or
    // not.
    FinishCall(line, succeeds ? 0 : closes ? testinet::kErrorInternalError : ERROR_INVALID_HANDLE);
    return succeeds ? TRUE : FALSE;
}

}  // extern "C"
