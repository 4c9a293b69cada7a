// Random pages written through the loaded DLL, each case held to the model
// of the writing rules (write_model.h): the first write's refusal or the
// file's every byte, the close's status, and the rule that a close of 0
// gives a file the driver's reader reads back with the tags the host set
// (where the reader takes that kind). The cases come from a seed, one
// generator per case, so that any case can be made again alone.
//
// KELBMP_WRITE_SEED (default 24) and KELBMP_WRITE_CASES (default 3000)
// choose the cases; KELBMP_WRITE_KEEP names a folder where every file closed
// with 0 stays, with manifest.jsonl describing each for the peer readers
// (write_tags_peers.py, which runs this program). KELBMP_WRITE_FIRST makes
// the run start at that case, to replay one.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bmp/write_model.h"
#include "support/document_fixture.h"
#include "support/temp_dir.h"

namespace {

uint32_t Setting(const char* name, uint32_t fallback) {
    char value[32] = {};
    if (GetEnvironmentVariableA(name, value, sizeof value) == 0) return fallback;
    return static_cast<uint32_t>(std::strtoul(value, nullptr, 0));
}

std::wstring KeepFolder() {
    wchar_t folder[MAX_PATH] = {};
    GetEnvironmentVariableW(L"KELBMP_WRITE_KEEP", folder, MAX_PATH);
    return folder;
}

// One case's generator: a Mersenne twister seeded by the run's seed and the
// case's number.
struct Dice {
    std::mt19937 engine;
    Dice(uint32_t seed, uint32_t index) {
        std::seed_seq sequence{seed, index};
        engine.seed(sequence);
    }
    uint32_t Below(uint32_t bound) { return engine() % bound; }
    bool Percent(uint32_t percent) { return Below(100) < percent; }
    uint32_t Any() { return engine(); }
    template <size_t N>
    uint32_t OneOf(const uint32_t (&values)[N]) {
        return values[Below(N)];
    }
};

struct WriteCase {
    PageTags tags;        // what the host sets
    std::string pixels;   // what it hands over, in chunks
    std::vector<size_t> chunks;
    bool whole = true;    // the pixels are the whole page
    std::vector<std::vector<uint32_t>> runRows;  // run-length pages: each row's indices, in file order
};

std::string RandomBytes(Dice& dice, size_t count) {
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(dice.Below(256));
    return bytes;
}

// Run-length rows a reader decodes to exactly width pixels each: runs of up
// to 255 pixels, an end of line after every row, an end of bitmap last. The
// indices of each row go to c.runRows: at 4 bits a run alternates between
// its byte's two halves, the high one first.
void RunLengthRows(Dice& dice, uint32_t width, uint32_t rows, uint64_t bits, WriteCase& c) {
    for (uint32_t row = 0; row < rows; ++row) {
        std::vector<uint32_t>& indices = c.runRows.emplace_back();
        for (uint32_t left = width; left > 0;) {
            const uint32_t count = 1 + dice.Below(std::min<uint32_t>(left, 255));
            const uint32_t value = dice.Below(256);
            c.pixels += static_cast<char>(count);
            c.pixels += static_cast<char>(value);
            for (uint32_t k = 0; k < count; ++k)
                indices.push_back(bits == 8 ? value : (k % 2 ? value & 15 : value >> 4));
            left -= count;
        }
        c.pixels += std::string("\0\0", 2);
    }
    c.pixels += std::string("\0\1", 2);
}

PageTags RandomTags(Dice& dice) {
    PageTags t;
    // Most cases take a kind a host may mean, some a kind BMP has no form
    // for; the others any depth at all.
    static const uint32_t kKinds[][2] = {{1, 1}, {4, 1}, {8, 1}, {8, 3}, {8, 4}, {16, 1},
                                         {24, 1}, {32, 1}, {8, 2}, {8, 0}, {16, 2}, {4, 4}};
    static const uint32_t kNoForm[][2] = {{4, 2}, {2, 4}, {1, 8}, {2, 2}, {1, 4}, {2, 1}};
    const uint32_t pick = dice.Below(100);
    if (pick < 60) {
        const auto& kind = kKinds[dice.Below(std::size(kKinds))];
        t.bitsPerSample = kind[0], t.samplesPerPixel = kind[1];
    } else if (pick < 75) {
        const auto& kind = kNoForm[dice.Below(std::size(kNoForm))];
        t.bitsPerSample = kind[0], t.samplesPerPixel = kind[1];
    } else {
        t.bitsPerSample = dice.OneOf({0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 12u, 16u, 24u, 32u, 64u, 65537u});
        t.samplesPerPixel = dice.OneOf({0u, 1u, 1u, 2u, 3u, 3u, 4u, 5u, 8u, 0x10001u});
    }
    t.photometric = dice.Percent(10) ? dice.Any() : dice.OneOf({0u, 1u, 2u, 3u, 3u, 3u, 5u, 65u, 120u});
    t.width = dice.Percent(90) ? 1 + dice.Below(33)
                               : dice.OneOf({0u, 1000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu});
    const uint32_t rows = 1 + dice.Below(9);
    t.height = dice.Percent(80) ? rows : dice.Percent(80) ? 0u - rows : dice.OneOf({0u, 0x80000000u});
    t.compression = dice.Percent(35)   ? 0
                    : dice.Percent(55) ? KEL_COMPRESSION_NONE
                    : dice.Percent(80) ? KEL_COMPRESSION_RLE
                                       : dice.OneOf({1u, 2u, 50002u, 0xFFFFFFFFu});
    for (uint32_t* resolution : {t.xResolution, t.yResolution}) {
        if (dice.Percent(40)) continue;  // never set: 0/0
        resolution[0] = dice.OneOf({0u, 1u, 72u, 96u, 300u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu});
        resolution[1] = dice.OneOf({0u, 1u, 2u, 3u, 72u, 1000u, 0xFFFFFFFFu});
        if (dice.Percent(20)) resolution[0] = dice.Any();
    }
    // A ColorMap in runs of 2 to the power of BitsPerSample, mostly whole.
    const uint32_t runBits = t.bitsPerSample >= 1 && t.bitsPerSample <= 8 ? t.bitsPerSample : 1 + dice.Below(8);
    const size_t whole = 3 * (size_t{1} << runBits);
    const size_t count = dice.Percent(85) ? whole : dice.Percent(50) ? dice.Below(static_cast<uint32_t>(whole)) : 0;
    for (size_t i = 0; i < count; ++i) t.colorMap.push_back(static_cast<uint16_t>(dice.Any()));
    return t;
}

// The host's bytes for the page: whole rows (run-length rows when it asks
// for compression), a shorter run now and then, and a page too large to
// hand over cut short.
void RandomPixels(Dice& dice, const ModelPage& model, WriteCase& c) {
    const auto height = static_cast<int32_t>(c.tags.height);
    const uint64_t rows = height < 0 ? 0u - static_cast<uint32_t>(height) : c.tags.height;
    constexpr uint64_t kLargest = 1 << 20;
    if (model.refusal != 0) {
        c.pixels = RandomBytes(dice, 16);
    } else if (model.runLength && c.tags.width <= 4096 && rows <= 16) {
        RunLengthRows(dice, c.tags.width, static_cast<uint32_t>(rows), model.bitCount, c);
    } else if (!model.runLength && ModelStride(model, c.tags.width) * rows <= kLargest) {
        c.pixels = RandomBytes(dice, static_cast<size_t>(ModelStride(model, c.tags.width) * rows));
    } else {
        c.pixels = RandomBytes(dice, 1 + dice.Below(64));
        c.whole = false;
    }
    if (model.refusal == 0 && dice.Percent(8)) {
        c.pixels.resize(dice.Below(static_cast<uint32_t>(c.pixels.size()) + 1));
        c.whole = false;
        c.runRows.clear();
    }
    if (dice.Percent(15)) c.chunks.push_back(0);  // the headers on their own
    for (size_t at = 0; at < c.pixels.size();) {
        const size_t chunk = dice.Percent(60) ? c.pixels.size() - at : 1 + dice.Below(static_cast<uint32_t>(c.pixels.size() - at));
        c.chunks.push_back(chunk);
        at += chunk;
    }
}

std::string Describe(const PageTags& t) {
    std::ostringstream out;
    out << "BitsPerSample " << t.bitsPerSample << ", SamplesPerPixel " << t.samplesPerPixel
        << ", Photometric " << t.photometric << ", " << t.width << " x " << static_cast<int32_t>(t.height)
        << ", Compression " << t.compression << ", resolutions " << t.xResolution[0] << "/"
        << t.xResolution[1] << " " << t.yResolution[0] << "/" << t.yResolution[1] << ", ColorMap of "
        << t.colorMap.size();
    return out.str();
}

void ExpectTagsAlike(const PageTags& got, const PageTags& want) {
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.bitsPerSample, want.bitsPerSample);
    EXPECT_EQ(got.samplesPerPixel, want.samplesPerPixel);
    EXPECT_EQ(got.photometric, want.photometric);
    EXPECT_EQ(got.compression, want.compression);
    EXPECT_EQ(got.orientation, want.orientation);
    EXPECT_EQ(got.colorMapRun, want.colorMapRun);
    EXPECT_TRUE(got.colorMap == want.colorMap) << "ColorMap of " << got.colorMap.size();
    EXPECT_EQ(got.hasResolution, want.hasResolution);
    EXPECT_EQ(got.xResolution[0], want.xResolution[0]);
    EXPECT_EQ(got.yResolution[0], want.yResolution[0]);
}

