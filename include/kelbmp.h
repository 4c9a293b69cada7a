// KELBMP, the BMP file-format driver: what a host compiles against.
//
// A host loads KELBMP.dll, calls KelIFSetupEx (or KelIFSetup) for the entry
// table, creates an instance, names a document in the instance's option tags
// (kelbmp_tags.h), opens the document and its one page, and exchanges the
// page as tags of the host's tag library with the pixel bytes passed raw.
// Every operation is __stdcall with 32-bit arguments and, unless its comment
// says otherwise, returns 0 or a negative status (kelbmp_status.h).
//
// Calling order. KelIFSetupEx; KelBmpNew2 (or KelBmpNew); KelBmpSetIOFnsW,
// only for a table of the host's own; KelBmpDocOpen; KelBmpPageOpen,
// KelBmpPageTags, KelBmpPageRead or KelBmpPageWrite, KelBmpPageClose;
// KelBmpDocClose; then another KelBmpDocOpen on the same instance, or
// KelBmpFree. KelBmpError, KelBmpDocTags, the page count and check, the
// catalogue calls and KelBmpGetName may be called at any time. Each
// operation below says which misuse it refuses. A null instance, page or
// address where one is needed is refused with ERR_INVALID_ARGUMENT, or -1,
// a null list or 0 where the result is no status, recorded nowhere when
// there is no instance to record it in. A pointer used after the call that
// ends its life (a page after its close, an instance after KelBmpFree,
// either after a second close) is the host's fault and is not detected.
//
// Statuses. A failure of a document or page operation is recorded in the
// instance, and KelBmpError gives the last one recorded; each operation
// names the statuses it returns without recording them. No success clears
// the record. KelBmpPageRead and KelBmpPageWrite return -1 on failure, with
// the reason recorded.
//
// Threads. The driver takes no locks. An instance, its option list, its
// document, its pages and their tags belong to one thread at a time;
// different instances, each with lists of its own, may work on different
// threads at once. KelIFSetup, KelIFSetupEx, KelBmpGetName and the three
// catalogue calls may run on any thread at any time, their first calls in
// the process included: the few process-wide words they fill on first use
// are written with the same values by whichever thread comes first.
#pragma once

#include <stddef.h>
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

// One entry of the table: the host casts it to the slot's type below. As
// void (*)(void) is for GCC, this type is the one a function address may be
// cast from and to without -Wcast-function-type's warning: cast the result
// of GetProcAddress to KelBmpEntry first, then to the operation's type.
typedef void(KELBMP_CALL* KelBmpEntry)(void);

// The bytes KelBmpGetName may write, its NUL included.
#define KELBMP_NAME_SIZE ((uint32_t)256)

// Open flags of KelBmpPageOpen: the low three bits are the mode, 0 to read
// and any other value to write.
#define KELBMP_PAGE_READ ((uint32_t)0)
#define KELBMP_PAGE_WRITE ((uint32_t)1)

KELBMP_EXTERN_C_BEGIN

// Function types of the 26 operations, in slot order, each with its contract.

// ---- Instances ----

// KelBmpNew: creates an instance with an option list of its own, holding
// FileName (ASCII, no value) and OpenMode 2; the host adds FileFormat,
// StreamParameter and BaseLocation to the list KelBmpDocTags returns (the
// driver stores the format code in FileFormat only when the list held that
// tag when the instance was created, so it never does for this list).
// *instance receives the instance. Returns 0, the tag library's status or
// ERR_NO_MEMORY; on failure nothing is stored. KelBmpFree frees the list.
typedef int32_t(KELBMP_CALL* KelBmpNewProc)(DriverInstance** instance);
// KelBmpNew2: creates an instance on the host's option list, which stays the
// host's: the driver reads and writes its tags and never frees it, and the
// host keeps it alive until the instance is freed. *instance receives the
// instance. Returns 0 or ERR_NO_MEMORY; on failure nothing is stored.
typedef int32_t(KELBMP_CALL* KelBmpNew2Proc)(DriverInstance** instance, KeltList options);
// KelBmpFree: closes the document as KelBmpDocClose does (pages opened for
// reading are released), frees the option list when the instance made it,
// and frees the instance. A page opened for writing that was never closed
// is not finished, only released. Returns 0, also for a null instance. The
// instance and its pages are gone afterwards.
typedef int32_t(KELBMP_CALL* KelBmpFreeProc)(DriverInstance* instance);
// KelBmpError: the status of the last failure recorded in the instance, or
// 0 before the first. Not a status of its own; never fails.
typedef int32_t(KELBMP_CALL* KelBmpErrorProc)(DriverInstance* instance);

// ---- The document ----

