// The buffered table's streams: one slot per open stream, holding the
// handle beneath, the logical position the driver sees, and one buffer that
// holds either bytes read ahead or bytes not yet written, never both.
#include "tools/hostkit/buffered_io.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "kelbmp_status.h"

namespace {

constexpr uint32_t kBufferBytes = 64 * 1024;

struct BufferedStream {
    bool used = false;
    int32_t beneath = -1;
    bool writing = false;  // buffer holds bytes to write at base, else bytes read from base
    int64_t base = 0;      // the position of buffer[0]; beneath stands at base + fill when reading
    uint32_t fill = 0;     // bytes held
    uint32_t at = 0;       // bytes of them already read (reading only)
    std::unique_ptr<uint8_t[]> buffer;
};

KelIOFns table;  // the table beneath
BufferedStream streams[kBufferedStreams];
SRWLOCK slotLock = SRWLOCK_INIT;  // guards `used` of every slot

BufferedStream* StreamOf(int32_t handle) {
    if (handle < 0 || handle >= kBufferedStreams || !streams[handle].used) return nullptr;
    return &streams[handle];
}

// A slot for the stream beneath; its handle, or ERR_NO_MEMORY after closing
// that stream when every slot is taken or the buffer cannot be had.
int32_t Adopt(int32_t beneath) {
    if (beneath < 0) return beneath;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kBufferBytes]);
    int32_t handle = -1;
    AcquireSRWLockExclusive(&slotLock);
    for (int32_t i = 0; buffer && i < kBufferedStreams && handle < 0; ++i)
        if (!streams[i].used) handle = i;
    if (handle >= 0) {
        streams[handle] = BufferedStream{};
        streams[handle].used = true;
        streams[handle].beneath = beneath;
        streams[handle].buffer = std::move(buffer);
    }
    ReleaseSRWLockExclusive(&slotLock);
    if (handle < 0) {
        table.close(beneath);
        return ERR_NO_MEMORY;
    }
    return handle;
}

int64_t Position(const BufferedStream& s) { return s.base + (s.writing ? s.fill : s.at); }

// Writes the bytes held for writing; 0 or the status of the write beneath.
int32_t Flush(BufferedStream& s) {
    if (!s.writing || s.fill == 0) return 0;
    const int32_t written = table.write(s.beneath, s.buffer.get(), s.fill);
    if (written < 0) {
        s.fill = 0;  // lost: the failure stands for them, reported now
        return written;
    }
    s.base += s.fill;
    s.fill = 0;
    return 0;
}

// Brings the stream beneath to the logical position and empties the
// buffer: after a flush, or after read-ahead that was not taken.
int32_t Settle(BufferedStream& s) {
    if (s.writing) return Flush(s);
    if (s.at != s.fill) {
        const int64_t position = Position(s);
        const int32_t moved = table.seek(s.beneath, static_cast<int32_t>(position), 0);
        if (moved < 0) return moved;
    }
    s.base = Position(s);
    s.fill = s.at = 0;
    return 0;
}

int32_t KEL_IO_CALL Create(const void* name, uint32_t second, uint32_t third, uint32_t fourth,
                           uint32_t attributes) {
    return Adopt(table.create(name, second, third, fourth, attributes));
}

int32_t KEL_IO_CALL Remove(const void* name, uint32_t second) { return table.remove(name, second); }

int32_t KEL_IO_CALL Open(const void* name, uint32_t second, uint32_t third, const void* base,
                         uint32_t mode) {
    return Adopt(table.open(name, second, third, base, mode));
}

int32_t KEL_IO_CALL Close(int32_t handle) {
    BufferedStream* s = StreamOf(handle);
    if (!s) return ERR_INVALID_HANDLE;
    const int32_t flushed = Flush(*s);
    const int32_t closed = table.close(s->beneath);
    AcquireSRWLockExclusive(&slotLock);
    *s = BufferedStream{};
    ReleaseSRWLockExclusive(&slotLock);
    return flushed != 0 ? flushed : closed;
}

