// Reading a page: its tags, its bytes from the instance's position to the end
// of the stream, and the values of its tags. Rewinding and closing are the
// writer's, since they finish a written page.

#include <algorithm>

#include "bmp/driver_instance.h"
#include "bmp/instance_stream.h"
#include "bmp/page.h"
#include "bmp/page_exports.h"
#include "hostlib/kelt.h"

// The page's tag list; null for a null page.
extern "C" KeltList KELBMP_CALL KelBmpPageTags(PageRecord* page) {
    return page ? page->tags : nullptr;
}

// Hands over the next bytes of the stream: the pixel data as stored, and
// whatever follows it. Returns the count read, or -1 with ERR_INVALID_ARGUMENT
// (a null buffer), ERR_END_OF_PAGE, ERR_SEEK_FAILED (the position is then
// unknown) or ERR_SHORT_READ recorded; -1 with nothing recorded for a null
// page.
extern "C" int32_t KELBMP_CALL KelBmpPageRead(PageRecord* page, void* buffer, uint32_t count) {
    if (!page) return -1;
    DriverInstance* instance = page->instance;
    if (!buffer && count != 0) {
        RecordError(instance, ERR_INVALID_ARGUMENT);
        return -1;
    }
    if (!(instance->position < instance->length)) {
        RecordError(instance, ERR_END_OF_PAGE);
        return -1;
    }
    if (!SeekStreamTo(instance, instance->position)) {
        RecordError(instance, ERR_SEEK_FAILED);
        return -1;
    }
    const uint32_t left =
        static_cast<uint32_t>(instance->length) - static_cast<uint32_t>(instance->position);
    const uint32_t wanted = std::min(count, left);
    if (!ReadFully(instance, buffer, wanted)) {
        RecordError(instance, ERR_SHORT_READ);
        return -1;
    }
    return static_cast<int32_t>(wanted);
}

// Copies count values of a tag from index first, or, for a tag whose value is
// the file offset of its data (flag 8), count bytes from that offset plus
// first. Returns 0, ERR_INVALID_ARGUMENT for a null page or, with a count,
// a null buffer (neither recorded), the tag library's status (not recorded),
// or a recorded ERR_SEEK_FAILED (the position is then unknown) or
// ERR_SHORT_READ.
extern "C" int32_t KELBMP_CALL KelBmpPageGetData(PageRecord* page, KeltTag tag, uint32_t first,
                                                 uint32_t fieldType, uint32_t count,
                                                 void* buffer) {
    if (!page || (!buffer && count != 0)) return ERR_INVALID_ARGUMENT;
    uint32_t flags = 0;
    KeltTagGetFlags(tag, &flags);
    if (!(flags & KELT_FLAG_FILE_DATA)) return KeltTagGetValues(tag, first, fieldType, count, buffer);

    DriverInstance* instance = page->instance;
    uint32_t offset = 0;
    KeltTagGetValue(tag, &offset);
    if (!SeekStreamTo(instance, static_cast<int32_t>(offset + first)))
        return RecordError(instance, ERR_SEEK_FAILED);
    if (!ReadFully(instance, buffer, count)) return RecordError(instance, ERR_SHORT_READ);
    return 0;
}