uint32_t ValueOf(KeltTag tag) {
    uint32_t value = 0xDEADBEEF;
    KeltTagGetValue(tag, &value);
    return value;
}

// Writes the case at path and holds the driver to the model. Returns the
// close's status.
int32_t WriteAndCheck(const LoadedDriver& driver, const WriteCase& c, const ModelPage& model,
                      const std::wstring& path) {
    DocumentFixture document(driver, path, KEL_OPEN_ALLOW_CREATE | KEL_OPEN_NO_OPEN);
    KeltTagSetValue(KeltListFindTag(document.options, TAG_FILE_FORMAT), KEL_FORMAT_BMP);
    EXPECT_EQ(document.Open(), 0);
    PageRecord* page = nullptr;
    EXPECT_EQ(driver.PageOpen()(document.instance, &page, 0, KELBMP_PAGE_WRITE), 0);
    if (!page) return -1;
    uint32_t refused = 0;
    EXPECT_EQ(SetPageTags(driver.PageTags()(page), c.tags, refused), 0) << "tag " << refused;
    size_t at = 0;
    for (const size_t chunk : c.chunks) {
        const int32_t wrote = driver.PageWrite()(page, c.pixels.data() + at, static_cast<uint32_t>(chunk));
        if (model.refusal != 0) {
            EXPECT_EQ(wrote, -1);
            EXPECT_EQ(document.Error(), model.refusal);
        } else {
            EXPECT_EQ(wrote, static_cast<int32_t>(chunk)) << "KelBmpError " << document.Error();
        }
        at += chunk;
    }
    if (model.refusal == 0 && model.whiteBlack && !c.chunks.empty()) {
        EXPECT_EQ(ValueOf(KeltListFindTag(driver.PageTags()(page), TAG_PHOTOMETRIC)),
                  KEL_PHOTOMETRIC_WHITE_IS_ZERO);
    }
    const bool finishes = model.refusal == 0 && !c.pixels.empty();
    const int32_t closed = driver.PageClose()(page);
    EXPECT_EQ(closed, finishes ? 0 : ERR_BAD_FORMAT);
    if (closed == 0) {
        // The rule: a close of 0 gives a file the reader reads back alike.
        PageRecord* back = nullptr;
        const int32_t opened = driver.PageOpen()(document.instance, &back, 0, KELBMP_PAGE_READ);
        EXPECT_EQ(opened, model.readStatus);
        if (opened == 0) {
            ExpectTagsAlike(PageTagsFrom(DumpTags(driver.PageTags()(back))), model.readBack);
            EXPECT_TRUE(document.ReadAll(back, 1000) == c.pixels) << "the pixel bytes differ";
            driver.PageClose()(back);
        }
    }
    document.driver.DocClose()(document.instance);
    return closed;
}

