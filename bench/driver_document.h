// A document read through the driver's entry table the way a host reads one:
// the option list naming the file, the instance made on it, and its page.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/host_driver.h"

struct DriverDocument {
    KeltList options = nullptr;        // the host's: freed by FreeDriverDocument
    DriverInstance* instance = nullptr;
    PageRecord* page = nullptr;        // null while no page is open
};

// Builds an option list naming ansiPath for reading with full sharing and
// makes an instance on it. Returns 0, or the failing status with *failure
// saying which call failed; on failure nothing is left to free.
int32_t MakeDriverDocument(const HostDriver& driver, const std::string& ansiPath,
                           DriverDocument* document, std::string* failure);

// The same for a document to be created at ansiPath: FileFormat BMP and an
// OpenMode that creates the file (emptied if it exists) instead of opening it.
int32_t MakeCreatedDocument(const HostDriver& driver, const std::string& ansiPath,
                            DriverDocument* document, std::string* failure);

// KelBmpDocOpen, then KelBmpPageOpen of page 0 for reading. Returns 0, or
// the failing status with *failure saying which call failed and the document
// closed again.
int32_t OpenDocumentAndPage(const HostDriver& driver, DriverDocument* document,
                            std::string* failure);

// KelBmpPageClose and KelBmpDocClose; their results are not looked at.
void CloseDocumentAndPage(const HostDriver& driver, DriverDocument* document);

// Frees the instance, then the option list.
void FreeDriverDocument(const HostDriver& driver, DriverDocument* document);

// "call returned status NAME (meaning)", for a failure message.
std::string DescribeStatus(const char* call, int32_t status);
