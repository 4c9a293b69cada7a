// The table and base of a run's documents.
#include "tools/bmptool/documents/document_access.h"

#include "tools/kelbufio/kelbufio.h"

DocumentAccess AccessThrough(const LoadedDriver& driver, const std::wstring& base) {
    DocumentAccess access;
    access.driver = &driver;
    const KelIOFns builtIn = driver.BuiltInWide();
    KelBufIOMakeTable(&builtIn, &access.table);
    access.base = base;
    return access;
}

int32_t UseDocumentTable(const DocumentAccess& access, DriverInstance* instance) {
    return access.driver->SetIOFnsW()(instance, &access.table);
}
