// Opening, creating and closing documents through the entry table, with the
// statuses of failures spelled out for the benchmark's report.

#include "bench/driver_document.h"

#include "tools/hostkit/option_list.h"
#include "tools/hostkit/status_text.h"

namespace {

// Builds the option list and the instance with these FileFormat and
// OpenMode values; MakeDriverDocument's contract otherwise.
int32_t MakeDocument(const LoadedDriver& driver, const std::wstring& path, uint32_t fileFormat,
                     uint32_t openMode, DriverDocument* document, std::string* failure) {
    // The options and instance stay in locals until both exist, so a failure leaves *document as
    // the caller passed it.
    KeltList options = OptionList(path, fileFormat, openMode);
    if (!options) {
        *failure = "building the option list failed";
        return ERR_NO_MEMORY;
    }
    DriverInstance* instance = nullptr;
    const int32_t status = driver.New2()(&instance, options);
    if (status != 0) {
        // No DriverDocument holds the list yet, so no later FreeDriverDocument could release it.
        KeltListFree(options);
        *failure = FailedCallText("KelBmpNew2", status);
        return status;
    }
    *document = DriverDocument{options, instance, nullptr};
    return 0;
}

}  // namespace

int32_t MakeDriverDocument(const LoadedDriver& driver, const std::wstring& path,
                           DriverDocument* document, std::string* failure) {
    return MakeDocument(driver, path, 0, kOpenForReading, document, failure);
}

int32_t MakeCreatedDocument(const LoadedDriver& driver, const std::wstring& path,
                            DriverDocument* document, std::string* failure) {
    return MakeDocument(driver, path, KEL_FORMAT_BMP, kOpenForCreating, document, failure);
}

// pageMode reaches only the page open. Whether the document open reads or creates was settled by
// the OpenMode in the instance's option list, so KELBMP_PAGE_WRITE belongs with a document from
// MakeCreatedDocument.
int32_t OpenDocumentAndPage(const LoadedDriver& driver, DriverDocument* document,
                            std::string* failure, uint32_t pageMode) {
    const bool writing = pageMode == KELBMP_PAGE_WRITE;
    int32_t status = driver.DocOpen()(document->instance);
    if (status != 0) {
        *failure = FailedCallText(writing ? "KelBmpDocOpen (create)" : "KelBmpDocOpen", status);
        return status;
    }
    status = driver.PageOpen()(document->instance, &document->page, 0, pageMode);
    if (status != 0) {
        // Whatever the failed call stored is dropped, since CloseDocumentAndPage takes a non-null
        // page as one to close.
        document->page = nullptr;
        // The document did open, so it is closed here; the caller still gets the page open's
        // status, not this call's.
        driver.DocClose()(document->instance);
        *failure = FailedCallText(writing ? "KelBmpPageOpen (write)" : "KelBmpPageOpen", status);
        return status;
    }
    return 0;
}

void CloseDocumentAndPage(const LoadedDriver& driver, DriverDocument* document) {
    if (document->page) driver.PageClose()(document->page);
    // Cleared so that the same instance can go through the next open cycle, as the benchmarks do
    // many times a turn.
    document->page = nullptr;
    driver.DocClose()(document->instance);
}

// Closes neither page nor document, so callers do that first. The reset at the end leaves no
// pointer to what was freed.
void FreeDriverDocument(const LoadedDriver& driver, DriverDocument* document) {
    if (document->instance) driver.Free()(document->instance);
    KeltListFree(document->options);
    *document = DriverDocument{};
}
