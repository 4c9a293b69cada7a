// The table and base of a run's documents, and a document opened through
// them.
#include "tools/bmptool/documents/document_access.h"

#include "kelbmp_status.h"
#include "standins/keltiffn/keltiffn.h"
#include "tools/kelbufio/kelbufio.h"

// Builds the access that a run's documents share, and opens and closes documents through it.
// OpenDocument makes an instance from the option list, hands it the table and opens its document,
// recording each gain in the DriverDocument so that CloseDocument can undo a partial opening. The
// access keeps only a pointer to the driver, which must outlive it.
DocumentAccess AccessThrough(const LoadedDriver& driver, const std::wstring& base) {
    DocumentAccess access;
    access.driver = &driver;
    const KelIOFns builtIn = driver.BuiltInWide();
    KelBufIOMakeTable(&builtIn, &access.table);
    access.base = base;
    return access;
}

DriverDocument::~DriverDocument() { CloseDocument(*this); }

int32_t OpenDocument(const DocumentAccess& access, KeltList options, DriverDocument& document,
                     const char*& step) {
    const LoadedDriver& driver = *access.driver;
    document.driver = &driver;
    // Stored before the first step that can fail, so the list is freed with the document on every
    // path.
    document.options = options;
    step = "option list";
    if (!options) return ERR_NO_MEMORY;
    step = "KelBmpNew2";
    if (int32_t status = driver.New2()(&document.instance, options)) {
        document.instance = nullptr;
        return status;
    }
    step = "KelBmpSetIOFnsW";
    if (int32_t status = driver.SetIOFnsW()(document.instance, &access.table)) return status;
    step = "KelBmpDocOpen";
    if (int32_t status = driver.DocOpen()(document.instance)) return status;
    document.open = true;
    step = "";
    return 0;
}

// Releases in reverse order of opening; the cleared fields make a second call, such as the
// destructor's, do nothing.
void CloseDocument(DriverDocument& document) {
    if (document.open) document.driver->DocClose()(document.instance);
    if (document.instance) document.driver->Free()(document.instance);
    if (document.options) KeltListFree(document.options);
    document.open = false;
    document.instance = nullptr;
    document.options = nullptr;
}
