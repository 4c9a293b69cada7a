// Documents the driver reads from standard input. A standard input of up
// to kHeldInput bytes is moved into a block of the memory-stream library
// kelramn.dll (the one the driver loads too), which the driver reaches by
// its "mem:" name; a longer one goes to a spool file in the temporary
// folder. So memory stays bounded whatever the page's size. Every other
// name reaches the driver as it is. (Documents for standard output are the
// output's, output.h.)
#pragma once

#include <cstdint>
#include <string>

#include "tools/bmptool/documents/page_reader.h"

// The block of standard input; one is enough, since a call reads at most
// one standard input.
inline constexpr wchar_t kStandardInputBlock[] = L"mem:bmptool/standard input";
inline constexpr uint64_t kHeldInput = uint64_t{1} << 20;

// ReadPageTo of name; for standard input, of its bytes put into
// kStandardInputBlock or a spool file first (a stream cannot be
// positioned, and the driver positions), removed again after. Beside
// ReadPageTo's failures: step "standard input" with ERR_READ_FAILED when it
// cannot be read or spooled, step "KelRamPutBlock" with that call's status.
PageReading ReadNamedPageTo(const DocumentAccess& access, const std::string& name,
                            const PageSink& sink);