int32_t KEL_IO_CALL Write(int32_t handle, const void* bytes, uint32_t count) {
    BufferedStream* s = StreamOf(handle);
    if (!s) return ERR_INVALID_HANDLE;
    if (!s->writing) {
        if (const int32_t settled = Settle(*s)) return settled;
        s->writing = true;
    }
    if (s->fill + uint64_t{count} > kBufferBytes)
        if (const int32_t flushed = Flush(*s)) return flushed;
    if (count >= kBufferBytes) {
        const int32_t written = table.write(s->beneath, bytes, count);
        if (written < 0) return written;
        s->base += count;
        return 0;
    }
    std::memcpy(s->buffer.get() + s->fill, bytes, count);
    s->fill += count;
    return 0;
}

int32_t KEL_IO_CALL Read(int32_t handle, void* buffer, uint32_t count) {
    BufferedStream* s = StreamOf(handle);
    if (!s) return ERR_INVALID_HANDLE;
    if (s->writing) {
        if (const int32_t flushed = Flush(*s)) return flushed;
        s->writing = false;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t served = 0;
    // Short only where the stream beneath ends (or fails): the driver takes
    // a short read for the end of the document.
    while (served < count) {
        if (s->at == s->fill) {
            s->base += s->fill;
            s->fill = s->at = 0;
            const uint32_t wanted = count - served;
            if (wanted >= kBufferBytes) {  // a large read goes straight to its place
                const int32_t got = table.read(s->beneath, out + served, wanted);
                if (got <= 0) return served > 0 ? static_cast<int32_t>(served) : got;
                s->base += got;
                served += static_cast<uint32_t>(got);
                continue;
            }
            const int32_t got = table.read(s->beneath, s->buffer.get(), kBufferBytes);
            if (got <= 0) return served > 0 ? static_cast<int32_t>(served) : got;
            s->fill = static_cast<uint32_t>(got);
        }
        const uint32_t part = std::min(count - served, s->fill - s->at);
        std::memcpy(out + served, s->buffer.get() + s->at, part);
        s->at += part;
        served += part;
    }
    return static_cast<int32_t>(served);
}

int32_t KEL_IO_CALL Seek(int32_t handle, int32_t offset, uint32_t origin) {
    BufferedStream* s = StreamOf(handle);
    if (!s) return ERR_INVALID_HANDLE;
    if (s->writing) {
        if (const int32_t flushed = Flush(*s)) return flushed;
    } else if (origin <= 1) {
        // A move inside the bytes read ahead costs no call.
        const int64_t target = (origin == 0 ? 0 : Position(*s)) + offset;
        if (target >= s->base && target <= s->base + s->fill) {
            s->at = static_cast<uint32_t>(target - s->base);
            return static_cast<int32_t>(target);
        }
    }
    // Beneath, a move from the current position would start where the
    // read-ahead ends: one that lands in range is made from the start
    // instead; any other is made as asked, from the logical position.
    int32_t distance = offset;
    uint32_t from = origin;
    if (origin == 1 && !s->writing && s->fill != s->at) {
        const int64_t target = Position(*s) + offset;
        if (target >= 0 && target <= INT32_MAX) {
            distance = static_cast<int32_t>(target);
            from = 0;
        } else if (const int32_t settled = Settle(*s)) {
            return settled;
        }
    }
    const int32_t landed = table.seek(s->beneath, distance, from);
    if (landed < 0) return landed;  // the stream beneath stays where it stood
    s->base = landed;
    s->fill = s->at = 0;
    return landed;
}

}  // namespace

KelIOFns BufferedTable(const KelIOFns& beneath) {
    table = beneath;
    KelIOFns buffered{};
    buffered.version = KEL_IO_WIDE;
    buffered.create = Create;
    buffered.remove = Remove;
    buffered.open = Open;
    buffered.close = Close;
    buffered.write = Write;
    buffered.read = Read;
    buffered.seek = Seek;
    return buffered;
}
