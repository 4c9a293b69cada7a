// The making of an instance's image description.

#include "bmp/image_description.h"

#include "bmp/driver_instance.h"
#include "io/memory.h"

int32_t ProvideImageDescription(DriverInstance* instance) {
    if (!instance->description) instance->description = NewRecord<ImageDescription>();
    return instance->description ? 0 : ERR_NO_MEMORY;
}
