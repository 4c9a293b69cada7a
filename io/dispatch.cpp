// Dispatch into an I/O function table: the instance's, or a host library's.
// A table whose version is 4 in its low 16 bits takes UTF-16 names; any other
// takes ANSI names, converted here once per call. Read, write, seek and close
// are the same in both forms and go straight to the slot.

#include "io/dispatch.h"

#include <new>
#include <string>

#include "io/name_conversion.h"
#include "kelbmp_status.h"

namespace {

bool IsWide(const KelIOFns* table) {
    return table->version == KEL_IO_WIDE;  // the 16-bit field: high bits never count
}

// Calls slot with the name in the table's form. ERR_NO_MEMORY when the ANSI
// copy cannot be made.
template <typename Call>
int32_t WithTableName(const KelIOFns* table, const wchar_t* name, Call call) {
    if (IsWide(table)) return call(static_cast<const void*>(name));
    try {
        const std::string narrow = ToNarrowString(name);
        return call(static_cast<const void*>(narrow.c_str()));
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

}  // namespace

int32_t IOFnsCreate(const KelIOFns* table, const wchar_t* name, uint32_t second, uint32_t third,
                    uint32_t fourth, uint32_t attributes) {
    return WithTableName(table, name, [&](const void* tableName) {
        return table->create(tableName, second, third, fourth, attributes);
    });
}

// The base goes to the slot exactly as the caller gave it, in either form.
int32_t IOFnsOpen(const KelIOFns* table, const wchar_t* name, uint32_t second, uint32_t third,
                  const void* base, uint32_t mode) {
    return WithTableName(table, name, [&](const void* tableName) {
        return table->open(tableName, second, third, base, mode);
    });
}

int32_t IOFnsDelete(const KelIOFns* table, const wchar_t* name, uint32_t second) {
    return WithTableName(table, name,
                         [&](const void* tableName) { return table->remove(tableName, second); });
}

int32_t IOFnsClose(const KelIOFns* table, int32_t stream) { return table->close(stream); }

int32_t IOFnsRead(const KelIOFns* table, int32_t stream, void* buffer, uint32_t count) {
    return table->read(stream, buffer, count);
}

int32_t IOFnsWrite(const KelIOFns* table, int32_t stream, const void* bytes, uint32_t count) {
    return table->write(stream, bytes, count);
}

int32_t IOFnsSeek(const KelIOFns* table, int32_t stream, int32_t offset, uint32_t origin) {
    return table->seek(stream, offset, origin);
}
