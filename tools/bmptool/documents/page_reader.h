// Reading one named document through the driver: the option list a host
// builds, document and page open, the page's tags and every delivered byte.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/bmptool/documents/document_access.h"
#include "tools/hostkit/tag_dump.h"

struct PageReading {
    int32_t status = 0;  // 0, or the status of the operation that failed
    const char* failedStep = "";  // that operation's name, e.g. "KelBmpDocOpen"
    int32_t pageCount = 0;
    std::vector<TagEntry> tags;  // the page's tags, in list order
    uint64_t dataLength = 0;     // bytes delivered
    bool stopped = false;        // the sink stopped the reading before the end
    std::string heldCause;       // for a document whose bytes bmptool holds (standard
                                 // input) and the driver refused: what they say, or ""
};

// Where a streamed page goes: begin sees the page's tags before any byte
// and take each delivered piece in order; either stops the reading by
// returning false (the sink keeps its own reason).
struct PageSink {
    std::function<bool(const std::vector<TagEntry>& tags)> begin;
    std::function<bool(const uint8_t* bytes, uint32_t count)> take;
};

// Opens name (an ASCII FileName when it is pure ASCII, else a UTF-16 one,
// combined with access.base when there is one) for reading, takes page 0's tags and hands them to sink.begin, hands its
// bytes to sink.take up to the end, and closes everything again; memory
// stays one read chunk (64 KiB) whatever the page's size. status is 0 when
// the page was read to ERR_END_OF_PAGE (or the sink stopped it); else it is
// the failing step's status: what KelBmpNew2, KelBmpSetIOFnsW, KelBmpDocOpen
// or KelBmpPageOpen returned, ERR_NO_SUCH_PAGE when the document counts no
// page, the error KelBmpPageRead recorded, or ERR_NO_MEMORY when the option
// list could not be built. Tags gathered before a failure are kept.
PageReading ReadPageTo(const DocumentAccess& access, const std::wstring& name,
                       const PageSink& sink);
