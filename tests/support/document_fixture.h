// Opening a document through the loaded driver as a host does: an option
// list of the host's with FileName, FileFormat, StreamParameter,
// BaseLocation and OpenMode, an instance on it, and the document opened.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "host/keltiffn/keltiffn.h"
#include "support/ansi_text.h"
#include "support/host_driver.h"

// Adds a LONG tag holding value.
inline KeltTag AddLongTag(KeltList list, uint32_t number, uint32_t value) {
    KeltTag tag = KeltTagCreate(number, KELT_LONG, 0);
    KeltListAddTag(list, tag);
    KeltTagSetValue(tag, value);
    return tag;
}

// Adds FileName holding exactly these bytes as its values (none: no value).
inline KeltTag AddNameBytes(KeltList list, const std::string& bytes) {
    KeltTag tag = KeltTagCreate(TAG_FILE_NAME, KELT_ASCII, 0);
    KeltListAddTag(list, tag);
    if (!bytes.empty())
        KeltTagSetValues(tag, 0, KELT_ASCII, static_cast<uint32_t>(bytes.size()), bytes.data());
    return tag;
}

// Adds FileName as ASCII text with its NUL.
inline KeltTag AddAsciiName(KeltList list, const std::string& name) {
    return AddNameBytes(list, name + '\0');
}

struct DocumentFixture {
    const HostDriver& driver;
    KeltList options = nullptr;
    DriverInstance* instance = nullptr;

    // The option list for path; the instance is made on it at once, so that
    // its FileFormat tag is the one document open reports to.
    DocumentFixture(const HostDriver& host, const std::wstring& path, uint32_t openMode = 0)
        : driver(host) {
        KeltListCreate(&options);
        AddAsciiName(options, Ansi(path));
        AddLongTag(options, TAG_FILE_FORMAT, 0);
        AddLongTag(options, TAG_STREAM_PARAMETER, 0);
        AddLongTag(options, TAG_BASE_LOCATION, 0);
        AddLongTag(options, TAG_OPEN_MODE, openMode);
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
        std::vector<char> buffer(chunk);
        for (;;) {
            const int32_t read = driver.PageRead()(page, buffer.data(), chunk);
            if (read < 0) break;
            bytes.append(buffer.data(), static_cast<size_t>(read));
            if (read == 0 && chunk != 0) break;
        }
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
