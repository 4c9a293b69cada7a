// The one buffered table of a bmptool run.
#include "tools/bmptool/documents/document_io_table.h"

#include "tools/kelbufio/kelbufio.h"

namespace {

// Holds one buffered I/O table for the whole process: PrepareDocumentTable must fill it before
// UseDocumentTable hands it to an instance, since until then it is all zeros.
KelIOFns documentTable{};

}  // namespace

void PrepareDocumentTable(const LoadedDriver& driver) {
    const KelIOFns builtIn = driver.BuiltInWide();
    KelBufIOMakeTable(&builtIn, &documentTable);
}

int32_t UseDocumentTable(const LoadedDriver& driver, DriverInstance* instance) {
    return driver.SetIOFnsW()(instance, &documentTable);
}

const KelIOFns& DocumentTable() { return documentTable; }
