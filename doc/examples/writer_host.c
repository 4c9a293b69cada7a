/* writer_host.c: a host in C99 that writes pages through KELBMP.dll. It lists
 * the format catalogue, and writes a picture of 5 x 3 pixels as any entry of
 * it, describing the page with the entry's presets: the bit depth, samples,
 * colour kind and compression. For a palette it gives a ColorMap, for "RLE"
 * it encodes the rows itself, and it hands them over bottom row first.
 *
 * Usage: writer_host --list
 *        writer_host [--buffered] ENTRY FILE
 *        writer_host [--buffered] --all FOLDER
 *   --list        print "ENTRY: NAME: bits B samples S photometric P
 *                 compression C" for each catalogue entry
 *   ENTRY FILE    write the picture as catalogue entry ENTRY into FILE (a
 *                 name in the ANSI code page), replacing it, and print
 *                 "FILE: NAME, N pixel bytes"
 *   --all FOLDER  write every entry at once into FOLDER\entry-N.bmp, each on
 *                 a thread of its own with an instance of its own
 *   --buffered    reach the files through the kit's buffered I/O table
 * Exit status: 0, 1 when a step was refused ("STEP: NAME (CODE)"), 2 a usage
 * error.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <windows.h>

#include "kelbmp.h"
#include "kelbmp_taglib.h"
#include "kelbufio.h"

#define WIDTH 5
#define HEIGHT 3
#define MAX_ENTRIES 16
#define ROW_BYTES 1024 /* room for a row in any form the host writes */

/* The entry-table slots this host calls, each cast to its type. */
typedef struct Driver {
    KelBmpNewProc newOwnInstance;
    KelBmpNew2Proc newInstance;
    KelBmpFreeProc freeInstance;
    KelBmpErrorProc error;
    KelBmpDocOpenProc docOpen;
    KelBmpDocCloseProc docClose;
    KelBmpPageOpenProc pageOpen;
    KelBmpPageCloseProc pageClose;
    KelBmpPageTagsProc pageTags;
    KelBmpPageWriteProc pageWrite;
    KelBmpGetFormatCountProc formatCount;
    KelBmpGetFormatNameProc formatName;
    KelBmpGetIOFnsWProc getTable;
    KelBmpSetIOFnsWProc setTable;
} Driver;

/* A catalogue entry: its name and the presets of its page. */
typedef struct Entry {
    char name[128];
    KelTagPresetList presets;
} Entry;

/* One page to write: what to write where, and how it went. */
typedef struct Job {
    const Driver* driver;
    const KelIOFns* table; /* the host's table, or null for the built-in one */
    const Entry* entry;
    char file[MAX_PATH];
    char step[64]; /* the refused step, or empty */
    int32_t status;
    uint32_t bytes; /* pixel bytes handed over */
} Job;

/* Prints the refused step with its status's name and code. Returns 1. */
static int Refused(const char* step, int32_t status) {
    const KelBmpStatusInfo* row = KelBmpFindStatus(status);
    printf("%s: %s (%ld)\n", step, row ? row->name : "unknown status", (long)status);
    return 1;
}

/* The value of a preset, or 0 when the entry has none for tag. */
static uint32_t Preset(const Entry* entry, uint32_t tag) {
    uint32_t i;
    for (i = 0; i < entry->presets.count && i < KEL_PRESET_ENTRIES; ++i)
        if (entry->presets.entries[i].tag == tag) return entry->presets.entries[i].value;
    return 0;
}

/* Reads the catalogue into entries. Returns the number of entries, or -1
 * after printing the refused step. */
