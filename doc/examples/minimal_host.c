/* minimal_host.c: a host in C99 that reads the one page of a BMP document
 * through KELBMP.dll and prints, on standard output,
 *   width W height H bits B samples S bytes N
 * (the page's ImageWidth, ImageLength, BitsPerSample and SamplesPerPixel and
 * the number of pixel bytes the driver delivered), then "truncated: N of M
 * pixel bytes" when an uncompressed page ends before its last row; or, when
 * the driver refuses a step, "STEP: NAME (CODE)".
 *
 * Usage: minimal_host [--ansi] DOCUMENT
 *   DOCUMENT  a Windows path, given in UTF-16 (any name the system can spell)
 *   --ansi    give the name as bytes in the ANSI code page instead
 * Exit status: 0 the page was read whole, 1 a step was refused, 2 a usage
 * error, 3 the page was truncated.
 */
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include <windows.h>
#include <shellapi.h>

#include "kelbmp.h"
#include "kelbmp_taglib.h"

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

/* Adds FileName as UTF-16 text: a text tag flagged KELT_FLAG_UNICODE whose
 * values are the name's 16-bit units, its NUL included, stored as
 * KELT_UNICODE. The driver takes the units as they are. */
static int32_t AddWideName(KeltList list, const wchar_t* name) {
    KeltTag tag = KeltTagCreate(TAG_FILE_NAME, KELT_ASCII, 0);
    int32_t status = KeltListAddTag(list, tag);
    if (status == 0) status = KeltTagSetFlags(tag, KELT_FLAG_UNICODE);
    if (status == 0)
        status = KeltTagSetValues(tag, 0, KELT_UNICODE, (uint32_t)wcslen(name) + 1, name);
    return status;
}

/* Adds FileName as 8-bit text: the name's bytes, its NUL included, which the
 * driver reads in the system's ANSI code page. */
static int32_t AddAnsiName(KeltList list, const char* name) {
    KeltTag tag = KeltTagCreate(TAG_FILE_NAME, KELT_ASCII, 0);
    int32_t status = KeltListAddTag(list, tag);
    if (status == 0)
        status = KeltTagSetValues(tag, 0, KELT_ASCII, (uint32_t)strlen(name) + 1, name);
    return status;
}

/* Fills *list with the option tags that name a BMP document for reading:
 * FileName (wideName in UTF-16, or ansiName when it is not null), FileFormat,
 * StreamParameter, BaseLocation and OpenMode. Returns 0 or the tag library's
 * status; the caller frees *list with KeltListFree whatever the result. */
static int32_t ReadingOptions(const wchar_t* wideName, const char* ansiName, KeltList* list) {
    int32_t status = KeltListCreate(list);
    if (status == 0)
        status = ansiName ? AddAnsiName(*list, ansiName) : AddWideName(*list, wideName);
    if (status == 0) status = AddLongTag(*list, TAG_FILE_FORMAT, KEL_FORMAT_BMP);
    if (status == 0) status = AddLongTag(*list, TAG_STREAM_PARAMETER, 0); /* for a table of the host's */
    if (status == 0) status = AddLongTag(*list, TAG_BASE_LOCATION, 0);    /* no base name */
    if (status == 0) status = AddLongTag(*list, TAG_OPEN_MODE, 0);        /* read, shared with all */
    return status;
}

/* The first value of a page tag, or 0 when the page has no such tag. */
static uint32_t TagValue(KeltList tags, uint32_t number) {
    uint32_t value = 0;
    KeltTag tag = KeltListFindTag(tags, number);
    if (tag) KeltTagGetValue(tag, &value);
    return value;
}

/* Reads the open page to its end and prints what it found. Returns the exit
 * status: 0, 1 (a read failed), or 3 (truncated). */
static int ReadPage(const Driver* driver, DriverInstance* instance, PageRecord* page) {
    static unsigned char buffer[64 * 1024];
    KeltList tags = driver->pageTags(page); /* the page's own list: read it, never free it */
    const uint32_t width = TagValue(tags, TAG_IMAGE_WIDTH);
    const uint32_t height = TagValue(tags, TAG_IMAGE_LENGTH);
    const uint32_t bits = TagValue(tags, TAG_BITS_PER_SAMPLE);
    const uint32_t samples = TagValue(tags, TAG_SAMPLES_PER_PIXEL);
    uint64_t delivered = 0, expected;
    int32_t got, status;

    /* Each call hands over the next bytes of the file, rows as stored. */
    while ((got = driver->pageRead(page, buffer, (uint32_t)sizeof buffer)) > 0)
        delivered += (uint32_t)got;
    /* -1 ends the page: ERR_END_OF_PAGE for every page, whole or not. */
    status = driver->error(instance);
    if (status != ERR_END_OF_PAGE) return Refused("KelBmpPageRead", status);
    printf("width %lu height %lu bits %lu samples %lu bytes %llu\n", (unsigned long)width,
           (unsigned long)height, (unsigned long)bits, (unsigned long)samples,
           (unsigned long long)delivered);

    /* Only the count tells a truncated page: an uncompressed one holds
     * height rows, each its pixels' bits rounded up to a multiple of 4 bytes.
     * Run-length data (KEL_COMPRESSION_RLE) has no fixed length. */
    if (TagValue(tags, TAG_COMPRESSION) != KEL_COMPRESSION_NONE) return 0;
    expected = ((uint64_t)width * bits * samples + 31) / 32 * 4 * height;
    if (delivered >= expected) return 0;
    printf("truncated: %llu of %llu pixel bytes\n", (unsigned long long)delivered,
           (unsigned long long)expected);
    return 3;
}

/* Opens the document and its page, reads it, closes both. */
static int ReadDocument(const Driver* driver, DriverInstance* instance) {
    PageRecord* page = NULL;
    int32_t status = driver->docOpen(instance);
    int result;
    if (status != 0) return Refused("KelBmpDocOpen", status);
    status = driver->pageOpen(instance, &page, 0, KELBMP_PAGE_READ);
    if (status != 0) {
        result = Refused("KelBmpPageOpen", status);
    } else {
        result = ReadPage(driver, instance, page);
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
    int wideCount = 0;
    /* The C runtime's argv holds ANSI text; the system keeps the UTF-16. */
    wchar_t** wideArgs = CommandLineToArgvW(GetCommandLineW(), &wideCount);
    const int ansi = argc == 3 && strcmp(argv[1], "--ansi") == 0;
    int32_t status;
    int result;

    if (!wideArgs || wideCount != argc || (argc != 2 && !ansi)) {
        fprintf(stderr, "usage: minimal_host [--ansi] DOCUMENT\n");
        return 2;
    }
    /* Through the import library; GetProcAddress of "KelIFSetupEx" on the
     * loaded KELBMP.dll gives the same table. */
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

    status = ReadingOptions(wideArgs[argc - 1], ansi ? argv[2] : NULL, &options);
    if (status != 0) {
        result = Refused("option list", status);
    } else if ((status = driver.newInstance(&instance, options)) != 0) {
        result = Refused("KelBmpNew2", status);
    } else {
        result = ReadDocument(&driver, instance);
        driver.freeInstance(instance);
    }
    KeltListFree(options); /* the host's list: the instance only read it */
    LocalFree(wideArgs);
    return result;
}
