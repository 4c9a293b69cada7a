// Bitfield pages' masks as their headers hold them, and their pixels as
// RGB: standard and swapped masks, channels wider and narrower than 8 bits,
// a missing channel, alpha dropped, and every header that holds no masks,
// masks that cannot be read, and headers cut at every byte.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "kelbmp_tags.h"
#include "tools/bmptool/pictures/bitfields.h"

namespace {

void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    if (bytes.size() < at + 4) bytes.resize(at + 4);
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The bytes from the document's offset 14: a header of `size` bytes with
// `compression`, and red, green, blue, alpha masks at byte 40 (inside the
// header or after it), as many as `masks` gives.
std::vector<uint8_t> Header(uint32_t size, uint32_t compression, std::vector<uint32_t> masks) {
    std::vector<uint8_t> bytes(size, 0);
    PutWord(bytes, 0, size);
    PutWord(bytes, 16, compression);
    for (size_t i = 0; i < masks.size(); ++i) PutWord(bytes, 40 + 4 * i, masks[i]);
    return bytes;
}

std::array<uint8_t, 3> Decoded(const BitfieldLayout& layout, uint32_t pixel) {
    const uint8_t row[4] = {static_cast<uint8_t>(pixel), static_cast<uint8_t>(pixel >> 8),
                            static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 24)};
    std::array<uint8_t, 3> rgb{};
    DecodeBitfieldRow(layout, row, 1, rgb.data());
    return rgb;
}

struct PixelCase {
    const char* what;
    uint32_t size, compression;
    std::vector<uint32_t> masks;
    uint32_t pixel;
    std::array<uint8_t, 3> rgb;
};

TEST(Bitfields, PixelsAsTheMasksPlaceThem) {
    const PixelCase cases[] = {
        {"standard masks after a 40-byte header", 40, 3, {0xFF0000, 0xFF00, 0xFF}, 0xAA112233,
         {0x11, 0x22, 0x33}},
        {"swapped masks inside a 124-byte header", 124, 3, {0xFF, 0xFF00, 0xFF0000, 0xFF000000},
         0x00332211, {0x11, 0x22, 0x33}},
        {"10-bit channels: the largest value is 255, the middle rounds up", 52, 3,
         {0x3FF00000, 0xFFC00, 0x3FF}, 0x3FF00000 | 512u << 10 | 1, {255, 128, 0}},
        {"1-bit and 5-bit channels", 40, 3, {0x1, 0x3E, 0x7C0}, 0x1 | 16u << 1 | 31u << 6,
         {255, 132, 255}},
        {"a green mask of 0 reads as 0", 40, 3, {0xFF0000, 0, 0xFF}, 0x00FFFFFF, {255, 0, 255}},
        {"a 32-bit red channel", 40, 3, {0xFFFFFFFF, 0, 0}, 0xFFFFFFFF, {255, 0, 0}},
        {"alpha of compression 6 after a 40-byte header is dropped", 40, 6,
         {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0x80102030, {0x10, 0x20, 0x30}},
        {"alpha inside a 56-byte header", 56, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0xFF405060,
         {0x40, 0x50, 0x60}},
    };
    for (const PixelCase& c : cases) {
        BitfieldLayout layout;
        ASSERT_EQ(ReadBitfieldLayout(Header(c.size, c.compression, c.masks), layout), "") << c.what;
        EXPECT_EQ(Decoded(layout, c.pixel), c.rgb) << c.what;
    }
}

TEST(Bitfields, AlphaMaskCountsForOverlap) {
    // The alpha mask a 56-byte header holds is read, so it may not share
    // the colour masks' bits; a 52-byte header holds none to share.
    BitfieldLayout layout;
    EXPECT_EQ(ReadBitfieldLayout(Header(56, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF}), layout),
              "its alpha mask shares bits with another");
    EXPECT_EQ(ReadBitfieldLayout(Header(52, 3, {0xFF0000, 0xFF00, 0xFF}), layout), "");
}

struct RefusalCase {
    std::vector<uint8_t> header;
    const char* refusal;
};

