// One document read from option list to last byte, the way the toolkit's
// host drives KELBMP.
#include "tools/bmptool/page_reader.h"

#include "host/keltiffn/keltiffn.h"
#include "tools/bmptool/option_list.h"

namespace {

// Appends the page's bytes to data up to its end; 0 at ERR_END_OF_PAGE, else
// the recorded error.
int32_t ReadAll(const DriverHost& host, DriverInstance* instance, PageRecord* page,
                std::vector<uint8_t>& data) {
    // Both entry points are looked up once, ahead of the loop, since a page may take many reads.
    auto read = DriverEntry<KelBmpPageReadProc>(host, KELBMP_SLOT_PAGE_READ);
    auto error = DriverEntry<KelBmpErrorProc>(host, KELBMP_SLOT_ERROR);
    std::vector<uint8_t> chunk(64 * 1024);
    for (;;) {
        // A result of 0 appends nothing and the loop asks again; a negative result is what ends
        // it. If the driver fills each chunk, 150000 bytes arrive as 65536, 65536 and 18928.
        const int32_t got = read(page, chunk.data(), static_cast<uint32_t>(chunk.size()));
        if (got < 0) {
            // The negative result itself is not passed on: the reason comes from the instance,
            // where the normal end of the page is recorded as a status too.
            const int32_t status = error(instance);
            return status == ERR_END_OF_PAGE ? 0 : status;
        }
        data.insert(data.end(), chunk.begin(), chunk.begin() + got);
    }
}

}  // namespace

// Releases happen in reverse order of acquisition: page, document, instance, option list. Each
// level is closed only if its own open succeeded.
PageReading ReadPage(const DriverHost& host, const std::wstring& name) {
    PageReading reading;
    auto fail = [&](const char* step, int32_t status) {
        reading.failedStep = step;
        reading.status = status;
    };
    KeltList options = OptionList(name, 0, kOpenForReading);
    if (!options) {
        fail("option list", ERR_NO_MEMORY);
        return reading;
    }
    DriverInstance* instance = nullptr;
    // A failure here returns early with the list freed and no call made on instance.
    if (int32_t status = DriverEntry<KelBmpNew2Proc>(host, KELBMP_SLOT_NEW2)(&instance, options)) {
        fail("KelBmpNew2", status);
        KeltListFree(options);
        return reading;
    }
    if (int32_t status = DriverEntry<KelBmpDocOpenProc>(host, KELBMP_SLOT_DOC_OPEN)(instance)) {
        fail("KelBmpDocOpen", status);
    } else {
        reading.pageCount =
            DriverEntry<KelBmpDocPageCountProc>(host, KELBMP_SLOT_DOC_PAGE_COUNT)(instance);
        PageRecord* page = nullptr;
        // A negative count is itself a status and is passed on; a count of 0 has no status of its
        // own, so ERR_NO_SUCH_PAGE stands in.
        if (reading.pageCount < 1) {
            fail("KelBmpDocPageCount", reading.pageCount < 0 ? reading.pageCount : ERR_NO_SUCH_PAGE);
        } else if (int32_t status = DriverEntry<KelBmpPageOpenProc>(host, KELBMP_SLOT_PAGE_OPEN)(
                       instance, &page, 0, KELBMP_PAGE_READ)) {
            fail("KelBmpPageOpen", status);
        } else {
            // A failed read does not skip the steps below: the tags are still taken, the page is
            // still closed, and the bytes appended before the error stay in reading.data.
            if (int32_t status = ReadAll(host, instance, page, reading.data))
                fail("KelBmpPageRead", status);
            // After the read, so that the type probe's write-back cannot touch it.
            reading.tags = DumpTags(DriverEntry<KelBmpPageTagsProc>(host, KELBMP_SLOT_PAGE_TAGS)(page));
            DriverEntry<KelBmpPageCloseProc>(host, KELBMP_SLOT_PAGE_CLOSE)(page);
        }
        DriverEntry<KelBmpDocCloseProc>(host, KELBMP_SLOT_DOC_CLOSE)(instance);
    }
    // Reached whether or not the document opened. The option list is freed after the instance that
    // was created from it.
    DriverEntry<KelBmpFreeProc>(host, KELBMP_SLOT_FREE)(instance);
    KeltListFree(options);
    return reading;
}
