// Standard input as a document: read in pieces into memory for kelramn's
// block, or on to a spool file once it outgrows kHeldInput.
#include "tools/bmptool/outputs/standard_input.h"

#include <io.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "kelbmp_status.h"
#include "standins/kelramn/kelramn.h"
#include "tools/bmptool/documents/failure_cause.h"
#include "tools/bmptool/outputs/spool_file.h"
#include "tools/bmptool/outputs/standard_names.h"
#include "tools/hostkit/text_conversion.h"

namespace {

constexpr size_t kPiece = 1 << 20;

// Where standard input went: its block, or the spool file named.
struct HeldInput {
    int32_t status = 0;
    const char* failedStep = "";
    std::wstring document;
    bool spooled = false;
    uint8_t first[2] = {};  // its first bytes, firstCount of them
    size_t firstCount = 0;
};

// Standard input into memory while it fits kHeldInput, else into a spool
// file: the bytes read so far, then the rest.
HeldInput HoldStandardInput() {
    HeldInput held;
    auto fail = [&](const char* step, int32_t status) {
        held.failedStep = step;
        held.status = status;
        return held;
    };
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> piece(kPiece);
    size_t got = 0;
    while (bytes.size() <= kHeldInput &&
           (got = std::fread(piece.data(), 1, piece.size(), stdin)) > 0)
        bytes.insert(bytes.end(), piece.begin(), piece.begin() + got);
    if (std::ferror(stdin)) return fail("standard input", ERR_READ_FAILED);
    held.firstCount = std::min<size_t>(bytes.size(), sizeof held.first);
    std::copy_n(bytes.begin(), held.firstCount, held.first);
    if (bytes.size() > kHeldInput) {
        held.document = NewSpoolName();
        held.spooled = !held.document.empty();
        const HANDLE spool = held.document.empty()
                                 ? INVALID_HANDLE_VALUE
                                 : CreateFileW(held.document.c_str(), GENERIC_WRITE, 0, nullptr,
                                               CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
        const bool copied = spool != INVALID_HANDLE_VALUE &&
                            WriteFileBytes(spool, bytes.data(), bytes.size()) &&
                            CopyStandardInputTo(spool);
        const bool closed = spool != INVALID_HANDLE_VALUE && CloseHandle(spool);
        if (!copied || !closed) return fail("standard input", ERR_READ_FAILED);
        return held;
    }
    held.document = kStandardInputBlock;
    if (int32_t status = KelRamPutBlock(kStandardInputBlock, bytes.data(),
                                        static_cast<uint32_t>(bytes.size())))
        return fail("KelRamPutBlock", status);
    return held;
}

void ReleaseStandardInput(const HeldInput& held) {
    if (held.spooled)
        DeleteFileW(held.document.c_str());
    else if (!held.document.empty())
        KelRamRemoveBlock(kStandardInputBlock);
}

// read(name), for standard input read(where it is held), released after.
template <typename Read>
PageReading ReadNamedWith(const std::string& name, Read read) {
    if (!IsStandardInput(name)) return read(ToUtf16(name));
    const HeldInput held = HoldStandardInput();
    PageReading reading;
    if (held.status == 0) {
        reading = read(held.document);
        // The bytes are bmptool's: a refused format gets the cause a file
        // of them gets.
        if (reading.status == ERR_BAD_FORMAT || reading.status == ERR_SHORT_READ)
            reading.heldCause = ContentCause(held.first, held.firstCount);
    } else {
        reading.failedStep = held.failedStep;
        reading.status = held.status;
    }
    ReleaseStandardInput(held);
    return reading;
}

}  // namespace

PageReading ReadNamedPageTo(const DocumentAccess& access, const std::string& name,
                            const PageSink& sink) {
    return ReadNamedWith(name,
                         [&](const std::wstring& wide) { return ReadPageTo(access, wide, sink); });
}
