// An existing document that cannot be opened is never emptied by an open that
// allows creating: whatever keeps the open from taking the file (its size, a
// folder of that name, another handle's sharing), the file keeps every byte
// and the open fails. A missing document is still created, and an open that
// creates without opening still replaces what is there.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/named_rows.h"
#include "support/temp_dir.h"
#include "tools/hostkit/bmp_builder.h"
#include "tools/hostkit/loaded_driver.h"
#include "tools/hostkit/option_list.h"

namespace {

using ::PrintTo;  // the rows' names, found for rows of this namespace

constexpr uint32_t kOpenForUpdate = 2;                        // read and write, full sharing
constexpr uint32_t kNoSharing = 0x10;                          // share mode 0
constexpr uint32_t kShareReading = 0x20;                       // FILE_SHARE_READ alone
constexpr int64_t kTooLarge = int64_t{0x80000000} + 100;       // 2 GiB and 100 bytes
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

int64_t SizeOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Up to count bytes from offset, read with full sharing.
std::string BytesAt(const std::wstring& path, int64_t offset, DWORD count) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes(count, '\0');
    LARGE_INTEGER at;
    at.QuadPart = offset;
    DWORD read = 0;
    if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) ||
        !ReadFile(file, bytes.data(), count, &read, nullptr))
        read = 0;
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

// A whole BMP grown, sparse, to size bytes: its tail reads as zeros.
bool MakeSparseDocument(const std::wstring& path, int64_t size) {
    if (!WriteWholeFile(path, BmpImage{}.Bytes())) return false;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER end;
    end.QuadPart = size;
    const bool grown = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return grown;
}

// What stands at the document's name while the driver opens it, and what
// must still be there afterwards.
struct Scene {
    TempDir dir;
    std::wstring path = dir.File(L"doc.bmp");
    HANDLE holder = INVALID_HANDLE_VALUE;  // another handle on the file, when the row takes one

