// Documents the driver reads from standard input or writes to standard
// output: bmptool moves their bytes between the stream and a block of the
// memory-stream library kelramn.dll (the one the driver loads too), and the
// driver reaches the block by its "mem:" name. Every other name reaches the
// driver as it is.
#pragma once

#include <string>

#include "tools/bmptool/page_reader.h"
#include "tools/bmptool/page_writer.h"

// The blocks; one of each is enough, since a call reads at most one
// standard input and writes at most one standard output.
inline constexpr wchar_t kStandardInputBlock[] = L"mem:bmptool/standard input";
inline constexpr wchar_t kStandardOutputBlock[] = L"mem:bmptool/standard output";

// ReadPage of name; for standard input, of its bytes put into
// kStandardInputBlock first, the block removed again after. Beside
// ReadPage's failures: step "standard input" with ERR_READ_FAILED when it
// cannot be read or held in memory, step "KelRamPutBlock" with that call's
// status.
PageReading ReadNamedPage(const LoadedDriver& driver, const std::string& name);

// ReadPageTo of name, standard input as ReadNamedPage reads it (whole, into
// its block: a stream cannot be positioned, and the driver positions).
PageReading ReadNamedPageTo(const LoadedDriver& driver, const std::string& name,
                            const PageSink& sink);

// WritePage as name; for standard output, into kStandardOutputBlock, whose
// bytes are copied to standard output once the page is closed, and the
// block removed after. Beside WritePage's failures: step "KelRamGetBlockSize"
// or "KelRamCopyBlock" with that call's status, step "standard output" with
// ERR_WRITE_FAILED.
// Nothing reaches standard output unless the page was written whole.
PageWriting WriteNamedPage(const LoadedDriver& driver, const std::string& name,
                           const PageToWrite& page);
