// Blocks by name and streams by handle behind one lock. A call that adds
// records makes every one of them before it changes anything, so that
// running out of memory leaves the state as it was.
#include "standins/kelramn/ram_store.h"

#include <map>
#include <mutex>
#include <string>

#include "kelbmp_status.h"
#include "standins/kelramn/ram_block.h"

namespace {

constexpr uint32_t kRamLastHandle = 0x7FFFFFFF;

struct RamStream {
    RamBlock* block;    // never removed while the stream is open
    uint32_t position;  // may lie past the block's end
    bool writable;
};

struct RamState {
    std::mutex lock;
    // Nodes of std::map never move, so a stream may point at its block.
    std::map<std::wstring, RamBlock, std::less<>> blocks;
    std::map<int32_t, RamStream> streams;
    uint32_t nextHandle = 1;  // handles are never given out twice
};

RamState& State() {
    static RamState state;
    return state;
}

// Runs call on the state under the lock. Allocations and the lock itself are
// all that can throw inside, so whatever escapes the call is ERR_NO_MEMORY.
template <typename Call>
int32_t Locked(Call call) noexcept {
    try {
        RamState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        return call(state);
    } catch (...) {
        return ERR_NO_MEMORY;
    }
}

// A new stream at 0 on block, and its handle; throws std::bad_alloc with
// nothing changed.
int32_t AddStream(RamState& state, RamBlock& block, bool writable) {
    const auto handle = static_cast<int32_t>(state.nextHandle);
    state.streams.emplace(handle, RamStream{&block, 0, writable});
    ++block.openStreams;
    ++state.nextHandle;
    return handle;
}

// The open stream of handle, or null.
RamStream* FindStream(RamState& state, int32_t handle) {
    const auto found = state.streams.find(handle);
    return found == state.streams.end() ? nullptr : &found->second;
}

}  // namespace

int32_t RamCreate(std::wstring_view name, uint32_t attributes) noexcept {
    if (name.empty()) return ERR_INVALID_ARGUMENT;
    return Locked([&](RamState& state) -> int32_t {
        auto found = state.blocks.find(name);
        const bool exists = found != state.blocks.end();
        if (exists && (attributes & kRamCreateExclusive)) return ERR_CREATE_FAILED;
        if (state.nextHandle > kRamLastHandle) return ERR_TOO_MANY_OPEN;
        if (!exists) found = state.blocks.try_emplace(std::wstring(name)).first;
        int32_t handle;
        try {
            handle = AddStream(state, found->second, (attributes & kRamCreateReadOnly) == 0);
        } catch (...) {
            if (!exists) state.blocks.erase(found);
            throw;
        }
        // Emptied only once the stream exists, so a failure keeps the bytes.
        if (exists) RamBlockEmpty(found->second);
        return handle;
    });
}

int32_t RamOpen(std::wstring_view name, uint32_t mode) noexcept {
    if (name.empty()) return ERR_INVALID_ARGUMENT;
    return Locked([&](RamState& state) -> int32_t {
        const auto found = state.blocks.find(name);
        if (found == state.blocks.end()) return ERR_FILE_NOT_FOUND;
        if (state.nextHandle > kRamLastHandle) return ERR_TOO_MANY_OPEN;
        return AddStream(state, found->second, (mode & kRamOpenAccess) != 0);
    });
}

int32_t RamRemove(std::wstring_view name) noexcept {
    if (name.empty()) return ERR_INVALID_ARGUMENT;
    return Locked([&](RamState& state) -> int32_t {
        const auto found = state.blocks.find(name);
        if (found == state.blocks.end()) return ERR_FILE_NOT_FOUND;
        if (found->second.openStreams > 0) return ERR_DELETE_FAILED;
        state.blocks.erase(found);
        return 0;
    });
}

int32_t RamClose(int32_t stream) noexcept {
    return Locked([&](RamState& state) -> int32_t {
        const auto found = state.streams.find(stream);
        if (found == state.streams.end()) return ERR_INVALID_HANDLE;
        --found->second.block->openStreams;
        state.streams.erase(found);
        return 0;
    });
}

int32_t RamWrite(int32_t stream, const void* bytes, uint32_t count) noexcept {
    return Locked([&](RamState& state) -> int32_t {
        RamStream* found = FindStream(state, stream);
        if (!found) return ERR_INVALID_HANDLE;
        if (!found->writable) return ERR_ACCESS_DENIED;
        if (!bytes && count > 0) return ERR_INVALID_ARGUMENT;
        const int32_t status = RamBlockWrite(*found->block, found->position,
                                             static_cast<const uint8_t*>(bytes), count);
        if (status == 0) found->position += count;
        return status;
    });
}

int32_t RamRead(int32_t stream, void* buffer, uint32_t count) noexcept {
    return Locked([&](RamState& state) -> int32_t {
        RamStream* found = FindStream(state, stream);
        if (!found) return ERR_INVALID_HANDLE;
        if (!buffer && count > 0) return ERR_INVALID_ARGUMENT;
        const uint32_t placed =
            RamBlockRead(*found->block, found->position, static_cast<uint8_t*>(buffer), count);
        found->position += placed;
        return static_cast<int32_t>(placed);
    });
}

int32_t RamSeek(int32_t stream, int32_t offset, uint32_t origin) noexcept {
    return Locked([&](RamState& state) -> int32_t {
        RamStream* found = FindStream(state, stream);
        if (!found) return ERR_INVALID_HANDLE;
        if (origin > 2) return ERR_INVALID_ARGUMENT;
        const uint32_t bases[] = {0, found->position, found->block->size};
        const int64_t target = int64_t{bases[origin]} + offset;
        if (target < 0 || target > kRamMaxSize) return ERR_SEEK_FAILED;
        found->position = static_cast<uint32_t>(target);
        return static_cast<int32_t>(target);
    });
}

int32_t RamPut(std::wstring_view name, const void* bytes, uint32_t count) noexcept {
    if (name.empty() || (!bytes && count > 0) || count > kRamMaxSize) return ERR_INVALID_ARGUMENT;
    // The copy is made outside the lock: it is the slow part, and the
    // caller's bytes are not the library's to guard.
    RamBlock filled;
    if (int32_t status = RamBlockReplace(filled, static_cast<const uint8_t*>(bytes), count))
        return status;
    return Locked([&](RamState& state) -> int32_t {
        RamBlock& block = state.blocks.try_emplace(std::wstring(name)).first->second;
        block.pages.swap(filled.pages);
        block.size = filled.size;
        return 0;
    });
}

int32_t RamSize(std::wstring_view name, uint32_t& size) noexcept {
    if (name.empty()) return ERR_INVALID_ARGUMENT;
    return Locked([&](RamState& state) -> int32_t {
        const auto found = state.blocks.find(name);
        if (found == state.blocks.end()) return ERR_FILE_NOT_FOUND;
        size = found->second.size;
        return 0;
    });
}

int32_t RamCopy(std::wstring_view name, uint32_t offset, void* buffer, uint32_t count,
                uint32_t& copied) noexcept {
    copied = 0;
    if (name.empty() || (!buffer && count > 0)) return ERR_INVALID_ARGUMENT;
    return Locked([&](RamState& state) -> int32_t {
        const auto found = state.blocks.find(name);
        if (found == state.blocks.end()) return ERR_FILE_NOT_FOUND;
        copied = RamBlockRead(found->second, offset, static_cast<uint8_t*>(buffer), count);
        return 0;
    });
}
