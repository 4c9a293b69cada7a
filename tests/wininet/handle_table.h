// The handle records of the test wininet.dll and the one lock around its
// state. A handle is the address of its record; closed records stay in the
// table (without their bytes) until the library is unloaded or reset, so
// that a closed handle is known as closed and its address never reused.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "url_map.h"
#include "wininet_test_library.h"

enum class HandleKind : uint32_t { Session, Url };

struct InetHandleRecord {
    HandleKind kind;
    uint32_t number;  // S<number> or U<number> in the call log
    bool open;        // false once closed
    // A session's.
    std::wstring agent;
    uint32_t flags;  // as InternetOpenW was given them
    // A URL handle's.
    bool offline;                  // opened on an offline session: never stores
    UrlScheme scheme;
    std::wstring relative;         // the URL's file, below the root or the cache
    std::vector<uint8_t> bytes;    // the whole resource, as it was at open
    uint32_t position;             // next byte to deliver; at most bytes.size()
    uint32_t delivered;            // bytes 0 .. delivered-1 have all been delivered
    bool readFailed;               // a read failed: the download can never be stored
    bool stored;                   // this handle has stored the resource in the cache
};

// The lock that every export holds for the whole call.
std::mutex& LibraryLock();

// A new open record of kind, numbered and counted as live. Returns null when
// memory runs out.
InetHandleRecord* NewRecord(HandleKind kind);

// The record whose address handle is, open or closed; null for any other value.
InetHandleRecord* FindRecord(const void* handle);

// Closes an open record: it stops counting as live and drops its bytes.
void CloseRecord(InetHandleRecord* record);

// The log's name of a handle: S<n>, U<n>, 0 for null, "unknown" otherwise.
std::string HandleName(const void* handle);

// Frees every record of this load and sets the process's counters back to
// their start. Returns the live count before.
uint32_t ResetHandles();
