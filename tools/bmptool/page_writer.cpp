// One document written from option list to closed page, the way the
// toolkit's host drives KELBMP for a new file.
#include "tools/bmptool/page_writer.h"

#include <utility>

#include "host/keltiffn/keltiffn.h"
#include "tools/bmptool/document_table.h"
#include "tools/bmptool/interruption.h"
#include "tools/hostkit/option_list.h"

namespace {

constexpr uint64_t kLongestFile = 0x7FFFFFFF;

// Sets the page's tags; 0, or the tag library's status with refused naming
// the tag it refused.
int32_t SetTags(KeltList tags, const PageToWrite& page, uint32_t& refused) {
    const std::pair<uint32_t, uint32_t> longs[] = {
        {TAG_IMAGE_WIDTH, page.width},
        {TAG_IMAGE_LENGTH, page.height},
        {TAG_BITS_PER_SAMPLE, page.bitsPerSample},
        {TAG_SAMPLES_PER_PIXEL, page.samplesPerPixel},
        {TAG_PHOTOMETRIC, page.photometric},
        {TAG_COMPRESSION, page.compression},
    };
    for (const auto& [number, value] : longs) {
        refused = number;
        if (int32_t status = KeltTagSetValue(KeltListFindTag(tags, number), value)) return status;
    }
    const std::pair<uint32_t, const uint32_t*> rationals[] = {
        {TAG_X_RESOLUTION, page.xResolution},
        {TAG_Y_RESOLUTION, page.yResolution},
    };
    for (const auto& [number, value] : rationals) {
        refused = number;
        if (int32_t status =
                KeltTagSetValues(KeltListFindTag(tags, number), 0, KELT_RATIONAL, 1, value))
            return status;
    }
    refused = TAG_COLOR_MAP;
    if (page.colorMap.empty()) return 0;
    return KeltTagSetValues(KeltListFindTag(tags, TAG_COLOR_MAP), 0, KELT_SHORT,
                            static_cast<uint32_t>(page.colorMap.size()), page.colorMap.data());
}

bool Fail(PageWrite& w, std::string step, int32_t status) {
    w.writing.failedStep = std::move(step);
    w.writing.status = status;
    return false;
}

// Removes the document name that was created but not finished, through the
// instance's own I/O table (bmptool's buffered one over the driver's wide one):
// the name is the table's to resolve, and need not be a local file.
void RemoveUnfinished(const LoadedDriver& driver, DriverInstance* instance,
                      const std::wstring& name) {
    KelIOFns table{};
    if (driver.GetIOFnsW()(instance, &table) == 0 && table.remove) table.remove(name.c_str(), 0);
}

}  // namespace

bool BeginPageWrite(const LoadedDriver& driver, const std::wstring& name, const PageToWrite& page,
                    PageWrite& w) {
    w = PageWrite{};
    w.name = name;
    // The file header, an info header and the colour table; an
    // uncompressed page's rows are known now, each padded to 4 bytes.
    w.fileBytes = 14 + 40 + uint64_t{4} * (page.colorMap.size() / 3);
    const uint64_t rowBits = uint64_t{page.width} * page.bitsPerSample * page.samplesPerPixel;
    const uint64_t stride = (rowBits + 31) / 32 * 4;  // below 2^38: no product wraps
    if (page.compression == KEL_COMPRESSION_NONE && stride > 0 &&
        page.height > (kLongestFile - w.fileBytes) / stride)
        return Fail(w, kTooLongStep, ERR_WRITE_FAILED);
    w.options = OptionList(name, KEL_FORMAT_BMP, kOpenForCreating);
    if (!w.options) return Fail(w, "option list", ERR_NO_MEMORY);
    if (int32_t status = driver.New2()(&w.instance, w.options)) {
        w.instance = nullptr;
        return Fail(w, "KelBmpNew2", status);
    }
    if (int32_t status = UseDocumentTable(driver, w.instance))
        return Fail(w, "KelBmpSetIOFnsW", status);
    if (int32_t status = driver.DocOpen()(w.instance)) return Fail(w, "KelBmpDocOpen", status);
    w.docOpen = true;
    if (int32_t status = driver.PageOpen()(w.instance, &w.record, 0, KELBMP_PAGE_WRITE)) {
        w.record = nullptr;
        return Fail(w, "KelBmpPageOpen", status);
    }
    uint32_t refused = 0;
    if (int32_t status = SetTags(driver.PageTags()(w.record), page, refused))
        return Fail(w, "page tag " + std::to_string(refused), status);
    return true;
}

bool WritePageBytes(const LoadedDriver& driver, PageWrite& w, const uint8_t* bytes,
                    uint32_t count) {
    if (w.writing.status != 0) return false;
    if (Interrupted()) return Fail(w, "KelBmpPageWrite", ERR_WRITE_FAILED);
    w.fileBytes += count;
    if (w.fileBytes > kLongestFile) return Fail(w, kTooLongStep, ERR_WRITE_FAILED);
    if (driver.PageWrite()(w.record, bytes, count) != static_cast<int32_t>(count))
        return Fail(w, "KelBmpPageWrite", driver.Error()(w.instance));
    return true;
}

PageWriting EndPageWrite(const LoadedDriver& driver, PageWrite& w, bool abandon) {
    if (abandon && w.writing.status == 0) Fail(w, "KelBmpPageWrite", ERR_WRITE_FAILED);
    if (w.record) {
        // Only closing releases a written page, finished or not.
        const int32_t closed = driver.PageClose()(w.record);
        if (closed != 0 && w.writing.status == 0) Fail(w, "KelBmpPageClose", closed);
    }
    if (w.docOpen) {
        driver.DocClose()(w.instance);
        if (w.writing.status != 0) RemoveUnfinished(driver, w.instance, w.name);
    }
    if (w.instance) driver.Free()(w.instance);
    if (w.options) KeltListFree(w.options);
    const PageWriting outcome = w.writing;
    w = PageWrite{};
    w.writing = outcome;
    return outcome;
}

PageWriting WritePage(const LoadedDriver& driver, const std::wstring& name,
                      const PageToWrite& page) {
    PageWrite w;
    if (BeginPageWrite(driver, name, page, w)) {
        std::vector<size_t> ends = page.chunkEnds;
        if (ends.empty() || ends.back() != page.data.size()) ends.push_back(page.data.size());
        size_t start = 0;
        for (size_t end : ends) {
            if (end < start || end > page.data.size()) continue;
            if (!WritePageBytes(driver, w, page.data.data() + start,
                                static_cast<uint32_t>(end - start)))
                break;
            start = end;
        }
    }
    return EndPageWrite(driver, w, false);
}
