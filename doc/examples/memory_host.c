/* memory_host.c: a host in C99 that keeps its BMP documents in memory with
 * kelramn.dll, the library that serves the driver's "mem:" names. It has the
 * driver write a 2 x 2 page of 24-bit colour into the block "mem:page",
 * takes the block's bytes out, puts them into a block of its own,
 * "mem:scan", has the driver read that one, and prints
 *   mem:page: 70 bytes written
 *   mem:scan: width 2 height 2 bytes 16, as written
 * or, when a step is refused, "STEP: NAME (CODE)".
 *
 * Usage: memory_host   Exit status: 0, or 1 when a step was refused.
 */
#include <stdio.h>
#include <string.h>

#include "kelbmp.h"
#include "kelbmp_taglib.h"
#include "kelramn.h"

/* Two rows of two blue-green-red pixels, each row padded to 8 bytes, the
 * bottom row first, as a BMP file stores them. */
static const unsigned char kRows[16] = {
    0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0, /* bottom: red, green */
    0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0, 0, /* top: blue, white */
};

/* The entry-table slots this host calls, each cast to its type. */
typedef struct Driver {
    KelBmpNew2Proc newInstance;
    KelBmpFreeProc freeInstance;
    KelBmpErrorProc error;
    KelBmpDocOpenProc docOpen;
    KelBmpDocCloseProc docClose;
    KelBmpPageOpenProc pageOpen;
    KelBmpPageCloseProc pageClose;
    KelBmpPageTagsProc pageTags;
    KelBmpPageReadProc pageRead;
    KelBmpPageWriteProc pageWrite;
} Driver;

/* Prints the refused step with its status's name and code. Returns 1. */
static int Refused(const char* step, int32_t status) {
    const KelBmpStatusInfo* row = KelBmpFindStatus(status);
    printf("%s: %s (%ld)\n", step, row ? row->name : "unknown status", (long)status);
    return 1;
}

/* Adds a LONG tag holding value to list. Returns 0 or the tag library's
 * status. Once added, the tag is the list's: KeltListFree frees it. */
static int32_t AddLongTag(KeltList list, uint32_t number, uint32_t value) {
    KeltTag tag = KeltTagCreate(number, KELT_LONG, 0);
    int32_t status = KeltListAddTag(list, tag); /* refuses a null tag */
    return status != 0 ? status : KeltTagSetValue(tag, value);
}

/* Makes an instance on a new option list naming the ASCII name, opened with
 * openMode. Returns 0 or a status; the caller frees *list whatever the
 * result, after *instance when one was made. */
static int32_t NewInstance(const Driver* driver, const char* name, uint32_t openMode,
                           KeltList* list, DriverInstance** instance) {
    KeltTag tag;
    int32_t status = KeltListCreate(list);
    if (status != 0) return status;
    tag = KeltTagCreate(TAG_FILE_NAME, KELT_ASCII, 0);
    status = KeltListAddTag(*list, tag);
    if (status == 0)
        status = KeltTagSetValues(tag, 0, KELT_ASCII, (uint32_t)strlen(name) + 1, name);
    if (status == 0) status = AddLongTag(*list, TAG_FILE_FORMAT, KEL_FORMAT_BMP);
    if (status == 0) status = AddLongTag(*list, TAG_STREAM_PARAMETER, 0);
    if (status == 0) status = AddLongTag(*list, TAG_BASE_LOCATION, 0);
    if (status == 0) status = AddLongTag(*list, TAG_OPEN_MODE, openMode);
    if (status == 0) status = driver->newInstance(instance, *list);
    return status;
}

/* Writes kRows as a new document name (an existing one is replaced). */
static int WriteDocument(const Driver* driver, const char* name) {
    KeltList options = NULL, tags;
    DriverInstance* instance = NULL;
    PageRecord* page = NULL;
    int32_t status = NewInstance(driver, name, KEL_OPEN_ALLOW_CREATE | KEL_OPEN_NO_OPEN,
                                 &options, &instance);
    int result = 0;
    if (status != 0) {
        result = Refused("KelBmpNew2", status);
    } else if ((status = driver->docOpen(instance)) != 0) { /* creates it */
        result = Refused("KelBmpDocOpen", status);
    } else {
        if ((status = driver->pageOpen(instance, &page, 0, KELBMP_PAGE_WRITE)) != 0) {
            result = Refused("KelBmpPageOpen", status);
        } else {
            /* The page comes with empty tags; the host sets what it writes. */
            tags = driver->pageTags(page);
            KeltTagSetValue(KeltListFindTag(tags, TAG_IMAGE_WIDTH), 2);
            KeltTagSetValue(KeltListFindTag(tags, TAG_IMAGE_LENGTH), 2);
            KeltTagSetValue(KeltListFindTag(tags, TAG_BITS_PER_SAMPLE), 8);
            KeltTagSetValue(KeltListFindTag(tags, TAG_SAMPLES_PER_PIXEL), 3);
            KeltTagSetValue(KeltListFindTag(tags, TAG_PHOTOMETRIC), KEL_PHOTOMETRIC_BGR);
            KeltTagSetValue(KeltListFindTag(tags, TAG_COMPRESSION), KEL_COMPRESSION_NONE);
            if (driver->pageWrite(page, kRows, sizeof kRows) != (int32_t)sizeof kRows)
                result = Refused("KelBmpPageWrite", driver->error(instance));
            /* Closing the page writes the final file size. */
            if ((status = driver->pageClose(page)) != 0 && result == 0)
                result = Refused("KelBmpPageClose", status);
        }
        driver->docClose(instance);
    }
    if (instance) driver->freeInstance(instance);
    KeltListFree(options);
    return result;
}

