// Opening, creating and closing documents through the entry table, with the
// statuses of failures spelled out for the benchmark's report.

#include "bench/driver_document.h"

#include "host/keltiffn/keltiffn.h"

namespace {

constexpr uint32_t kReadFullSharing = 0;

bool AddLong(KeltList list, uint32_t number, uint32_t value) {
    KeltTag tag = KeltTagCreate(number, KELT_LONG, 0);
    return tag && KeltListAddTag(list, tag) == 0 && KeltTagSetValue(tag, value) == 0;
}

// FileName as ASCII bytes with their NUL.
bool AddFileName(KeltList list, const std::string& ansiPath) {
    KeltTag tag = KeltTagCreate(TAG_FILE_NAME, KELT_ASCII, 0);
    return tag && KeltListAddTag(list, tag) == 0 &&
           KeltTagSetValues(tag, 0, KELT_ASCII, static_cast<uint32_t>(ansiPath.size() + 1),
                            ansiPath.c_str()) == 0;
}

}  // namespace

std::string DescribeStatus(const char* call, int32_t status) {
    std::string text = std::string(call) + " returned " + std::to_string(status);
    if (const KelBmpStatusInfo* info = KelBmpFindStatus(status))
        text += std::string(" ") + info->name + " (" + info->meaning + ")";
    return text;
}

namespace {

// Builds the option list and the instance with these FileFormat and
// OpenMode values; MakeDriverDocument's contract otherwise.
int32_t MakeDocument(const HostDriver& driver, const std::string& ansiPath, uint32_t fileFormat,
                     uint32_t openMode, DriverDocument* document, std::string* failure) {
    KeltList options = nullptr;
    if (KeltListCreate(&options) != 0) {
        *failure = "KeltListCreate failed";
        return ERR_NO_MEMORY;
    }
    if (!AddFileName(options, ansiPath) || !AddLong(options, TAG_FILE_FORMAT, fileFormat) ||
        !AddLong(options, TAG_STREAM_PARAMETER, 0) || !AddLong(options, TAG_BASE_LOCATION, 0) ||
        !AddLong(options, TAG_OPEN_MODE, openMode)) {
        KeltListFree(options);
        *failure = "building the option list failed";
        return ERR_NO_MEMORY;
    }
    DriverInstance* instance = nullptr;
    const int32_t status = driver.New2()(&instance, options);
    if (status != 0) {
        KeltListFree(options);
        *failure = DescribeStatus("KelBmpNew2", status);
        return status;
    }
    *document = DriverDocument{options, instance, nullptr};
    return 0;
}

}  // namespace

int32_t MakeDriverDocument(const HostDriver& driver, const std::string& ansiPath,
                           DriverDocument* document, std::string* failure) {
    return MakeDocument(driver, ansiPath, 0, kReadFullSharing, document, failure);
}

int32_t MakeCreatedDocument(const HostDriver& driver, const std::string& ansiPath,
                            DriverDocument* document, std::string* failure) {
    return MakeDocument(driver, ansiPath, KEL_FORMAT_BMP, KEL_OPEN_ALLOW_CREATE | KEL_OPEN_NO_OPEN,
                        document, failure);
}

int32_t OpenDocumentAndPage(const HostDriver& driver, DriverDocument* document,
                            std::string* failure) {
    int32_t status = driver.At<KelBmpDocOpenProc>(KELBMP_SLOT_DOC_OPEN)(document->instance);
    if (status != 0) {
        *failure = DescribeStatus("KelBmpDocOpen", status);
        return status;
    }
    status = driver.At<KelBmpPageOpenProc>(KELBMP_SLOT_PAGE_OPEN)(document->instance,
                                                                  &document->page, 0,
                                                                  KELBMP_PAGE_READ);
    if (status != 0) {
        document->page = nullptr;
        driver.DocClose()(document->instance);
        *failure = DescribeStatus("KelBmpPageOpen", status);
        return status;
    }
    return 0;
}

void CloseDocumentAndPage(const HostDriver& driver, DriverDocument* document) {
    if (document->page) driver.At<KelBmpPageCloseProc>(KELBMP_SLOT_PAGE_CLOSE)(document->page);
    document->page = nullptr;
    driver.DocClose()(document->instance);
}

void FreeDriverDocument(const HostDriver& driver, DriverDocument* document) {
    if (document->instance) driver.Free()(document->instance);
    KeltListFree(document->options);
    *document = DriverDocument{};
}
