// The replay program of the UBSan-trap build of KELBMP.dll: opens each file
// named in the list file through the driver beside it, as a host does, and
// reads its page (every tag value, then the bytes to the end). Undefined
// behaviour in the driver traps, which ends this process with a crash; a
// refusal is only a status. Prints each file and its outcome before the
// next, so that a crash names its file. Usage: replay.exe LIST_FILE
// (one Windows path a line; a list file, since the command line of a
// Windows program holds no more than 32 K characters).

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "hostlib/kelt.h"
#include "tools/hostkit/loaded_driver.h"
#include "tools/hostkit/option_list.h"
#include "tools/hostkit/page_reading.h"

namespace {

constexpr uint32_t kReadChunk = 4096;  // what a host asks for at a time

// Every tag's values in its own field type and as LONG, through GetData.
void GetTagValues(const LoadedDriver& driver, PageRecord* page) {
    KeltList tags = driver.PageTags()(page);
    for (int32_t i = 0; i < KeltListGetCount(tags); ++i) {
        KeltTag tag = KeltListGetTag(tags, static_cast<uint32_t>(i));
        uint32_t count = 0;
        KeltTagGetCount(tag, &count);
        std::vector<uint32_t> values(size_t{count} * 2 + 2);
        for (uint32_t fieldType : {KELT_SHORT, KELT_LONG, KELT_RATIONAL})
            driver.PageGetData()(page, tag, 0, fieldType, count, values.data());
    }
}

// The status that ended the file: 0 for a page read to its end.
int32_t ReplayFile(const LoadedDriver& driver, const std::string& name) {
    KeltList options = AnsiOptionList(name, KEL_FORMAT_BMP, kOpenForReading);
    DriverInstance* instance = nullptr;
    int32_t status = options ? driver.New2()(&instance, options) : ERR_NO_MEMORY;
    if (status == 0) status = driver.DocOpen()(instance);
    if (status == 0) {
        PageRecord* page = nullptr;
        status = driver.PageOpen()(instance, &page, 0, KELBMP_PAGE_READ);
        if (status == 0) {
            GetTagValues(driver, page);
            std::vector<uint8_t> bytes;
            const PageEnding ending = ReadPageToEnd(driver, instance, page, kReadChunk, bytes);
            status = ending.status == ERR_END_OF_PAGE ? 0 : ending.status;
            driver.PageClose()(page);
        }
        driver.DocClose()(instance);
    }
    if (instance) driver.Free()(instance);
    if (options) KeltListFree(options);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: replay.exe LIST_FILE\n");
        return 2;
    }
    std::ifstream list(argv[1]);
    if (!list) {
        std::fprintf(stderr, "replay: cannot read %s\n", argv[1]);
        return 2;
    }
    LoadedDriver driver;
    size_t files = 0;
    for (std::string name; std::getline(list, name);) {
        if (name.empty()) continue;
        std::printf("%s: ", name.c_str());
        std::fflush(stdout);
        std::printf("%d\n", ReplayFile(driver, name));
        std::fflush(stdout);
        ++files;
    }
    std::printf("replayed %zu files\n", files);
    return files == 0 ? 1 : 0;
}
