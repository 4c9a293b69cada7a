// One document written from option list to closed page, the way the
// toolkit's host drives KELBMP for a new file.
#include "tools/bmptool/page_writer.h"

#include <utility>

#include "host/keltiffn/keltiffn.h"
#include "tools/bmptool/output_guard.h"
#include "tools/hostkit/option_list.h"

namespace {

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

// Hands the data over; 0, the error KelBmpPageWrite recorded, or
// ERR_WRITE_FAILED when an interruption came between two chunks.
int32_t WriteData(const LoadedDriver& driver, DriverInstance* instance, PageRecord* record,
                  const PageToWrite& page) {
    auto write = driver.PageWrite();
    std::vector<size_t> ends = page.chunkEnds;
    if (ends.empty() || ends.back() != page.data.size()) ends.push_back(page.data.size());
    size_t start = 0;
    for (size_t end : ends) {
        if (end < start || end > page.data.size()) continue;
        const auto count = static_cast<uint32_t>(end - start);
        if (Interrupted()) return ERR_WRITE_FAILED;
        if (write(record, page.data.data() + start, count) != static_cast<int32_t>(count))
            return driver.Error()(instance);
        start = end;
    }
    return 0;
}

// Removes the document name that was created but not finished, through the
// instance's own I/O table (bmptool installs none, so the driver's wide one):
// the name is the table's to resolve, and need not be a local file.
void RemoveUnfinished(const LoadedDriver& driver, DriverInstance* instance,
                      const std::wstring& name) {
    KelIOFns table{};
    if (driver.GetIOFnsW()(instance, &table) == 0 && table.remove) table.remove(name.c_str(), 0);
}

}  // namespace

PageWriting WritePage(const LoadedDriver& driver, const std::wstring& name,
                      const PageToWrite& page) {
    PageWriting writing;
    auto fail = [&](std::string step, int32_t status) {
        writing.failedStep = std::move(step);
        writing.status = status;
    };
    KeltList options = OptionList(name, KEL_FORMAT_BMP, kOpenForCreating);
    if (!options) {
        fail("option list", ERR_NO_MEMORY);
        return writing;
    }
    DriverInstance* instance = nullptr;
    if (int32_t status = driver.New2()(&instance, options)) {
        fail("KelBmpNew2", status);
        KeltListFree(options);
        return writing;
    }
    if (int32_t status = driver.DocOpen()(instance)) {
        fail("KelBmpDocOpen", status);
    } else {
        PageRecord* record = nullptr;
        if (int32_t status = driver.PageOpen()(instance, &record, 0, KELBMP_PAGE_WRITE)) {
            fail("KelBmpPageOpen", status);
        } else {
            KeltList tags = driver.PageTags()(record);
            uint32_t refused = 0;
            if (int32_t status = SetTags(tags, page, refused)) {
                fail("page tag " + std::to_string(refused), status);
            } else if (int32_t status = WriteData(driver, instance, record, page)) {
                fail("KelBmpPageWrite", status);
            }
            // Only closing releases a written page, finished or not.
            const int32_t closed = driver.PageClose()(record);
            if (closed != 0 && writing.status == 0) fail("KelBmpPageClose", closed);
        }
        driver.DocClose()(instance);
        if (writing.status != 0) RemoveUnfinished(driver, instance, name);
    }
    driver.Free()(instance);
    KeltListFree(options);
    return writing;
}