std::string JsonLine(const std::wstring& name, const WriteCase& c, const ModelPage& model) {
    std::ostringstream out;
    out << "{\"file\": \"" << std::string(name.begin(), name.end()) << "\", \"width\": " << c.tags.width
        << ", \"height\": " << static_cast<int32_t>(c.tags.height) << ", \"bits\": " << model.bitCount
        << ", \"rle\": " << (model.runLength ? "true" : "false")
        << ", \"whole\": " << (c.whole ? "true" : "false")
        << ", \"offset\": " << 54 + 4 * model.table.size() << ", \"table\": [";
    for (size_t i = 0; i < model.table.size(); ++i)
        out << (i ? ", " : "") << "[" << int{model.table[i][0]} << ", " << int{model.table[i][1]}
            << ", " << int{model.table[i][2]} << "]";
    out << "], \"run_rows\": [";
    for (size_t r = 0; r < c.runRows.size(); ++r) {
        out << (r ? ", " : "") << "[";
        for (size_t i = 0; i < c.runRows[r].size(); ++i) out << (i ? ", " : "") << c.runRows[r][i];
        out << "]";
    }
    out << "]}\n";
    return out.str();
}

// Failed expectations of the running test so far.
int Failures() {
    const testing::TestResult* result = testing::UnitTest::GetInstance()->current_test_info()->result();
    int failures = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        if (result->GetTestPartResult(i).failed()) ++failures;
    return failures;
}

