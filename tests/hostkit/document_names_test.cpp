// The one reading of a document name: the driver's prefixes as the driver
// compares them ("mem:" with case kept, the URL schemes and "file://" in any
// case), the standard streams as Wine's file system maps them, and devices.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/hostkit/document_names.h"

namespace {

struct NameCase {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores, or GoogleTest rejects the suite.
    const char* label;
    std::string name;
    NameKind kind;
};

// The rows whose labels end in is_local are near misses: each resembles a special name but must
// stay an ordinary file, such as COM10 beside com1, or annul.bmp, which merely contains "nul". A
// looser comparison in ClassifyName would show up there first.
const std::vector<NameCase> kNames = {
    {"local_file", "notes.ppm", NameKind::Local},
    {"local_folder_path", "out/new/page.bmp", NameKind::Local},
    {"local_drive_path", "C:\\pages\\page.bmp", NameKind::Local},
    {"empty", "", NameKind::Local},
    {"memory_block", "mem:pages/1", NameKind::Memory},
    {"memory_capitals_is_local", "MEM:out.pnm", NameKind::Local},
    {"memory_mixed_case_is_local", "Mem:out.pnm", NameKind::Local},
    {"http", "http://host/page.bmp", NameKind::Url},
    {"https_capitals", "HTTPS://host/page.bmp", NameKind::Url},
    {"ftp_mixed_case", "Ftp://host/page.bmp", NameKind::Url},
    {"file_prefix", "file://C:/pages/page.bmp", NameKind::FileUrl},
    {"file_prefix_capitals", "FILE://page.bmp", NameKind::FileUrl},
    {"file_without_slashes_is_local", "file:page.bmp", NameKind::Local},
    {"dash", "-", NameKind::Dash},
    {"dev_stdin", "/dev/stdin", NameKind::Input},
    {"fd_0", "/dev/fd/0", NameKind::Input},
    {"dev_stdout", "/dev/stdout", NameKind::Output},
    {"dev_stdout_drive_z", "Z:\\dev\\stdout", NameKind::Output},
    {"dev_stdout_capitals", "z:/DEV/STDOUT", NameKind::Output},
    {"proc_fd_1", "/proc/self/fd/1", NameKind::Output},
    {"dev_stderr", "/dev/stderr", NameKind::OtherStream},
    {"fd_7", "/dev/fd/7", NameKind::OtherStream},
    {"stdout_here_is_local", "stdout", NameKind::Local},
    {"nul", "NUL", NameKind::Device},
    {"nul_lower_with_extension", "nul.pnm", NameKind::Device},
    {"com1_in_folder", "out/com1", NameKind::Device},
    {"lpt9", "LPT9", NameKind::Device},
    {"conout", "CONOUT$", NameKind::Device},
    {"device_namespace", "\\\\.\\pipe\\pages", NameKind::Device},
    {"com0_is_local", "COM0", NameKind::Local},
    {"com10_is_local", "COM10", NameKind::Local},
    {"nul_inside_name_is_local", "annul.bmp", NameKind::Local},
};

// Empty, since it only gives the suite its parameter type. The plain tests below form a separate
// suite of the same name and do not use this class.
class DocumentNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(DocumentNames, Kind) { EXPECT_EQ(ClassifyName(GetParam().name), GetParam().kind); }

// A row runs as Names/DocumentNames.Kind/http, so a failure or a filter names the row by its label
// and not by its index.
INSTANTIATE_TEST_SUITE_P(Names, DocumentNames, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(DocumentNames, LocalKindsAreFilesOfThisMachine) {
    EXPECT_TRUE(IsLocalKind(NameKind::Local));
    EXPECT_TRUE(IsLocalKind(NameKind::FileUrl));
    // The kinds are written out by hand, so one added to NameKind is not checked until it is
    // listed here.
    for (NameKind kind : {NameKind::Memory, NameKind::Url, NameKind::Dash, NameKind::Input,
                          NameKind::Output, NameKind::OtherStream, NameKind::Device})
        EXPECT_FALSE(IsLocalKind(kind));
}

TEST(DocumentNames, LocalPathDropsTheFilePrefixInAnyCase) {
    EXPECT_EQ(LocalPath("file://C:/pages/page.bmp"), "C:/pages/page.bmp");
    EXPECT_EQ(LocalPath("FiLe://page.bmp"), "page.bmp");
    EXPECT_EQ(LocalPath("page.bmp"), "page.bmp");
    // This name has capitals and so counts as a local file, whose path must come back whole, colon
    // included.
    EXPECT_EQ(LocalPath("MEM:out.pnm"), "MEM:out.pnm");
}

TEST(DocumentNames, BlockNameDropsOnlyTheDriversSpelling) {
    EXPECT_EQ(BlockName("mem:pages/1"), "pages/1");
    // Consistent with ClassifyName, for which only the lower-case prefix marks a memory block.
    EXPECT_EQ(BlockName("MEM:out.pnm"), "MEM:out.pnm");
}

// Where the last component starts: past the last separator of either kind,
// else past a drive's letter and colon; no other colon splits a name.
TEST(DocumentNames, LastComponentStart) {
    // In "out/new/page.bmp" the separators are at 3 and 7, so the name starts at 8. "1:page.bmp"
    // gives 0 because a digit is no drive letter, and "a/b:c.bmp" gives 2 because the colon after
    // b does not follow a drive. "out/" gives 4, its own length: the last component may be empty,
    // and callers must accept a start at the end of the string.
    const std::pair<std::string, size_t> cases[] = {
        {"page.bmp", 0},   {"out/new/page.bmp", 8}, {"out\\page.bmp", 4}, {"/page.bmp", 1},
        {"C:page.bmp", 2}, {"c:\\page.bmp", 3},     {"1:page.bmp", 0},    {"MEM:out.pnm", 0},
        {"a/b:c.bmp", 2},  {"out/", 4},             {"", 0},
    };
    // The path is added to the message because all rows share this line.
    for (const auto& [path, start] : cases) EXPECT_EQ(LastComponentStart(path), start) << path;
}

}  // namespace
