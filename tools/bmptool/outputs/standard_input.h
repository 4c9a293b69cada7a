// Standard input as a document the driver reads. A standard input of up to
// kHeldInput bytes is moved into a block of the memory-stream library
// kelramn.dll (the one the driver loads too), which the driver reaches by
// its "mem:" name; a longer one goes to a spool file in the temporary
// folder. So memory stays bounded whatever the page's size. (Documents for
// standard output are the output's, output.h.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The block of standard input; one is enough, since a call reads at most
// one standard input.
inline constexpr wchar_t kStandardInputBlock[] = L"mem:bmptool/standard input";
inline constexpr uint64_t kHeldInput = uint64_t{1} << 20;

// Where standard input's bytes were put. Owns the block or the spool file:
// its destructor removes it.
struct HeldInput {
    int32_t status = 0;           // 0, or why it could not be held
    const char* failedStep = "";  // "standard input" or "KelRamPutBlock"
    std::wstring document;        // the name the driver opens
    bool spooled = false;         // document is a spool file, not the block
    uint8_t first[2] = {};        // its first bytes, firstCount of them
    size_t firstCount = 0;

    HeldInput() = default;
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;
    ~HeldInput();
};

// Reads standard input into held (new): into memory while it fits
// kHeldInput, then into kStandardInputBlock, else on into a spool file. A
// failure's status is ERR_READ_FAILED at step "standard input" when it
// cannot be read or spooled, or KelRamPutBlock's status.
void HoldStandardInput(HeldInput& held);
