// Fuzz target: the read and the copy of a page with one I/O call failing.
// The input's first two bytes choose the call (1 to 1024, counted over
// reads, writes and positionings), its third byte whether it fails with an
// error or short and whether it falls in the reading or in the writing; the
// rest is the document. A failure while reading must end in a status; one
// while writing must let the host hand the same bytes (or the close) over
// again, after which the document reads back as the same picture.

#include "fuzz_instance.h"
#include "memory_stream.h"
#include "page_roundtrip.h"

namespace {

constexpr size_t kChoiceBytes = 3;

void ReadWithFault(DriverInstance* reader) {
    if (KelBmpDocOpen(reader) != 0) return;
    PageRecord* page = nullptr;
    if (KelBmpPageOpen(reader, &page, 0, KELBMP_PAGE_READ) == 0) {
        GetEveryTagValue(page);
        PagePicture picture;
        ReadPagePicture(page, &picture);
        KelBmpPageClose(page);
    }
    KelBmpDocClose(reader);
}

void CopyWithFault(DriverInstance* reader, uint32_t call, MemoryFault fault) {
    PagePicture first;
    int32_t status = 0;
    if (!ReadStagedPicture(reader, &first, &status)) return;
    DriverInstance* writer = NewFuzzInstance(kFuzzOpenForCreating);
    MemoryStreamFailCall(call, fault);
    const std::vector<uint8_t> written = WritePicture(writer, first);
    KelBmpFree(writer);
    MemoryStreamFailCall(0, fault);
    CheckReadBack(first, written, reader);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kChoiceBytes) return 0;
    const uint32_t call = (data[0] | data[1] << 8) % 1024 + 1;
    const MemoryFault fault = (data[2] & 1) ? MemoryFault::kShort : MemoryFault::kError;
    const bool whileWriting = (data[2] & 2) != 0;
    MemoryStreamStage(data + kChoiceBytes, size - kChoiceBytes);
    DriverInstance* reader = NewFuzzInstance(kFuzzOpenForReading);
    if (whileWriting) {
        CopyWithFault(reader, call, fault);
    } else {
        MemoryStreamFailCall(call, fault);
        ReadWithFault(reader);
    }
    KelBmpFree(reader);
    if (MemoryStreamsOpen() != 0) FailRun("a stream was left open");
    MemoryStreamReset();
    return 0;
}
