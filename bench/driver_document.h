// A document read through the driver's entry table the way a host reads one:
// the option list naming the file, the instance made on it, and its page.
#pragma once

#include <cstdint>
#include <string>

#include "tools/hostkit/loaded_driver.h"

struct DriverDocument {
    KeltList options = nullptr;        // the host's: freed by FreeDriverDocument
    DriverInstance* instance = nullptr;
    PageRecord* page = nullptr;        // null while no page is open
};

// Builds an option list naming path for reading with full sharing and makes
// an instance on it. Returns 0, or the failing status with *failure saying
// which call failed; on failure nothing is left to free.
int32_t MakeDriverDocument(const LoadedDriver& driver, const std::wstring& path,
                           DriverDocument* document, std::string* failure);

// The same for a document to be created at path: FileFormat BMP and an
// OpenMode that creates the file (emptied if it exists) instead of opening it.
int32_t MakeCreatedDocument(const LoadedDriver& driver, const std::wstring& path,
                            DriverDocument* document, std::string* failure);

// KelBmpDocOpen, then KelBmpPageOpen of page 0 for reading, or with
// KELBMP_PAGE_WRITE for writing (a created document). Returns 0, or the
// failing status with *failure saying which call failed and the document
// closed again.
int32_t OpenDocumentAndPage(const LoadedDriver& driver, DriverDocument* document,
                            std::string* failure, uint32_t pageMode = KELBMP_PAGE_READ);

// KelBmpPageClose and KelBmpDocClose; their results are not looked at.
void CloseDocumentAndPage(const LoadedDriver& driver, DriverDocument* document);

// Frees the instance, then the option list.
void FreeDriverDocument(const LoadedDriver& driver, DriverDocument* document);
