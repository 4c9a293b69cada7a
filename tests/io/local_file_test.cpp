// Local files on real files under Wine, through the built-in wide table of
// the loaded KELBMP.dll.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "support/temp_dir.h"
#include "tools/hostkit/loaded_driver.h"
#include "tools/hostkit/text_conversion.h"

namespace {

// Whether another handle with this access and share mode can be had now.
bool OthersCanOpen(const std::wstring& path, DWORD access, DWORD share) {
    // OPEN_EXISTING keeps the probe from ever making the file. The system checks sharing both
    // ways: the access asked for here must be shared by every handle already open, and the share
    // mode given here must allow the access those handles hold.
    HANDLE other = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    // Any failure counts as a refusal, a missing file as well as a sharing conflict, so callers
    // pass a path that exists.
    if (other == INVALID_HANDLE_VALUE) return false;
    // Closed at once, since a probe left open would itself take part in the sharing checks of the
    // driver's next open or write.
    CloseHandle(other);
    return true;
}

// Googletest builds a new fixture for every test, so each test has its own driver object and
// folder, and no stream or file name carries over.
class LocalFile : public testing::Test {
protected:
    LoadedDriver driver;
    // Filled by a call on driver, so driver must stay declared above it: members are initialised
    // in order of declaration.
    KelIOFns io = driver.BuiltInWide();
    TempDir dir;

