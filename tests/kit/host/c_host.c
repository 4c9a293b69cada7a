/* A minimal host in C99, built against the installed kit: it reads one BMP
 * document through KELBMP.dll the way the toolkit's host does and prints
 *   width W height H bits B samples S bytes N
 * (the page's ImageWidth, ImageLength, BitsPerSample and SamplesPerPixel
 * tags and the number of pixel bytes the driver delivered), or, when a step
 * is refused, "STEP: NAME (CODE)" with the status, on standard output.
 * Exit status 0, 1 for a refused document, 2 for a usage error.
 *
 * Usage: c_host DOCUMENT   (a name as the driver takes it: a Windows path)
 */
#include <stdio.h>
#include <string.h>

#include "kelbmp.h"
#include "kelbmp_taglib.h"

/* The table entries this host calls, cast from the entry table. */
typedef struct Driver {
    KelBmpNew2Proc new2;
    KelBmpFreeProc free;
    KelBmpErrorProc error;
    KelBmpDocOpenProc docOpen;
    KelBmpDocCloseProc docClose;
    KelBmpDocPageCountProc pageCount;
    KelBmpPageOpenProc pageOpen;
    KelBmpPageCloseProc pageClose;
    KelBmpPageTagsProc pageTags;
    KelBmpPageReadProc pageRead;
} Driver;

/* Prints the refused step with its status. Returns 1, the exit status. */
static int Refused(const char* step, int32_t status) {
    const KelBmpStatusInfo* row = KelBmpFindStatus(status);
    printf("%s: %s (%ld)\n", step, row ? row->name : "unknown status", (long)status);
    return 1;
}

/* Adds a tag of number and type with count values to list. Returns 0 or the
 * tag library's status. */
static int32_t AddTag(KeltList list, uint32_t number, uint32_t type, uint32_t count,
                      const void* values) {
    KeltTag tag = KeltTagCreate(number, type, 0);
    int32_t status;
    if (!tag) return ERR_NO_MEMORY;
    status = KeltListAddTag(list, tag); /* the list owns the tag from here, or freed it */
    if (status != 0) return status;
    return KeltTagSetValues(tag, 0, type, count, values);
}

/* The option list naming the document: FileName as ASCII with its NUL, and
 * FileFormat, StreamParameter, BaseLocation and OpenMode (0: read, sharing
 * with everyone). Returns 0 or the tag library's status; the caller frees
 * *list with KeltListFree whatever the result. */
static int32_t OptionList(const char* name, KeltList* list) {
    const uint32_t zero = 0;
    int32_t status = KeltListCreate(list);
    if (status == 0)
        status = AddTag(*list, TAG_FILE_NAME, KELT_ASCII, (uint32_t)strlen(name) + 1, name);
    if (status == 0) status = AddTag(*list, TAG_FILE_FORMAT, KELT_LONG, 1, &zero);
    if (status == 0) status = AddTag(*list, TAG_STREAM_PARAMETER, KELT_LONG, 1, &zero);
    if (status == 0) status = AddTag(*list, TAG_BASE_LOCATION, KELT_LONG, 1, &zero);
    if (status == 0) status = AddTag(*list, TAG_OPEN_MODE, KELT_LONG, 1, &zero);
    return status;
}

/* The first value of a page tag, or 0 when the page has no such tag. */
static uint32_t TagValue(KeltList tags, uint32_t number) {
    uint32_t value = 0;
    KeltTag tag = KeltListFindTag(tags, number);
    if (tag) KeltTagGetValue(tag, &value);
    return value;
}

/* Reads the open page to its end, counting its bytes into *total. Returns
 * 0 at the end of the page, else the status the instance recorded. */
static int32_t ReadToEnd(const Driver* driver, DriverInstance* instance, PageRecord* page,
                         uint64_t* total) {
    static unsigned char buffer[64 * 1024];
    for (;;) {
        const int32_t got = driver->pageRead(page, buffer, (uint32_t)sizeof buffer);
        if (got < 0) {
            const int32_t status = driver->error(instance);
            return status == ERR_END_OF_PAGE ? 0 : status;
        }
        if (got == 0 || (uint32_t)got > sizeof buffer) return ERR_READ_FAILED;
        *total += (uint32_t)got;
    }
}

