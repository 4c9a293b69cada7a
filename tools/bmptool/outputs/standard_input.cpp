// Standard input held for the driver: read in pieces into memory for
// kelramn's block, or on to a spool file once it outgrows kHeldInput.
#include "tools/bmptool/outputs/standard_input.h"

#include <io.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "kelbmp_status.h"
#include "standins/kelramn/kelramn.h"
#include "tools/bmptool/outputs/spool_file.h"

namespace {

// Bounds the memory used as well: the loop in HoldStandardInput stops at the first piece that
// takes bytes past kHeldInput, so bytes never holds more than kHeldInput + kPiece, 2 MiB.
constexpr size_t kPiece = 1 << 20;

void Fail(HeldInput& held, const char* step, int32_t status) {
    held.failedStep = step;
    held.status = status;
}

}  // namespace

// An empty document means nothing was stored, so there is nothing to remove.
HeldInput::~HeldInput() {
    if (spooled)
        DeleteFileW(document.c_str());
    else if (!document.empty())
        KelRamRemoveBlock(kStandardInputBlock);
}

void HoldStandardInput(HeldInput& held) {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> piece(kPiece);
    size_t got = 0;
    // An input of exactly 1048576 bytes passes this test once more; that read returns 0 at the end
    // of input, and the bytes still go to the block.
    while (bytes.size() <= kHeldInput &&
           (got = std::fread(piece.data(), 1, piece.size(), stdin)) > 0)
        bytes.insert(bytes.end(), piece.begin(), piece.begin() + got);
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    if (std::ferror(stdin)) return Fail(held, "standard input", ERR_READ_FAILED);
    held.firstCount = std::min<size_t>(bytes.size(), sizeof held.first);
    std::copy_n(bytes.begin(), held.firstCount, held.first);
    if (bytes.size() > kHeldInput) {
        held.document = NewSpoolName();
        // Set before the file is written, so the destructor also deletes a spool file whose
        // copying failed.
        held.spooled = !held.document.empty();
        const HANDLE spool = held.document.empty()
                                 ? INVALID_HANDLE_VALUE
                                 : CreateFileW(held.document.c_str(), GENERIC_WRITE, 0, nullptr,
                                               CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
        // The bytes already taken from stdin must go first, since CopyStandardInputTo can only add
        // what is still unread.
        const bool copied = spool != INVALID_HANDLE_VALUE &&
                            WriteFileBytes(spool, bytes.data(), bytes.size()) &&
                            CopyStandardInputTo(spool);
        // Kept apart from copied so that the handle is closed after a failed copy too.
        const bool closed = spool != INVALID_HANDLE_VALUE && CloseHandle(spool);
        if (!copied || !closed) Fail(held, "standard input", ERR_READ_FAILED);
        return;
    }
    if (int32_t status = KelRamPutBlock(kStandardInputBlock, bytes.data(),
                                        static_cast<uint32_t>(bytes.size())))
        return Fail(held, "KelRamPutBlock", status);
    // Named only once the block exists, so a failed put leaves the destructor nothing to remove.
    held.document = kStandardInputBlock;
}