// KelBmpDocOpen: opens the stream the option tags name for reading and reads
// its headers, or creates it for writing when it cannot be opened and
// OpenMode allows (kelbmp_tags.h: KEL_OPEN_ALLOW_CREATE, KEL_OPEN_NO_OPEN),
// through the instance's I/O table. After a BMP is opened, FileFormat holds
// KEL_FORMAT_BMP if the list held that tag when the instance was created.
// Returns 0; ERR_BAD_FORMAT without touching or recording anything when
// UnsupportedOpenOption is nonzero; otherwise a recorded status, after
// which no document is open: ERR_TAG_MISSING (one of the five tags is not
// in the list), ERR_NOT_AVAILABLE (a UTF-16 FileName and a tag library
// without KeltTagUnicodeGetCount), ERR_NO_MEMORY or the tag library's
// status; ERR_CANNOT_OPEN (KEL_OPEN_NO_OPEN without KEL_OPEN_ALLOW_CREATE);
// ERR_BAD_FORMAT (creating with a FileFormat other than KEL_FORMAT_BMP);
// the table's open or create status (the built-in table: ERR_CANNOT_OPEN
// for every failed open of a local file, ERR_CREATE_FAILED for a create it
// cannot make, and see kelbmp_iofns.h); ERR_SEEK_FAILED when the stream's
// length cannot be measured; or the header reader's ERR_SHORT_READ,
// ERR_BAD_FORMAT (not a BMP, an offset or header past the end, more than
// 256 colours), ERR_SEEK_FAILED, ERR_BMP_BIT_DEPTH (a bit count other than
// 1, 4, 8, 24 and 32, the JPEG and PNG forms among them) or
// ERR_BMP_COLOR_FORMAT (a 1-bit page whose two colours are not black and
// white); a negative width is ERR_BAD_FORMAT too. A call while a document
// is open on the instance is refused with a recorded ERR_TOO_MANY_OPEN, and
// that document stays open as it was: close it first.
typedef int32_t(KELBMP_CALL* KelBmpDocOpenProc)(DriverInstance* instance);
// KelBmpDocClose: releases every page opened for reading that is still open
// (their pointers are gone afterwards) and closes the stream; the table's
// result is not looked at. Close a page opened for writing first: the
// document does not finish it, and a later write or close of that page is
// refused (KelBmpFree releases it). With no document open it does nothing.
// Returns 0.
typedef int32_t(KELBMP_CALL* KelBmpDocCloseProc)(DriverInstance* instance);
// KelBmpDocTags: the instance's option list (the host's, or the one
// KelBmpNew made). A handle, not a status; never fails.
typedef KeltList(KELBMP_CALL* KelBmpDocTagsProc)(DriverInstance* instance);
// KelBmpDocPageCount: 1, except for a document created for writing whose
// page has not been closed yet: 0. Not a status. An instance with no
// document answers as its last document left it (1 for a new instance).
typedef int32_t(KELBMP_CALL* KelBmpDocPageCountProc)(DriverInstance* instance);
// KelBmpDocPageCheck: stores 1 in *word unless word is null, and returns
// what KelBmpDocPageCount returns; the page number is not looked at.
typedef int32_t(KELBMP_CALL* KelBmpDocPageCheckProc)(DriverInstance* instance, int32_t page,
                                                      int32_t* word);  // 1 or 0
// KelBmpDocPageMove, KelBmpDocPageDelete: the toolkit's requests to move or
// delete pages of a many-page document. A BMP document has one page, so both
// return 0 at once, reading none of their arguments and changing nothing;
// give 0 for the words after the instance.
typedef int32_t(KELBMP_CALL* KelBmpDocPageMoveProc)(DriverInstance* instance, uint32_t from,
                                                     uint32_t to, uint32_t flags);
typedef int32_t(KELBMP_CALL* KelBmpDocPageDeleteProc)(DriverInstance* instance, uint32_t page,
                                                       uint32_t flags);

// ---- The page ----

// KelBmpPageOpen: opens the document's one page; pageNumber 0 and 1 both
// name it. openFlags: KELBMP_PAGE_READ, or KELBMP_PAGE_WRITE on a document
// KelBmpDocOpen created. *page receives the page, valid until KelBmpPageClose
// (a page opened for reading also until KelBmpDocClose or KelBmpFree).
// Reading: the page's tags describe it (KelBmpPageTags) and the document's
// read position moves to the first pixel byte. Pages opened for reading on
// one document at once share that one read position: each open moves it
// back to the first pixel byte, and each KelBmpPageRead, on either page,
// goes on from where the last one stopped.
// Writing: the page's tags are the empty tags the host fills (its
// PhotometricInterpretation 0), and the file is written from its first byte.
// Once a written page is closed, the next page open, in either mode, reads
// the new file's headers back, and the document is one opened for reading.
// Returns 0; ERR_BAD_PAGE_NUMBER for a page number above 1 and
// ERR_NO_SUCH_PAGE for reading a created document whose page is not
// finished, neither recorded; otherwise a recorded status: ERR_INVALID_HANDLE
// (no document is open), ERR_NO_MEMORY, ERR_SEEK_FAILED, the tag library's
// status, or the header reader's status when a written page is read back;
// while that read-back fails, every page open tries it again and fails.
typedef int32_t(KELBMP_CALL* KelBmpPageOpenProc)(DriverInstance* instance, PageRecord** page,
                                                  int32_t pageNumber, uint32_t openFlags);
