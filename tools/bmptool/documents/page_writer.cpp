// One document written from option list to closed page, the way the
// toolkit's host drives KELBMP for a new file.
#include "tools/bmptool/documents/page_writer.h"

#include <utility>

#include "standins/keltiffn/keltiffn.h"
#include "tools/bmptool/interruption.h"
#include "tools/hostkit/option_list.h"
#include "tools/hostkit/page_tags.h"

namespace {

constexpr uint64_t kLongestFile = 0x7FFFFFFF;

bool Fail(PageWrite& w, std::string step, int32_t status) {
    w.writing.failedStep = std::move(step);
    w.writing.status = status;
    return false;
}

// Closes what is open of w, page, document and instance, and frees its
// option list; 0 or what KelBmpPageClose returned. Only closing releases a
// written page, finished or not.
int32_t Release(PageWrite& w) {
    int32_t closed = 0;
    if (w.record) closed = w.driver->PageClose()(w.record);
    if (w.docOpen) w.driver->DocClose()(w.instance);
    if (w.instance) w.driver->Free()(w.instance);
    if (w.options) KeltListFree(w.options);
    w.options = nullptr;
    w.instance = nullptr;
    w.record = nullptr;
    w.docOpen = false;
    return closed;
}

}  // namespace

PageWrite::~PageWrite() { Release(*this); }

bool BeginPageWrite(const DocumentAccess& access, const std::wstring& name,
                    const PageToWrite& page, PageWrite& w) {
    const LoadedDriver& driver = *access.driver;
    w.driver = &driver;
    // The file header, an info header and the colour table; an
    // uncompressed page's rows are known now, each padded to 4 bytes.
    w.fileBytes = 14 + 40 + uint64_t{4} * (page.tags.colorMap.size() / 3);
    const uint64_t rowBits = uint64_t{page.tags.width} * page.tags.bitsPerSample * page.tags.samplesPerPixel;
    const uint64_t stride = (rowBits + 31) / 32 * 4;  // below 2^38: no product wraps
    if (page.tags.compression == KEL_COMPRESSION_NONE && stride > 0 &&
        page.tags.height > (kLongestFile - w.fileBytes) / stride)
        return Fail(w, kTooLongStep, ERR_WRITE_FAILED);
    w.options = OptionList(name, KEL_FORMAT_BMP, kOpenForCreating);
    if (!w.options) return Fail(w, "option list", ERR_NO_MEMORY);
    if (int32_t status = driver.New2()(&w.instance, w.options)) {
        w.instance = nullptr;
        return Fail(w, "KelBmpNew2", status);
    }
    if (int32_t status = UseDocumentTable(access, w.instance))
        return Fail(w, "KelBmpSetIOFnsW", status);
    if (int32_t status = driver.DocOpen()(w.instance)) return Fail(w, "KelBmpDocOpen", status);
    w.docOpen = true;
    if (int32_t status = driver.PageOpen()(w.instance, &w.record, 0, KELBMP_PAGE_WRITE)) {
        w.record = nullptr;
        return Fail(w, "KelBmpPageOpen", status);
    }
    uint32_t refused = 0;
    if (int32_t status = SetPageTags(driver.PageTags()(w.record), page.tags, refused))
        return Fail(w, "page tag " + std::to_string(refused), status);
    return true;
}

bool WritePageBytes(PageWrite& w, const uint8_t* bytes, uint32_t count) {
    if (w.writing.status != 0) return false;
    if (Interrupted()) return Fail(w, "KelBmpPageWrite", ERR_WRITE_FAILED);
    w.fileBytes += count;
    if (w.fileBytes > kLongestFile) return Fail(w, kTooLongStep, ERR_WRITE_FAILED);
    if (w.driver->PageWrite()(w.record, bytes, count) != static_cast<int32_t>(count))
        return Fail(w, "KelBmpPageWrite", w.driver->Error()(w.instance));
    return true;
}

PageWriting EndPageWrite(PageWrite& w, bool abandon) {
    if (abandon && w.writing.status == 0) Fail(w, "KelBmpPageWrite", ERR_WRITE_FAILED);
    const int32_t closed = Release(w);
    if (closed != 0 && w.writing.status == 0) Fail(w, "KelBmpPageClose", closed);
    return w.writing;
}