TEST(WriteTags, EveryCaseFollowsTheModel) {
    const uint32_t seed = Setting("KELBMP_WRITE_SEED", 24);
    const uint32_t cases = Setting("KELBMP_WRITE_CASES", 3000);
    const uint32_t first = Setting("KELBMP_WRITE_FIRST", 0);
    const std::wstring keep = KeepFolder();
    TempDir scratch;
    const std::wstring folder = keep.empty() ? scratch.path : keep;
    std::string manifest;
    LoadedDriver driver;
    uint32_t failed = 0, kept = 0;
    uint32_t refused = 0, unfinished = 0, closed = 0, readBack = 0;  // outcomes, for the summary
    for (uint32_t index = first; index < first + cases && failed < 5; ++index) {
        const int failuresBefore = Failures();
        Dice dice(seed, index);
        WriteCase c;
        c.tags = RandomTags(dice);
        RandomPixels(dice, ModelWrittenPage(c.tags, 0), c);
        const ModelPage model = ModelWrittenPage(c.tags, c.pixels.size());
        SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(index) + ": " +
                     Describe(c.tags) + ", " + std::to_string(c.pixels.size()) + " pixel bytes");
        const std::wstring name = L"case-" + std::to_wstring(index) + L".bmp";
        const std::wstring path = folder + L"\\" + name;
        const int32_t status = WriteAndCheck(driver, c, model, path);
        // A refused page, or one never handed a byte, leaves the created file empty.
        const std::string file = ReadWholeFile(path);
        const std::string expected =
            model.refusal == 0 && !c.chunks.empty() ? model.headers + c.pixels : "";
        EXPECT_TRUE(file == expected) << "the file differs from the model's: " << file.size()
                                      << " bytes, " << expected.size() << " expected";
        refused += model.refusal != 0;
        unfinished += model.refusal == 0 && status != 0;
        closed += status == 0;
        readBack += status == 0 && model.readStatus == 0;
        if (status == 0 && !keep.empty()) {
            manifest += JsonLine(name, c, model);
            ++kept;
        } else {
            DeleteFileW(path.c_str());
        }
        if (Failures() > failuresBefore) ++failed;
    }
    if (!keep.empty()) {
        EXPECT_TRUE(WriteWholeFile(folder + L"\\manifest.jsonl", manifest));
    }
    std::printf("seed %u, cases %u to %u: %u refused at the first write, %u closes refused for "
                "want of pixel data, %u closed with 0 (%u read back by the driver), %u files kept\n",
                seed, first, first + cases - 1, refused, unfinished, closed, readBack, kept);
}

}  // namespace
