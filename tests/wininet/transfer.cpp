// The test wininet.dll's reading and positioning of URL handles:
// InternetReadFile, which also stores a completed download in the cache, and
// InternetSetFilePointer, which serves http: and https: handles only.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "call_log.h"
#include "environment.h"
#include "handle_table.h"
#include "resource_files.h"
#include "url_map.h"
#include "wininet_test_library.h"

namespace {

// 0 when handle is an open URL handle, else the call's error.
uint32_t CheckUrlHandle(const InetHandleRecord* record) {
    if (!record || !record->open) return ERROR_INVALID_HANDLE;
    if (record->kind != HandleKind::Url) return testinet::kErrorIncorrectHandleType;
    return 0;
}

// Whether this handle's download is complete and may be stored: every byte
// delivered, no read failed, fetched online, not stored yet.
bool DownloadComplete(const InetHandleRecord& record) {
    return !record.offline && !record.readFailed && !record.stored &&
           record.delivered == record.bytes.size();
}

// Stores the resource in the cache; returns whether it did.
bool StoreDownload(InetHandleRecord& record) {
    const std::wstring cache = EnvironmentFolder(kCacheVariable);
    std::wstring path;
    if (cache.empty() || JoinPath(cache, record.relative, &path) != 0) return false;
    record.stored = StoreWholeFile(path, record.bytes, record.number);
    return record.stored;
}

// Delivers up to count bytes into buffer; returns how many. *stored tells
// whether this read completed the download and stored it.
uint32_t Deliver(InetHandleRecord& record, void* buffer, uint32_t count, bool* stored) {
    const uint32_t size = static_cast<uint32_t>(record.bytes.size());
    const uint32_t n = std::min(count, size - record.position);
    if (n > 0) std::memcpy(buffer, record.bytes.data() + record.position, n);
    if (record.position <= record.delivered)
        record.delivered = std::max(record.delivered, record.position + n);
    record.position += n;
    *stored = n == 0 && record.position == size && DownloadComplete(record) &&
              StoreDownload(record);
    return n;
}

}  // namespace

extern "C" {

int32_t TEST_INET_CALL InternetReadFile(HINTERNET handle, void* buffer, uint32_t count,
                                        uint32_t* read) {
    std::lock_guard<std::mutex> guard(LibraryLock());
    const bool injected = CallMustFail();
    CallLine line = BeginCall("InternetReadFile");
    AddWord(line, "handle", HandleName(handle));
    AddNumber(line, "count", count);
    InetHandleRecord* record = FindRecord(handle);
    uint32_t error = CheckUrlHandle(record);
    if (error == 0 && (!read || (!buffer && count > 0))) error = ERROR_INVALID_PARAMETER;
    if (error == 0 && (ReadMustFail() || injected)) {
        error = testinet::kErrorConnectionAborted;
        record->readFailed = true;
    }
    uint32_t delivered = 0;
    bool stored = false;
    if (error == 0) delivered = Deliver(*record, buffer, count, &stored);
    if (read) *read = delivered;
    AddNumber(line, "read", delivered);
    AddNumber(line, "position", record && record->kind == HandleKind::Url ? record->position : 0);
    AddNumber(line, "cached", stored ? 1 : 0);
    AddNumber(line, "result", error == 0 ? 1 : 0);
    FinishCall(line, error);
    return error == 0 ? TRUE : FALSE;
}

uint32_t TEST_INET_CALL InternetSetFilePointer(HINTERNET handle, int32_t distance, int32_t* high,
                                               uint32_t moveMethod, uintptr_t) {
    std::lock_guard<std::mutex> guard(LibraryLock());
    const bool injected = CallMustFail();
    CallLine line = BeginCall("InternetSetFilePointer");
    AddWord(line, "handle", HandleName(handle));
    AddSigned(line, "distance", distance);
    if (high)
        AddWord(line, "high", "set");
    else
        AddBare(line, "high");
    AddNumber(line, "method", moveMethod);
    InetHandleRecord* record = FindRecord(handle);
    uint32_t error = CheckUrlHandle(record);
    if (error == 0 && (record->scheme == UrlScheme::Ftp || injected))
        error = testinet::kErrorInvalidOperation;
    if (error == 0 && moveMethod > FILE_END) error = ERROR_INVALID_PARAMETER;
    uint32_t result = testinet::kInvalidSetFilePointer;
    if (error == 0) {
        const int64_t size = static_cast<int64_t>(record->bytes.size());
        const int64_t origin[] = {0, record->position, size};  // FILE_BEGIN, FILE_CURRENT, FILE_END
        const int64_t move = high ? (int64_t{*high} << 32) | static_cast<uint32_t>(distance)
                                  : int64_t{distance};
        const int64_t target = origin[moveMethod] + move;
        if (target < 0)
            error = ERROR_NEGATIVE_SEEK;
        else if (target > size)
            error = ERROR_HANDLE_EOF;
        else
            result = record->position = static_cast<uint32_t>(target);
        if (error == 0 && high) *high = 0;  // resources stay below 2 GiB
    }
    AddNumber(line, "result", result);
    FinishCall(line, error);
    return result;
}

}  // extern "C"