    ~Scene() {
        if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
        SetFileAttributesW((L"\\\\?\\" + path).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW((L"\\\\?\\" + path).c_str());  // a sparse 2 GiB file goes at once
    }
    bool Hold(DWORD access, DWORD share) {
        holder = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        return holder != INVALID_HANDLE_VALUE;
    }
    void Release() {
        if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
        holder = INVALID_HANDLE_VALUE;
    }
};

const std::string kSmallDocument = BmpImage{}.Bytes();

bool SmallDocument(Scene& scene) { return WriteWholeFile(scene.path, kSmallDocument); }
bool SmallDocumentHeld(Scene& scene, DWORD access, DWORD share) {
    return SmallDocument(scene) && scene.Hold(access, share);
}

// The file is as the scene made it.
void ExpectSmallDocumentKept(const Scene& scene) {
    EXPECT_EQ(BytesAt(scene.path, 0, 4096), kSmallDocument);
}

void ExpectTooLargeKept(const Scene& scene) {
    EXPECT_EQ(SizeOf(scene.path), kTooLarge);
    EXPECT_EQ(BytesAt(scene.path, 0, static_cast<DWORD>(kSmallDocument.size())), kSmallDocument);
    EXPECT_EQ(BytesAt(scene.path, kTooLarge - 100, 200), std::string(100, '\0'));
}

void ExpectFolderKept(const Scene& scene) {
    const DWORD attributes = GetFileAttributesW(scene.path.c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(BytesAt(scene.path + L"\\inside.bin", 0, 64), "kept");
}

struct ExistingCase {
    const char* name;
    std::function<bool(Scene&)> make;
    uint32_t openMode;
    int32_t status;  // of KelBmpDocOpen
    std::function<void(const Scene&)> expectKept;
};

// An existing file of a name longer than a stream record holds (259 units),
// made through the system's long-name form.
bool LongNamedDocument(Scene& scene) {
    scene.path = scene.dir.File(std::wstring(270 - scene.dir.path.size(), L'n') + L".bmp");
    return WriteWholeFile(L"\\\\?\\" + scene.path, kSmallDocument);
}

void ExpectLongNamedKept(const Scene& scene) {
    EXPECT_EQ(BytesAt(L"\\\\?\\" + scene.path, 0, 4096), kSmallDocument);
}

const ExistingCase kExisting[] = {
    {"too_large_to_position",
     [](Scene& s) { return MakeSparseDocument(s.path, kTooLarge); },
     KEL_OPEN_ALLOW_CREATE | kOpenForUpdate, ERR_CREATE_FAILED, ExpectTooLargeKept},
    {"too_large_opened_for_reading",
     [](Scene& s) { return MakeSparseDocument(s.path, kTooLarge); },
     KEL_OPEN_ALLOW_CREATE | kOpenForReading, ERR_CREATE_FAILED, ExpectTooLargeKept},
    {"a_folder",
     [](Scene& s) {
         return CreateDirectoryW(s.path.c_str(), nullptr) &&
                WriteWholeFile(s.path + L"\\inside.bin", "kept");
     },
     KEL_OPEN_ALLOW_CREATE | kOpenForUpdate, ERR_CREATE_FAILED, ExpectFolderKept},
    {"held_without_sharing",
     [](Scene& s) { return SmallDocumentHeld(s, GENERIC_READ, 0); },
     KEL_OPEN_ALLOW_CREATE | kOpenForUpdate, ERR_CREATE_FAILED, ExpectSmallDocumentKept},
    {"held_by_a_reader_while_the_open_shares_nothing",
     [](Scene& s) { return SmallDocumentHeld(s, GENERIC_READ, kShareAll); },
     KEL_OPEN_ALLOW_CREATE | kOpenForUpdate | kNoSharing, ERR_CREATE_FAILED,
     ExpectSmallDocumentKept},
    {"a_name_longer_than_a_stream_holds", LongNamedDocument,
     KEL_OPEN_ALLOW_CREATE | kOpenForUpdate, ERR_CREATE_FAILED, ExpectLongNamedKept},
    // A file the open takes is read, never replaced.
    {"read_only_attribute",
     [](Scene& s) {
         return SmallDocument(s) && SetFileAttributesW(s.path.c_str(), FILE_ATTRIBUTE_READONLY);
     },
     KEL_OPEN_ALLOW_CREATE | kOpenForUpdate, 0, ExpectSmallDocumentKept},
    {"held_by_a_writer_while_the_open_shares_only_reading",
     [](Scene& s) { return SmallDocumentHeld(s, GENERIC_READ | GENERIC_WRITE, kShareAll); },
     KEL_OPEN_ALLOW_CREATE | kOpenForUpdate | kShareReading, ERR_CREATE_FAILED,
     ExpectSmallDocumentKept},
};

class ExistingDocument : public testing::TestWithParam<ExistingCase> {
protected:
    static LoadedDriver& Driver() {
        static LoadedDriver driver;
        return driver;
    }
    // KelBmpDocOpen's result and the page count after it; the document is
    // closed again.
    static int32_t Open(const std::wstring& path, uint32_t openMode, int32_t* pageCount) {
        LoadedDriver& driver = Driver();
        KeltList options = OptionList(path, KEL_FORMAT_BMP, openMode);
        DriverInstance* instance = nullptr;
        EXPECT_EQ(driver.New2()(&instance, options), 0);
        const int32_t status = driver.DocOpen()(instance);
        *pageCount = driver.DocPageCount()(instance);
        EXPECT_EQ(driver.Error()(instance), status);
        driver.DocClose()(instance);
        driver.Free()(instance);
        KeltListFree(options);
        return status;
    }
};

TEST_P(ExistingDocument, ThatCannotBeOpenedIsNeverEmptied) {
    const ExistingCase& c = GetParam();
    Scene scene;
    ASSERT_TRUE(c.make(scene));
    int32_t pageCount = -1;
    EXPECT_EQ(Open(scene.path, c.openMode, &pageCount), c.status);
    scene.Release();
    c.expectKept(scene);
}

INSTANTIATE_TEST_SUITE_P(Reasons, ExistingDocument, testing::ValuesIn(kExisting),
                         RowName<ExistingCase>);

TEST_F(ExistingDocument, AMissingOneIsStillCreated) {
    Scene scene;
    int32_t pageCount = -1;
    EXPECT_EQ(Open(scene.path, KEL_OPEN_ALLOW_CREATE | kOpenForUpdate, &pageCount), 0);
    EXPECT_EQ(pageCount, 0) << "created for writing";
    EXPECT_EQ(SizeOf(scene.path), 0);
}

// Creating without opening replaces whatever file holds the name, as asked.
TEST_F(ExistingDocument, CreatingWithoutOpeningStillReplacesIt) {
    Scene scene;
    ASSERT_TRUE(MakeSparseDocument(scene.path, kTooLarge));
    int32_t pageCount = -1;
    EXPECT_EQ(Open(scene.path, kOpenForCreating, &pageCount), 0);
    EXPECT_EQ(pageCount, 0);
    EXPECT_EQ(SizeOf(scene.path), 0);
}

}  // namespace
