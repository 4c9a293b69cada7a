// Opening the single page of a document, for reading or for writing.

#include "bmp/driver_instance.h"
#include "bmp/header_reader.h"
#include "bmp/instance_stream.h"
#include "bmp/page.h"
#include "bmp/page_exports.h"
#include "bmp/page_tags.h"
#include "hostlib/kelt.h"
#include "io/memory.h"

namespace {

// Frees a page that failed to open and records the status. Returns it.
int32_t FailOpen(DriverInstance* instance, PageRecord* page, int32_t status) {
    ReleasePage(page);
    return RecordError(instance, status);
}

// The read side: tags from the image description, the stream at the first
// pixel byte, and KELT_FLAG_CLEARED_ON_READ cleared on every tag.
int32_t OpenForReadingPage(DriverInstance* instance, PageRecord* page) {
    const int32_t listStatus = KeltListCreate(&page->tags);
    if (listStatus != 0) return FailOpen(instance, page, listStatus);
    const int32_t status = BuildReadPageTags(instance, page);
    if (status < 0) {
        ReleasePage(page);
        return status;  // recorded by the builder
    }
    page->dataStart = static_cast<int32_t>(instance->dataOffset);
    page->writePosition = page->dataStart;
    if (SeekStream(instance, page->dataStart, 0) != page->dataStart)
        return FailOpen(instance, page, ERR_SEEK_FAILED);
    for (int32_t i = KeltListGetCount(page->tags) - 1; i >= 0; --i) {
        KeltTag tag = KeltListGetTag(page->tags, static_cast<uint32_t>(i));
        uint32_t flags = 0;
        KeltTagGetFlags(tag, &flags);
        KeltTagSetFlags(tag, flags & ~uint32_t{KELT_FLAG_CLEARED_ON_READ});
    }
    return 0;
}

// The write side: empty tags for the host, and the stream bookkeeping of an
// empty file; the file is written from scratch whatever it held. The page is
// kept in the instance's list of written pages until it is released.
int32_t OpenForWritingPage(DriverInstance* instance, PageRecord* page) {
    const int32_t status = BuildWritePageTags(page);
    if (status < 0) return FailOpen(instance, page, status);
    InsertPage(&instance->writePages, page);
    page->writePosition = 0;
    page->dataStart = 0;
    instance->position = 0;
    instance->length = 0;
    instance->dataOffset = 0;
    instance->headersWritten = 0;
    ImageDescription* image = instance->description;
    image->kind = KIND_NONE;
    image->width = 0;
    image->height = 0;
    image->compression = 1;
    image->bitCount = 4;
    image->sampleCount = 1;
    image->colourCount = 256;
    return 0;
}

}  // namespace

// Opens page 0 or 1 (the same single page). Returns 0 and stores the page,
// or ERR_INVALID_ARGUMENT for a null instance, ERR_BAD_PAGE_NUMBER, or
// ERR_NO_SUCH_PAGE for reading a created document whose page is not
// finished (none of them recorded), or a recorded
// ERR_INVALID_ARGUMENT (a null page address), ERR_INVALID_HANDLE (no
// document is open), ERR_NO_MEMORY, ERR_SEEK_FAILED, ERR_TAG_VALUE, the
// header reader's status or the tag library's status. The headers of a
// finished written page are read back first; while they cannot be read,
// every page open fails with the reader's status again, since nothing may
// describe a file whose headers were not read.
extern "C" int32_t KELBMP_CALL KelBmpPageOpen(DriverInstance* instance, PageRecord** pageOut,
                                              int32_t pageNumber, uint32_t openFlags) {
    if (!instance) return ERR_INVALID_ARGUMENT;
    if (!pageOut) return RecordError(instance, ERR_INVALID_ARGUMENT);
    if (pageNumber > 1) return ERR_BAD_PAGE_NUMBER;
    const bool readMode = (openFlags & kPageModeMask) == KELBMP_PAGE_READ;
    // A created document has no page to read until its written page is
    // finished: the description is the writer's, not the file's.
    if (readMode && instance->writeMode && !instance->pageWritten) return ERR_NO_SUCH_PAGE;
    // Without an open document there is no stream to read or write.
    if (instance->stream < 0) return RecordError(instance, ERR_INVALID_HANDLE);
    if (instance->writeMode && instance->pageWritten) {
        // The page just written becomes a page to read: its headers are read
        // back. The document counts as one opened for reading only once they
        // have been.
        SeekStream(instance, 0, 0);
        const int32_t status = ReadBmpHeaders(instance);
        if (status != 0) return RecordError(instance, status);
        instance->writeMode = 0;
    }

    PageRecord* page = NewRecord<PageRecord>();
    if (!page) return RecordError(instance, ERR_NO_MEMORY);
    MakeEmptyPageList(&page->link);
    page->instance = instance;
    page->document = instance->closedDocuments;
    page->description = instance->description;
    page->tags = nullptr;

    const int32_t status =
        readMode ? OpenForReadingPage(instance, page) : OpenForWritingPage(instance, page);
    if (status != 0) return status;
    page->openFlags = openFlags;
    *pageOut = page;
    return 0;
}
