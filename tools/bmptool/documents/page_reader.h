// One page of a document read through the driver, the way the toolkit's
// host drives KELBMP: the option list a host builds, an instance handed the
// run's I/O table, the document and its page 0 opened, the page's tags, and
// then its bytes, which a command pulls a read at a time or a row at a time.
// The reader owns all of it: its destructor closes the page and the
// document and frees the instance and the list, however the reading ended
// (at the page's end, at a refusal or a failed output, or by an exception).
// Memory stays one read (64 KiB) and, for rows longer than what a read
// delivers, one row.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/bmptool/documents/document_access.h"
#include "tools/hostkit/tag_dump.h"

struct PageReading {
    int32_t status = 0;  // 0, or the status of the operation that failed
    const char* failedStep = "";  // that operation's name, e.g. "KelBmpDocOpen"
    int32_t pageCount = 0;
    std::vector<TagEntry> tags;  // the page's tags, in list order
    uint64_t dataLength = 0;     // bytes delivered so far
    std::string heldCause;       // for a document whose bytes bmptool holds (standard
                                 // input) and the driver refused: what they say, or ""
    std::string pageCause;       // for a page the driver refuses by design, what its
                                 // header says of it (documents/refused_page.h), or ""
};

struct PageReader {
    DriverDocument document;     // closed after the page: members go after the destructor
    std::wstring name;           // the document's name as the driver was handed it
    PageRecord* page = nullptr;
    PageReading reading;
    bool ended = false;          // the page's end came, or a read failed
    std::vector<uint8_t> chunk;  // the last read's bytes, chunkFill of them
    size_t chunkFill = 0;
    size_t chunkAt = 0;          // the first of them not pulled yet
    std::vector<uint8_t> row;    // a row gathered across reads

    PageReader() = default;
    PageReader(const PageReader&) = delete;
    PageReader& operator=(const PageReader&) = delete;
    ~PageReader();
};

// Opens name (an ASCII FileName when it is pure ASCII, else a UTF-16 one,
// combined with access.base when there is one) for reading through
// access's table, and takes page 0's tags into reader.reading.tags. False
// when a step failed, reader.reading saying which: the status KelBmpNew2,
// KelBmpSetIOFnsW, KelBmpDocOpen or KelBmpPageOpen returned,
// ERR_NO_SUCH_PAGE when the document counts no page, or ERR_NO_MEMORY when
// the option list could not be built. reader must be new.
bool OpenPage(const DocumentAccess& access, const std::wstring& name, PageReader& reader);

// The next bytes the driver delivers: what is left of one KelBmpPageRead
// call's (at most 64 KiB). Empty at the page's end (ERR_END_OF_PAGE, which
// leaves reading.status 0) and after a failure: the error KelBmpPageRead
// recorded, or ERR_READ_FAILED for a read of 0 bytes or of more than asked,
// which ends no page.
std::span<const uint8_t> PullBytes(PageReader& reader);

// The next row of rowBytes bytes, whole: where it lies in a read's bytes,
// or gathered across reads. Null at the page's end or after a failure, as
// for PullBytes; the bytes of a last row that the page cuts short are
// dropped (reading.dataLength counts them).
const uint8_t* PullRow(PageReader& reader, uint64_t rowBytes);

// Pulls and drops what is left of the page, such as the bytes past its last
// row; false when the reading failed (reading.status says how).
bool ReadToEnd(PageReader& reader);
