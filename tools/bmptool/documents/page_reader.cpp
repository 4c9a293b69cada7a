// One document read from option list to last byte, the way the toolkit's
// host drives KELBMP.
#include "tools/bmptool/documents/page_reader.h"

#include "standins/keltiffn/keltiffn.h"
#include "tools/hostkit/option_list.h"
#include "tools/hostkit/page_reading.h"

namespace {

constexpr uint32_t kReadChunk = 64 * 1024;

// Hands the page's bytes to sink up to its end; 0 at ERR_END_OF_PAGE or when
// the sink stopped (reading.stopped), else the recorded error. A read of 0
// bytes, or of more than asked, ends no page: it is reported as
// ERR_READ_FAILED rather than taken for the end.
int32_t ReadAll(const LoadedDriver& driver, DriverInstance* instance, PageRecord* page,
                const PageSink& sink, PageReading& reading) {
    const PageEnding end = ReadPageChunks(
        driver, instance, page, kReadChunk, [&](const uint8_t* bytes, uint32_t count) {
            reading.dataLength += count;
            reading.stopped = !sink.take(bytes, count);
            return !reading.stopped;
        });
    if (reading.stopped) return 0;
    if (end.lastRead >= 0) return ERR_READ_FAILED;
    return end.status == ERR_END_OF_PAGE ? 0 : end.status;
}

}  // namespace

PageReading ReadPageTo(const DocumentAccess& access, const std::wstring& name,
                       const PageSink& sink) {
    const LoadedDriver& driver = *access.driver;
    PageReading reading;
    auto fail = [&](const char* step, int32_t status) {
        reading.failedStep = step;
        reading.status = status;
    };
    KeltList options = OptionList(name, 0, kOpenForReading);
    // BaseLocation points at the base: the driver reads it during document open.
    if (options && !access.base.empty() &&
        KeltTagSetValue(KeltListFindTag(options, TAG_BASE_LOCATION),
                        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(access.base.c_str()))) != 0) {
        KeltListFree(options);
        options = nullptr;
    }
    if (!options) {
        fail("option list", ERR_NO_MEMORY);
        return reading;
    }
    DriverInstance* instance = nullptr;
    if (int32_t status = driver.New2()(&instance, options)) {
        fail("KelBmpNew2", status);
        KeltListFree(options);
        return reading;
    }
    if (int32_t status = UseDocumentTable(access, instance)) {
        fail("KelBmpSetIOFnsW", status);
    } else if (int32_t status = driver.DocOpen()(instance)) {
        fail("KelBmpDocOpen", status);
    } else {
        reading.pageCount = driver.DocPageCount()(instance);
        PageRecord* page = nullptr;
        if (reading.pageCount < 1) {
            fail("KelBmpDocPageCount", reading.pageCount < 0 ? reading.pageCount : ERR_NO_SUCH_PAGE);
        } else if (int32_t status = driver.PageOpen()(instance, &page, 0, KELBMP_PAGE_READ)) {
            fail("KelBmpPageOpen", status);
        } else {
            // DumpTags only reads: the tag library states each tag's number
            // and type, so taking the tags before or after the bytes is alike.
            reading.tags = DumpTags(driver.PageTags()(page));
            if (!sink.begin(reading.tags))
                reading.stopped = true;
            else if (int32_t status = ReadAll(driver, instance, page, sink, reading))
                fail("KelBmpPageRead", status);
            driver.PageClose()(page);
        }
        driver.DocClose()(instance);
    }
    driver.Free()(instance);
    KeltListFree(options);
    return reading;
}