// KelBmpPageReset: for a page opened for writing, the next KelBmpPageWrite
// stores its bytes from the first pixel byte again; the headers stay, and
// the file's length never shrinks, so the close writes the largest length
// reached. For a page opened for reading it does nothing: the read position
// stays. Returns 0.
typedef int32_t(KELBMP_CALL* KelBmpPageResetProc)(PageRecord* page);
// KelBmpPageClose: releases a page opened for reading, with its tags, and
// returns 0. A page opened for writing is finished first: the file header
// gets the file's final size, the document counts one page, and the page is
// released. It stays open, with a recorded status, so that the host can hand
// bytes over or close it again: ERR_BAD_FORMAT while no pixel byte follows
// the headers (such a file no reader reads), ERR_INVALID_HANDLE once its
// document is closed, or the status of writing the file header. Beyond that
// the close does not count the pixel bytes: a page given fewer bytes than
// its rows need is closed with 0 and its file holds a truncated page.
typedef int32_t(KELBMP_CALL* KelBmpPageCloseProc)(PageRecord* page);
// KelBmpPageTags: the page's tag list, the page's own until it is closed:
// read it (and, for a page opened for writing, set its tags' values), never
// free it. A handle, not a status.
typedef KeltList(KELBMP_CALL* KelBmpPageTagsProc)(PageRecord* page);
// KelBmpPageRead: copies the next bytes of the document, from the read
// position on, into buffer, up to count: the pixel data exactly as the file
// stores it, and whatever follows it to the end of the stream. Returns the
// number copied (fewer than count only at the end of the stream), or -1
// with ERR_END_OF_PAGE (the read position is at the end), ERR_SEEK_FAILED
// or ERR_SHORT_READ (the stream gave fewer bytes than it has) recorded. A
// whole page and a truncated one both end with ERR_END_OF_PAGE: only the
// count of bytes delivered tells them apart.
typedef int32_t(KELBMP_CALL* KelBmpPageReadProc)(PageRecord* page, void* buffer, uint32_t count);
// KelBmpPageWrite: for a page opened for writing, stores count bytes at the
// page's write position and moves it on. The first call that succeeds
// writes the file header, a 40-byte info header and the colour table from
// the page's tags first. Returns count, or -1 with the reason recorded:
// while the headers are written, the tag library's status or a positioning
// status (the headers are written again on the next call); ERR_WRITE_FAILED
// when a write fails or the bytes would take the file to 2 GiB or more (the
// write position stays, so the same bytes can be handed over again);
// ERR_SEEK_FAILED. Refused before any stream call: a page opened for
// reading (ERR_INVALID_ARGUMENT), a page whose document was closed
// (ERR_INVALID_HANDLE), and, at the first write, tags that make no BMP
// readers take (ERR_BAD_FORMAT): an ImageWidth of 2^31 or more, a bit count
// other than 1, 4, 8, 16, 24 and 32, a palette whose entries the bit count
// does not address (BitsPerSample 4 with two samples),
// KEL_COMPRESSION_RLE at a bit count other than 4 and 8; a palette page
// whose ColorMap holds fewer than 3 x 2^BitsPerSample values fails with the
// tag library's status. The driver's own description of a 32-bit page
// (8 bits, 4 samples, KEL_PHOTOMETRIC_BGRX) writes a 32-bit page.
typedef int32_t(KELBMP_CALL* KelBmpPageWriteProc)(PageRecord* page, const void* bytes,
                                                   uint32_t count);
// KelBmpPageGetData: copies count values of tag, from index first on, into
// buffer in fieldType, as KeltTagGetValues does. For a tag whose flag word
// has KELT_FLAG_FILE_DATA (the page's own tags never have it) the tag's
// value is a file offset instead, and count bytes of the document from that
// offset plus first are copied, which moves the read position that
// KelBmpPageRead goes on from. Returns 0, the tag library's status (not
// recorded), or a recorded ERR_SEEK_FAILED or ERR_SHORT_READ.
typedef int32_t(KELBMP_CALL* KelBmpPageGetDataProc)(PageRecord* page, KeltTag tag, uint32_t first,
                                                     uint32_t fieldType, uint32_t count,
                                                     void* buffer);

