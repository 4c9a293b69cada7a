// One document written from option list to closed page, the way the
// toolkit's host drives KELBMP for a new file.
#include "tools/bmptool/documents/page_writer.h"

#include <utility>

#include "tools/bmptool/interruption.h"
#include "tools/hostkit/option_list.h"
#include "tools/hostkit/page_tags.h"

namespace {

// Writes one new document through the driver in three stages that share a PageWrite: begin opens
// it and sets the page's tags, each piece of data then goes out in one driver call, and the end
// closes whatever was opened. The first failure is kept in w.writing, and later pieces are refused
// because of it. Begin returns early without releasing anything, so the end stage has to run after
// a failed begin too.
constexpr uint64_t kLongestFile = 0x7FFFFFFF;

bool Fail(PageWrite& w, std::string step, int32_t status) {
    w.writing.failedStep = std::move(step);
    w.writing.status = status;
    return false;
}

// Closes w's page; 0 or what KelBmpPageClose returned. Only closing
// releases a written page, finished or not.
int32_t ClosePage(PageWrite& w) {
    if (!w.record) return 0;
    const int32_t closed = w.document.driver->PageClose()(w.record);
    w.record = nullptr;
    return closed;
}

}  // namespace

PageWrite::~PageWrite() { ClosePage(*this); }

bool BeginPageWrite(const DocumentAccess& access, const std::wstring& name,
                    const PageToWrite& page, PageWrite& w) {
    const LoadedDriver& driver = *access.driver;
    // The file header, an info header and the colour table; an
    // uncompressed page's rows are known now, each padded to 4 bytes.
    w.fileBytes = 14 + 40 + uint64_t{4} * (page.tags.colorMap.size() / 3);
    const uint64_t rowBits = uint64_t{page.tags.width} * page.tags.bitsPerSample * page.tags.samplesPerPixel;
    const uint64_t stride = (rowBits + 31) / 32 * 4;  // below 2^38: no product wraps
    if (page.tags.compression == KEL_COMPRESSION_NONE && stride > 0 &&
        page.tags.height > (kLongestFile - w.fileBytes) / stride)
        return Fail(w, kTooLongStep, ERR_WRITE_FAILED);
    const char* step = "";
    if (int32_t status = OpenDocument(access, OptionList(name, KEL_FORMAT_BMP, kOpenForCreating),
                                      w.document, step))
        return Fail(w, step, status);
    if (int32_t status = driver.PageOpen()(w.document.instance, &w.record, 0, KELBMP_PAGE_WRITE)) {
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
    const LoadedDriver& driver = *w.document.driver;
    if (driver.PageWrite()(w.record, bytes, count) != static_cast<int32_t>(count))
        return Fail(w, "KelBmpPageWrite", driver.Error()(w.document.instance));
    return true;
}

PageWriting EndPageWrite(PageWrite& w, bool abandon) {
    if (abandon && w.writing.status == 0) Fail(w, "KelBmpPageWrite", ERR_WRITE_FAILED);
    const int32_t closed = ClosePage(w);
    if (closed != 0 && w.writing.status == 0) Fail(w, "KelBmpPageClose", closed);
    CloseDocument(w.document);
    return w.writing;
}