static int ReadCatalogue(const Driver* driver, Entry* entries) {
    uint16_t count = 0;
    uint32_t i;
    int32_t status = driver->formatCount(0, 0, &count);
    /* A tag library too old for the driver gives 0 entries and status 0. */
    if (status != 0 || count == 0) {
        Refused("KelBmpGetFormatCount", status != 0 ? status : ERR_HOST_VERSION);
        return -1;
    }
    if (count > MAX_ENTRIES) count = MAX_ENTRIES;
    for (i = 0; i < count; ++i) {
        status = driver->formatName(i, entries[i].name, sizeof entries[i].name, NULL,
                                    &entries[i].presets);
        if (status != 0) {
            Refused("KelBmpGetFormatName", status);
            return -1;
        }
    }
    return count;
}

/* The picture. Depths up to 8 bits hold palette indices: runs of two
 * pixels, a quarter of the palette apart. A 24-bit page holds colours. */
static uint32_t IndexAt(uint32_t x, uint32_t y, uint32_t bits) {
    const uint32_t entries = 1u << bits;
    const uint32_t step = entries >= 4 ? entries / 4 : 1;
    return (x / 2 + y) * step % entries;
}

/* Palette entry i: red, green, blue. */
static void ColourOf(uint32_t i, unsigned char rgb[3]) {
    rgb[0] = (unsigned char)(i * 37 % 256);
    rgb[1] = (unsigned char)(i * 91 % 256);
    rgb[2] = (unsigned char)(255 - i % 256);
}

/* Row y (0 the top) as a BMP file stores it, uncompressed: pixels packed
 * from the high bits of each byte, 24-bit pixels blue, green, red, padded
 * to a multiple of 4 bytes. Returns its length. */
static uint32_t PlainRow(uint32_t y, uint32_t bitCount, unsigned char* row) {
    const uint32_t stride = (WIDTH * bitCount + 31) / 32 * 4;
    uint32_t x;
    memset(row, 0, stride);
    for (x = 0; x < WIDTH; ++x) {
        if (bitCount == 24) {
            row[3 * x] = (unsigned char)(255 - 50 * x); /* blue */
            row[3 * x + 1] = (unsigned char)(120 * y);  /* green */
            row[3 * x + 2] = (unsigned char)(60 * x);   /* red */
        } else {
            const uint32_t bit = x * bitCount;
            row[bit / 8] |= (unsigned char)(IndexAt(x, y, bitCount) << (8 - bitCount - bit % 8));
        }
    }
    return stride;
}

/* Row y run-length encoded as RLE8 (bitCount 8) or RLE4 (4): a count and a
 * value for each run of one index (RLE4: both halves of the value byte
 * hold it), then the end of the line, or of the bitmap after the last row
 * written, which is the top one. Returns its length. */
static uint32_t EncodedRow(uint32_t y, uint32_t bitCount, unsigned char* row) {
    uint32_t length = 0, x = 0;
    while (x < WIDTH) {
        const uint32_t index = IndexAt(x, y, bitCount);
        uint32_t run = 1;
        while (x + run < WIDTH && run < 255 && IndexAt(x + run, y, bitCount) == index) ++run;
        row[length++] = (unsigned char)run;
        row[length++] = (unsigned char)(bitCount == 4 ? (index << 4) | index : index);
        x += run;
    }
    row[length++] = 0;
    row[length++] = y == 0 ? 1 : 0; /* 0 0 ends a line, 0 1 the bitmap */
    return length;
}

/* Sets the page's tags: the size, every preset the page has a tag for
 * (Compression, SamplesPerPixel, BitsPerSample, PhotometricInterpretation;
 * the others are the host toolkit's), 300 dots per inch, and for a palette
 * page the ColorMap: 2^bits red values, then as many green, then blue, each
 * colour byte c as c x 257. Returns 0 or the tag library's status. */
