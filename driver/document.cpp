// The document of an instance: closing it and its tag list.

#include "driver/exports.h"
#include "driver/instance.h"
#include "io/dispatch.h"

// Closes the document's stream, if one is open; the table's result is not
// looked at and the stream counts as closed all the same. Returns 0.
extern "C" int32_t KELBMP_CALL KelBmpDocClose(DriverInstance* instance) {
    if (instance->stream >= 0) {
        IOFnsClose(&instance->ioTable, instance->stream);
        instance->stream = -1;
    }
    return 0;
}

// The document's tag list is the instance's option list.
extern "C" KeltList KELBMP_CALL KelBmpDocTags(DriverInstance* instance) {
    return instance->options;
}
