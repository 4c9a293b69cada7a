/* table_host.c: a host in C99 that hands KELBMP.dll an I/O function table of
 * its own, so that the driver reaches the document only through the seven
 * slots below: files of the host's own over Win32 calls, with handles that
 * number the host's open files, and a line printed for each open, create
 * and close. On one instance it writes a page of 3 x 2 pixels of 24-bit
 * colour into FILE with OpenMode KEL_OPEN_ALLOW_CREATE: the open fails, and
 * the driver creates the file with KEL_CREATE_FAIL_IF_EXISTS, which create
 * honours. Then, with the same option tags, the open finds the file and the
 * host reads the page back. It prints
 *   open, mode 0x0: ERR_FILE_NOT_FOUND (-4514)
 *   create, attributes 0x8000: stream 0
 *   written: 24 pixel bytes
 *   close stream 0: 0
 *   open, mode 0x0: stream 0
 *   read back: width 3 height 2 bytes 24, as written
 *   close stream 0: 0
 * or, when a step is refused, "STEP: NAME (CODE)". A FILE that exists
 * already is opened, not created, and left as it is ("FILE: exists").
 *
 * Usage: table_host FILE   (a name in the ANSI code page)
 * Exit status: 0, 1 when a step was refused or FILE exists, 2 a usage error.
 */
#include <stdio.h>
#include <string.h>

#include <windows.h>

#include "kelbmp.h"
#include "kelbmp_taglib.h"

#define MAX_FILES 16

/* Two rows of three blue-green-red pixels, each row padded to 12 bytes, the
 * bottom row first, as a BMP file stores them. */
static const unsigned char kRows[24] = {
    0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0, 0, 0, /* red, green, blue */
    0xFF, 0xFF, 0xFF, 0x80, 0x80, 0x80, 0x00, 0x00, 0x00, 0, 0, 0, /* white, grey, black */
};

/* ---- The host's I/O function table ----
 * Its handles are indices into files: 0 and up, each one an open file,
 * never two alike while both are open. One thread uses it here; a table
 * shared by instances on several threads would guard files with a lock. */

static HANDLE files[MAX_FILES]; /* null: free */

/* The status name of code, for the lines the slots print. */
static const char* StatusName(int32_t code) {
    const KelBmpStatusInfo* row = KelBmpFindStatus(code);
    return row ? row->name : "unknown status";
}

/* A handle for file, or ERR_TOO_MANY_OPEN after closing it. */
static int32_t Keep(HANDLE file) {
    int32_t i;
    for (i = 0; i < MAX_FILES; ++i) {
        if (!files[i]) {
            files[i] = file;
            return i;
        }
    }
    CloseHandle(file);
    return ERR_TOO_MANY_OPEN;
}

/* The file of a handle, or null for one that is not open. */
static HANDLE FileOf(int32_t stream) {
    return stream >= 0 && stream < MAX_FILES ? files[stream] : NULL;
}

/* The status of the failed call, fallback for errors it does not name. */
static int32_t Failure(int32_t fallback) {
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ERR_FILE_NOT_FOUND;
        case ERROR_ACCESS_DENIED: return ERR_ACCESS_DENIED;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return ERR_CREATE_FAILED;
        default: return fallback;
    }
}

/* Prints the outcome of an open or a create. Returns result. */
static int32_t Opened(const char* call, const char* what, uint32_t word, int32_t result) {
    if (result >= 0)
        printf("%s, %s 0x%lx: stream %ld\n", call, what, (unsigned long)word, (long)result);
    else
        printf("%s, %s 0x%lx: %s (%ld)\n", call, what, (unsigned long)word, StatusName(result),
               (long)result);
    return result;
}

/* create: the file open for reading and writing at 0; with attribute
 * KEL_CREATE_FAIL_IF_EXISTS it fails for a name that exists (CREATE_NEW),
 * else it replaces it (CREATE_ALWAYS). The other arguments are the
 * driver's tag values, which this table does not need. */
