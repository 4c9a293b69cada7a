// Making the fuzz targets' instances through the driver's own operations.

#include "fuzz_instance.h"

#include <cstdio>
#include <cstdlib>

#include "bmp/driver_instance.h"
#include "hostlib/kelt.h"

namespace {

bool AddLong(KeltList list, uint32_t number, uint32_t value) {
    KeltTag tag = KeltTagCreate(number, KELT_LONG, 0);
    return KeltListAddTag(list, tag) == 0 && KeltTagSetValue(tag, value) == 0;
}

}  // namespace

DriverInstance* NewFuzzInstance(uint32_t openMode) {
    KeltList options = nullptr;
    DriverInstance* instance = nullptr;
    if (KeltListCreate(&options) != 0 || !AddLong(options, TAG_FILE_FORMAT, KEL_FORMAT_BMP) ||
        !AddLong(options, TAG_OPEN_MODE, openMode) || KelBmpNew2(&instance, options) != 0) {
        std::fprintf(stderr, "fuzz: no instance could be made\n");
        std::abort();
    }
    instance->ownsOptions = 1;  // as KelBmpNew's own list: freed with the instance
    return instance;
}
