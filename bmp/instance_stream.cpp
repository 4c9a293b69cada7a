// The instance's stream calls: one call of the I/O table each, and the
// bookkeeping of position and length that the reader and writer rely on.

#include "bmp/instance_stream.h"

#include <algorithm>

#include "bmp/driver_instance.h"
#include "io/dispatch.h"

int32_t SeekStream(DriverInstance* instance, int32_t offset, uint32_t origin) {
    instance->position = IOFnsSeek(&instance->ioTable, instance->stream, offset, origin);
    return instance->position;
}

bool SeekStreamTo(DriverInstance* instance, int32_t target) {
    if (SeekStream(instance, target, 0) == target) return true;
    instance->position = -1;
    return false;
}

bool ReadFully(DriverInstance* instance, void* buffer, uint32_t count) {
    const int32_t read = IOFnsRead(&instance->ioTable, instance->stream, buffer, count);
    if (read > 0) instance->position += read;
    return read == static_cast<int32_t>(count);
}

bool WriteAll(DriverInstance* instance, const void* bytes, uint32_t count) {
    if (IOFnsWrite(&instance->ioTable, instance->stream, bytes, count) != 0) {
        instance->position = -1;
        return false;
    }
    instance->position += static_cast<int32_t>(count);
    instance->length = std::max(instance->length, instance->position);
    return true;
}
