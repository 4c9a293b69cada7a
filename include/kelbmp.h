// KELBMP, the BMP file-format driver: what a host compiles against.
//
// A host loads KELBMP.dll, calls KelIFSetupEx (or KelIFSetup) for the entry
// table, creates an instance, names a document in the instance's option tags
// (kelbmp_tags.h), opens the document and its one page, and exchanges the
// page as tags of the host's tag library with the pixel bytes passed raw.
// Every operation is __stdcall with 32-bit arguments and, unless its comment
// says otherwise, returns 0 or a negative status (kelbmp_status.h).
#pragma once

#include <stdint.h>

#include "kelbmp_catalogue.h"
#include "kelbmp_common.h"
#include "kelbmp_iofns.h"
#include "kelbmp_status.h"
#include "kelbmp_tags.h"

#define KELBMP_CALL __stdcall

// Opaque to the host.
typedef struct DriverInstance DriverInstance;  // one document at a time, its stream and its pages
typedef struct PageRecord PageRecord;          // the single page of an open document
typedef struct KeltTagRecord* KeltTag;         // a tag of the host's tag library
typedef struct KeltListRecord* KeltList;       // a tag list of the host's tag library

// The value KelIFSetup and KelIFSetupEx store for the host.
#define KELBMP_DRIVER_VERSION ((uint32_t)77)

// Slot order of the driver entry table. Slots below KELBMP_BASIC_SLOTS are
// always written; the rest only by KelIFSetupEx with a large enough count.
typedef enum KelBmpSlot KELBMP_ENUM_BASE(int32_t) {
    KELBMP_SLOT_NEW = 0,
    KELBMP_SLOT_NEW2 = 1,
    KELBMP_SLOT_FREE = 2,
    KELBMP_SLOT_ERROR = 3,
    KELBMP_SLOT_DOC_OPEN = 4,
    KELBMP_SLOT_DOC_CLOSE = 5,
    KELBMP_SLOT_DOC_TAGS = 6,
    KELBMP_SLOT_DOC_PAGE_COUNT = 7,
    KELBMP_SLOT_DOC_PAGE_CHECK = 8,
    KELBMP_SLOT_DOC_PAGE_MOVE = 9,
    KELBMP_SLOT_DOC_PAGE_DELETE = 10,
    KELBMP_SLOT_PAGE_OPEN = 11,
    KELBMP_SLOT_PAGE_RESET = 12,
    KELBMP_SLOT_PAGE_CLOSE = 13,
    KELBMP_SLOT_PAGE_TAGS = 14,
    KELBMP_SLOT_PAGE_READ = 15,
    KELBMP_SLOT_PAGE_WRITE = 16,
    KELBMP_SLOT_PAGE_GET_DATA = 17,
    KELBMP_SLOT_GET_NAME = 18,
    KELBMP_SLOT_SET_IO_FNS = 19,
    KELBMP_SLOT_GET_IO_FNS = 20,
    KELBMP_SLOT_GET_FORMAT_COUNT = 21,
    KELBMP_SLOT_GET_FORMAT_NAME = 22,
    KELBMP_BASIC_SLOTS = 23,
    KELBMP_SLOT_GET_IO_FNS_W = 23,
    KELBMP_SLOT_GET_FORMAT_NAME_W = 24,
    KELBMP_SLOT_SET_IO_FNS_W = 25,
    KELBMP_SLOT_COUNT = 26,
} KelBmpSlot;

// One entry of the table: the host casts it to the slot's type below.
typedef void(KELBMP_CALL* KelBmpEntry)(void);

KELBMP_EXTERN_C_BEGIN

// Function types of the 26 operations, in slot order.
typedef int32_t(KELBMP_CALL* KelBmpNewProc)(DriverInstance** instance);
typedef int32_t(KELBMP_CALL* KelBmpNew2Proc)(DriverInstance** instance, KeltList options);
typedef int32_t(KELBMP_CALL* KelBmpFreeProc)(DriverInstance* instance);
typedef int32_t(KELBMP_CALL* KelBmpErrorProc)(DriverInstance* instance);  // the last recorded failure
typedef int32_t(KELBMP_CALL* KelBmpDocOpenProc)(DriverInstance* instance);
typedef int32_t(KELBMP_CALL* KelBmpDocCloseProc)(DriverInstance* instance);
typedef KeltList(KELBMP_CALL* KelBmpDocTagsProc)(DriverInstance* instance);  // the option list
typedef int32_t(KELBMP_CALL* KelBmpDocPageCountProc)(DriverInstance* instance);  // 0 or 1
typedef int32_t(KELBMP_CALL* KelBmpDocPageCheckProc)(DriverInstance* instance, int32_t page,
                                                      int32_t* word);  // 1 or 0
