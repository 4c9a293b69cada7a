// The host's side of the document tests: option lists built tag by tag, an
// instance on one that reaches its streams through the test I/O table, page
// reading to the end, and the files the tests read.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "standins/keltiffn/keltiffn.h"
#include "support/document_fixture.h"
#include "support/temp_dir.h"
#include "support/test_io_table.h"

// A pointer as the 32-bit value a LONG tag carries.
inline uint32_t AddressValue(const void* pointer) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

struct OpenValues {
    uint32_t fileFormat = 0;
    uint32_t streamParameter = 0;
    uint32_t baseLocation = 0;
    uint32_t openMode = 0;
    uint32_t omit = 0;  // a tag number to leave out of the list; 0 leaves none out
};

// FileFormat, StreamParameter, BaseLocation and OpenMode, in that order.
inline void AddOpenValues(KeltList list, const OpenValues& values) {
    const uint32_t tags[][2] = {{TAG_FILE_FORMAT, values.fileFormat},
                                {TAG_STREAM_PARAMETER, values.streamParameter},
                                {TAG_BASE_LOCATION, values.baseLocation},
                                {TAG_OPEN_MODE, values.openMode}};
    for (const auto& [number, value] : tags)
        if (number != values.omit) AddLongTag(list, number, value);
}

// A list naming a document by its ANSI name, with its NUL, and the values.
inline KeltList MakeOptions(const std::string& ansiName, const OpenValues& values = {}) {
    KeltList list = nullptr;
    KeltListCreate(&list);
    if (values.omit != TAG_FILE_NAME) AddNameBytes(list, ansiName + '\0');
    AddOpenValues(list, values);
    return list;
}

// A file of the BMP Suite, below the folder that KELBMP_CORPUS names ("g\\rgb24.bmp").
inline std::wstring CorpusFile(const wchar_t* relative) {
    wchar_t folder[MAX_PATH] = {};
    GetEnvironmentVariableW(L"KELBMP_CORPUS", folder, MAX_PATH);
    return std::wstring(folder) + L"\\" + relative;
}

inline std::string CorpusBytes(const wchar_t* relative) {
    return ReadWholeFile(CorpusFile(relative));
}

// An instance made on the host's list, reaching its streams through the test
// table in the given form; the table forwards to the driver's built-in wide
// table. Frees the instance, then the list.
struct TestDocument {
    const LoadedDriver& driver;
    KeltList options = nullptr;
    DriverInstance* instance = nullptr;

    TestDocument(const LoadedDriver& host, KeltList list, uint16_t version = KEL_IO_WIDE)
        : driver(host), options(list) {
        TestIoReset(driver.BuiltInWide(), version);
        driver.New2()(&instance, options);
        const KelIOFns table = TestIoTable();
        driver.SetIOFns()(instance, &table);
    }
    TestDocument(const TestDocument&) = delete;
    TestDocument& operator=(const TestDocument&) = delete;
    ~TestDocument() {
        if (instance) driver.Free()(instance);
        KeltListFree(options);
    }

    int32_t Open() const { return driver.DocOpen()(instance); }
    int32_t Close() const { return driver.DocClose()(instance); }
    int32_t Error() const { return driver.Error()(instance); }
    int32_t PageCount() const { return driver.DocPageCount()(instance); }
};

// What reading a page to its end gave: the bytes of every call that
// succeeded, and the instance's error code after the first -1.
struct PageBytes {
    std::string bytes;
    int32_t ending = 0;
};

inline PageBytes ReadWholePage(const LoadedDriver& driver, DriverInstance* instance,
                               PageRecord* page, uint32_t chunk) {
    PageBytes result;
    const PageEnding end = ReadPageToEnd(driver, instance, page, chunk, result.bytes);
    // A count of 0, or of more than asked, is no way to end a page.
    result.ending = end.lastRead < 0 ? end.status : end.lastRead;
    return result;
}

// The bytes a page of this file hands out: from the pixel data offset on.
inline std::string PixelBytes(const std::string& file) {
    const uint32_t offset = static_cast<uint8_t>(file[10]) | static_cast<uint8_t>(file[11]) << 8 |
                            static_cast<uint8_t>(file[12]) << 16 |
                            static_cast<uint32_t>(static_cast<uint8_t>(file[13])) << 24;
    return file.substr(offset);
}
