// Fuzz target: arbitrary bytes as a document, read as a host reads it:
// document open, page open, the page tags and every value of them, the page
// read to its end, rewound, read once more, closed. Every refusal must be a
// status; nothing may read or write out of bounds, leak or leave a stream open.

#include <cstdio>
#include <cstdlib>

#include "fuzz_instance.h"
#include "memory_stream.h"
#include "page_picture.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "read_page_fuzz: %s\n", what);
    std::abort();
}

void ReadDocument(DriverInstance* instance) {
    if (KelBmpDocOpen(instance) != 0) return;
    PageRecord* page = nullptr;
    if (KelBmpPageOpen(instance, &page, 0, KELBMP_PAGE_READ) != 0) return;
    GetEveryTagValue(page);
    PagePicture picture;
    const int32_t status = ReadPagePicture(page, &picture);
    // Rewinding moves only the write position: the page stays read to its end.
    KelBmpPageReset(page);
    uint8_t byte = 0;
    if (status == 0 && KelBmpPageRead(page, &byte, 1) != -1) Fail("a page read on past its end");
    KelBmpPageClose(page);
    KelBmpDocClose(instance);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryStreamStage(data, size);
    DriverInstance* instance = NewFuzzInstance(kFuzzOpenForReading);
    ReadDocument(instance);
    KelBmpFree(instance);
    if (MemoryStreamsOpen() != 0) Fail("a stream was left open");
    MemoryStreamReset();
    return 0;
}
