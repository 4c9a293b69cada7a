// The I/O function table bmptool hands every driver instance: the driver's
// built-in wide table under the kit's buffered one (tools/kelbufio/kelbufio.h),
// so that a small page costs a few system calls rather than hundreds.
#pragma once

#include "tools/hostkit/loaded_driver.h"

// Takes the driver's built-in table once, before any document is opened.
void PrepareDocumentTable(const LoadedDriver& driver);

// Hands instance the table; 0 or the driver's status.
int32_t UseDocumentTable(const LoadedDriver& driver, DriverInstance* instance);

// The table UseDocumentTable hands out, for what is done with a document
// after its instance is gone (removing one that was not finished).
const KelIOFns& DocumentTable();
