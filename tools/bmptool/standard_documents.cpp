// Standard input and output as documents: through kelramn's host calls on
// one side and the driver's "mem:" names on the other. Output is copied out
// in pieces, so that even a large page costs no second copy of its bytes.
#include "tools/bmptool/standard_documents.h"

#include <cstdint>
#include <vector>

#include "host/kelramn/kelramn.h"
#include "kelbmp_status.h"
#include "tools/bmptool/standard_names.h"
#include "tools/bmptool/whole_file.h"
#include "tools/hostkit/text_conversion.h"

namespace {

constexpr uint32_t kCopyPiece = 64 * 1024;

// Puts all of standard input into the block; 0, or the failure in reading.
int32_t PutStandardInput(PageReading& reading) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile("-", bytes)) {
        reading.failedStep = "standard input";
        return reading.status = ERR_READ_FAILED;
    }
    // A vector of a 32-bit process holds less than 2 GiB, so the count fits.
    if (int32_t status = KelRamPutBlock(kStandardInputBlock, bytes.data(),
                                        static_cast<uint32_t>(bytes.size()))) {
        reading.failedStep = "KelRamPutBlock";
        return reading.status = status;
    }
    return 0;
}

// Copies the block to standard output; 0, or the failure in doing so.
int32_t CopyStandardOutput(PageWriting& writing) {
    auto fail = [&](const char* step, int32_t status) {
        writing.failedStep = step;
        return writing.status = status;
    };
    uint32_t size = 0;
    if (int32_t status = KelRamGetBlockSize(kStandardOutputBlock, &size))
        return fail("KelRamGetBlockSize", status);
    std::vector<uint8_t> piece(kCopyPiece);
    for (uint32_t offset = 0; offset < size;) {
        uint32_t copied = 0;
        if (int32_t status =
                KelRamCopyBlock(kStandardOutputBlock, offset, piece.data(), kCopyPiece, &copied))
            return fail("KelRamCopyBlock", status);
        if (copied == 0) return fail("KelRamCopyBlock", ERR_READ_FAILED);  // shorter than it said
        if (!WriteStandardOutput({piece.data(), copied}))
            return fail("standard output", ERR_WRITE_FAILED);
        offset += copied;
    }
    return 0;
}

// read(name), for standard input read(its block) with its bytes put there
// first and the block removed after.
template <typename Read>
PageReading ReadNamedWith(const std::string& name, Read read) {
    if (!IsStandardInput(name)) return read(ToUtf16(name));
    PageReading reading;
    if (PutStandardInput(reading) != 0) return reading;
    reading = read(std::wstring(kStandardInputBlock));
    KelRamRemoveBlock(kStandardInputBlock);
    return reading;
}

}  // namespace

PageReading ReadNamedPage(const LoadedDriver& driver, const std::string& name) {
    return ReadNamedWith(name, [&](const std::wstring& wide) { return ReadPage(driver, wide); });
}

PageReading ReadNamedPageTo(const LoadedDriver& driver, const std::string& name,
                            const PageSink& sink) {
    return ReadNamedWith(name,
                         [&](const std::wstring& wide) { return ReadPageTo(driver, wide, sink); });
}

PageWriting WriteNamedPage(const LoadedDriver& driver, const std::string& name,
                           const PageToWrite& page) {
    if (!IsStandardOutput(name)) return WritePage(driver, ToUtf16(name), page);
    PageWriting writing = WritePage(driver, kStandardOutputBlock, page);
    if (writing.status == 0) CopyStandardOutput(writing);
    // Gone already when the driver removed an unfinished page.
    KelRamRemoveBlock(kStandardOutputBlock);
    return writing;
}