static int32_t KEL_IO_CALL Create(const void* name, uint32_t second, uint32_t third,
                                  uint32_t fourth, uint32_t attributes) {
    const DWORD disposition = (attributes & KEL_CREATE_FAIL_IF_EXISTS) ? CREATE_NEW : CREATE_ALWAYS;
    const DWORD access = (attributes & 0x0001) ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    HANDLE file = CreateFileW((const wchar_t*)name, access, FILE_SHARE_READ, NULL, disposition,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    (void)second;
    (void)third;
    (void)fourth;
    return Opened("create", "attributes", attributes,
                  file == INVALID_HANDLE_VALUE ? Failure(ERR_CREATE_FAILED) : Keep(file));
}

static int32_t KEL_IO_CALL Delete(const void* name, uint32_t second) {
    (void)second;
    return DeleteFileW((const wchar_t*)name) ? 0 : Failure(ERR_DELETE_FAILED);
}

/* open: an existing file at 0, with the access of the mode's bits 0-1
 * (sharing, bits 4-7, is not served here). A file of 2 GiB or more is
 * refused: positions are signed 32-bit. */
static int32_t KEL_IO_CALL Open(const void* name, uint32_t second, uint32_t third,
                                const void* base, uint32_t mode) {
    static const DWORD kAccess[4] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE,
                                     GENERIC_READ | GENERIC_WRITE};
    LARGE_INTEGER size;
    HANDLE file = CreateFileW((const wchar_t*)name, kAccess[mode & 3], FILE_SHARE_READ, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    int32_t result;
    (void)second;
    (void)third;
    (void)base;
    if (file == INVALID_HANDLE_VALUE) {
        result = Failure(ERR_CANNOT_OPEN);
    } else if (!GetFileSizeEx(file, &size) || size.QuadPart > 0x7FFFFFFF) {
        CloseHandle(file);
        result = ERR_CANNOT_OPEN;
    } else {
        result = Keep(file);
    }
    return Opened("open", "mode", mode, result);
}

static int32_t KEL_IO_CALL Close(int32_t stream) {
    HANDLE file = FileOf(stream);
    int32_t result = ERR_INVALID_HANDLE;
    if (file) {
        result = CloseHandle(file) ? 0 : ERR_CLOSE_FAILED;
        files[stream] = NULL;
    }
    printf("close stream %ld: %ld\n", (long)stream, (long)result);
    return result;
}

/* write: 0 only when every byte was written. */
static int32_t KEL_IO_CALL Write(int32_t stream, const void* bytes, uint32_t count) {
    HANDLE file = FileOf(stream);
    DWORD written = 0;
    if (!file) return ERR_INVALID_HANDLE;
    if (!WriteFile(file, bytes, count, &written, NULL)) return Failure(ERR_WRITE_FAILED);
    return written == count ? 0 : ERR_DISK_FULL;
}

/* read: the bytes placed, fewer than count only at the end of the file. */
static int32_t KEL_IO_CALL Read(int32_t stream, void* buffer, uint32_t count) {
    HANDLE file = FileOf(stream);
    DWORD got = 0;
    if (!file) return ERR_INVALID_HANDLE;
    if (!ReadFile(file, buffer, count, &got, NULL)) return Failure(ERR_READ_FAILED);
    return (int32_t)got;
}

/* seek: the new position from the start; one outside 0 to 2 GiB - 1 is
 * refused and the position stays. */
static int32_t KEL_IO_CALL Seek(int32_t stream, int32_t offset, uint32_t origin) {
    HANDLE file = FileOf(stream);
    LARGE_INTEGER from, target;
    if (!file) return ERR_INVALID_HANDLE;
    from.QuadPart = 0;
    if (origin == 1 && !SetFilePointerEx(file, from, &from, FILE_CURRENT)) return ERR_SEEK_FAILED;
    if (origin == 2 && !GetFileSizeEx(file, &from)) return ERR_SEEK_FAILED;
    if (origin > 2) return ERR_INVALID_ARGUMENT;
    target.QuadPart = from.QuadPart + offset;
    if (target.QuadPart < 0 || target.QuadPart > 0x7FFFFFFF) return ERR_SEEK_FAILED;
    if (!SetFilePointerEx(file, target, NULL, FILE_BEGIN)) return ERR_SEEK_FAILED;
    return (int32_t)target.QuadPart;
}

/* The table, wide: names arrive in UTF-16. Every slot is filled, delete
 * included, though the driver never calls it. */
static KelIOFns HostTable(void) {
    KelIOFns table;
    memset(&table, 0, sizeof table);
    table.version = KEL_IO_WIDE;
    table.create = Create; /* create */
    table.remove = Delete; /* delete */
    table.open = Open;     /* open */
    table.close = Close;   /* close */
    table.write = Write;   /* write */
    table.read = Read;     /* read */
    table.seek = Seek;     /* seek */
    return table;
}

/* ---- The host ---- */

/* The entry-table slots this host calls, each cast to its type. */
typedef struct Driver {
    KelBmpNew2Proc newInstance;
    KelBmpFreeProc freeInstance;
    KelBmpErrorProc error;
    KelBmpSetIOFnsWProc setTable;
    KelBmpDocOpenProc docOpen;
    KelBmpDocCloseProc docClose;
    KelBmpDocPageCountProc pageCount;
    KelBmpPageOpenProc pageOpen;
    KelBmpPageCloseProc pageClose;
    KelBmpPageTagsProc pageTags;
    KelBmpPageReadProc pageRead;
    KelBmpPageWriteProc pageWrite;
} Driver;

/* Prints the refused step with its status's name and code. Returns 1. */
static int Refused(const char* step, int32_t status) {
    printf("%s: %s (%ld)\n", step, StatusName(status), (long)status);
    return 1;
}

/* Adds a LONG tag holding value to list. Returns 0 or the tag library's
 * status. Once added, the tag is the list's: KeltListFree frees it. */
static int32_t AddLongTag(KeltList list, uint32_t number, uint32_t value) {
    KeltTag tag = KeltTagCreate(number, KELT_LONG, 0);
    int32_t status = KeltListAddTag(list, tag); /* refuses a null tag */
    return status != 0 ? status : KeltTagSetValue(tag, value);
}

/* Fills *list with the option tags naming file: opened when it exists,
 * created only when it does not. Returns 0 or the tag library's status;
 * the caller frees *list whatever the result. */
static int32_t Options(const char* file, KeltList* list) {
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
    if (status == 0) status = AddLongTag(*list, TAG_OPEN_MODE, KEL_OPEN_ALLOW_CREATE);
    return status;
}

/* Writes kRows as the page of the document just created. */
static int WritePage(const Driver* driver, DriverInstance* instance) {
    PageRecord* page = NULL;
    KeltList tags;
    int32_t status = driver->pageOpen(instance, &page, 0, KELBMP_PAGE_WRITE);
    int result = 0;
    if (status != 0) return Refused("KelBmpPageOpen", status);
    tags = driver->pageTags(page);
    KeltTagSetValue(KeltListFindTag(tags, TAG_IMAGE_WIDTH), 3);
    KeltTagSetValue(KeltListFindTag(tags, TAG_IMAGE_LENGTH), 2);
    KeltTagSetValue(KeltListFindTag(tags, TAG_BITS_PER_SAMPLE), 8);
    KeltTagSetValue(KeltListFindTag(tags, TAG_SAMPLES_PER_PIXEL), 3);
    KeltTagSetValue(KeltListFindTag(tags, TAG_PHOTOMETRIC), KEL_PHOTOMETRIC_BGR);
    KeltTagSetValue(KeltListFindTag(tags, TAG_COMPRESSION), KEL_COMPRESSION_NONE);
    if (driver->pageWrite(page, kRows, sizeof kRows) != (int32_t)sizeof kRows)
        result = Refused("KelBmpPageWrite", driver->error(instance));
    if ((status = driver->pageClose(page)) != 0 && result == 0)
        result = Refused("KelBmpPageClose", status);
    if (result == 0) printf("written: %lu pixel bytes\n", (unsigned long)sizeof kRows);
    return result;
}

/* Reads the page of the document just opened and checks it is kRows. */
static int ReadPage(const Driver* driver, DriverInstance* instance) {
    unsigned char pixels[64];
    PageRecord* page = NULL;
    KeltList tags;
    uint32_t width = 0, height = 0;
    int32_t status = driver->pageOpen(instance, &page, 0, KELBMP_PAGE_READ), got;
    int same;
    if (status != 0) return Refused("KelBmpPageOpen", status);
    tags = driver->pageTags(page);
    KeltTagGetValue(KeltListFindTag(tags, TAG_IMAGE_WIDTH), &width);
    KeltTagGetValue(KeltListFindTag(tags, TAG_IMAGE_LENGTH), &height);
    got = driver->pageRead(page, pixels, sizeof pixels);
    driver->pageClose(page);
    if (got < 0) return Refused("KelBmpPageRead", driver->error(instance));
    same = got == (int32_t)sizeof kRows && memcmp(pixels, kRows, sizeof kRows) == 0;
    printf("read back: width %lu height %lu bytes %ld, %s\n", (unsigned long)width,
           (unsigned long)height, (long)got, same ? "as written" : "NOT as written");
    return same ? 0 : 1;
}

int main(int argc, char** argv) {
    KelBmpEntry slots[KELBMP_SLOT_COUNT];
    uint32_t version = 0;
    Driver driver;
    const KelIOFns table = HostTable();
    KeltList options = NULL;
    DriverInstance* instance = NULL;
    int32_t status;
    int result;

    if (argc != 2) {
        fprintf(stderr, "usage: table_host FILE\n");
        return 2;
    }
    KelIFSetupEx(&version, slots, KELBMP_SLOT_COUNT);
    if (version != KELBMP_DRIVER_VERSION) return Refused("KelIFSetupEx", ERR_NOT_AVAILABLE);
    driver.newInstance = (KelBmpNew2Proc)slots[KELBMP_SLOT_NEW2];
    driver.freeInstance = (KelBmpFreeProc)slots[KELBMP_SLOT_FREE];
    driver.error = (KelBmpErrorProc)slots[KELBMP_SLOT_ERROR];
    driver.setTable = (KelBmpSetIOFnsWProc)slots[KELBMP_SLOT_SET_IO_FNS_W];
    driver.docOpen = (KelBmpDocOpenProc)slots[KELBMP_SLOT_DOC_OPEN];
    driver.docClose = (KelBmpDocCloseProc)slots[KELBMP_SLOT_DOC_CLOSE];
    driver.pageCount = (KelBmpDocPageCountProc)slots[KELBMP_SLOT_DOC_PAGE_COUNT];
    driver.pageOpen = (KelBmpPageOpenProc)slots[KELBMP_SLOT_PAGE_OPEN];
    driver.pageClose = (KelBmpPageCloseProc)slots[KELBMP_SLOT_PAGE_CLOSE];
    driver.pageTags = (KelBmpPageTagsProc)slots[KELBMP_SLOT_PAGE_TAGS];
    driver.pageRead = (KelBmpPageReadProc)slots[KELBMP_SLOT_PAGE_READ];
    driver.pageWrite = (KelBmpPageWriteProc)slots[KELBMP_SLOT_PAGE_WRITE];

    if ((status = Options(argv[1], &options)) != 0) {
        KeltListFree(options);
        return Refused("option list", status);
    }
    if ((status = driver.newInstance(&instance, options)) != 0) {
        KeltListFree(options);
        return Refused("KelBmpNew2", status);
    }
    /* The table goes in after the instance is made, before any document. */
    driver.setTable(instance, &table);

    if ((status = driver.docOpen(instance)) != 0) {
        result = Refused("KelBmpDocOpen", status);
    } else if (driver.pageCount(instance) != 0) {
        /* Opened, not created: the file was there, and stays as it is. */
        printf("%s: exists\n", argv[1]);
        result = 1;
        driver.docClose(instance);
    } else {
        result = WritePage(&driver, instance);
        driver.docClose(instance);
        /* The same tags now open the file the driver wrote. */
        if (result == 0 && (status = driver.docOpen(instance)) != 0) {
            result = Refused("KelBmpDocOpen", status);
        } else if (result == 0) {
            result = ReadPage(&driver, instance);
            driver.docClose(instance);
        }
    }
    driver.freeInstance(instance);
    KeltListFree(options);
    return result;
}
