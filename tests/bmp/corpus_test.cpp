// The BMP Suite read through the loaded DLL as a host reads it: the status
// of document open for every file, the bytes handed out for every accepted
// file, and the page tags of a chosen few, as the corpus table (files.tsv
// in the corpus folder) states them. The corpus folder comes from
// KELBMP_CORPUS (a Windows path).

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "bmp/corpus_table.h"
#include "support/document_fixture.h"
#include "support/stored_document.h"
#include "support/temp_dir.h"
#include "tools/hostkit/page_reading.h"
#include "tools/hostkit/status_text.h"

void PrintTo(const CorpusRow& row, std::ostream* out) { *out << row.path; }

namespace {

// A status as the corpus table writes it: "0" for success, else its name.
std::string TableStatus(int32_t status) { return status == 0 ? "0" : StatusName(status); }

std::string CorpusFolder() {
    char folder[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA("KELBMP_CORPUS", folder, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(folder, length) : std::string();
}

std::wstring CorpusPath(const std::string& relative) {
    std::string path = CorpusFolder() + "\\" + relative;
    std::replace(path.begin(), path.end(), '/', '\\');
    return std::wstring(path.begin(), path.end());  // corpus names are ASCII
}

// The corpus table, read once; a table that cannot be read gives no rows and
// fails CorpusTable.NamesEveryFileOfTheCorpusOnce.
const CorpusTable& Table() {
    static const CorpusTable table = [] {
        if (CorpusFolder().empty()) return CorpusTable{{}, "KELBMP_CORPUS names no folder"};
        const std::string text = ReadWholeFile(CorpusPath("files.tsv"));
        if (text.empty()) return CorpusTable{{}, "files.tsv cannot be read"};
        return ParseCorpusTable(text);
    }();
    return table;
}

std::vector<CorpusRow> RowsWithTags() {
    std::vector<CorpusRow> rows;
    for (const CorpusRow& row : Table().rows)
        if (row.tagsChecked) rows.push_back(row);
    return rows;
}

// The .bmp files below folder, as "sub/name.bmp" with '/' between the parts.
void FindBmpFiles(const std::string& folder, const std::string& prefix,
                  std::set<std::string>& found) {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            FindBmpFiles(folder + "\\" + name, prefix + name + "/", found);
        else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0)
            found.insert(prefix + name);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
}

uint32_t PixelDataOffset(const std::string& bytes) {
    uint32_t offset = 0;
    for (int i = 3; i >= 0; --i) offset = offset << 8 | static_cast<uint8_t>(bytes[10 + i]);
    return offset;
}

// A private copy of a corpus file, on disk or in a memory block: other test
// programs read the corpus at the same time, and the check that nobody holds
// the document must see this one's streams only.
struct StoredCopy {
    Storage storage;
    TempDir dir;
    std::wstring name;

    StoredCopy(Storage where, const std::string& path, const std::string& bytes)
        : storage(where),
          name(where == Storage::File ? dir.File(L"corpus.bmp")
                                      : StoredName(where, dir, L"corpus/" + std::wstring(path.begin(),
                                                                                       path.end()))) {
        EXPECT_TRUE(PutStored(storage, name, bytes));
    }
    StoredCopy(const StoredCopy&) = delete;
    StoredCopy& operator=(const StoredCopy&) = delete;
    ~StoredCopy() { RemoveStored(storage, name); }

    bool NobodyHolds() const { return NobodyHoldsStored(storage, name); }
};

uint32_t FormatCodeIn(KeltList options) {
    uint32_t value = 0xDEADBEEF;
    KeltTagGetValue(KeltListFindTag(options, TAG_FILE_FORMAT), &value);
    return value;
}

// The field type a tag was made with, told by what it accepts: only a
// RATIONAL tag refuses to be read as LONG, and only a SHORT tag refuses the
// LONG value 65536 (a refused write changes nothing; an accepted one is put
// back, though a tag without values is left with one).
uint32_t FieldTypeOf(KeltTag tag) {
    uint32_t first = 0;
    if (KeltTagGetValues(tag, 0, KELT_LONG, 1, &first) != 0) {
        uint32_t ratio[2];
        return KeltTagGetValues(tag, 0, KELT_RATIONAL, 1, ratio) == 0 ? KELT_RATIONAL
                                                                     : KELT_ASCII;
    }
    const uint32_t wide = 0x10000;
    if (KeltTagSetValues(tag, 0, KELT_LONG, 1, &wide) != 0) return KELT_SHORT;
    KeltTagSetValues(tag, 0, KELT_LONG, 1, &first);
    return KELT_LONG;
}

// Every word of a tag: values read as LONG, or numerator and denominator
// pairs for a RATIONAL tag. Empty when the tag library refuses.
std::vector<uint32_t> WordsOf(KeltTag tag, uint32_t fieldType, uint32_t count) {
    const bool ratio = fieldType == KELT_RATIONAL;
    std::vector<uint32_t> words(ratio ? 2 * count : count);
    if (words.empty() ||
        KeltTagGetValues(tag, 0, ratio ? KELT_RATIONAL : KELT_LONG, count, words.data()) != 0)
        return {};
    return words;
}

std::string CaseName(const std::string& path) {
    std::string name = path;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
    return name;
}

constexpr uint32_t kChunk = 4093;

// Reads the open page in chunks of kChunk until KelBmpPageRead reports the
// end, checking how it ended; gives up after `callLimit` calls.
std::string ReadToEnd(const LoadedDriver& driver, DriverInstance* instance, PageRecord* page,
                      size_t callLimit) {
    std::string delivered;
    const PageEnding end = ReadPageToEnd(driver, instance, page, kChunk, delivered, callLimit);
    if (end.lastRead >= 0) {
        EXPECT_NE(end.lastRead, 0) << "a read before the end delivers something";
        EXPECT_LE(static_cast<uint32_t>(end.lastRead), kChunk);
        if (end.lastRead > 0 && static_cast<uint32_t>(end.lastRead) <= kChunk)
            ADD_FAILURE() << "KelBmpPageRead did not report the end within " << callLimit
                          << " calls";
        return delivered;
    }
    EXPECT_EQ(end.lastRead, -1);
    EXPECT_EQ(StatusText(end.status), StatusText(ERR_END_OF_PAGE));
    std::vector<char> buffer(kChunk);
    EXPECT_EQ(driver.PageRead()(page, buffer.data(), kChunk), -1) << "the end stays the end";
    EXPECT_EQ(StatusText(driver.Error()(instance)), StatusText(ERR_END_OF_PAGE));
    return delivered;
}

TEST(CorpusTable, NamesEveryFileOfTheCorpusOnce) {
    const CorpusTable& table = Table();
    ASSERT_EQ(table.problem, "");
    std::set<std::string> listed;
    for (const CorpusRow& row : table.rows)
        EXPECT_TRUE(listed.insert(row.path).second) << row.path << " has two rows";
    std::set<std::string> found;
    FindBmpFiles(CorpusFolder(), "", found);
    EXPECT_EQ(listed, found);
}

class CorpusOpen : public testing::TestWithParam<std::tuple<CorpusRow, StorageRow>> {};

// Every file reads alike from disk and from memory: the same status, and the
// same bytes from the pixel data on.
TEST_P(CorpusOpen, StatusThenEveryByteFromThePixelData) {
    const CorpusRow& expected = std::get<0>(GetParam());
    ASSERT_FALSE(CorpusFolder().empty()) << "KELBMP_CORPUS names no folder";
    const std::string bytes = ReadWholeFile(CorpusPath(expected.path));
    ASSERT_GE(bytes.size(), 14u) << expected.path << " cannot be read";
    // A private copy: other test programs read the corpus at the same time,
    // and the check that nobody holds the file must see this one's handles only.
    const StoredCopy copy(std::get<1>(GetParam()).storage, expected.path, bytes);

    LoadedDriver driver;
    DocumentFixture document(driver, copy.name);
    ASSERT_NE(document.instance, nullptr);
    const int32_t status = document.Open();
    EXPECT_EQ(TableStatus(status), expected.openStatus) << expected.openNote;
    EXPECT_EQ(TableStatus(document.Error()), expected.openStatus);

    if (status != 0) {
        EXPECT_EQ(FormatCodeIn(document.options), 0u) << "FileFormat set for a refused file";
        EXPECT_TRUE(copy.NobodyHolds()) << "a refused file stays open";
        return;
    }
    EXPECT_EQ(FormatCodeIn(document.options), KEL_FORMAT_BMP);
    EXPECT_EQ(driver.DocPageCount()(document.instance), 1);
    PageRecord* page = nullptr;
    const int32_t pageStatus = driver.PageOpen()(document.instance, &page, 0, KELBMP_PAGE_READ);
    EXPECT_EQ(StatusText(pageStatus), StatusText(0));
    if (pageStatus == 0) {
        const std::string wanted = bytes.substr(PixelDataOffset(bytes));
        const std::string delivered =
            ReadToEnd(driver, document.instance, page, bytes.size() / kChunk + 2);
        if (delivered != wanted) {
            const auto differ = std::mismatch(delivered.begin(), delivered.end(), wanted.begin(),
                                              wanted.end());
            ADD_FAILURE() << delivered.size() << " bytes delivered, " << wanted.size()
                          << " wanted; the first difference is at the pixel data offset + "
                          << (differ.first - delivered.begin());
        }
        EXPECT_EQ(driver.PageClose()(page), 0);
    }
    EXPECT_EQ(driver.DocClose()(document.instance), 0);
    EXPECT_TRUE(copy.NobodyHolds()) << "the file stays open after document close";
}

std::string RowCaseName(const testing::TestParamInfo<std::tuple<CorpusRow, StorageRow>>& info) {
    return CaseName(std::get<0>(info.param).path) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(BmpSuite, CorpusOpen,
                         testing::Combine(testing::ValuesIn(Table().rows),
                                          testing::ValuesIn(StoragesOfThisRun())),
                         RowCaseName);

class CorpusPageTags : public testing::TestWithParam<std::tuple<CorpusRow, StorageRow>> {};

TEST_P(CorpusPageTags, ListInOrderWithTypesCountsAndValues) {
    const CorpusRow& expected = std::get<0>(GetParam());
    ASSERT_FALSE(CorpusFolder().empty()) << "KELBMP_CORPUS names no folder";
    const std::string bytes = ReadWholeFile(CorpusPath(expected.path));
    const StoredCopy copy(std::get<1>(GetParam()).storage, expected.path, bytes);
    LoadedDriver driver;
    DocumentFixture document(driver, copy.name);
    ASSERT_NE(document.instance, nullptr);
    ASSERT_EQ(StatusText(document.Open()), StatusText(0));
    PageRecord* page = nullptr;
    ASSERT_EQ(StatusText(driver.PageOpen()(document.instance, &page, 0, KELBMP_PAGE_READ)),
              StatusText(0));

    const KeltList tags = driver.PageTags()(page);
    EXPECT_EQ(KeltListGetCount(tags), static_cast<int32_t>(expected.tags.size()));
    for (size_t i = 0; i < expected.tags.size(); ++i) {
        const ExpectedTag& want = expected.tags[i];
        SCOPED_TRACE("tag " + std::to_string(want.number) + ", expected at " + std::to_string(i));
        KeltTag tag = KeltListFindTag(tags, want.number);
        if (!tag) {
            ADD_FAILURE() << "missing";
            continue;
        }
        EXPECT_EQ(KeltListGetTag(tags, static_cast<uint32_t>(i)), tag) << "out of order";
        uint32_t count = 0;
        ASSERT_EQ(KeltTagGetCount(tag, &count), 0);
        EXPECT_EQ(count, want.count);
        const std::vector<uint32_t> words = WordsOf(tag, want.fieldType, count);
        for (const TagWord& word : want.words) {
            if (word.index >= words.size()) {
                ADD_FAILURE() << "no word " << word.index;
                continue;
            }
            EXPECT_EQ(words[word.index], word.value) << "word " << word.index;
        }
        EXPECT_EQ(FieldTypeOf(tag), want.fieldType);  // last: the probe may write
    }
    EXPECT_EQ(driver.PageClose()(page), 0);
    EXPECT_EQ(driver.DocClose()(document.instance), 0);
}

INSTANTIATE_TEST_SUITE_P(BmpSuite, CorpusPageTags,
                         testing::Combine(testing::ValuesIn(RowsWithTags()),
                                          testing::ValuesIn(StoragesOfThisRun())),
                         RowCaseName);

}  // namespace
