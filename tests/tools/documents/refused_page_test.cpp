// The words naming a page the driver refuses by design, from its header and
// colour table: each 16-bit layout, other depths, a JPEG or PNG inside, a
// 1-bit table's colours (core entries of 3 bytes among them), and headers
// cut at every byte, of sizes no header has, or of statuses that say
// nothing of the page, which give no words at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelbmp_status.h"
#include "tools/bmptool/documents/refused_page.h"

namespace {

void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    if (bytes.size() < at + 4) bytes.resize(at + 4);
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The bytes from offset 14: an info header of size bytes at bits and
// compression, with masks at byte 40 when there are any.
std::vector<uint8_t> Header(uint32_t size, uint16_t bits, uint32_t compression,
                            std::vector<uint32_t> masks = {}) {
    std::vector<uint8_t> bytes(size, 0);
    PutWord(bytes, 0, size);
    bytes[14] = static_cast<uint8_t>(bits);
    bytes[15] = static_cast<uint8_t>(bits >> 8);
    PutWord(bytes, 16, compression);
    for (size_t i = 0; i < masks.size(); ++i) PutWord(bytes, 40 + 4 * i, masks[i]);
    return bytes;
}

const std::string kNotRead = ", which the driver does not read";

struct Case {
    const char* what;
    std::vector<uint8_t> header, colours;
    int32_t status;
    std::string words;
};

TEST(RefusedPage, NamesTheDepthOrTheColours) {
    std::vector<uint8_t> core(12, 0);
    PutWord(core, 0, 12);
    core[10] = 1;
    const std::vector<Case> cases = {
        {"5-6-5", Header(40, 16, 3, {0xF800, 0x07E0, 0x1F}), {}, ERR_BMP_BIT_DEPTH,
         "a 16-bit page (5-6-5)" + kNotRead},
        {"5-5-5 without masks", Header(40, 16, 0), {}, ERR_BMP_BIT_DEPTH, "a 16-bit page (5-5-5)" + kNotRead},
        {"5-5-5 masks", Header(124, 16, 3, {0x7C00, 0x03E0, 0x1F}), {}, ERR_BMP_BIT_DEPTH,
         "a 16-bit page (5-5-5)" + kNotRead},
        {"other masks", Header(40, 16, 3, {0xF000, 0x0F00, 0xF0}), {}, ERR_BMP_BIT_DEPTH,
         "a 16-bit page (bitfields)" + kNotRead},
        {"masks cut off", Header(40, 16, 3), {}, ERR_BMP_BIT_DEPTH, "a 16-bit page (bitfields)" + kNotRead},
        {"2 bits", Header(40, 2, 0), {}, ERR_BMP_BIT_DEPTH, "a 2-bit page" + kNotRead},
        {"64 bits", Header(40, 64, 0), {}, ERR_BMP_BIT_DEPTH, "a 64-bit page" + kNotRead},
        {"JPEG", Header(40, 0, 4), {}, ERR_BMP_BIT_DEPTH, "a JPEG inside a BMP" + kNotRead},
        {"PNG", Header(124, 0, 5), {}, ERR_BMP_BIT_DEPTH, "a PNG inside a BMP" + kNotRead},
        {"OS/2 RLE24 is no JPEG", Header(64, 0, 4), {}, ERR_BMP_BIT_DEPTH, "a 0-bit page" + kNotRead},
        {"1-bit colours", Header(40, 1, 0), {0xFF, 0x40, 0x40, 0, 0x40, 0xFF, 0x40, 0},
         ERR_BMP_COLOR_FORMAT,
         "a 1-bit page whose colours are #4040FF and #40FF40, not black and white" + kNotRead},
        {"all black", Header(40, 1, 0), std::vector<uint8_t>(8, 0), ERR_BMP_COLOR_FORMAT,
         "a 1-bit page whose colours are #000000 and #000000, not black and white" + kNotRead},
        {"core entries", core, {0, 0, 0xFF, 0xFF, 0, 0}, ERR_BMP_COLOR_FORMAT,
         "a 1-bit page whose colours are #FF0000 and #0000FF, not black and white" + kNotRead},
        {"one entry only", Header(40, 1, 0), {0, 0, 0, 0}, ERR_BMP_COLOR_FORMAT, ""},
        {"colours of another depth", Header(40, 4, 0), std::vector<uint8_t>(8, 0),
         ERR_BMP_COLOR_FORMAT, ""},
        {"another status", Header(40, 16, 0), {}, ERR_BAD_FORMAT, ""},
        {"a header size no header has", Header(20, 16, 0), {}, ERR_BMP_BIT_DEPTH, ""},
        {"no header", {}, {}, ERR_BMP_BIT_DEPTH, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RefusedPageWords(c.header, c.colours, c.status), c.words) << c.what;
}

TEST(RefusedPage, HeadersCutAtEveryByte) {
    const std::vector<uint8_t> whole = Header(56, 16, 3, {0xF800, 0x07E0, 0x1F});
    for (size_t n = 0; n < whole.size(); ++n) {
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(n));
        const std::string words = RefusedPageWords(cut, {}, ERR_BMP_BIT_DEPTH);
        // Before the bit count nothing is said; after it, the depth, and
        // the layout only once the masks are whole.
        if (n < 20) EXPECT_EQ(words, "") << n;
        else if (n < 52) EXPECT_EQ(words, "a 16-bit page (bitfields)" + kNotRead) << n;
        else EXPECT_EQ(words, "a 16-bit page (5-6-5)" + kNotRead) << n;
    }
}

}  // namespace
