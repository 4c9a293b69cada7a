// An allocation of bmptool's own that fails in the middle of a job, through
// the failing allocator of the driver's tests (tests/alloc/, linked into
// this program): the job is refused, what it held is let go at once, and the
// batch goes on. After every failure no temporary is left (no spool in the
// temporary folder; nothing in the output folder but finished outputs and
// the run's empty folder of temporaries), every document can be renamed and
// deleted at once (no instance or file holds it), and every other document
// of the batch converts to the bytes it converts to without a failure. The
// failure moves one allocation later each run, through the whole batch,
// until a run makes none.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "io/allocation_probe.h"
#include "support/named_rows.h"
#include "support/temp_dir.h"
#include "tools/bmptool/commands/read_commands.h"
#include "tools/bmptool/commands/write_commands.h"
#include "tools/bmptool/refusal.h"
#include "tools/hostkit/bmp_builder.h"
#include "tools/hostkit/text_conversion.h"

namespace {

using ::PrintTo;  // the rows' names, found for rows of this namespace

// A page of 8-bit indices, bottom-up: copy hands its rows on as read, topnm
// writes them at their places in a positioned output.
std::string BottomUpPalettePage() {
    BmpImage image;
    image.width = 33;
    image.height = 9;
    image.bitCount = 8;
    image.palette = GreyPalette(256);
    for (uint32_t y = 0; y < image.Rows(); ++y)
        for (uint32_t x = 0; x < image.Stride(); ++x) image.pixels += static_cast<char>(x * 7 + y);
    return image.Bytes();
}

// A page of 24-bit colour, top-down: copy turns its rows through a row spool.
std::string TopDownColourPage() {
    BmpImage image;
    image.width = 19;
    image.height = -6;
    for (uint32_t y = 0; y < image.Rows(); ++y)
        for (uint32_t x = 0; x < image.Stride(); ++x) image.pixels += static_cast<char>(x * 13 + y * 5);
    return image.Bytes();
}

// RLE8 data, top-down: gathered whole, then walked (topnm) or decoded into a
// spool of indices and encoded again (copy).
std::string TopDownRunLengthPage() {
    BmpImage image;
    image.width = 8;
    image.height = -4;
    image.bitCount = 8;
    image.compression = 1;
    image.palette = GreyPalette(16);
    image.coloursUsed = 16;
    for (char row = 0; row < 4; ++row)
        image.pixels += std::string{5, static_cast<char>(row + 1), 3, 9, 0, 0};
    image.pixels += std::string{0, 1};
    image.imageSize = static_cast<uint32_t>(image.pixels.size());
    return image.Bytes();
}

std::string ColourPicture() {
    std::string bytes = "P6\n5 3\n255\n";
    for (int i = 0; i < 5 * 3 * 3; ++i) bytes += static_cast<char>(i * 17);
    return bytes;
}

std::string GreyPicture() { return "P5\n# grey\n4 2\n255\n" + std::string("\x00\x40\x80\xFF\x10\x20\x30\x40", 8); }

std::string PlainPicture() { return "P2\n3 2\n15\n0 5 10\n15 7 3\n"; }

// A command and the documents of its batch, converted in that order.
struct BatchCase {
    const char* name;
    int (*command)(const Run& run);
    std::vector<std::pair<std::wstring, std::string>> documents;  // name, bytes
    const wchar_t* extension;  // of the outputs
};

std::vector<std::pair<std::wstring, std::string>> Pages() {
    return {{L"bottom.bmp", BottomUpPalettePage()},
            {L"top.bmp", TopDownColourPage()},
            {L"runs.bmp", TopDownRunLengthPage()}};
}

const std::vector<BatchCase> kCases = {
    {"raw", RunRaw, Pages(), L"raw"},
    {"topnm", RunToPnm, Pages(), L"pnm"},
    {"copy", RunCopy, Pages(), L"bmp"},
    {"frompnm", RunFromPnm,
     {{L"colour.ppm", ColourPicture()}, {L"grey.pgm", GreyPicture()}, {L"plain.pgm", PlainPicture()}},
     L"bmp"},
};

class MemoryRefusal : public ::testing::TestWithParam<BatchCase> {};

std::string FileBytes(const std::wstring& path) {
    std::string bytes;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(none)";
    char piece[4096];
    DWORD got = 0;
    while (ReadFile(file, piece, sizeof piece, &got, nullptr) && got > 0) bytes.append(piece, got);
    CloseHandle(file);
    return bytes;
}

// The names in folder, folders marked with a final '\', and for each folder
// what it holds.
std::vector<std::wstring> Contents(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            names.push_back(name);
            continue;
        }
        names.push_back(name + L"\\");
        for (const std::wstring& inner : Contents(folder + L"\\" + name))
            names.push_back(name + L"\\" + inner);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// The system's temporary folder named as folder while this lives: TMP and
// TEMP set, and set back after.
struct TemporaryFolderNamed {
    std::wstring before[2];
    explicit TemporaryFolderNamed(const std::wstring& folder) {
        for (int i = 0; i < 2; ++i) {
            wchar_t value[MAX_PATH + 1] = {};
            GetEnvironmentVariableW(kVariables[i], value, MAX_PATH + 1);
            before[i] = value;
            SetEnvironmentVariableW(kVariables[i], (folder + L"\\").c_str());
        }
    }
    ~TemporaryFolderNamed() {
        for (int i = 0; i < 2; ++i)
            SetEnvironmentVariableW(kVariables[i], before[i].empty() ? nullptr : before[i].c_str());
    }
    static constexpr const wchar_t* kVariables[2] = {L"TMP", L"TEMP"};
};

uint32_t AllocationsMade() {
    uint32_t made = 0;
    int32_t held = 0;
    AllocationProbeCounts(&made, &held);
    return made;
}

TEST_P(MemoryRefusal, LetsGoOfTheJobAndGoesOnWithTheBatch) {
    const BatchCase& c = GetParam();
    TempDir root;
    const std::wstring inputs = root.File(L"in"), outputs = root.File(L"out"),
                       temporary = root.File(L"tmp");
    for (const std::wstring& folder : {inputs, outputs, temporary})
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    // Spools go to the temporary folder the system names: this one, while
    // the case runs.
    const TemporaryFolderNamed named(temporary);

    // The driver is loaded once for the process, as bmptool loads it.
    static const LoadedDriver driver;
    ::Run run;  // bmptool's, not the test's own Run
    run.documents = AccessThrough(driver, L"");
    std::vector<std::wstring> documents, targets;
    for (const auto& [name, bytes] : c.documents) {
        documents.push_back(inputs + L"\\" + name);
        targets.push_back(outputs + L"\\" + name.substr(0, name.find(L'.')) + L"." + c.extension);
        ASSERT_TRUE(WriteWholeFile(documents.back(), bytes));
        run.names.push_back(ToUtf8(documents.back()));
        run.jobs.emplace_back(run.names.back(), ToUtf8(targets.back()));
    }

    std::vector<std::string> expected;
    ASSERT_EQ(c.command(run), 0);
    for (const std::wstring& target : targets) {
        expected.push_back(FileBytes(target));
        ASSERT_TRUE(DeleteFileW(target.c_str()));
    }

    int refusedForMemory = 0;
    for (uint32_t nth = 1;; ++nth) {
        SCOPED_TRACE("allocation " + std::to_string(nth));
        std::string refusals;
        HoldRefusals(&refusals);
        AllocationProbeFailAt(nth);
        bool outsideAJob = false;
        try {
            c.command(run);
        } catch (const std::bad_alloc&) {
            outsideAJob = true;  // before the first job or after the last
        }
        const bool failed = AllocationsMade() >= nth;
        AllocationProbeFailAt(0);
        HoldRefusals(nullptr);

        EXPECT_EQ(Contents(temporary), std::vector<std::wstring>{});
        for (const std::wstring& name : Contents(outputs)) {
            const bool finished = name.find(L'\\') == std::wstring::npos &&
                                  name.find(L".part") == std::wstring::npos;
            const bool folderOfTemporaries =
                name.starts_with(L".bmptool-") && name.ends_with(L".tmp\\");
            EXPECT_TRUE(finished || folderOfTemporaries) << ToUtf8(name);
        }
        for (size_t i = 0; i < documents.size(); ++i) {
            SCOPED_TRACE(ToUtf8(documents[i]));
            const std::wstring moved = documents[i] + L".moved";
            EXPECT_TRUE(MoveFileW(documents[i].c_str(), moved.c_str()));
            EXPECT_TRUE(DeleteFileW(moved.c_str()));
            ASSERT_TRUE(WriteWholeFile(documents[i], c.documents[i].second));
            const bool refused =
                refusals.find("bmptool: " + run.names[i] + ": ") != std::string::npos &&
                refusals.find("bmptool: " + run.names[i] + ": note: ") == std::string::npos;
            const std::string output = FileBytes(targets[i]);
            if (refused) {
                EXPECT_EQ(output, "(none)");
            } else if (!outsideAJob) {
                EXPECT_EQ(output, expected[i]);
            }
            DeleteFileW(targets[i].c_str());
        }
        if (refusals.find(": cannot be handled: not enough memory") != std::string::npos)
            ++refusedForMemory;
        if (!failed) {
            EXPECT_EQ(refusals, "");
            break;
        }
        if (HasFailure()) break;
    }
    EXPECT_GT(refusedForMemory, 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, MemoryRefusal, ::testing::ValuesIn(kCases), RowName<BatchCase>);

}  // namespace
