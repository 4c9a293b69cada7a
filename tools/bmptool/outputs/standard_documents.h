// Documents the driver reads from standard input or writes to standard
// output. A standard input of up to kHeldInput bytes is moved into a block
// of the memory-stream library kelramn.dll (the one the driver loads too),
// which the driver reaches by its "mem:" name; a longer one goes to a spool
// file in the temporary folder. A document for standard output is written
// to a spool file and copied out once complete. So memory stays bounded
// whatever the page's size. Every other name reaches the driver as it is.
#pragma once

#include <cstdint>
#include <string>

#include "tools/bmptool/documents/page_reader.h"
#include "tools/bmptool/documents/page_writer.h"

// The block of standard input; one is enough, since a call reads at most
// one standard input.
inline constexpr wchar_t kStandardInputBlock[] = L"mem:bmptool/standard input";
inline constexpr uint64_t kHeldInput = uint64_t{1} << 20;

// ReadPageTo of name; for standard input, of its bytes put into
// kStandardInputBlock or a spool file first (a stream cannot be
// positioned, and the driver positions), removed again after. Beside
// ReadPageTo's failures: step "standard input" with ERR_READ_FAILED when it
// cannot be read or spooled, step "KelRamPutBlock" with that call's status.
PageReading ReadNamedPageTo(const LoadedDriver& driver, const std::string& name,
                            const PageSink& sink);

// The document the driver writes for output name: name itself, or for
// standard output a new spool file; "" when no spool file could be had.
std::wstring OutputDocument(const std::string& name);

// Ends the output of name written as document (OutputDocument's): for
// standard output, the spool file is copied out when written (the page was
// closed whole) and removed either way. False, with writing's step
// "standard output" and ERR_WRITE_FAILED, when copying failed. Nothing
// reaches standard output unless the page was written whole.
bool FinishOutputDocument(const std::string& name, const std::wstring& document, bool written,
                          PageWriting& writing);
