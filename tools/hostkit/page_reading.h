// Reading an open page to its end the way a host does: KelBmpPageRead in
// chunks until the driver reports the end, each chunk handed on as it comes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "tools/hostkit/loaded_driver.h"

// How a page read to its end stopped.
struct PageEnding {
    int32_t lastRead = 0;  // the last KelBmpPageRead result: negative at the end; 0, or
                           // more than asked, ends no page; a count in between when the
                           // call limit ran out first
    int32_t status = 0;    // KelBmpError after a negative result (ERR_END_OF_PAGE for a page
                           // read to its end); 0 otherwise
};

inline constexpr size_t kNoCallLimit = SIZE_MAX;

// Calls KelBmpPageRead for up to chunk bytes at a time and hands each call's
// bytes to take(const uint8_t* bytes, uint32_t count), until a call returns a
// negative result, 0 or more than chunk (nothing of that call is handed on),
// or callLimit calls were made; a take that returns bool stops the reading
// by returning false (lastRead is then that call's count). One buffer of chunk bytes is allocated per
// page.
template <typename Take>
PageEnding ReadPageChunks(const LoadedDriver& driver, DriverInstance* instance, PageRecord* page,
                          uint32_t chunk, Take&& take, size_t callLimit = kNoCallLimit) {
    const KelBmpPageReadProc read = driver.PageRead();
    std::vector<uint8_t> buffer(chunk);
    PageEnding ending;
    for (size_t call = 0; call < callLimit; ++call) {
        ending.lastRead = read(page, buffer.data(), chunk);
        if (ending.lastRead < 0) {
            ending.status = driver.Error()(instance);
            break;
        }
        if (ending.lastRead == 0 || static_cast<uint32_t>(ending.lastRead) > chunk) break;
        const auto count = static_cast<uint32_t>(ending.lastRead);
        if constexpr (std::is_same_v<std::invoke_result_t<Take&, const uint8_t*, uint32_t>, bool>) {
            if (!take(buffer.data(), count)) break;
        } else {
            take(buffer.data(), count);
        }
    }
    return ending;
}

// ReadPageChunks appending every byte to bytes, a std::string or a
// std::vector<uint8_t>.
template <typename Bytes>
PageEnding ReadPageToEnd(const LoadedDriver& driver, DriverInstance* instance, PageRecord* page,
                         uint32_t chunk, Bytes& bytes, size_t callLimit = kNoCallLimit) {
    return ReadPageChunks(
        driver, instance, page, chunk,
        [&](const uint8_t* data, uint32_t count) { bytes.insert(bytes.end(), data, data + count); },
        callLimit);
}
