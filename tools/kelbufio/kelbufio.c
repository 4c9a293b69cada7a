/* The buffered table's streams: one slot per open stream, holding the
 * handle beneath, the table that opened it, the logical position the driver
 * sees, and one buffer that holds either bytes read ahead or bytes not yet
 * written, never both. Written in C so that hosts in C link it as they are. */
#include "kelbufio.h"

#include <windows.h>

#include <stdlib.h>
#include <string.h>

#include "kelbmp_status.h"

typedef struct BufferedStream {
    int used;
    int writing;       /* buffer holds bytes to write at base, else bytes read from base */
    int32_t beneath;   /* the handle of the table beneath */
    KelIOFns table;    /* the table beneath that opened it */
    int64_t base;      /* the position of buffer[0]; beneath stands at base + fill when reading */
    uint32_t fill;     /* bytes held */
    uint32_t at;       /* bytes of them already read (reading only) */
    uint8_t* buffer;
} BufferedStream;

static KelIOFns current;                  /* the table of the latest KelBufIOMakeTable */
static BufferedStream streams[KELBUFIO_STREAMS];
static SRWLOCK lock = SRWLOCK_INIT;       /* guards `current` and `used` of every slot */

static KelIOFns CurrentTable(void) {
    KelIOFns table;
    AcquireSRWLockShared(&lock);
    table = current;
    ReleaseSRWLockShared(&lock);
    return table;
}

static BufferedStream* StreamOf(int32_t handle) {
    if (handle < 0 || (uint32_t)handle >= KELBUFIO_STREAMS || !streams[handle].used) return NULL;
    return &streams[handle];
}

/* A slot for the stream beneath, opened on table; its handle, or
 * ERR_NO_MEMORY after closing that stream when every slot is taken or the
 * buffer cannot be had. A negative beneath is the status it stands for. */
static int32_t Adopt(const KelIOFns* table, int32_t beneath) {
    uint8_t* buffer;
    int32_t handle = -1;
    uint32_t i;
    if (beneath < 0) return beneath;
    buffer = (uint8_t*)malloc(KELBUFIO_BUFFER_BYTES);
    AcquireSRWLockExclusive(&lock);
    for (i = 0; buffer && i < KELBUFIO_STREAMS && handle < 0; ++i)
        if (!streams[i].used) handle = (int32_t)i;
    if (handle >= 0) {
        BufferedStream* s = &streams[handle];
        memset(s, 0, sizeof *s);
        s->used = 1;
        s->beneath = beneath;
        s->table = *table;
        s->buffer = buffer;
    }
    ReleaseSRWLockExclusive(&lock);
    if (handle < 0) {
        free(buffer);
        table->close(beneath);
        return ERR_NO_MEMORY;
    }
    return handle;
}

static int64_t Position(const BufferedStream* s) { return s->base + (s->writing ? s->fill : s->at); }

/* Writes the bytes held for writing; 0 or the status of the write beneath. */
static int32_t Flush(BufferedStream* s) {
    int32_t written;
    if (!s->writing || s->fill == 0) return 0;
    written = s->table.write(s->beneath, s->buffer, s->fill);
    if (written != 0) {
        s->fill = 0; /* lost: the failure stands for them, reported now */
        return written < 0 ? written : ERR_WRITE_FAILED;
    }
    s->base += s->fill;
    s->fill = 0;
    return 0;
}

/* Brings the stream beneath to the logical position and empties the
 * buffer: after a flush, or after read-ahead that was not taken. */
static int32_t Settle(BufferedStream* s) {
    if (s->writing) return Flush(s);
    if (s->at != s->fill) {
        const int32_t moved = s->table.seek(s->beneath, (int32_t)Position(s), 0);
        if (moved < 0) return moved;
    }
    s->base = Position(s);
    s->fill = s->at = 0;
    return 0;
}

static int32_t KEL_IO_CALL Create(const void* name, uint32_t second, uint32_t third,
                                  uint32_t fourth, uint32_t attributes) {
    const KelIOFns table = CurrentTable();
    return Adopt(&table, table.create(name, second, third, fourth, attributes));
}

static int32_t KEL_IO_CALL Remove(const void* name, uint32_t second) {
    const KelIOFns table = CurrentTable();
    return table.remove ? table.remove(name, second) : ERR_NOT_AVAILABLE;
}

static int32_t KEL_IO_CALL Open(const void* name, uint32_t second, uint32_t third,
                                const void* base, uint32_t mode) {
    const KelIOFns table = CurrentTable();
    return Adopt(&table, table.open(name, second, third, base, mode));
}

static int32_t KEL_IO_CALL Close(int32_t handle) {
    BufferedStream* s = StreamOf(handle);
    int32_t flushed, closed;
    if (!s) return ERR_INVALID_HANDLE;
    flushed = Flush(s);
    closed = s->table.close(s->beneath);
    free(s->buffer);
    AcquireSRWLockExclusive(&lock);
    memset(s, 0, sizeof *s);
    ReleaseSRWLockExclusive(&lock);
    return flushed != 0 ? flushed : closed;
}