/* Reads the document name and checks that its pixel bytes are kRows. */
static int ReadDocument(const Driver* driver, const char* name) {
    static unsigned char pixels[4096];
    KeltList options = NULL, tags;
    DriverInstance* instance = NULL;
    PageRecord* page = NULL;
    uint32_t width = 0, height = 0;
    int32_t status = NewInstance(driver, name, 0, &options, &instance), got;
    int result = 0, same;
    if (status != 0) {
        result = Refused("KelBmpNew2", status);
    } else if ((status = driver->docOpen(instance)) != 0) {
        result = Refused("KelBmpDocOpen", status);
    } else {
        if ((status = driver->pageOpen(instance, &page, 0, KELBMP_PAGE_READ)) != 0) {
            result = Refused("KelBmpPageOpen", status);
        } else {
            tags = driver->pageTags(page);
            KeltTagGetValue(KeltListFindTag(tags, TAG_IMAGE_WIDTH), &width);
            KeltTagGetValue(KeltListFindTag(tags, TAG_IMAGE_LENGTH), &height);
            got = driver->pageRead(page, pixels, sizeof pixels);
            if (got < 0) {
                result = Refused("KelBmpPageRead", driver->error(instance));
            } else {
                same = got == (int32_t)sizeof kRows && memcmp(pixels, kRows, sizeof kRows) == 0;
                printf("%s: width %lu height %lu bytes %ld, %s\n", name, (unsigned long)width,
                       (unsigned long)height, (long)got, same ? "as written" : "NOT as written");
                result = same ? 0 : 1;
            }
            driver->pageClose(page);
        }
        driver->docClose(instance);
    }
    if (instance) driver->freeInstance(instance);
    KeltListFree(options);
    return result;
}

int main(void) {
    static unsigned char file[4096];
    KelBmpEntry slots[KELBMP_SLOT_COUNT];
    uint32_t version = 0, size = 0, copied = 0;
    Driver driver;
    int32_t status;
    int result;

    KelIFSetupEx(&version, slots, KELBMP_SLOT_COUNT);
    if (version != KELBMP_DRIVER_VERSION) {
        printf("KelIFSetupEx: driver version %lu\n", (unsigned long)version);
        return 1;
    }
    driver.newInstance = (KelBmpNew2Proc)slots[KELBMP_SLOT_NEW2];
    driver.freeInstance = (KelBmpFreeProc)slots[KELBMP_SLOT_FREE];
    driver.error = (KelBmpErrorProc)slots[KELBMP_SLOT_ERROR];
    driver.docOpen = (KelBmpDocOpenProc)slots[KELBMP_SLOT_DOC_OPEN];
    driver.docClose = (KelBmpDocCloseProc)slots[KELBMP_SLOT_DOC_CLOSE];
    driver.pageOpen = (KelBmpPageOpenProc)slots[KELBMP_SLOT_PAGE_OPEN];
    driver.pageClose = (KelBmpPageCloseProc)slots[KELBMP_SLOT_PAGE_CLOSE];
    driver.pageTags = (KelBmpPageTagsProc)slots[KELBMP_SLOT_PAGE_TAGS];
    driver.pageRead = (KelBmpPageReadProc)slots[KELBMP_SLOT_PAGE_READ];
    driver.pageWrite = (KelBmpPageWriteProc)slots[KELBMP_SLOT_PAGE_WRITE];

    /* The driver makes the block "mem:page"; the host takes its bytes out. */
    if ((result = WriteDocument(&driver, "mem:page")) != 0) return result;
    if ((status = KelRamGetBlockSize(L"mem:page", &size)) != 0)
        return Refused("KelRamGetBlockSize", status);
    if (size > sizeof file) size = sizeof file;
    if ((status = KelRamCopyBlock(L"mem:page", 0, file, size, &copied)) != 0)
        return Refused("KelRamCopyBlock", status);
    printf("mem:page: %lu bytes written\n", (unsigned long)copied);

    /* The host makes the block "mem:scan"; the driver reads it. */
    if ((status = KelRamPutBlock(L"mem:scan", file, copied)) != 0)
        return Refused("KelRamPutBlock", status);
    result = ReadDocument(&driver, "mem:scan");

    /* Blocks live until removed; no stream may be open on them then. */
    KelRamRemoveBlock(L"mem:page");
    KelRamRemoveBlock(L"mem:scan");
    return result;
}