    // Gives a stream above 0 or an error status. As the tests below show, the low bits of mode
    // choose the access (0 reads, 1 writes, 2 and 3 do both) and bits 4 to 7 the sharing.
    int32_t Open(const std::wstring& name, uint32_t mode) {
        return io.open(name.c_str(), 0, 0, nullptr, mode);
    }
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns
    // void. After a failed write the path is still returned and the test goes on to fail at its
    // open.
    std::wstring FileWith(const wchar_t* name, const std::string& bytes) {
        const std::wstring path = dir.File(name);
        EXPECT_TRUE(WriteWholeFile(path, bytes));
        return path;
    }
};

TEST_F(LocalFile, SeekFromTheEndGivesTheLengthAndBeforeTheStartFails) {
    const int32_t stream = Open(FileWith(L"ten.bin", "0123456789"), 0);
    ASSERT_GT(stream, 0);
    // The last argument is the origin: 0 counts from the start, 1 from the current position, 2
    // from the end. The result is the new position, so a move of 0 from the end gives the length.
    EXPECT_EQ(io.seek(stream, 0, 2), 10);
    EXPECT_EQ(io.seek(stream, 3, 0), 3);
    // Counts from the 3 reached just before: 3 + 2 = 5.
    EXPECT_EQ(io.seek(stream, 2, 1), 5);
    EXPECT_EQ(io.seek(stream, -1, 2), 9);
    EXPECT_EQ(io.seek(stream, -1, 0), ERR_SEEK_FAILED);
    // 10 - 11 = -1, which is before the start just as the plain -1 above is.
    EXPECT_EQ(io.seek(stream, -11, 2), ERR_SEEK_FAILED);

    char bytes[16] = {};
    EXPECT_EQ(io.seek(stream, 4, 0), 4);
    EXPECT_EQ(io.read(stream, bytes, 16), 6) << "short only at the end of the file";
    EXPECT_EQ(std::string(bytes, 6), "456789");
    // At the end a read gives 0 bytes and no error status.
    EXPECT_EQ(io.read(stream, bytes, 16), 0);
    EXPECT_EQ(io.close(stream), 0);
}

// A file holding "abcdefgh" that the system refuses to open for writing: the
// one the test harness prepared (KELBMP_UNWRITABLE_FILE), or one with the
// read-only attribute. Empty when this system lets the process write it
// anyway (root under Wine ignores the attribute).
std::wstring UnwritableFile(const TempDir& dir) {
    wchar_t prepared[MAX_PATH] = {};
    std::wstring path;
    // The call gives 0 when the variable is not set, which selects the file made here.
    if (GetEnvironmentVariableW(L"KELBMP_UNWRITABLE_FILE", prepared, MAX_PATH)) {
        path = prepared;
    } else {
        path = dir.File(L"readonly.bin");
        // The bytes go in before the attribute is set, since the attribute would refuse this write
        // too. A failure returns the empty path, and the caller then skips.
        if (!WriteWholeFile(path, "abcdefgh")) return {};
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    }
    // Only trying tells whether the attribute or the prepared file really stops this process.
    // Nothing is written through the probe, so the contents stay as they were even where it opens.
    HANDLE probe = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Failure is the wanted answer here: the file refuses writers and can serve the test.
    if (probe == INVALID_HANDLE_VALUE) return path;
    CloseHandle(probe);
    return {};
}

TEST_F(LocalFile, ReadOnlyFileOpenedForUpdateReadsButRefusesWrites) {
    const std::wstring path = UnwritableFile(dir);
    if (path.empty()) GTEST_SKIP() << "this system lets the process write read-only files";
    // A prepared file was not written by this test, so its bytes are checked before the reads
    // below rely on them.
    ASSERT_EQ(ReadWholeFile(path), "abcdefgh");
    // Mode 2 asks for reading and writing, yet the open succeeds, because write access is first
    // asked for at the first write.
    const int32_t stream = Open(path, 2);
    ASSERT_GT(stream, 0);
    char bytes[4] = {};
    ASSERT_EQ(io.read(stream, bytes, 3), 3);
    // The refused write must leave the position at 3, where the read of "abc" ended; the next read
    // shows this by giving "def".
    EXPECT_EQ(io.write(stream, "XY", 2), ERR_CANNOT_WRITE);
    ASSERT_EQ(io.read(stream, bytes, 3), 3);
    EXPECT_EQ(std::string(bytes, 3), "def") << "the read goes on where it stood";
    EXPECT_EQ(io.write(stream, "XY", 2), ERR_CANNOT_WRITE) << "every write tries again";
    EXPECT_EQ(io.close(stream), 0);
    EXPECT_EQ(ReadWholeFile(path), "abcdefgh");
}

TEST_F(LocalFile, FileHeldWithReadSharingOpensForUpdateButCannotBeWritten) {
    const std::wstring path = FileWith(L"held.bin", "abcdefgh");
    // The holder has write access itself and shares reading only. The driver can therefore open
    // for reading, as long as it shares writing, but any request for write access fails until the
    // holder is closed.
    HANDLE holder = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const int32_t stream = Open(path, 2);
    ASSERT_GT(stream, 0) << "only read access is taken at open";
    EXPECT_EQ(io.write(stream, "XY", 2), ERR_CANNOT_WRITE);
    char bytes[2] = {};
    // Reading still works after the refused write and moves the position from 0 to 2, which is
    // where the write that finally succeeds puts its bytes.
    EXPECT_EQ(io.read(stream, bytes, 2), 2);
    EXPECT_EQ(io.write(stream, "XY", 2), ERR_CANNOT_WRITE) << "still held";
    CloseHandle(holder);
    EXPECT_EQ(io.write(stream, "XY", 2), 0) << "write access is asked for again";
    EXPECT_EQ(io.close(stream), 0);
    EXPECT_EQ(ReadWholeFile(path), "abXYefgh");
}

// A file that cannot be had again at all when write access is taken (its
// folder was moved away meanwhile, so its name reaches nothing) leaves the
// stream without a file: the write says so, and so does every read and
// write after it; the close then has nothing to close and releases the
// stream with 0, so that a document's close, which forgets the stream
// whatever close answers, leaks nothing.
TEST_F(LocalFile, AStreamThatLostItsFileClosesWithZero) {
    TempDir outer;
    const std::wstring folder = outer.File(L"folder");
    // Both names lie in the same folder, so the move is a plain rename.
    const std::wstring moved = outer.File(L"moved");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(WriteWholeFile(folder + L"\\lost.bin", "abcdefgh"));
    const int32_t stream = Open(folder + L"\\lost.bin", 2);
    ASSERT_GT(stream, 0);
    // The stream still has the file open at this point. Its handle works on, but the path it was
    // opened by no longer leads to the file.
    ASSERT_TRUE(MoveFileW(folder.c_str(), moved.c_str()));
    // A different status from ERR_CANNOT_WRITE, which the tests above get when writing is refused
    // but the file can still be read.
    EXPECT_EQ(io.write(stream, "XY", 2), ERR_FILE_NOT_FOUND) << "neither access could be had";
    char bytes[2] = {};
    EXPECT_EQ(io.read(stream, bytes, 2), ERR_INVALID_HANDLE);
    EXPECT_EQ(io.write(stream, "XY", 2), ERR_INVALID_HANDLE) << "no file to take access of";
    EXPECT_EQ(io.close(stream), 0);
    // The file itself is untouched and is found under the folder's new name.
    EXPECT_EQ(ReadWholeFile(moved + L"\\lost.bin"), "abcdefgh");
}

TEST_F(LocalFile, FirstWriteTakesWriteAccessEvenForZeroBytes) {
    const std::wstring path = FileWith(L"update.bin", "abcdefgh");
    const int32_t stream = Open(path, 2);
    ASSERT_GT(stream, 0);
    // The probe reads and shares reading only, so it fails as soon as anyone holds the file for
    // writing. That makes it a test of the access the stream holds.
    auto anotherDenyingWriters = [&] { return OthersCanOpen(path, GENERIC_READ, FILE_SHARE_READ); };
    EXPECT_TRUE(anotherDenyingWriters()) << "held for reading only until the first write";
    // Writes no byte, yet takes the write access, as the probe shows right after.
    EXPECT_EQ(io.write(stream, "", 0), 0);
    EXPECT_FALSE(anotherDenyingWriters()) << "write access is held now";

    EXPECT_EQ(io.seek(stream, 2, 0), 2);
    EXPECT_EQ(io.write(stream, "XY", 2), 0);
    EXPECT_EQ(io.close(stream), 0);
    EXPECT_EQ(ReadWholeFile(path), "abXYefgh");
}

TEST_F(LocalFile, WriteAccessIsTakenAtThePositionReached) {
    const std::wstring path = FileWith(L"position.bin", "abcdefgh");
    const int32_t stream = Open(path, 3);
    ASSERT_GT(stream, 0);
    char bytes[5] = {};
    ASSERT_EQ(io.read(stream, bytes, 5), 5);
    // The read left the position at 5, so "Z" replaces "f" and the position becomes 6. The read
    // that follows gives "gh", so the change of access kept the place and the right to read.
    EXPECT_EQ(io.write(stream, "Z", 1), 0);
    EXPECT_EQ(io.read(stream, bytes, 2), 2);
    EXPECT_EQ(std::string(bytes, 2), "gh");
    EXPECT_EQ(io.close(stream), 0);
    EXPECT_EQ(ReadWholeFile(path), "abcdeZgh");
}

// Mode 1 asks write access alone: the write reaches the file, and once write
// access is taken the stream no longer reads.
TEST_F(LocalFile, WriteOnlyModeWrites) {
    const std::wstring path = FileWith(L"write-only.bin", "abcdefgh");
    const int32_t stream = Open(path, 1);
    ASSERT_GT(stream, 0);
    EXPECT_EQ(io.write(stream, "XY", 2), 0);
    char bytes[2] = {};
    // Only the sign is checked: a negative result is an error status, and the test does not fix
    // which one.
    EXPECT_LT(io.read(stream, bytes, 2), 0);
    EXPECT_EQ(io.close(stream), 0);
    EXPECT_EQ(ReadWholeFile(path), "XYcdefgh");
}

TEST_F(LocalFile, ReadModeStreamRefusesWrites) {
    const std::wstring path = FileWith(L"read.bin", "abc");
    const int32_t stream = Open(path, 0);
    ASSERT_GT(stream, 0);
    // The mode refuses this write although the file itself could be written, hence a status other
    // than ERR_CANNOT_WRITE.
    EXPECT_EQ(io.write(stream, "X", 1), ERR_ACCESS_DENIED);
    EXPECT_EQ(io.close(stream), 0);
}

struct ShareCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    uint32_t mode;
    bool othersRead;
    bool othersWrite;
};

