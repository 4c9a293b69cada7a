// The built-in slot functions, wide and narrow: the one place that decides
// which backend serves a stream. Create, open and delete decide by the name,
// in a fixed order (a name served by a scheme library, then a URL, then a
// local file); the other slots go by the kind of the stream's record.

#include "io/builtin_streams.h"
#include "io/local_file.h"
#include "io/name_conversion.h"
#include "io/scheme_stream.h"
#include "io/scheme_table.h"
#include "io/stream_record.h"
#include "io/system_error.h"
#include "io/url_stream.h"
#include "kelbmp_status.h"

namespace {

const wchar_t* AsWide(const void* name) { return static_cast<const wchar_t*>(name); }

// The handle of a record whose backend took it, or the backend's status
// after the record is released.
int32_t HandleOrRelease(StreamRecord* record, int32_t status) {
    if (status >= 0) return HandleOfRecord(record);
    ReleaseStreamRecord(record);
    return status;
}

// The result when an ANSI name cannot be converted for lack of memory.
int32_t NoMemoryForName() { return MapSystemError(ERR_NO_MEMORY); }

}  // namespace

// Returns a handle, or mapped ERR_NO_MEMORY, or the backend's status.
extern "C" int32_t KEL_IO_CALL StreamCreateW(const void* name, uint32_t second, uint32_t third,
                                             uint32_t fourth, uint32_t attributes) {
    StreamRecord* record = AllocStreamRecord();
    if (!record) return MapSystemError(ERR_NO_MEMORY);
    if (FindScheme(record, AsWide(name)))
        return HandleOrRelease(
            record, SchemeCreate(record, AsWide(name), second, third, fourth, attributes));
    return HandleOrRelease(record, LocalFileCreate(record, AsWide(name), attributes));
}

// Returns a handle, or mapped ERR_NO_MEMORY, or the backend's status.
extern "C" int32_t KEL_IO_CALL StreamOpenW(const void* name, uint32_t second, uint32_t third,
                                           const void* base, uint32_t mode) {
    StreamRecord* record = AllocStreamRecord();
    if (!record) return MapSystemError(ERR_NO_MEMORY);
    SetOpenMode(record, mode);
    if (FindScheme(record, AsWide(name)))
        return HandleOrRelease(record,
                               SchemeOpen(record, AsWide(name), second, third, base, mode));
    if (UrlOpen(record, AsWide(name), static_cast<const wchar_t*>(base)))
        return HandleOfRecord(record);
    return HandleOrRelease(record, LocalFileOpen(record, AsWide(name)));
}

extern "C" int32_t KEL_IO_CALL StreamRead(int32_t stream, void* buffer, uint32_t count) {
    StreamRecord* record = RecordOfHandle(stream);
    switch (KindOfStream(record)) {
        case StreamKind::Scheme: return SchemeRead(record, buffer, count);
        case StreamKind::LocalFile: return LocalFileRead(record, buffer, count);
        case StreamKind::Url: return UrlRead(record, buffer, count);
    }
    return ERR_NOT_AVAILABLE;
}

extern "C" int32_t KEL_IO_CALL StreamWrite(int32_t stream, const void* bytes, uint32_t count) {
    StreamRecord* record = RecordOfHandle(stream);
    switch (KindOfStream(record)) {
        case StreamKind::Scheme: return SchemeWrite(record, bytes, count);
        case StreamKind::LocalFile: return LocalFileWrite(record, bytes, count);
        case StreamKind::Url: return UrlWrite(record, bytes, count);
    }
    return ERR_NOT_AVAILABLE;
}

extern "C" int32_t KEL_IO_CALL StreamSeek(int32_t stream, int32_t offset, uint32_t origin) {
    StreamRecord* record = RecordOfHandle(stream);
    switch (KindOfStream(record)) {
        case StreamKind::Scheme: return SchemeSeek(record, offset, origin);
        case StreamKind::LocalFile: return LocalFileSeek(record, offset, origin);
        case StreamKind::Url: return UrlSeek(record, offset, origin);
    }
    return ERR_NOT_AVAILABLE;
}

// The handle 0 is accepted and does nothing. A stream whose close fails
// stays open, so that the caller may try again; a closed one is released.
extern "C" int32_t KEL_IO_CALL StreamClose(int32_t stream) {
    if (stream == 0) return 0;
    StreamRecord* record = RecordOfHandle(stream);
    int32_t status = ERR_NOT_AVAILABLE;
    switch (KindOfStream(record)) {
        case StreamKind::Scheme:
            // The library's close ends its stream whatever it answers, so the
            // record goes with it; a table that cannot close keeps both.
            if (!SchemeCanClose(record)) return MapSystemError(ERR_NOT_AVAILABLE);
            status = SchemeClose(record);
            ReleaseStreamRecord(record);
            return status;
        case StreamKind::LocalFile: status = LocalFileClose(record); break;
        case StreamKind::Url: status = 0; break;  // its handles go with the record
    }
    if (status != 0) return status;
    ReleaseStreamRecord(record);
    return 0;
}

// No record is made. Returns 0 or the backend's status; a scheme's name is
// never taken for a file.
extern "C" int32_t KEL_IO_CALL StreamDeleteW(const void* name, uint32_t second) {
    if (SchemeEntry* entry = FindScheme(nullptr, AsWide(name)))
        return SchemeDelete(entry, AsWide(name), second);
    return LocalFileDelete(AsWide(name));
}

// The ANSI forms convert their names, run the UTF-16 forms and release the
// converted names again; mapped ERR_NO_MEMORY when a name cannot be converted.
extern "C" int32_t KEL_IO_CALL StreamCreateA(const void* name, uint32_t second, uint32_t third,
                                             uint32_t fourth, uint32_t attributes) {
    wchar_t* wide = NarrowToWide(static_cast<const char*>(name));
    if (!wide) return NoMemoryForName();
    const int32_t result = StreamCreateW(wide, second, third, fourth, attributes);
    FreeConverted(wide);
    return result;
}

extern "C" int32_t KEL_IO_CALL StreamOpenA(const void* name, uint32_t second, uint32_t third,
                                           const void* base, uint32_t mode) {
    wchar_t* wide = NarrowToWide(static_cast<const char*>(name));
    wchar_t* wideBase = base ? NarrowToWide(static_cast<const char*>(base)) : nullptr;
    int32_t result;
    if (!wide || (base && !wideBase))
        result = NoMemoryForName();
    else
        result = StreamOpenW(wide, second, third, wideBase, mode);
    FreeConverted(wideBase);
    FreeConverted(wide);
    return result;
}

extern "C" int32_t KEL_IO_CALL StreamDeleteA(const void* name, uint32_t second) {
    wchar_t* wide = NarrowToWide(static_cast<const char*>(name));
    if (!wide) return NoMemoryForName();
    const int32_t result = StreamDeleteW(wide, second);
    FreeConverted(wide);
    return result;
}