typedef int32_t(KELBMP_CALL* KelBmpDocPageMoveProc)(DriverInstance* instance, uint32_t, uint32_t,
                                                     uint32_t);
typedef int32_t(KELBMP_CALL* KelBmpDocPageDeleteProc)(DriverInstance* instance, uint32_t, uint32_t);
typedef int32_t(KELBMP_CALL* KelBmpPageOpenProc)(DriverInstance* instance, PageRecord** page,
                                                  int32_t pageNumber, uint32_t openFlags);
typedef int32_t(KELBMP_CALL* KelBmpPageResetProc)(PageRecord* page);
typedef int32_t(KELBMP_CALL* KelBmpPageCloseProc)(PageRecord* page);
typedef KeltList(KELBMP_CALL* KelBmpPageTagsProc)(PageRecord* page);
// Bytes read, or -1 with the reason recorded in the instance.
typedef int32_t(KELBMP_CALL* KelBmpPageReadProc)(PageRecord* page, void* buffer, uint32_t count);
// count, or -1 with the reason recorded in the instance.
typedef int32_t(KELBMP_CALL* KelBmpPageWriteProc)(PageRecord* page, const void* bytes,
                                                   uint32_t count);
typedef int32_t(KELBMP_CALL* KelBmpPageGetDataProc)(PageRecord* page, KeltTag tag, uint32_t first,
                                                     uint32_t fieldType, uint32_t count,
                                                     void* buffer);
typedef int32_t(KELBMP_CALL* KelBmpGetNameProc)(char* buffer);
typedef int32_t(KELBMP_CALL* KelBmpSetIOFnsProc)(DriverInstance* instance, const KelIOFns* table);
typedef int32_t(KELBMP_CALL* KelBmpGetIOFnsProc)(DriverInstance* instance, KelIOFns* table);
typedef int32_t(KELBMP_CALL* KelBmpGetFormatCountProc)(uint32_t first, uint32_t second,
                                                        uint16_t* count);
typedef int32_t(KELBMP_CALL* KelBmpGetFormatNameProc)(uint32_t, uint32_t, uint32_t, uint32_t,
                                                       uint32_t);
typedef int32_t(KELBMP_CALL* KelBmpGetIOFnsWProc)(DriverInstance* instance, KelIOFns* table);
typedef int32_t(KELBMP_CALL* KelBmpGetFormatNameWProc)(uint32_t, uint32_t, uint32_t, uint32_t,
                                                        uint32_t);
typedef int32_t(KELBMP_CALL* KelBmpSetIOFnsWProc)(DriverInstance* instance, const KelIOFns* table);

// The two set-up exports. The table must have room for 23 slots whatever the
// count says; KelIFSetupEx fills slots 23 to 25 as far as the count reaches.
typedef int32_t(KELBMP_CALL* KelIFSetupProc)(uint32_t* version, KelBmpEntry* table);
typedef int32_t(KELBMP_CALL* KelIFSetupExProc)(uint32_t* version, KelBmpEntry* table,
                                                int32_t slotCount);

// The two set-up exports themselves, for a host that links the kit's import
// library (lib/libKELBMP.dll.a, whose symbols are these decorated names)
// instead of looking them up with GetProcAddress.
int32_t KELBMP_CALL KelIFSetup(uint32_t* version, KelBmpEntry* table);
int32_t KELBMP_CALL KelIFSetupEx(uint32_t* version, KelBmpEntry* table, int32_t slotCount);

KELBMP_EXTERN_C_END

// Export names, by slot. The module also exports KelIFSetup (ordinal 2) and
// KelIFSetupEx (ordinal 29).
KELBMP_CONSTANT_TABLE const char* const kKelBmpSlotNames[KELBMP_SLOT_COUNT] = {
    "KelBmpNew",          "KelBmpNew2",        "KelBmpFree",           "KelBmpError",
    "KelBmpDocOpen",      "KelBmpDocClose",    "KelBmpDocTags",        "KelBmpDocPageCount",
    "KelBmpDocPageCheck", "KelBmpDocPageMove", "KelBmpDocPageDelete",  "KelBmpPageOpen",
    "KelBmpPageReset",    "KelBmpPageClose",   "KelBmpPageTags",       "KelBmpPageRead",
    "KelBmpPageWrite",    "KelBmpPageGetData", "KelBmpGetName",        "KelBmpSetIOFns",
    "KelBmpGetIOFns",     "KelBmpGetFormatCount", "KelBmpGetFormatName", "KelBmpGetIOFnsW",
    "KelBmpGetFormatNameW", "KelBmpSetIOFnsW",
};

// Open flags of KelBmpPageOpen: the low three bits are the mode.
#define KELBMP_PAGE_READ ((uint32_t)0)
#define KELBMP_PAGE_WRITE ((uint32_t)1)
