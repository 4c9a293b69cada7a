// Hostile names and sizes through the loaded KELBMP.dll, as a host meets
// them: names on both sides of the 259 units a stream record holds, for local
// files and "mem:" blocks, through the built-in wide and narrow tables;
// UTF-16 names that a narrow table can only receive changed; directories and
// device names; files too large to position in 32 bits. A name the record
// cannot hold must be refused, never cut to one that opens something else.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "support/kelramn_blocks.h"
#include "support/temp_dir.h"
#include "tools/hostkit/bmp_builder.h"
#include "tools/hostkit/loaded_driver.h"
#include "tools/hostkit/option_list.h"
#include "tools/hostkit/text_conversion.h"

namespace {

constexpr size_t kLongestName = 259;  // what a stream record holds, without its NUL

// The driver's two built-in tables: the wide one, and the narrow one a fresh
// instance hands out while it holds the built-in wide table.
struct Tables {
    LoadedDriver driver;
    KelIOFns wide = driver.BuiltInWide();
    KelIOFns narrow{};
    Tables() {
        DriverInstance* instance = nullptr;
        if (driver.New()(&instance) == 0) {
            driver.GetIOFns()(instance, &narrow);
            driver.Free()(instance);
        }
    }
};

Tables& Driver() {
    static Tables tables;
    return tables;
}

// One table and the form of name it takes.
struct Table {
    bool narrow;
    const KelIOFns& Io() const { return narrow ? Driver().narrow : Driver().wide; }
    int32_t Open(const std::wstring& name, uint32_t mode = 0) const {
        const std::string ansi = ToAnsi(name);
        return narrow ? Io().open(ansi.c_str(), 0, 0, nullptr, mode)
                      : Io().open(name.c_str(), 0, 0, nullptr, mode);
    }
    int32_t Create(const std::wstring& name) const {
        const std::string ansi = ToAnsi(name);
        return narrow ? Io().create(ansi.c_str(), 0, 0, 0, 0)
                      : Io().create(name.c_str(), 0, 0, 0, 0);
    }
    // Up to 64 bytes of an open stream, which is closed.
    std::string ReadAndClose(int32_t stream) const {
        char bytes[64] = {};
        const int32_t got = Io().read(stream, bytes, sizeof bytes);
        EXPECT_EQ(Io().close(stream), 0);
        return got > 0 ? std::string(bytes, static_cast<size_t>(got)) : std::string();
    }
};

// An open of a name whose store holds "whole name", and whose first 259 units
// name one holding "cut name": the whole name's own bytes when the record
// holds it, else the refusal, with the cut one untouched.
template <typename Contents>
void ExpectWholeOrRefused(const Table& table, int32_t stream, bool fits, Contents cutContents) {
    if (fits) {
        ASSERT_GT(stream, 0);
        EXPECT_EQ(table.ReadAndClose(stream), "whole name");
    } else {
        EXPECT_EQ(stream, ERR_CANNOT_OPEN);
        EXPECT_EQ(cutContents(), "cut name");
    }
}

// A create of a whole name: when the record holds it, "made" written through
// the stream is what the store then holds; else the refusal, with nothing
// stored under the name. stored gives "(none)" for a name without bytes.
template <typename Stored>
void ExpectMadeOrRefused(const Table& table, int32_t stream, bool fits, Stored stored) {
    if (fits) {
        ASSERT_GT(stream, 0);
        EXPECT_EQ(table.Io().write(stream, "made", 4), 0);
        EXPECT_EQ(table.Io().close(stream), 0);
        EXPECT_EQ(stored(), "made");
    } else {
        EXPECT_EQ(stream, ERR_CREATE_FAILED);
        EXPECT_EQ(stored(), "(none)");
    }
}

const char* TableName(bool narrow) { return narrow ? "narrow" : "wide"; }

// The system's own long-name form, which reaches files whatever their length.
std::wstring Long(const std::wstring& path) { return L"\\\\?\\" + path; }

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(Long(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ContentsOf(const std::wstring& path) {
    return Exists(path) ? ReadWholeFile(Long(path)) : "(none)";
}

// A path of exactly units units in folder: components of at most 200 units
// (the file system's own limit is 255), each folder made on the way.
std::wstring PathOfUnits(const std::wstring& folder, size_t units) {
    std::wstring path = folder;
    while (path.size() + 1 < units) {
        const size_t component = std::min<size_t>(200, units - path.size() - 1);
        if (path.size() != folder.size()) CreateDirectoryW(Long(path).c_str(), nullptr);
        path += L"\\" + std::wstring(component, L'n');
    }
    return path;
}

// ---------------------------------------------------------------------------
// Local files of 258, 259, 260 and 1000 units, with and without "file://".

using NameCase = std::tuple<size_t, bool, bool>;  // path units, "file://", narrow table

class LocalNames : public testing::TestWithParam<NameCase> {
protected:
    TempDir dir;
    size_t units = std::get<0>(GetParam());
    std::wstring prefix = std::get<1>(GetParam()) ? L"file://" : L"";
    Table table{std::get<2>(GetParam())};
    std::wstring path = PathOfUnits(dir.path, units);
    // The file a name cut to the record would open: the first 259 units.
    std::wstring cut = path.substr(0, kLongestName);
    bool fits = units <= kLongestName;

    void SetUp() override {
        ASSERT_EQ(path.size(), units);
        ASSERT_TRUE(WriteWholeFile(Long(path), "whole name"));
        if (!fits) {
            ASSERT_TRUE(WriteWholeFile(Long(cut), "cut name"));
        }
    }
    // The temporary folder's own removal cannot reach names this long.
    void TearDown() override {
        DeleteFileW(Long(path).c_str());
        DeleteFileW(Long(cut).c_str());
        for (std::wstring folder = path.substr(0, path.rfind(L'\\')); folder.size() > dir.path.size();
             folder.resize(folder.rfind(L'\\')))
            RemoveDirectoryW(Long(folder).c_str());
    }
};

// The prefix does not count: the record holds the path behind it.
TEST_P(LocalNames, OpenGivesTheFileOfTheWholeNameOrRefuses) {
    ExpectWholeOrRefused(table, table.Open(prefix + path), fits, [&] { return ContentsOf(cut); });
}

// Create takes no prefix: a prefixed name is a name of its own, which the
// system refuses for its ':' under Wine. Nothing is ever written at the path
// behind it, or at a cut name.
TEST_P(LocalNames, CreateMakesTheFileOfTheWholeNameOrRefuses) {
    ASSERT_TRUE(DeleteFileW(Long(path).c_str()));
    ExpectMadeOrRefused(table, table.Create(prefix + path), fits && prefix.empty(),
                        [&] { return ContentsOf(path); });
    if (!fits) {
            EXPECT_EQ(ContentsOf(cut), "cut name");
        }
}

INSTANTIATE_TEST_SUITE_P(
    Units, LocalNames,
    testing::Combine(testing::Values(258, 259, 260, 1000), testing::Bool(), testing::Bool()),
    [](const auto& info) {
        return "units_" + std::to_string(std::get<0>(info.param)) +
               (std::get<1>(info.param) ? "_file_prefix_" : "_") +
               TableName(std::get<2>(info.param));
    });

// ---------------------------------------------------------------------------
// "mem:" names of 258, 259, 260 and 1000 units, "mem:" included: the blocks
// are put and looked at through the library the driver loaded. The library
// gets every name whole, whatever the stream record holds, and a block of
// the name cut to 259 units is never reached.

std::string BlockContents(const std::wstring& name) {
    char bytes[64] = {};
    uint32_t copied = 0;
    if (KelramnBlocks().copy(name.c_str(), 0, bytes, sizeof bytes, &copied) != 0) return "(none)";
    return std::string(bytes, copied);
}

using BlockCase = std::tuple<size_t, bool>;  // name units, narrow table

class MemNames : public testing::TestWithParam<BlockCase> {
protected:
    size_t units = std::get<0>(GetParam());
    Table table{std::get<1>(GetParam())};
    std::wstring name = L"mem:hostile/" + std::wstring(units - 12, table.narrow ? L'a' : L'w');
    std::wstring cut = name.substr(0, kLongestName);
    bool fits = units <= kLongestName;

    void SetUp() override {
        ASSERT_NE(KelramnBlocks().put, nullptr) << "kelramn.dll beside the test";
        ASSERT_EQ(name.size(), units);
        ASSERT_EQ(KelramnBlocks().put(name.c_str(), "whole name", 10), 0);
        if (!fits) {
            ASSERT_EQ(KelramnBlocks().put(cut.c_str(), "cut name", 8), 0);
        }
    }
    void TearDown() override {
        KelramnBlocks().remove(name.c_str());
        KelramnBlocks().remove(cut.c_str());
    }
};

TEST_P(MemNames, OpenGivesTheBlockOfTheWholeName) {
    ExpectWholeOrRefused(table, table.Open(name), true, [] { return std::string(); });
    if (!fits) {
        EXPECT_EQ(BlockContents(cut), "cut name");
    }
}

TEST_P(MemNames, CreateMakesTheBlockOfTheWholeName) {
    ASSERT_EQ(KelramnBlocks().remove(name.c_str()), 0);
    ExpectMadeOrRefused(table, table.Create(name), true, [&] { return BlockContents(name); });
    if (!fits) {
        EXPECT_EQ(BlockContents(cut), "cut name");
    }
}

INSTANTIATE_TEST_SUITE_P(Units, MemNames,
                         testing::Combine(testing::Values(258, 259, 260, 1000), testing::Bool()),
                         [](const auto& info) {
                             return "units_" + std::to_string(std::get<0>(info.param)) + "_" +
                                    TableName(std::get<1>(info.param));
                         });

// ---------------------------------------------------------------------------
// Documents named in UTF-16 whose instance was given the narrow table: the
// driver converts the name to the ANSI code page, where a unit without a form
// becomes the default character '?', which no Win32 name may hold. A name
// that cannot reach the table unchanged must not reach a file of another name.

struct AnsiCase {
    const char* name;
    std::wstring unit;  // the unit without an ANSI form, set inside a long name
};

class UnconvertibleNames : public testing::TestWithParam<AnsiCase> {
protected:
    TempDir dir;
};

TEST_P(UnconvertibleNames, NeverOpenAnotherFile) {
    const std::wstring folder = dir.path + L"\\";
    for (const size_t units : {folder.size() + 12, kLongestName}) {
        // The unit sits in the middle of a name of this many units.
        const size_t fill = units - folder.size() - GetParam().unit.size() - 4;
        const std::wstring name = folder + std::wstring(fill / 2, L'u') + GetParam().unit +
                                  std::wstring(fill - fill / 2, L'u') + L".bmp";
        ASSERT_EQ(name.size(), units);
        const std::string picture = BmpImage{}.Bytes();
        ASSERT_TRUE(WriteWholeFile(name, picture));
        const std::wstring ansiForm = FromAnsi(ToAnsi(name));
        ASSERT_NE(ansiForm, name);
        // Where the system can make a file of the ANSI form, one waits there.
        const bool decoy = WriteWholeFile(ansiForm, picture);

        LoadedDriver& driver = Driver().driver;
        KeltList options = OptionList(name, 0, 0);
        DriverInstance* instance = nullptr;
        ASSERT_EQ(driver.New2()(&instance, options), 0);
        driver.SetIOFns()(instance, &Driver().narrow);
        EXPECT_EQ(driver.DocOpen()(instance), ERR_CANNOT_OPEN)
            << units << " units, " << (decoy ? "a file of the ANSI form exists" : "no file");
        driver.Free()(instance);
        KeltListFree(options);
        DeleteFileW(name.c_str());
        if (decoy) DeleteFileW(ansiForm.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Units, UnconvertibleNames,
                         testing::Values(AnsiCase{"greek_delta", L"\u0394"},
                                         // The system would fit it to "a": a file of that
                                         // name must still not open.
                                         AnsiCase{"a_macron_best_fit", L"\u0101"},
                                         AnsiCase{"cjk", L"\u6587\u5b57"},
                                         AnsiCase{"supplementary_pair", L"\U0001F600"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Names that are no file: a directory, refused at open (the system opens no
// directory without backup semantics) and at create; and devices, which the
// driver leaves to the system. Under Wine "NUL" opens as the empty device, so
// a document of it is too short to hold a file header; whether "CON", "COM1",
// "LPT1" and "AUX" open depends on the machine, and only "NUL" is read.

class OtherNames : public testing::TestWithParam<bool> {
protected:
    TempDir dir;
    Table table{GetParam()};
};

TEST_P(OtherNames, ADirectoryIsNeitherOpenedNorCreated) {
    for (const std::wstring& name : {dir.path, dir.path + L"\\", L"file://" + dir.path}) {
        EXPECT_EQ(table.Open(name), ERR_CANNOT_OPEN) << ToUtf8(name);
        EXPECT_EQ(table.Open(name, 2), ERR_CANNOT_OPEN) << ToUtf8(name);
    }
    const int32_t created = table.Create(dir.path);
    EXPECT_TRUE(created == ERR_CREATE_FAILED || created == ERR_ACCESS_DENIED) << created;
    EXPECT_TRUE(GetFileAttributesW(dir.path.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

// The driver gives device names to the system as they are: it opens one
// exactly when the system does, and never reads it here.
TEST_P(OtherNames, DevicesOpenExactlyWhenTheSystemOpensThem) {
    for (const wchar_t* device : {L"NUL", L"CON", L"COM1", L"LPT1", L"AUX"}) {
        HANDLE system = CreateFileW(device, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (system != INVALID_HANDLE_VALUE) CloseHandle(system);
        const int32_t stream = table.Open(device);
        if (system == INVALID_HANDLE_VALUE) {
            EXPECT_EQ(stream, ERR_CANNOT_OPEN) << ToUtf8(device);
        } else {
            ASSERT_GT(stream, 0) << ToUtf8(device);
            EXPECT_EQ(table.Io().close(stream), 0);
        }
    }
    const int32_t nul = table.Open(L"NUL");
    ASSERT_GT(nul, 0);
    char byte = 0;
    EXPECT_EQ(table.Io().read(nul, &byte, 1), 0) << "the empty device";
    EXPECT_EQ(table.Io().close(nul), 0);
}

TEST(OtherNames, ADocumentOfTheEmptyDeviceIsTooShort) {
    LoadedDriver& driver = Driver().driver;
    KeltList options = OptionList(L"NUL", 0, 0);
    DriverInstance* instance = nullptr;
    ASSERT_EQ(driver.New2()(&instance, options), 0);
    EXPECT_EQ(driver.DocOpen()(instance), ERR_SHORT_READ);
    driver.Free()(instance);
    KeltListFree(options);
}

INSTANTIATE_TEST_SUITE_P(Tables, OtherNames, testing::Bool(),
                         [](const auto& info) { return std::string(TableName(info.param)); });

// ---------------------------------------------------------------------------
// Files too large for the signed 32-bit positions of a stream, sparse, that
// begin with a whole BMP: 2 GiB, 4 GiB and 4 GiB + 14 bytes (whose low 32 bits
// look like a 14-byte file). Each is refused at open, through either table
// and as a document; one byte less than 2 GiB still opens.

struct SizeCase {
    const char* name;
    int64_t bytes;
    bool opens;
};

class LargeFiles : public testing::TestWithParam<SizeCase> {
protected:
    TempDir dir;
    std::wstring path = dir.File(L"large.bmp");

    void SetUp() override {
        ASSERT_TRUE(WriteWholeFile(path, BmpImage{}.Bytes()));
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        LARGE_INTEGER size;
        size.QuadPart = GetParam().bytes;
        const bool grown = SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file);
        CloseHandle(file);
        ASSERT_TRUE(grown);
    }
};

TEST_P(LargeFiles, RefusedAtOpenThroughEitherTable) {
    for (const bool narrow : {false, true}) {
        const Table table{narrow};
        const int32_t stream = table.Open(path);
        if (!GetParam().opens) {
            EXPECT_EQ(stream, ERR_CANNOT_OPEN) << TableName(narrow);
            continue;
        }
        ASSERT_GT(stream, 0) << TableName(narrow);
        EXPECT_EQ(table.Io().seek(stream, 0, 2), GetParam().bytes);
        EXPECT_EQ(table.Io().close(stream), 0);
    }
}

TEST_P(LargeFiles, RefusedAsADocument) {
    if (GetParam().opens) GTEST_SKIP() << "a file the stream can position in";
    LoadedDriver& driver = Driver().driver;
    KeltList options = OptionList(path, 0, 0);
    DriverInstance* instance = nullptr;
    ASSERT_EQ(driver.New2()(&instance, options), 0);
    EXPECT_EQ(driver.DocOpen()(instance), ERR_CANNOT_OPEN);
    driver.Free()(instance);
    KeltListFree(options);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeFiles,
                         testing::Values(SizeCase{"below_2GiB", 0x7FFFFFFF, true},
                                         SizeCase{"exactly_2GiB", 0x80000000LL, false},
                                         SizeCase{"exactly_4GiB", 0x100000000LL, false},
                                         SizeCase{"4GiB_and_14_bytes", 0x10000000ELL, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A "mem:" block holds at most 0x7FFFFFFF bytes: a write through the driver's
// stream that would end past it is refused and stores nothing.
TEST(LargeBlocks, AWritePast2GiBIsRefused) {
    ASSERT_NE(KelramnBlocks().put, nullptr);
    const Table table{false};
    const std::wstring name = L"mem:hostile/large";
    const int32_t stream = table.Create(name);
    ASSERT_GT(stream, 0);
    EXPECT_EQ(table.Io().seek(stream, 0x7FFFFFFE, 0), 0x7FFFFFFE);
    EXPECT_EQ(table.Io().write(stream, "z", 1), 0);
    EXPECT_EQ(table.Io().write(stream, "z", 1), ERR_DISK_FULL);
    EXPECT_EQ(table.Io().seek(stream, 0, 2), 0x7FFFFFFF);
    EXPECT_EQ(table.Io().close(stream), 0);
    uint32_t size = 0;
    EXPECT_EQ(KelramnBlocks().size(name.c_str(), &size), 0);
    EXPECT_EQ(size, 0x7FFFFFFFu);
    EXPECT_EQ(KelramnBlocks().remove(name.c_str()), 0);
}

}  // namespace