TEST(Bitfields, MasksThatCannotBeRead) {
    const RefusalCase cases[] = {
        {Header(40, 0, {0xFF0000, 0xFF00, 0xFF}), "compression 0 is not bitfields"},
        {Header(40, 3, {0xFF00FF, 0xFF00, 0}), "its red mask's bits are not contiguous"},
        {Header(40, 3, {0xFF0000, 0xFFFF00, 0xFF}), "its green mask shares bits with another"},
        {Header(40, 3, {0, 0, 0}), "its colour masks are all 0"},
        {Header(44, 3, {0xFF0000, 0xFF00, 0xFF}), "its 44-byte header holds no colour masks"},
        {Header(51, 3, {0xFF0000, 0xFF00, 0xFF}), "its 51-byte header holds no colour masks"},
        {Header(64, 3, {0xFF0000, 0xFF00, 0xFF}), "its 64-byte header holds no colour masks"},
        {Header(20, 3, {}), "its 20-byte header holds no colour masks"},
        {Header(12, 3, {}), "its 12-byte header holds no colour masks"},
    };
    for (const RefusalCase& c : cases) {
        BitfieldLayout layout;
        EXPECT_EQ(ReadBitfieldLayout(c.header, layout), c.refusal);
    }
}

TEST(Bitfields, HeadersCutAtEveryByte) {
    // Three masks after a 40-byte header need 52 bytes, four need 56; the
    // bytes past them are never needed.
    const std::vector<uint8_t> wholes[] = {Header(40, 3, {0xFF0000, 0xFF00, 0xFF}),
                                           Header(40, 6, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}),
                                           Header(124, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000})};
    for (const std::vector<uint8_t>& whole : wholes) {
        const size_t needed = whole.size() == 52 ? 52 : 56;
        for (size_t length = 0; length <= whole.size(); ++length) {
            BitfieldLayout layout;
            const std::string refusal = ReadBitfieldLayout(
                std::span<const uint8_t>(whole.data(), length), layout);
            EXPECT_EQ(refusal.empty(), length >= needed) << length << " of " << whole.size();
        }
    }
}

TEST(Bitfields, RowOfSeveralPixels) {
    BitfieldLayout layout;
    ASSERT_EQ(ReadBitfieldLayout(Header(40, 3, {0xFF0000, 0xFF00, 0xFF}), layout), "");
    const uint8_t row[8] = {0x03, 0x02, 0x01, 0x00, 0xFC, 0xFD, 0xFE, 0xFF};
    uint8_t rgb[6] = {};
    DecodeBitfieldRow(layout, row, 2, rgb);
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 6),
              (std::vector<uint8_t>{0x01, 0x02, 0x03, 0xFE, 0xFD, 0xFC}));
}

// The rows topnm and copy take: each pixel B, G, R as a 24-bit page holds
// it, the row's padding 0 whatever the buffer held, and the page described
// as that 24-bit page of the same size and row order.
TEST(Bitfields, RowsAsTheTwentyFourBitPageTheyDecodeTo) {
    BitfieldLayout layout;
    ASSERT_EQ(ReadBitfieldLayout(Header(40, 3, {0xFF, 0xFF00, 0xFF0000}), layout), "");
    const uint8_t row[8] = {0x01, 0x02, 0x03, 0x80, 0xFC, 0xFD, 0xFE, 0x7F};
    std::vector<uint8_t> bgr(8, 0xAA);  // 2 pixels and 2 bytes of padding
    BitfieldRowToBgr(layout, row, 2, bgr.data());
    EXPECT_EQ(bgr, (std::vector<uint8_t>{0x03, 0x02, 0x01, 0xFE, 0xFD, 0xFC, 0, 0}));

    PageTags delivered;
    delivered.width = 2;
    delivered.height = 5;
    delivered.bitsPerSample = 8;
    delivered.samplesPerPixel = 4;
    delivered.photometric = KEL_PHOTOMETRIC_BGRX;
    delivered.compression = KEL_COMPRESSION_RLE;
    delivered.orientation = KEL_ORIENTATION_TOP_DOWN;
    ASSERT_TRUE(IsBitfieldRows(delivered));
    const PageTags decoded = DecodedBitfieldLayout(delivered);
    EXPECT_FALSE(IsBitfieldRows(decoded));
    EXPECT_EQ(decoded.compression, KEL_COMPRESSION_NONE);
    EXPECT_EQ(decoded.samplesPerPixel, 3u);
    EXPECT_EQ(decoded.photometric, KEL_PHOTOMETRIC_BGR);
    EXPECT_EQ(decoded.orientation, KEL_ORIENTATION_TOP_DOWN);
    EXPECT_EQ(RowStride(decoded), 8u);
    delivered.compression = KEL_COMPRESSION_NONE;  // an ordinary 32-bit page
    EXPECT_FALSE(IsBitfieldRows(delivered));
}

}  // namespace
