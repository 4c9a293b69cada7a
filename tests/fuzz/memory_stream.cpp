// The in-memory I/O table of the native fuzz build: streams kept in one
// process-wide map by handle, read, written and positioned like a file.

#include "memory_stream.h"

#include <algorithm>
#include <map>

#include "kelbmp_status.h"

namespace {

struct MemoryStream {
    std::vector<uint8_t> bytes;
    int64_t position = 0;
};

std::map<int32_t, MemoryStream>& Streams() {
    static std::map<int32_t, MemoryStream> streams;
    return streams;
}

int32_t nextHandle = 1;
std::vector<uint8_t> staged;
uint32_t callsToFault = 0;  // 0: no failure chosen; 1: the next call fails
MemoryFault fault = MemoryFault::kError;
bool faultInjected = false;

// True when this call is the one chosen to fail.
bool FailsNow() {
    if (callsToFault == 0 || --callsToFault != 0) return false;
    faultInjected = true;
    return true;
}

int32_t NewStream(const std::vector<uint8_t>& bytes) {
    const int32_t handle = nextHandle++;
    Streams()[handle].bytes = bytes;
    return handle;
}

MemoryStream* Find(int32_t stream) {
    auto found = Streams().find(stream);
    return found == Streams().end() ? nullptr : &found->second;
}

int32_t KEL_IO_CALL Create(const void*, uint32_t, uint32_t, uint32_t, uint32_t) {
    return NewStream({});
}
int32_t KEL_IO_CALL RefuseDelete(const void*, uint32_t) { return ERR_CANNOT_OPEN; }
int32_t KEL_IO_CALL Open(const void*, uint32_t, uint32_t, const void*, uint32_t) {
    return NewStream(staged);
}

int32_t KEL_IO_CALL Close(int32_t stream) {
    return Streams().erase(stream) == 1 ? 0 : ERR_INVALID_HANDLE;
}

int32_t KEL_IO_CALL Write(int32_t stream, const void* bytes, uint32_t count) {
    MemoryStream* open = Find(stream);
    if (!open) return ERR_INVALID_HANDLE;
    const bool failing = FailsNow();
    if (failing && fault == MemoryFault::kError) return ERR_WRITE_FAILED;
    if (failing) count /= 2;
    const int64_t end = open->position + count;
    if (end > INT32_MAX) return ERR_WRITE_FAILED;  // beyond what a 32-bit position names
    if (static_cast<size_t>(end) > open->bytes.size()) open->bytes.resize(static_cast<size_t>(end));
    if (count != 0)
        std::copy_n(static_cast<const uint8_t*>(bytes), count, open->bytes.begin() + open->position);
    open->position = end;
    return failing ? ERR_WRITE_FAILED : 0;
}

int32_t KEL_IO_CALL Read(int32_t stream, void* buffer, uint32_t count) {
    MemoryStream* open = Find(stream);
    if (!open) return ERR_INVALID_HANDLE;
    const bool failing = FailsNow();
    if (failing && fault == MemoryFault::kError) return ERR_READ_FAILED;
    if (failing) count /= 2;
    const int64_t size = static_cast<int64_t>(open->bytes.size());
    const int64_t available = std::max<int64_t>(0, size - open->position);
    const uint32_t given = static_cast<uint32_t>(std::min<int64_t>(count, available));
    if (given != 0)
        std::copy_n(open->bytes.begin() + open->position, given, static_cast<uint8_t*>(buffer));
    open->position += given;
    return static_cast<int32_t>(given);
}

// A target before the start or beyond a signed 32-bit position is refused
// and the position stays, as a file's does. A short failure lands one byte
// before the target (a target of 0 fails outright).
int32_t KEL_IO_CALL Seek(int32_t stream, int32_t offset, uint32_t origin) {
    MemoryStream* open = Find(stream);
    if (!open) return ERR_INVALID_HANDLE;
    int64_t from = 0;
    if (origin == 1) from = open->position;
    else if (origin == 2) from = static_cast<int64_t>(open->bytes.size());
    else if (origin != 0) return ERR_SEEK_FAILED;
    int64_t target = from + offset;
    if (target < 0 || target > INT32_MAX) return ERR_SEEK_FAILED;
    if (FailsNow()) {
        if (fault == MemoryFault::kError || target == 0) return ERR_SEEK_FAILED;
        --target;
    }
    open->position = target;
    return static_cast<int32_t>(target);
}

const KelIOFns kTable = {
    KEL_IO_WIDE,   // version
    0,             // unused
    Create,        // create
    RefuseDelete,  // delete
    Open,          // open
    Close,         // close
    Write,         // write
    Read,          // read
    Seek,          // seek
    {0, 0, 0, 0},  // reserved
    0,             // extra
};

}  // namespace

const KelIOFns& MemoryStreamTable() { return kTable; }

void MemoryStreamStage(const uint8_t* bytes, size_t count) { staged.assign(bytes, bytes + count); }

void MemoryStreamFailCall(uint32_t call, MemoryFault kind) {
    callsToFault = call;
    fault = kind;
    faultInjected = false;
}

bool MemoryStreamFaultInjected() { return faultInjected; }

const std::vector<uint8_t>& MemoryStreamBytes(int32_t stream) {
    static const std::vector<uint8_t> none;
    const MemoryStream* open = Find(stream);
    return open ? open->bytes : none;
}

size_t MemoryStreamsOpen() { return Streams().size(); }

void MemoryStreamReset() {
    Streams().clear();
    staged.clear();
    MemoryStreamFailCall(0, MemoryFault::kError);
    nextHandle = 1;
}
