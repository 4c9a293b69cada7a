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
    KelIOFns table{};   // what every instance is handed; also what removes a
                        // document that was not finished, after its instance is gone
    std::wstring base;  // BaseLocation of every document read (--base, e.g.
                        // "http://host/folder/"); empty: none, the tag stays 0
};

// The access through driver, with base: its built-in table taken now.
DocumentAccess AccessThrough(const LoadedDriver& driver, const std::wstring& base);

// A document opened through the driver as a host opens it: an instance made
// from the document's option list, handed the run's table, its document
// opened. The record owns the three: its destructor (or CloseDocument)
// closes the document and frees the instance and the list.
struct DriverDocument {
    const LoadedDriver* driver = nullptr;
    KeltList options = nullptr;
    DriverInstance* instance = nullptr;
    bool open = false;  // KelBmpDocOpen succeeded

    DriverDocument() = default;
    DriverDocument(const DriverDocument&) = delete;
    DriverDocument& operator=(const DriverDocument&) = delete;
    ~DriverDocument();
};

// Opens the document that options (a list OptionList made, or null when it
// could not be made) names into document (new), which owns options from
// then on. Returns 0, or the status of the step that failed with step
// naming it: ERR_NO_MEMORY at "option list" for no list, or what
// KelBmpNew2, KelBmpSetIOFnsW or KelBmpDocOpen returned.
int32_t OpenDocument(const DocumentAccess& access, KeltList options, DriverDocument& document,
                     const char*& step);

// Closes what is open of document, as its destructor does.
void CloseDocument(DriverDocument& document);