static int32_t Describe(KeltList tags, const Entry* entry) {
    static const uint32_t dpi[2] = {300, 1}; /* RATIONAL: 300/1 */
    const uint32_t bits = Preset(entry, TAG_BITS_PER_SAMPLE);
    int32_t status = KeltTagSetValue(KeltListFindTag(tags, TAG_IMAGE_WIDTH), WIDTH);
    uint32_t i;
    if (status == 0) status = KeltTagSetValue(KeltListFindTag(tags, TAG_IMAGE_LENGTH), HEIGHT);
    for (i = 0; status == 0 && i < entry->presets.count && i < KEL_PRESET_ENTRIES; ++i) {
        KeltTag tag = KeltListFindTag(tags, entry->presets.entries[i].tag);
        if (tag) status = KeltTagSetValue(tag, entry->presets.entries[i].value);
    }
    if (status == 0)
        status = KeltTagSetValues(KeltListFindTag(tags, TAG_X_RESOLUTION), 0, KELT_RATIONAL, 1, dpi);
    if (status == 0)
        status = KeltTagSetValues(KeltListFindTag(tags, TAG_Y_RESOLUTION), 0, KELT_RATIONAL, 1, dpi);
    if (status == 0 && Preset(entry, TAG_PHOTOMETRIC) == KEL_PHOTOMETRIC_PALETTE) {
        const uint32_t entries = 1u << bits;
        uint16_t map[3 * 256];
        unsigned char rgb[3];
        uint32_t c;
        for (i = 0; i < entries; ++i) {
            ColourOf(i, rgb);
            for (c = 0; c < 3; ++c) map[c * entries + i] = (uint16_t)(rgb[c] * 257);
        }
        status = KeltTagSetValues(KeltListFindTag(tags, TAG_COLOR_MAP), 0, KELT_SHORT,
                                  3 * entries, map);
    }
    return status;
}

/* Adds a LONG tag holding value to list. Returns 0 or the tag library's
 * status. Once added, the tag is the list's: KeltListFree frees it. */
static int32_t AddLongTag(KeltList list, uint32_t number, uint32_t value) {
    KeltTag tag = KeltTagCreate(number, KELT_LONG, 0);
    int32_t status = KeltListAddTag(list, tag); /* refuses a null tag */
    return status != 0 ? status : KeltTagSetValue(tag, value);
}

/* Fills *list with the option tags that name file for writing: created, or
 * emptied if it exists. Returns 0 or the tag library's status; the caller
 * frees *list whatever the result. */
static int32_t WritingOptions(const char* file, KeltList* list) {
    KeltTag tag;
    int32_t status = KeltListCreate(list);
    if (status != 0) return status;
    tag = KeltTagCreate(TAG_FILE_NAME, KELT_ASCII, 0);
    status = KeltListAddTag(*list, tag);
    if (status == 0)
        status = KeltTagSetValues(tag, 0, KELT_ASCII, (uint32_t)strlen(file) + 1, file);
    if (status == 0) status = AddLongTag(*list, TAG_FILE_FORMAT, KEL_FORMAT_BMP);
    if (status == 0) status = AddLongTag(*list, TAG_STREAM_PARAMETER, 0);
    if (status == 0) status = AddLongTag(*list, TAG_BASE_LOCATION, 0);
    if (status == 0)
        status = AddLongTag(*list, TAG_OPEN_MODE, KEL_OPEN_ALLOW_CREATE | KEL_OPEN_NO_OPEN);
    return status;
}

/* Notes the refused step in the job. Returns the status. */
static int32_t Note(Job* job, const char* step, int32_t status) {
    if (job->step[0] == '\0') {
        strncpy(job->step, step, sizeof job->step - 1);
        job->status = status;
    }
    return status;
}

/* Hands the rows to the open page, bottom row first, one call a row. */
static void WriteRows(Job* job, DriverInstance* instance, PageRecord* page) {
    const uint32_t bits = Preset(job->entry, TAG_BITS_PER_SAMPLE);
    const uint32_t bitCount = bits * Preset(job->entry, TAG_SAMPLES_PER_PIXEL);
    const int encoded = Preset(job->entry, TAG_COMPRESSION) == KEL_COMPRESSION_RLE;
    unsigned char row[ROW_BYTES];
    uint32_t y, length;
    for (y = HEIGHT; y-- > 0;) {
        length = encoded ? EncodedRow(y, bitCount, row) : PlainRow(y, bitCount, row);
        if (job->driver->pageWrite(page, row, length) != (int32_t)length) {
            Note(job, "KelBmpPageWrite", job->driver->error(instance));
            return;
        }
        job->bytes += length;
    }
}

