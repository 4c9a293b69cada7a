// Reading one named document through the driver: the option list a host
// builds, document and page open, the page's tags and every delivered byte.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/bmptool/tag_dump.h"
#include "tools/hostkit/loaded_driver.h"

struct PageReading {
    int32_t status = 0;  // 0, or the status of the operation that failed
    const char* failedStep = "";  // that operation's name, e.g. "KelBmpDocOpen"
    int32_t pageCount = 0;
    std::vector<TagEntry> tags;  // the page's tags, in list order
    std::vector<uint8_t> data;   // what KelBmpPageRead delivered until ERR_END_OF_PAGE
                                 // (ReadPage only; a sink takes them otherwise)
    uint64_t dataLength = 0;     // bytes delivered
    bool stopped = false;        // the sink stopped the reading before the end
};

// Where a streamed page goes: begin sees the page's tags before any byte
// and take each delivered piece in order; either stops the reading by
// returning false (the sink keeps its own reason).
struct PageSink {
    std::function<bool(const std::vector<TagEntry>& tags)> begin;
    std::function<bool(const uint8_t* bytes, uint32_t count)> take;
};

// ReadPage handing the page to sink instead of keeping its bytes: memory
// stays one read chunk (64 KiB) whatever the page's size.
PageReading ReadPageTo(const LoadedDriver& driver, const std::wstring& name, const PageSink& sink);

// Opens name (an ASCII FileName when it is pure ASCII, else a UTF-16 one)
// for reading, takes page 0's tags and reads its bytes to the end, and closes
// everything again. status is 0 when the page was read to ERR_END_OF_PAGE;
// else it is the failing step's status: what KelBmpNew2, KelBmpDocOpen or
// KelBmpPageOpen returned, ERR_NO_SUCH_PAGE when the document counts no page,
// the error KelBmpPageRead recorded, or ERR_NO_MEMORY when the option list
// could not be built. Tags and data gathered before a failure are kept.
PageReading ReadPage(const LoadedDriver& driver, const std::wstring& name);

// The base that names are combined with for every ReadPage that follows (a
// URL such as "http://host/folder/", given with --base); empty: none, the
// BaseLocation tag stays 0.
void SetDocumentBase(const std::wstring& base);

// True when a base was set: names are then combined with it, and none is
// simply a local file.
bool HasDocumentBase();