// ---- The format catalogue ----
//
// No instance: these may be called at any time, and record nothing. The
// three catalogue calls first check the version of the loaded keltiffn.dll
// (51.180 or newer); when it is older they show a warning box, which blocks
// the calling thread until the user closes it, and then fail. Entries are
// numbered from 0: one per sub-format and compression, 10 for BMP. The
// arguments are handed to the tag library's catalogue unchanged; what the
// kit's tag library makes of them is said here.

// KelBmpGetName: copies the driver's display name in the host's language
// ("Windows & OS/2 Bitmap Format (*.BMP)", 37 bytes in English), with its
// NUL, into buffer, which must hold KELBMP_NAME_SIZE bytes; a longer
// translation is cut to KELBMP_NAME_SIZE - 1 bytes. No version check.
// Returns 0.
typedef int32_t(KELBMP_CALL* KelBmpGetNameProc)(char* buffer);
// KelBmpGetFormatCount: stores the number of catalogue entries in *count.
// reserved1 and reserved2 are words of the tag library's catalogue that
// must be 0 (the kit's refuses others with ERR_INVALID_ARGUMENT). Returns 0
// or the tag library's status (ERR_INVALID_ARGUMENT for a null count). After
// a failed version check it returns 0 with *count 0: test the count.
typedef int32_t(KELBMP_CALL* KelBmpGetFormatCountProc)(uint32_t reserved1, uint32_t reserved2,
                                                        uint16_t* count);
// KelBmpGetFormatName: names catalogue entry `entry` in `name`, a buffer of
// `size` bytes, with its NUL ("Windows Bitmap (*.BMP) - 8 bit Palette -
// RLE"), and, unless null, fills *choice with the entry's choice and
// *presets with its presets: the tag values that describe a page of the
// entry's sub-format and compression (at most KEL_PRESET_ENTRIES).
// Returns 0; ERR_HOST_VERSION after a failed version check; or the tag
// library's status: ERR_INVALID_ARGUMENT for an entry out of range, a null
// name or a size of 0, ERR_TAG_VALUE when the name and its NUL do not fit
// (nothing is written then).
typedef int32_t(KELBMP_CALL* KelBmpGetFormatNameProc)(uint32_t entry, char* name, uint32_t size,
                                                       KelFormatChoice* choice,
                                                       KelTagPresetList* presets);
// KelBmpGetFormatNameW: as KelBmpGetFormatName with the name in UTF-16:
// `size` counts the buffer's 16-bit units, not bytes. Also ERR_NOT_AVAILABLE
// when the loaded keltiffn.dll has no GetFormatNameProcExW.
typedef int32_t(KELBMP_CALL* KelBmpGetFormatNameWProc)(uint32_t entry, wchar_t* name,
                                                        uint32_t size, KelFormatChoice* choice,
                                                        KelTagPresetList* presets);

// ---- The I/O function table (kelbmp_iofns.h) ----

// KelBmpSetIOFns, KelBmpSetIOFnsW (one function under two names): copies all
// 52 bytes of *table into the instance, narrow or wide as its version word
// says, unchecked; later changes to *table have no effect. Set it after the
// instance is created and before KelBmpDocOpen (or between KelBmpDocClose
// and the next open): a stream is only ever handed back to the table that
// opened it, and a table set while a document is open would receive the
// handle of a stream it never opened. Every slot the driver calls must be
// filled (kelbmp_iofns.h). Returns 0.
typedef int32_t(KELBMP_CALL* KelBmpSetIOFnsProc)(DriverInstance* instance, const KelIOFns* table);
// KelBmpGetIOFns: fills *table with the built-in narrow table (version 3)
// while the instance holds the built-in wide one, else with the instance's
// table as it is. Returns 0.
typedef int32_t(KELBMP_CALL* KelBmpGetIOFnsProc)(DriverInstance* instance, KelIOFns* table);
// KelBmpGetIOFnsW: fills *table with the instance's table as it is: the
// built-in wide table (version 4) of a new instance. Returns 0.
typedef int32_t(KELBMP_CALL* KelBmpGetIOFnsWProc)(DriverInstance* instance, KelIOFns* table);
typedef int32_t(KELBMP_CALL* KelBmpSetIOFnsWProc)(DriverInstance* instance, const KelIOFns* table);

// ---- Set-up ----

// KelIFSetup: stores the addresses of slots 0 to 22 in table, which must
// have room for 23 entries, and KELBMP_DRIVER_VERSION in *version. Returns 0.
// KelIFSetupEx: the same, then slots 23 to 25 as far as slotCount reaches;
// the table must have room for 23 entries whatever slotCount says, and
// nothing past slot 25 is written. Either may be called at any time, again
// and on any thread; neither needs an instance.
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
