// The PNM (P4, P5 or P6, pnm_writer.h) that topnm writes of a page, as its
// uncompressed rows arrive from the driver, through a window of a few MB of rows whatever the page's size. The driver
// delivers rows in file order; a page whose rows run bottom-up therefore
// arrives bottom row first, while a PNM holds the top row first. Each full
// window of such a page is turned and written at its own place in the
// output, so the output fills from its end to its start. Where the bytes go
// is the caller's: the stream hands each piece to a function with the
// offset it belongs at. Run-length rows go through the same window as rows
// of indices.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "tools/bmptool/pictures/page_layout.h"
#include "tools/bmptool/pictures/pixel_decoder.h"
#include "tools/bmptool/pictures/pnm_writer.h"

// Writes count bytes of the PNM at offset: in order from the header on when
// the rows run top-down, else each window at its own place; false when the
// write failed.
typedef std::function<bool(uint64_t offset, const uint8_t* bytes, size_t count)> PnmPut;

struct PnmStream {
    PageTags layout;
    RowDecoder decoder;
    PnmKind kind = PnmKind::Colour;  // what the rows are written as
    PnmPut put;
    bool failed = false;  // a put failed
    bool bottomUp = false;
    uint64_t stride = 0;       // bytes per row taken
    uint64_t outRow = 0;       // bytes per PNM row
    uint64_t headerBytes = 0;  // of the PNM header
    std::vector<uint8_t> window;  // windowRows decoded rows, in picture order
    uint32_t windowRows = 0;
    uint32_t inWindow = 0;     // rows in the window not yet written
    uint32_t rowsTaken = 0;    // rows decoded
    uint64_t pixelBytes = 0;   // the page's pixel bytes, as the truncation counts them:
                               // RowBytes of the layout, or what the caller delivers instead
};

// Starts the PNM of layout, whose header it puts at 0: P6 with ppm (topnm
// --ppm), else of the kind SmallestPnmKind gives. The rows it then takes,
// of stream.stride bytes, are the delivered rows, or for a run-length page
// rows of 8-bit indices. Returns "" or the
// refusal: what MakeRowDecoder refuses, or a row wider than bmptool holds at
// once (widest_row.h).
std::string BeginPnmStream(const PageTags& layout, bool ppm, PnmPut put, PnmStream& stream);

// Bytes of the PNM that BeginPnmStream writes for layout, header and rows
// (UINT64_MAX past 64 bits); 0 for a layout MakeRowDecoder refuses.
uint64_t PnmFileBytes(const PageTags& layout, bool ppm);

// Bytes a stream of layout holds at once: a delivered row (as the page
// reader gathers it) and the window of PNM rows (at least one, of P6 at
// most).
uint64_t PnmStreamMemory(const PageTags& layout);

// Takes the next row, in the page's own order; false when a put failed.
// Rows past the last are ignored.
bool TakePnmRow(PnmStream& stream, const uint8_t* row);

// The PNM of a run-length page, its data (the file's size at most) held
// whole and walked once, each row of indices handed to the stream as the
// walk leaves it; "" or BeginPnmStream's refusal.
std::string RunLengthPnm(const PageTags& layout, bool ppm, std::span<const uint8_t> data,
                         PnmPut put);

// Puts what the window still holds. Returns "" or, when fewer than the
// page's rows arrived, the refusal "truncated: N of M pixel bytes", N the
// bytes delivered.
std::string FinishPnmStream(PnmStream& stream, uint64_t delivered);
