// The row window between the driver's reads and the PNM file.
#include "tools/bmptool/pictures/pnm_stream.h"

#include <algorithm>
#include <utility>

#include "tools/bmptool/pictures/run_length.h"
#include "tools/bmptool/pictures/widest_row.h"
#include "tools/hostkit/row_stride.h"

namespace {

// Rows gather here so that one put carries many of them. With output rows of 3000 bytes a window
// holds 4194304 / 3000 = 1398 rows; a row longer than this gets a window of one row.
constexpr uint64_t kWindowBytes = uint64_t{4} << 20;

// Puts the window's rows; false when that failed, then or before.
bool FlushWindow(PnmStream& s) {
    // An empty window counts as success, so the closing flush in FinishPnmStream does nothing when
    // the last row already filled the window.
    if (s.inWindow == 0 || s.failed) return !s.failed;
    const uint32_t count = s.inWindow;
    s.inWindow = 0;
    const uint32_t first = s.rowsTaken - count;  // file row of the window's first row
    // Bottom-up rows fill the window from its end, so its last count rows
    // are picture rows height - first - count on, in order.
    const uint64_t pictureRow = s.bottomUp ? s.layout.height - first - count : first;
    // With height 10 and windowRows 4, bottom-up, the last flush has count 2 and first 8: slots 2
    // and 3 go to picture rows 0 and 1.
    const uint8_t* rows = s.window.data() + (s.bottomUp ? (s.windowRows - count) * s.outRow : 0);
    s.failed = !s.put(s.headerBytes + pictureRow * s.outRow, rows, count * s.outRow);
    return !s.failed;
}

}  // namespace

uint64_t PnmFileBytes(const PageTags& layout, bool ppm) {
    RowDecoder decoder;
    if (!MakeRowDecoder(layout, decoder).empty()) return 0;
    const PnmKind kind = ppm ? PnmKind::Colour : SmallestPnmKind(layout, decoder);
    const uint64_t header = PnmHeaderText(kind, layout.width, layout.height).size();
    const uint64_t row = PnmRowBytes(kind, layout.width);
    // Dividing first keeps the product from wrapping; a size beyond 64 bits is reported as
    // UINT64_MAX.
    if (layout.height != 0 && row > (UINT64_MAX - header) / layout.height) return UINT64_MAX;
    return header + row * layout.height;
}

uint64_t PnmStreamMemory(const PageTags& layout) {
    const uint64_t row = PnmRowBytes(PnmKind::Colour, layout.width);
    return RowStride(layout) + std::max(kWindowBytes, row);
}

std::string BeginPnmStream(const PageTags& layout, bool ppm, PnmPut put, PnmStream& s) {
    s = PnmStream{};
    if (std::string refusal = MakeRowDecoder(layout, s.decoder); !refusal.empty()) return refusal;
    if (!ppm) s.kind = SmallestPnmKind(layout, s.decoder);
    s.layout = layout;
    s.pixelBytes = RowBytes(layout);
    s.put = std::move(put);
    s.bottomUp = layout.orientation == KEL_ORIENTATION_BOTTOM_UP;
    // Run-length rows arrive expanded to one index byte per pixel, whatever bitsPerSample is, so
    // their stride is that of 8-bit rows.
    s.stride = layout.compression == KEL_COMPRESSION_RLE ? ::RowStride(8, layout.width)
                                                         : RowStride(layout);
    s.outRow = PnmRowBytes(s.kind, layout.width);
    if (std::string refusal = WidestRowRefusal(layout.width, std::max(s.outRow, s.stride));
        !refusal.empty())
        return refusal;
    s.windowRows = static_cast<uint32_t>(
        std::clamp<uint64_t>(kWindowBytes / s.outRow, 1, uint64_t{layout.height}));
    s.window.resize(static_cast<size_t>(s.windowRows * s.outRow));
    const std::string header = PnmHeaderText(s.kind, layout.width, layout.height);
    s.headerBytes = header.size();
    // A failed header put shows only in s.failed; the returned string is still empty.
    s.failed = !s.put(0, reinterpret_cast<const uint8_t*>(header.data()), header.size());
    return {};
}

bool TakePnmRow(PnmStream& s, const uint8_t* row) {
    // Rows past the height are ignored without an error, while an earlier failed put keeps
    // returning false.
    if (s.failed || s.rowsTaken >= s.layout.height) return !s.failed;
    // Bottom-up rows fill slots from the last one down, which leaves the window in top-down order
    // for a single put.
    const uint32_t slot = s.bottomUp ? s.windowRows - 1 - s.inWindow : s.inWindow;
    DecodePnmRow(s.decoder, s.kind, row, s.window.data() + slot * s.outRow);
    ++s.rowsTaken;
    return ++s.inWindow < s.windowRows || FlushWindow(s);
}

std::string RunLengthPnm(const PageTags& layout, bool ppm, std::span<const uint8_t> data,
                         PnmPut put) {
    PnmStream s;
    if (std::string refusal = BeginPnmStream(layout, ppm, std::move(put), s); !refusal.empty())
        return refusal;
    // Pixels that no run sets keep index 0, which is why leaveRow clears the row after handing it
    // on.
    std::vector<uint8_t> row(static_cast<size_t>(s.stride), 0);
    uint32_t at = 0;  // the data row that row holds
    auto leaveRow = [&]() {
        TakePnmRow(s, row.data());
        std::fill(row.begin(), row.end(), 0);
        ++at;
    };
    WalkRunLength(data, layout.bitsPerSample, layout.width, layout.height,
                  [&](uint32_t x, uint32_t y, uint8_t index) {
                      while (at < y) leaveRow();
                      row[x] = index;
                  });
    while (at < layout.height && !s.failed) leaveRow();
    return FinishPnmStream(s, 0);
}

std::string FinishPnmStream(PnmStream& s, uint64_t delivered) {
    if (s.rowsTaken < s.layout.height)
        return "truncated: " + std::to_string(delivered) + " of " +
               std::to_string(s.pixelBytes) + " pixel bytes";
    // Writes the partly filled last window; a failure here is left in s.failed, not in the
    // returned string.
    FlushWindow(s);
    return {};
}
