// Opening a document through the loaded driver as a narrow host does: an
// option list naming the file by its ANSI name with FileFormat,
// StreamParameter, BaseLocation and OpenMode, an instance on it, and the
// document opened.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "standins/keltiffn/keltiffn.h"
#include "tools/hostkit/loaded_driver.h"
#include "tools/hostkit/option_list.h"
#include "tools/hostkit/page_reading.h"
#include "tools/hostkit/text_conversion.h"

struct DocumentFixture {
    const LoadedDriver& driver;
    KeltList options = nullptr;
    DriverInstance* instance = nullptr;

    // The option list for path; the instance is made on it at once, so that
    // its FileFormat tag is the one document open reports to.
    DocumentFixture(const LoadedDriver& host, const std::wstring& path, uint32_t openMode = 0)
        : driver(host), options(AnsiOptionList(ToAnsi(path), 0, openMode)) {
        driver.New2()(&instance, options);
    }
    DocumentFixture(const DocumentFixture&) = delete;
    DocumentFixture& operator=(const DocumentFixture&) = delete;
    ~DocumentFixture() {
        driver.Free()(instance);
        KeltListFree(options);
    }

    int32_t Open() { return driver.DocOpen()(instance); }
    int32_t Error() { return driver.Error()(instance); }

    // Every byte the page hands out, in chunks, until the end of the page.
    std::string ReadAll(PageRecord* page, uint32_t chunk = 4096) {
        std::string bytes;
        ReadPageToEnd(driver, instance, page, chunk, bytes);
        return bytes;
    }
};

// The values of a tag, read as LONG (or SHORT for SHORT tags).
inline std::vector<uint32_t> TagValues(KeltTag tag, uint32_t fieldType = KELT_LONG) {
    uint32_t count = 0;
    KeltTagGetCount(tag, &count);
    std::vector<uint32_t> values;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t value = 0;
        if (fieldType == KELT_SHORT) {
            uint16_t shortValue = 0;
            KeltTagGetValues(tag, i, KELT_SHORT, 1, &shortValue);
            value = shortValue;
        } else {
            KeltTagGetValues(tag, i, fieldType, 1, &value);
        }
        values.push_back(value);
    }
    return values;
}