static int32_t KEL_IO_CALL Write(int32_t handle, const void* bytes, uint32_t count) {
    BufferedStream* s = StreamOf(handle);
    int32_t status;
    if (!s) return ERR_INVALID_HANDLE;
    if (!s->writing) {
        if ((status = Settle(s)) != 0) return status;
        s->writing = 1;
    }
    if ((uint64_t)s->fill + count > KELBUFIO_BUFFER_BYTES && (status = Flush(s)) != 0)
        return status;
    if (count >= KELBUFIO_BUFFER_BYTES) {
        const int32_t written = s->table.write(s->beneath, bytes, count);
        if (written != 0) return written < 0 ? written : ERR_WRITE_FAILED;
        s->base += count;
        return 0;
    }
    memcpy(s->buffer + s->fill, bytes, count);
    s->fill += count;
    return 0;
}

static int32_t KEL_IO_CALL Read(int32_t handle, void* buffer, uint32_t count) {
    BufferedStream* s = StreamOf(handle);
    uint8_t* out = (uint8_t*)buffer;
    uint32_t served = 0;
    int32_t status;
    if (!s) return ERR_INVALID_HANDLE;
    if (s->writing) {
        if ((status = Flush(s)) != 0) return status;
        s->writing = 0;
    }
    /* Short only where the stream beneath ends (or fails): the driver takes
     * a short read for the end of the document. */
    while (served < count) {
        uint32_t part;
        if (s->at == s->fill) {
            const uint32_t wanted = count - served;
            int32_t got;
            s->base += s->fill;
            s->fill = s->at = 0;
            if (wanted >= KELBUFIO_BUFFER_BYTES) { /* a large read goes straight to its place */
                got = s->table.read(s->beneath, out + served, wanted);
                if (got <= 0) return served > 0 ? (int32_t)served : got;
                s->base += got;
                served += (uint32_t)got;
                continue;
            }
            got = s->table.read(s->beneath, s->buffer, KELBUFIO_BUFFER_BYTES);
            if (got <= 0) return served > 0 ? (int32_t)served : got;
            s->fill = (uint32_t)got;
        }
        part = count - served < s->fill - s->at ? count - served : s->fill - s->at;
        memcpy(out + served, s->buffer + s->at, part);
        s->at += part;
        served += part;
    }
    return (int32_t)served;
}

static int32_t KEL_IO_CALL Seek(int32_t handle, int32_t offset, uint32_t origin) {
    BufferedStream* s = StreamOf(handle);
    int32_t distance = offset, landed, status;
    uint32_t from = origin;
    if (!s) return ERR_INVALID_HANDLE;
    if (origin <= 1) {
        const int64_t target = (origin == 0 ? 0 : Position(s)) + offset;
        /* The driver moves before every write: a move to where the bytes
         * held for writing end costs no call, nor does one inside the bytes
         * read ahead. */
        if (s->writing && target == Position(s)) return (int32_t)target;
        if (!s->writing && target >= s->base && target <= s->base + s->fill) {
            s->at = (uint32_t)(target - s->base);
            return (int32_t)target;
        }
    }
    if (s->writing && (status = Flush(s)) != 0) return status;
    /* Beneath, a move from the current position would start where the
     * read-ahead ends: one that lands in range is made from the start
     * instead; any other is made as asked, from the logical position. */
    if (origin == 1 && !s->writing && s->fill != s->at) {
        const int64_t target = Position(s) + offset;
        if (target >= 0 && target <= INT32_MAX) {
            distance = (int32_t)target;
            from = 0;
        } else if ((status = Settle(s)) != 0) {
            return status;
        }
    }
    landed = s->table.seek(s->beneath, distance, from);
    if (landed < 0) return landed; /* the stream beneath stays where it stood */
    s->base = landed;
    s->fill = s->at = 0;
    return landed;
}

int32_t KelBufIOMakeTable(const KelIOFns* beneath, KelIOFns* buffered) {
    KelIOFns table;
    if (!beneath || !buffered || !beneath->create || !beneath->open || !beneath->close ||
        !beneath->write || !beneath->read || !beneath->seek)
        return ERR_INVALID_ARGUMENT;
    AcquireSRWLockExclusive(&lock);
    current = *beneath;
    ReleaseSRWLockExclusive(&lock);
    memset(&table, 0, sizeof table);
    table.version = beneath->version;
    table.create = Create;  /* create */
    table.remove = Remove;  /* delete */
    table.open = Open;      /* open */
    table.close = Close;    /* close */
    table.write = Write;    /* write */
    table.read = Read;      /* read */
    table.seek = Seek;      /* seek */
    *buffered = table;
    return 0;
}