/* Opens the document and its page, prints the description, closes both. */
static int ReadDocument(const Driver* driver, DriverInstance* instance) {
    PageRecord* page = NULL;
    KeltList tags;
    uint64_t total = 0;
    int32_t status = driver->docOpen(instance);
    int result;
    if (status != 0) return Refused("KelBmpDocOpen", status);
    if (driver->pageCount(instance) < 1) {
        result = Refused("KelBmpDocPageCount", ERR_NO_SUCH_PAGE);
    } else if ((status = driver->pageOpen(instance, &page, 0, KELBMP_PAGE_READ)) != 0) {
        result = Refused("KelBmpPageOpen", status);
    } else {
        tags = driver->pageTags(page); /* the page's own list: read it, never free it */
        status = ReadToEnd(driver, instance, page, &total);
        if (status != 0) {
            result = Refused("KelBmpPageRead", status);
        } else {
            printf("width %lu height %lu bits %lu samples %lu bytes %llu\n",
                   (unsigned long)TagValue(tags, TAG_IMAGE_WIDTH),
                   (unsigned long)TagValue(tags, TAG_IMAGE_LENGTH),
                   (unsigned long)TagValue(tags, TAG_BITS_PER_SAMPLE),
                   (unsigned long)TagValue(tags, TAG_SAMPLES_PER_PIXEL),
                   (unsigned long long)total);
            result = 0;
        }
        driver->pageClose(page);
    }
    driver->docClose(instance);
    return result;
}

int main(int argc, char** argv) {
    KelBmpEntry slots[KELBMP_SLOT_COUNT];
    uint32_t version = 0;
    Driver driver;
    KeltList options = NULL;
    DriverInstance* instance = NULL;
    int32_t status;
    int result;

    if (argc != 2) {
        fprintf(stderr, "usage: c_host DOCUMENT\n");
        return 2;
    }
    /* Through the import library; LoadLibrary and GetProcAddress of
     * "KelIFSetupEx" give the same table. */
    KelIFSetupEx(&version, slots, KELBMP_SLOT_COUNT);
    if (version != KELBMP_DRIVER_VERSION) {
        printf("KelIFSetupEx: driver version %lu\n", (unsigned long)version);
        return 1;
    }
    driver.new2 = (KelBmpNew2Proc)slots[KELBMP_SLOT_NEW2];
    driver.free = (KelBmpFreeProc)slots[KELBMP_SLOT_FREE];
    driver.error = (KelBmpErrorProc)slots[KELBMP_SLOT_ERROR];
    driver.docOpen = (KelBmpDocOpenProc)slots[KELBMP_SLOT_DOC_OPEN];
    driver.docClose = (KelBmpDocCloseProc)slots[KELBMP_SLOT_DOC_CLOSE];
    driver.pageCount = (KelBmpDocPageCountProc)slots[KELBMP_SLOT_DOC_PAGE_COUNT];
    driver.pageOpen = (KelBmpPageOpenProc)slots[KELBMP_SLOT_PAGE_OPEN];
    driver.pageClose = (KelBmpPageCloseProc)slots[KELBMP_SLOT_PAGE_CLOSE];
    driver.pageTags = (KelBmpPageTagsProc)slots[KELBMP_SLOT_PAGE_TAGS];
    driver.pageRead = (KelBmpPageReadProc)slots[KELBMP_SLOT_PAGE_READ];

    status = OptionList(argv[1], &options);
    if (status != 0) {
        result = Refused("option list", status);
    } else if ((status = driver.new2(&instance, options)) != 0) {
        result = Refused("KelBmpNew2", status);
    } else {
        result = ReadDocument(&driver, instance);
        driver.free(instance);
    }
    KeltListFree(options); /* the host's list: the instance only read it */
    return result;
}
