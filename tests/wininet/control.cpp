// The test wininet.dll's control exports: what a test asks of the library
// itself rather than of the internet, beside the calls the driver makes.
#include <windows.h>

#include <cwchar>

#include "handle_table.h"
#include "process_counters.h"
#include "url_map.h"
#include "wininet_test_library.h"

extern "C" {

uint32_t TEST_INET_CALL TestInetLiveHandles() {
    std::lock_guard<std::mutex> guard(LibraryLock());
    return Counters().liveHandles;
}

uint32_t TEST_INET_CALL TestInetReset() {
    std::lock_guard<std::mutex> guard(LibraryLock());
    return ResetHandles();
}

uint32_t TEST_INET_CALL TestInetMapUrl(const wchar_t* url, wchar_t* buffer, uint32_t units) {
    MappedUrl mapped;
    if (const uint32_t error = MapUrl(url, &mapped)) return error;
    if (!buffer || units <= mapped.relative.size()) return ERROR_INSUFFICIENT_BUFFER;
    wmemcpy(buffer, mapped.relative.c_str(), mapped.relative.size() + 1);
    return 0;
}

}  // extern "C"
