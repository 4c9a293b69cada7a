// Fuzz target: a page read from arbitrary bytes is written back through the
// writer with the tags read, as a host copies a page, and the written
// document is read again: it must describe the same picture (page_roundtrip.h
// says what that holds and what it cannot).

#include "fuzz_instance.h"
#include "memory_stream.h"
#include "page_roundtrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryStreamStage(data, size);
    DriverInstance* reader = NewFuzzInstance(kFuzzOpenForReading);
    PagePicture first;
    int32_t status = 0;
    if (ReadStagedPicture(reader, &first, &status)) {
        DriverInstance* writer = NewFuzzInstance(kFuzzOpenForCreating);
        const std::vector<uint8_t> written = WritePicture(writer, first);
        KelBmpFree(writer);
        CheckReadBack(first, written, reader);
    }
    KelBmpFree(reader);
    if (MemoryStreamsOpen() != 0) FailRun("a stream was left open");
    MemoryStreamReset();
    return 0;
}
