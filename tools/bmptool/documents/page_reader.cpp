// One document read from option list to last byte, the way the toolkit's
// host drives KELBMP.
#include "tools/bmptool/documents/page_reader.h"

#include <algorithm>
#include <cstring>

#include "standins/keltiffn/keltiffn.h"
#include "tools/bmptool/documents/refused_page.h"
#include "tools/hostkit/option_list.h"

namespace {

constexpr uint32_t kReadChunk = 64 * 1024;

bool Fail(PageReader& r, const char* step, int32_t status) {
    r.reading.failedStep = step;
    r.reading.status = status;
    r.ended = true;
    return false;
}

// One KelBmpPageRead call into the chunk; false at the page's end or a
// failure.
bool ReadChunk(PageReader& r) {
    r.chunkAt = r.chunkFill = 0;
    if (r.ended) return false;
    const LoadedDriver& driver = *r.document.driver;
    const int32_t got = driver.PageRead()(r.page, r.chunk.data(), kReadChunk);
    if (got < 0) {
        const int32_t status = driver.Error()(r.document.instance);
        if (status == ERR_END_OF_PAGE) {
            r.ended = true;
            return false;
        }
        return Fail(r, "KelBmpPageRead", status);
    }
    if (got == 0 || static_cast<uint32_t>(got) > kReadChunk)
        return Fail(r, "KelBmpPageRead", ERR_READ_FAILED);
    r.chunkFill = static_cast<size_t>(got);
    r.reading.dataLength += r.chunkFill;
    return true;
}

}  // namespace

PageReader::~PageReader() {
    if (page) document.driver->PageClose()(page);
}

bool OpenPage(const DocumentAccess& access, const std::wstring& name, PageReader& r) {
    const LoadedDriver& driver = *access.driver;
    r.name = name;
    KeltList options = OptionList(name, 0, kOpenForReading);
    // BaseLocation points at the base: the driver reads it during document
    // open.
    if (options && !access.base.empty() &&
        KeltTagSetValue(KeltListFindTag(options, TAG_BASE_LOCATION),
                        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(access.base.c_str()))) != 0) {
        KeltListFree(options);
        options = nullptr;
    }
    const char* step = "";
    if (int32_t status = OpenDocument(access, options, r.document, step)) {
        // The document is closed again by now: its header is read afresh.
        if (std::string(step) == "KelBmpDocOpen") r.reading.pageCause = RefusedPageCause(access, name, status);
        return Fail(r, step, status);
    }
    r.reading.pageCount = driver.DocPageCount()(r.document.instance);
    if (r.reading.pageCount < 1)
        return Fail(r, "KelBmpDocPageCount",
                    r.reading.pageCount < 0 ? r.reading.pageCount : ERR_NO_SUCH_PAGE);
    if (int32_t status = driver.PageOpen()(r.document.instance, &r.page, 0, KELBMP_PAGE_READ)) {
        r.page = nullptr;
        return Fail(r, "KelBmpPageOpen", status);
    }
    // DumpTags only reads: the tag library states each tag's number and
    // type, so taking the tags before the bytes is as taking them after.
    r.reading.tags = DumpTags(driver.PageTags()(r.page));
    r.chunk.resize(kReadChunk);
    return true;
}

std::span<const uint8_t> PullBytes(PageReader& r) {
    if (r.chunkAt == r.chunkFill && !ReadChunk(r)) return {};
    const std::span<const uint8_t> bytes(r.chunk.data() + r.chunkAt, r.chunkFill - r.chunkAt);
    r.chunkAt = r.chunkFill;
    return bytes;
}

const uint8_t* PullRow(PageReader& r, uint64_t rowBytes) {
    if (r.chunkFill - r.chunkAt >= rowBytes) {  // a whole row where it lies
        const uint8_t* row = r.chunk.data() + r.chunkAt;
        r.chunkAt += static_cast<size_t>(rowBytes);
        return row;
    }
    r.row.resize(static_cast<size_t>(rowBytes));
    for (size_t filled = 0; filled < rowBytes;) {
        if (r.chunkAt == r.chunkFill && !ReadChunk(r)) return nullptr;
        const size_t part = std::min<size_t>(static_cast<size_t>(rowBytes) - filled,
                                             r.chunkFill - r.chunkAt);
        std::memcpy(r.row.data() + filled, r.chunk.data() + r.chunkAt, part);
        filled += part;
        r.chunkAt += part;
    }
    return r.row.data();
}

bool ReadToEnd(PageReader& r) {
    while (!PullBytes(r).empty()) {
    }
    return r.reading.status == 0;
}