/* Writes the job's page into its file; the outcome is in the job. Every
 * call works on this job's own instance and lists, so that jobs may run on
 * threads at once. */
static DWORD WINAPI WritePage(LPVOID given) {
    Job* job = (Job*)given;
    const Driver* driver = job->driver;
    KeltList options = NULL;
    DriverInstance* instance = NULL;
    PageRecord* page = NULL;
    int32_t status = WritingOptions(job->file, &options);
    if (status != 0) {
        Note(job, "option list", status);
    } else if ((status = driver->newInstance(&instance, options)) != 0) {
        Note(job, "KelBmpNew2", status);
    } else {
        /* A table of the host's goes in before the document is opened. */
        if (job->table) driver->setTable(instance, job->table);
        if ((status = driver->docOpen(instance)) != 0) { /* creates the file */
            Note(job, "KelBmpDocOpen", status);
        } else {
            if ((status = driver->pageOpen(instance, &page, 0, KELBMP_PAGE_WRITE)) != 0) {
                Note(job, "KelBmpPageOpen", status);
            } else {
                /* The page comes with empty tags; the host sets what it writes. */
                if ((status = Describe(driver->pageTags(page), job->entry)) != 0)
                    Note(job, "page tags", status);
                else
                    WriteRows(job, instance, page);
                /* Closing the page writes the final file size. */
                if ((status = driver->pageClose(page)) != 0) Note(job, "KelBmpPageClose", status);
            }
            driver->docClose(instance);
        }
        driver->freeInstance(instance);
    }
    KeltListFree(options);
    return 0;
}

/* Prints the job's outcome. Returns the exit status: 0 or 1. */
static int Report(const Job* job) {
    if (job->step[0] != '\0') return Refused(job->step, job->status);
    printf("%s: %s, %lu pixel bytes\n", job->file, job->entry->name, (unsigned long)job->bytes);
    return 0;
}

/* The kit's buffered table over the driver's built-in one, which a new
 * instance holds. Returns 0 or a status. */
static int32_t BufferedTable(const Driver* driver, KelIOFns* buffered) {
    DriverInstance* instance = NULL;
    KelIOFns builtIn;
    int32_t status = driver->newOwnInstance(&instance);
    if (status != 0) return status;
    driver->getTable(instance, &builtIn);
    driver->freeInstance(instance);
    return KelBufIOMakeTable(&builtIn, buffered);
}

/* Writes every entry at once into folder, one thread a page. */
static int WriteAll(const Driver* driver, const KelIOFns* table, const Entry* entries, int count,
                    const char* folder) {
    static Job jobs[MAX_ENTRIES];
    HANDLE threads[MAX_ENTRIES];
    int i, started = 0, result = 0;
    for (i = 0; i < count; ++i) {
        memset(&jobs[i], 0, sizeof jobs[i]);
        jobs[i].driver = driver;
        jobs[i].table = table;
        jobs[i].entry = &entries[i];
        snprintf(jobs[i].file, sizeof jobs[i].file, "%s\\entry-%d.bmp", folder, i);
        threads[i] = CreateThread(NULL, 0, WritePage, &jobs[i], 0, NULL);
        if (!threads[i]) break;
        ++started;
    }
    WaitForMultipleObjects((DWORD)started, threads, TRUE, INFINITE);
    for (i = 0; i < started; ++i) CloseHandle(threads[i]);
    if (started < count) return Refused("CreateThread", ERR_NO_MEMORY);
    for (i = 0; i < count; ++i) result |= Report(&jobs[i]);
    return result;
}

