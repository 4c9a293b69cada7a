// How one run of bmptool reaches its documents: the driver, the I/O
// function table every instance is handed (the driver's built-in wide table
// under the kit's buffered one, tools/kelbufio/kelbufio.h, so that a small page
// costs a few system calls rather than hundreds), and the base that the
// names read are combined with. main makes it once, before any document is
// opened (commands/run.h).
#pragma once

#include <cstdint>
#include <string>

#include "tools/hostkit/loaded_driver.h"

struct DocumentAccess {
    const LoadedDriver* driver = nullptr;
    KelIOFns table{};   // what UseDocumentTable hands out; also what removes a
                        // document that was not finished, after its instance is gone
    std::wstring base;  // BaseLocation of every document read (--base, e.g.
                        // "http://host/folder/"); empty: none, the tag stays 0
};

// The access through driver, with base: its built-in table taken now.
DocumentAccess AccessThrough(const LoadedDriver& driver, const std::wstring& base);

// Hands instance the table; 0 or the driver's status.
int32_t UseDocumentTable(const DocumentAccess& access, DriverInstance* instance);