class LocalFileShare : public LocalFile, public testing::WithParamInterface<ShareCase> {};

TEST_P(LocalFileShare, ModeBitsFourToSevenSetTheShareMode) {
    const std::wstring path = FileWith(L"share.bin", "abc");
    const int32_t stream = Open(path, GetParam().mode);
    ASSERT_GT(stream, 0);
    // The probe shares both reading and writing, so a refusal comes from the share mode of the
    // stream and not from the probe's own.
    auto others = [&](DWORD access) {
        return OthersCanOpen(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE);
    };
    EXPECT_EQ(others(GENERIC_READ), GetParam().othersRead);
    EXPECT_EQ(others(GENERIC_WRITE), GetParam().othersWrite);
    EXPECT_EQ(io.close(stream), 0);
}

// Bits 4 to 7 hold the choice: 0x20 has 2 there and shares reading only. The values 1, 2 and 3
// restrict others, while the tested 0, 4 and 15 share everything. The low bits are 0 throughout,
// so each stream only reads.
INSTANTIATE_TEST_SUITE_P(Modes, LocalFileShare,
                         testing::Values(ShareCase{"share_none", 0x10, false, false},
                                         ShareCase{"share_read", 0x20, true, false},
                                         ShareCase{"share_write", 0x30, false, true},
                                         ShareCase{"share_all_00", 0x00, true, true},
                                         ShareCase{"share_all_40", 0x40, true, true},
                                         ShareCase{"share_all_F0", 0xF0, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalFile, CreateEmptiesOrRefusesAnExistingFile) {
    const std::wstring path = FileWith(L"existing.bin", "old contents");
    // With 0x8000 in the last argument an existing file is refused and kept; without it, as in the
    // next create, the file is emptied.
    EXPECT_EQ(io.create(path.c_str(), 0, 0, 0, 0x8000), ERR_CREATE_FAILED);
    EXPECT_EQ(ReadWholeFile(path), "old contents");

    const int32_t stream = io.create(path.c_str(), 0x60000, 0, 0, 0);
    ASSERT_GT(stream, 0);
    EXPECT_EQ(io.seek(stream, 0, 2), 0) << "emptied";
    EXPECT_EQ(io.write(stream, "new", 3), 0);
    EXPECT_EQ(io.seek(stream, 0, 0), 0);
    char bytes[3] = {};
    EXPECT_EQ(io.read(stream, bytes, 3), 3) << "created for reading and writing";
    EXPECT_EQ(io.close(stream), 0);
    EXPECT_EQ(ReadWholeFile(path), "new");

    const std::wstring fresh = dir.File(L"fresh.bin");
    // The same flag does not hinder a name that is still free.
    const int32_t created = io.create(fresh.c_str(), 0, 0, 0, 0x8000);
    ASSERT_GT(created, 0);
    EXPECT_EQ(io.close(created), 0);
}

TEST_F(LocalFile, CreateAttributesReachTheFile) {
    const std::wstring path = dir.File(L"attributes.bin");
    // The low bits of the last argument ask for read-only (1), hidden (2) and system (4).
    const int32_t stream = io.create(path.c_str(), 0, 0, 0, 0x0001 | 0x0002 | 0x0004);
    ASSERT_GT(stream, 0);
    EXPECT_EQ(io.write(stream, "X", 1), ERR_ACCESS_DENIED) << "created read-only";
    EXPECT_EQ(io.close(stream), 0);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_SYSTEM);
}

TEST_F(LocalFile, FilePrefixInAnyCaseOpensThePathBehindIt) {
    const std::wstring path = FileWith(L"prefixed.bin", "xyz");
    for (const wchar_t* prefix : {L"file://", L"FILE://", L"File://"}) {
        const int32_t stream = Open(prefix + path, 0);
        ASSERT_GT(stream, 0) << prefix;
        char bytes[3] = {};
        EXPECT_EQ(io.read(stream, bytes, 3), 3);
        EXPECT_EQ(std::string(bytes, 3), "xyz");
        EXPECT_EQ(io.close(stream), 0);
    }
    // With a single slash the prefix is not recognised, and the open fails although the path
    // behind it exists.
    EXPECT_EQ(Open(L"file:/" + path, 0), ERR_CANNOT_OPEN);
}

TEST_F(LocalFile, OpenRefusals) {
    EXPECT_EQ(Open(dir.File(L"missing.bin"), 0), ERR_CANNOT_OPEN);
    EXPECT_EQ(Open(L"", 0), ERR_CANNOT_OPEN);
    // 259 units fit the stream's name; 260 are refused before anything is copied.
    const std::wstring longest = L"C:\\" + std::wstring(256, L'a');
    // Three units of "C:\" and 256 letters make 259; one more letter makes 260.
    const std::wstring tooLong = longest + L"a";
    EXPECT_EQ(Open(longest, 0), ERR_CANNOT_OPEN) << "missing, but a name it could hold";
    EXPECT_EQ(Open(tooLong, 0), ERR_CANNOT_OPEN);
    // Dropping the prefix does not help, as the name behind it is still 260 units long.
    EXPECT_EQ(Open(L"file://" + tooLong, 0), ERR_CANNOT_OPEN);
}

TEST_F(LocalFile, FilesOf2GiBOrMoreAreRefused) {
    const std::wstring path = dir.File(L"huge.bin");
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    // 2 GiB is one more than 0x7FFFFFFF, the largest position an int32_t result can give.
    size.QuadPart = 0x80000000LL;  // sparse on the test machines
    ASSERT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
    // Sets the length to the file pointer without writing 2 GiB of data.
    ASSERT_TRUE(SetEndOfFile(file));
    // This handle shares nothing, so left open it would make the driver's open fail for sharing
    // and not for size.
    CloseHandle(file);
    EXPECT_EQ(Open(path, 0), ERR_CANNOT_OPEN);

}

// A move that would reach 2 GiB is refused and leaves the stream where it
// stood, whichever origin it counted from: the next read or write happens
// there.
TEST_F(LocalFile, ARefusedMoveLeavesTheStreamWhereItStood) {
    const std::wstring path = dir.File(L"grows.bin");
    const int32_t created = io.create(path.c_str(), 0, 0, 0, 0);
    ASSERT_GT(created, 0);
    // A position beyond the end is allowed: the file is still empty here.
    EXPECT_EQ(io.seek(created, 0x7FFFFFFF, 0), 0x7FFFFFFF);
    EXPECT_EQ(io.seek(created, 1, 1), ERR_SEEK_FAILED) << "a position that would read as a status";
    // A move of 0 from the current position only reports it, which is how this test sees that a
    // refused move changed nothing.
    EXPECT_EQ(io.seek(created, 0, 1), 0x7FFFFFFF);

    // The largest file a stream can position in: 2 GiB - 1 bytes, sparse.
    EXPECT_EQ(io.seek(created, 0x7FFFFFFE, 0), 0x7FFFFFFE);
    // One byte at 0x7FFFFFFE makes the file 0x7FFFFFFF bytes long.
    ASSERT_EQ(io.write(created, "z", 1), 0);
    EXPECT_EQ(io.seek(created, 0, 2), 0x7FFFFFFF);
    EXPECT_EQ(io.seek(created, 10, 0), 10);
    EXPECT_EQ(io.seek(created, 1, 2), ERR_SEEK_FAILED);
    EXPECT_EQ(io.seek(created, 0, 1), 10);
    // 10 + 0x7FFFFFF6 = 0x80000000, the first position that is too large.
    EXPECT_EQ(io.seek(created, 0x7FFFFFF6, 1), ERR_SEEK_FAILED);
    EXPECT_EQ(io.seek(created, 0, 1), 10);
    // Lands at 10 to 12, so the five bytes read from 9 have a zero on either side of "ten".
    ASSERT_EQ(io.write(created, "ten", 3), 0);
    EXPECT_EQ(io.seek(created, 9, 0), 9);
    char bytes[5] = {};
    EXPECT_EQ(io.read(created, bytes, 5), 5);
    // The length is given because the text starts with a zero byte, where a plain literal would
    // end.
    EXPECT_EQ(std::string(bytes, 5), std::string("\0ten\0", 5));
    EXPECT_EQ(io.close(created), 0);
    EXPECT_EQ(io.remove(path.c_str(), 0), 0);
}

// The stream's name holds 259 units: a real file of that name opens, and one
// whose name is one unit longer is refused although it exists.
TEST_F(LocalFile, AName259UnitsLongOpensAndOne260LongIsRefused) {
    const std::wstring folder = dir.path + L"\\";
    // Filled up to a total of 259 units, whatever the length of the temporary folder's path, which
    // must itself be shorter than that.
    const std::wstring longest = folder + std::wstring(259 - folder.size(), L'n');
    const std::wstring tooLong = folder + std::wstring(260 - folder.size(), L'n');
    ASSERT_EQ(longest.size(), 259u);
    for (const std::wstring& name : {longest, tooLong}) {
        // The system's own long-name form makes the file whatever its length.
        HANDLE file = CreateFileW((L"\\\\?\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot make a file of " << name.size() << " units";
        CloseHandle(file);
    }
    const int32_t stream = Open(longest, 0);
    ASSERT_GT(stream, 0);
    EXPECT_EQ(io.close(stream), 0);
    EXPECT_EQ(Open(tooLong, 0), ERR_CANNOT_OPEN);
    EXPECT_EQ(Open(L"file://" + tooLong, 0), ERR_CANNOT_OPEN);
    // Create refuses what open would refuse, so that no file is written that
    // cannot be opened again by its name; the one that fits is made.
    const int32_t created = io.create(longest.c_str(), 0, 0, 0, 0);
    ASSERT_GT(created, 0);
    EXPECT_EQ(io.close(created), 0);
    // Removed first, so that the look-up after the refused create proves that the create made no
    // file.
    DeleteFileW((L"\\\\?\\" + tooLong).c_str());
    EXPECT_EQ(io.create(tooLong.c_str(), 0, 0, 0, 0), ERR_CREATE_FAILED);
    EXPECT_EQ(GetFileAttributesW((L"\\\\?\\" + tooLong).c_str()), INVALID_FILE_ATTRIBUTES);
    for (const std::wstring& name : {longest, tooLong}) DeleteFileW((L"\\\\?\\" + name).c_str());
}

TEST_F(LocalFile, DeleteAndClose) {
    const std::wstring path = FileWith(L"doomed.bin", "x");
    EXPECT_EQ(io.remove(path.c_str(), 0), 0);
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(io.remove(path.c_str(), 0), ERR_FILE_NOT_FOUND);
    // 0 is what a failed open or create never confuses with a stream, as streams are above 0;
    // closing it does nothing and succeeds.
    EXPECT_EQ(io.close(0), 0);
}

TEST_F(LocalFile, NarrowTableServesAnsiNames) {
    KelIOFns narrow{};
    DriverInstance* instance = nullptr;
    ASSERT_EQ(driver.New()(&instance), 0);
    driver.GetIOFns()(instance, &narrow);
    // The instance is given back before the table is used: the functions in it work without the
    // instance that handed them out.
    driver.Free()(instance);

    const std::wstring path = FileWith(L"caf\u00e9.bin", "ansi");
    // The narrow functions find the same file only if the system's ANSI code page can express the
    // whole path, the accented letter included.
    const std::string ansi = ToAnsi(path);
    const int32_t stream = narrow.open(ansi.c_str(), 0, 0, "C:\\base\\", 0);
    ASSERT_GT(stream, 0);
    EXPECT_EQ(narrow.close(stream), 0);

    const std::string created = ansi + ".new";
    const int32_t made = narrow.create(created.c_str(), 0, 0, 0, 0);
    ASSERT_GT(made, 0);
    EXPECT_EQ(narrow.close(made), 0);
    EXPECT_EQ(narrow.remove(created.c_str(), 0), 0);
    EXPECT_EQ(narrow.remove(created.c_str(), 0), ERR_FILE_NOT_FOUND);
}

}  // namespace
