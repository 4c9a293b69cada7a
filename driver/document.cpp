// The document of an instance: opening it for reading or creating it for
// writing, closing it, and what the host learns of its single page.

#include "bmp/driver_instance.h"
#include "bmp/header_reader.h"
#include "bmp/instance_stream.h"
#include "bmp/page_list.h"
#include "driver/exports.h"
#include "driver/open_parameters.h"
#include "hostlib/kelt.h"
#include "io/dispatch.h"

// Opens the stream named by the option tags and reads its headers, or, when
// it cannot be opened and the open flags allow it, creates it for writing.
// Returns 0; ERR_INVALID_ARGUMENT for a null instance; ERR_BAD_FORMAT for a
// nonzero UnsupportedOpenOption (nothing is touched or recorded); otherwise
// a recorded status: ERR_TOO_MANY_OPEN while the instance's one document is
// open (it stays as it was: the host closes it first), the creation's, or,
// with the document closed again, ERR_SEEK_FAILED when its length cannot be
// measured or the header reader's.
extern "C" int32_t KELBMP_CALL KelBmpDocOpen(DriverInstance* instance) {
    if (!instance) return ERR_INVALID_ARGUMENT;
    // A second open would drop the first stream unclosed, or, when it may
    // create, start the written document again.
    if (instance->stream >= 0) return RecordError(instance, ERR_TOO_MANY_OPEN);
    KeltTag unsupported = KeltListFindTag(instance->options, TAG_UNSUPPORTED_OPEN_OPTION);
    if (unsupported) {
        uint32_t value = 0;
        if (KeltTagGetValue(unsupported, &value) == 0 && value != 0) return ERR_BAD_FORMAT;
    }

    instance->stream = OpenForReading(&instance->ioTable, instance->options);
    if (instance->stream >= 0) {
        instance->writeMode = 0;
        instance->length = SeekStream(instance, 0, 2);
        SeekStream(instance, 0, 0);
        // A stream whose end cannot be found (a URL the internet library
        // cannot position) would otherwise pass the reader's checks against
        // its length and read as an empty page.
        const int32_t status = instance->length < 0 ? ERR_SEEK_FAILED : ReadBmpHeaders(instance);
        if (status != 0) {
            KelBmpDocClose(instance);
            return RecordError(instance, status);
        }
        if (instance->formatTag) KeltTagSetValue(instance->formatTag, KEL_FORMAT_BMP);
        return 0;
    }

    instance->stream = CreateForWriting(&instance->ioTable, instance->options, instance->stream);
    if (instance->stream < 0) return RecordError(instance, instance->stream);
    instance->writeMode = 1;
    instance->pageWritten = 0;
    return 0;
}

// Releases every read page still open and closes the stream; the table's
// result is not looked at and the stream counts as closed all the same. A
// page opened for writing must have been closed before: one that was not is
// left to its host, whose later calls on it are refused, and to KelBmpFree.
// Returns 0, or ERR_INVALID_ARGUMENT for a null instance.
extern "C" int32_t KELBMP_CALL KelBmpDocClose(DriverInstance* instance) {
    if (!instance) return ERR_INVALID_ARGUMENT;
    ReleaseAllPages(&instance->pages);
    if (instance->stream >= 0) {
        IOFnsClose(&instance->ioTable, instance->stream);
        instance->stream = -1;
        ++instance->closedDocuments;
    }
    return 0;
}

// The document's tag list is the instance's option list; null for a null
// instance.
extern "C" KeltList KELBMP_CALL KelBmpDocTags(DriverInstance* instance) {
    return instance ? instance->options : nullptr;
}

// 1, except for a created document whose page is not finished yet, and for
// a null instance: 0.
extern "C" int32_t KELBMP_CALL KelBmpDocPageCount(DriverInstance* instance) {
    if (!instance) return 0;
    return (instance->writeMode == 0 || instance->pageWritten != 0) ? 1 : 0;
}

// Stores 1 in the word, when given, and answers as KelBmpDocPageCount; the
// page number is not looked at.
extern "C" int32_t KELBMP_CALL KelBmpDocPageCheck(DriverInstance* instance, int32_t,
                                                  int32_t* word) {
    if (word) *word = 1;
    return KelBmpDocPageCount(instance);
}

// A one-page document has nothing to move or delete. Return 0.
extern "C" int32_t KELBMP_CALL KelBmpDocPageMove(DriverInstance*, uint32_t, uint32_t, uint32_t) {
    return 0;
}
extern "C" int32_t KELBMP_CALL KelBmpDocPageDelete(DriverInstance*, uint32_t, uint32_t) {
    return 0;
}
