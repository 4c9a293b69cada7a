// The test wininet.dll's table of handle records, keyed by address. The
// live count and the handle numbers live in the process-wide counters;
// the records themselves belong to this load and go with it.
#include "handle_table.h"

#include <map>
#include <memory>
#include <new>

#include "process_counters.h"

namespace {

struct HandleTable {
    std::mutex lock;
    // The key is only compared, never followed, so a lookup with a stray handle value does no
    // harm.
    std::map<const void*, std::unique_ptr<InetHandleRecord>> records;
};

HandleTable& table() {
    static HandleTable instance;
    return instance;
}

}  // namespace

// Nothing in this file takes the lock: callers hold it already, and a std::mutex must not be
// locked twice by one thread.
std::mutex& LibraryLock() { return table().lock; }

InetHandleRecord* NewRecord(HandleKind kind) {
    std::unique_ptr<InetHandleRecord> record(new (std::nothrow) InetHandleRecord{});
    if (!record) return nullptr;
    ProcessCounters& counters = Counters();
    record->kind = kind;
    // Sessions and URLs share one sequence, so a URL opened after S1 is U2. A failed insertion
    // below leaves a gap in the numbers but does not touch the live count.
    record->number = ++counters.lastNumber;
    record->open = true;
    // Taken before the move, which leaves record empty.
    InetHandleRecord* address = record.get();
    try {
        table().records.emplace(address, std::move(record));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    ++counters.liveHandles;
    return address;
}

InetHandleRecord* FindRecord(const void* handle) {
    auto& records = table().records;
    const auto found = records.find(handle);
    return found == records.end() ? nullptr : found->second.get();
}

// Must run once per record: a second call would take another handle off the live count.
void CloseRecord(InetHandleRecord* record) {
    record->open = false;
    // The swap frees the memory, where clear() would keep the capacity.
    std::vector<uint8_t>().swap(record->bytes);
    ProcessCounters& counters = Counters();
    if (counters.liveHandles > 0) --counters.liveHandles;
}

std::string HandleName(const void* handle) {
    if (!handle) return "0";
    const InetHandleRecord* record = FindRecord(handle);
    if (!record) return "unknown";
    std::string name(1, record->kind == HandleKind::Session ? 'S' : 'U');
    name += std::to_string(record->number);
    return name;
}

uint32_t ResetHandles() {
    // Read first, because ResetCounters sets it back.
    const uint32_t live = Counters().liveHandles;
    table().records.clear();
    ResetCounters();
    return live;
}