int main(int argc, char** argv) {
    static Entry entries[MAX_ENTRIES];
    KelBmpEntry slots[KELBMP_SLOT_COUNT];
    uint32_t version = 0;
    Driver driver;
    KelIOFns buffered;
    const KelIOFns* table = NULL;
    int first = 1, count, i;
    int32_t status;

    KelIFSetupEx(&version, slots, KELBMP_SLOT_COUNT);
    if (version != KELBMP_DRIVER_VERSION) {
        printf("KelIFSetupEx: driver version %lu\n", (unsigned long)version);
        return 1;
    }
    driver.newOwnInstance = (KelBmpNewProc)slots[KELBMP_SLOT_NEW];
    driver.newInstance = (KelBmpNew2Proc)slots[KELBMP_SLOT_NEW2];
    driver.freeInstance = (KelBmpFreeProc)slots[KELBMP_SLOT_FREE];
    driver.error = (KelBmpErrorProc)slots[KELBMP_SLOT_ERROR];
    driver.docOpen = (KelBmpDocOpenProc)slots[KELBMP_SLOT_DOC_OPEN];
    driver.docClose = (KelBmpDocCloseProc)slots[KELBMP_SLOT_DOC_CLOSE];
    driver.pageOpen = (KelBmpPageOpenProc)slots[KELBMP_SLOT_PAGE_OPEN];
    driver.pageClose = (KelBmpPageCloseProc)slots[KELBMP_SLOT_PAGE_CLOSE];
    driver.pageTags = (KelBmpPageTagsProc)slots[KELBMP_SLOT_PAGE_TAGS];
    driver.pageWrite = (KelBmpPageWriteProc)slots[KELBMP_SLOT_PAGE_WRITE];
    driver.formatCount = (KelBmpGetFormatCountProc)slots[KELBMP_SLOT_GET_FORMAT_COUNT];
    driver.formatName = (KelBmpGetFormatNameProc)slots[KELBMP_SLOT_GET_FORMAT_NAME];
    driver.getTable = (KelBmpGetIOFnsWProc)slots[KELBMP_SLOT_GET_IO_FNS_W];
    driver.setTable = (KelBmpSetIOFnsWProc)slots[KELBMP_SLOT_SET_IO_FNS_W];

    if (argc == 2 && strcmp(argv[1], "--list") == 0) {
        if ((count = ReadCatalogue(&driver, entries)) < 0) return 1;
        for (i = 0; i < count; ++i)
            printf("%d: %s: bits %lu samples %lu photometric %lu compression %lu\n", i,
                   entries[i].name, (unsigned long)Preset(&entries[i], TAG_BITS_PER_SAMPLE),
                   (unsigned long)Preset(&entries[i], TAG_SAMPLES_PER_PIXEL),
                   (unsigned long)Preset(&entries[i], TAG_PHOTOMETRIC),
                   (unsigned long)Preset(&entries[i], TAG_COMPRESSION));
        return 0;
    }
    if (argc > 1 && strcmp(argv[1], "--buffered") == 0) {
        if ((status = BufferedTable(&driver, &buffered)) != 0)
            return Refused("buffered table", status);
        table = &buffered;
        first = 2;
    }
    if (argc != first + 2) {
        fprintf(stderr, "usage: writer_host --list | [--buffered] ENTRY FILE | "
                        "[--buffered] --all FOLDER\n");
        return 2;
    }
    if ((count = ReadCatalogue(&driver, entries)) < 0) return 1;
    if (strcmp(argv[first], "--all") == 0)
        return WriteAll(&driver, table, entries, count, argv[first + 1]);
    i = atoi(argv[first]);
    if (i < 0 || i >= count) {
        fprintf(stderr, "writer_host: ENTRY is 0 to %d\n", count - 1);
        return 2;
    }
    {
        static Job job;
        job.driver = &driver;
        job.table = table;
        job.entry = &entries[i];
        snprintf(job.file, sizeof job.file, "%s", argv[first + 1]);
        WritePage(&job);
        return Report(&job);
    }
}
