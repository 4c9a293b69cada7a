// The RLE8 and RLE4 walker and encoder.
#include "tools/bmptool/pictures/run_length.h"

#include <algorithm>

namespace {

// Encodes rows of indices as BMP run-length commands, decodes them back, and follows the commands
// of data that arrives in pieces. EncodeRunLength works from the bottom row up, and
// EncodeRunLengthRow splits each row into repeated runs and the stretches between them.
// DecodeRunLength places the pixels that WalkRunLength reports. ScanRunLength decodes no pixels:
// it keeps its place in a RunLengthScan between calls, from which RunLengthWhole and
// RunLengthTruncation judge whether the data is complete.
constexpr uint32_t kLongestRun = 255;
// After a zero byte, the counts 0, 1 and 2 mean end of row, end of bitmap and delta, so an
// absolute run can't be shorter than 3.
constexpr uint32_t kShortestAbsoluteRun = 3;

// Pixels from x on that equal the one at x, at most kLongestRun.
uint32_t EqualRun(const uint8_t* row, uint32_t width, uint32_t x) {
    uint32_t run = 1;
    while (x + run < width && run < kLongestRun && row[x + run] == row[x]) ++run;
    return run;
}

// Appends the encoded run of count pixels starting at first: RLE8 repeats
// first[0]; RLE4 alternates the nibbles of first[0] and first[1].
void PutEncodedRun(std::vector<uint8_t>& out, const uint8_t* first, uint32_t count, bool nibbles) {
    out.push_back(static_cast<uint8_t>(count));
    if (!nibbles) {
        out.push_back(first[0]);
        return;
    }
    const uint8_t high = first[0] & 0x0F;
    // A single pixel fills both nibbles, so first[1] is not read past the end of a row.
    const uint8_t low = count > 1 ? first[1] & 0x0F : high;
    out.push_back(static_cast<uint8_t>(high << 4 | low));
}

// count must be 3 to 255. Six RLE4 pixels give 0, 6, three data bytes and one zero byte of
// padding.
void PutAbsoluteRun(std::vector<uint8_t>& out, const uint8_t* first, uint32_t count, bool nibbles) {
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(count));
    size_t bytes = 0;
    if (nibbles) {
        for (uint32_t k = 0; k < count; k += 2, ++bytes) {
            const uint8_t low = k + 1 < count ? first[k + 1] & 0x0F : 0;
            out.push_back(static_cast<uint8_t>((first[k] & 0x0F) << 4 | low));
        }
    } else {
        out.insert(out.end(), first, first + count);
        bytes = count;
    }
    // Absolute data ends on a 16-bit boundary; the count and the zero before it are already two
    // bytes.
    if (bytes % 2 != 0) out.push_back(0);
}

}  // namespace

void EncodeRunLengthRow(std::vector<uint8_t>& out, const uint8_t* row, uint32_t width,
                        uint32_t bits) {
    const bool nibbles = bits == 4;
    uint32_t x = 0;
    while (x < width) {
        // The stretch up to the next run of kShortestAbsoluteRun equal pixels.
        uint32_t end = x;
        while (end < width) {
            const uint32_t run = EqualRun(row, width, end);
            // Also stops before the stretch outgrows the one-byte count; the outer loop then
            // starts a new stretch there.
            if (run >= kShortestAbsoluteRun || end - x + run > kLongestRun) break;
            end += run;
        }
        const uint32_t stretch = end - x;
        if (nibbles) {
            // An even number of pixels in the absolute run: some readers
            // (Pillow 9) take its byte count as half its pixels, rounded down.
            const uint32_t absolute = stretch > kShortestAbsoluteRun ? stretch & ~1u : 0;
            if (absolute > 0) PutAbsoluteRun(out, row + x, absolute, true);
            // Pairs what the absolute run left over: a stretch of 7 gives 6 absolute pixels and
            // one encoded run of 1, a stretch of 3 gives encoded runs of 2 and 1.
            for (uint32_t k = absolute; k < stretch; k += 2)
                PutEncodedRun(out, row + x + k, stretch - k < 2 ? 1 : 2, true);
        } else if (stretch >= kShortestAbsoluteRun) {
            PutAbsoluteRun(out, row + x, stretch, false);
        } else {
            for (uint32_t k = 0; k < stretch;) {
                // Bounded by the stretch, so 5 5 becomes one run of 2 and 5 6 two runs of 1.
                const uint32_t run = EqualRun(row, x + stretch, x + k);
                PutEncodedRun(out, row + x + k, run, false);
                k += run;
            }
        }
        x = end;
        if (x < width) {
            // The run is capped at 255, so 300 equal pixels are written as 255 and then 45. A
            // shorter run here means the stretch hit its limit, and its pixels wait for the next
            // pass.
            const uint32_t run = EqualRun(row, width, x);
            if (run >= kShortestAbsoluteRun) {
                const uint8_t same[2] = {row[x], row[x]};
                PutEncodedRun(out, same, run, nibbles);
                x += run;
            }
        }
    }
    out.push_back(0);
    out.push_back(0);
}

void EndRunLength(std::vector<uint8_t>& out) {
    out.push_back(0);
    out.push_back(1);
}

void DecodeRunLength(std::span<const uint8_t> data, uint32_t bits, bool topDown,
                     IndexPicture& picture) {
    const uint64_t width = picture.width;
    const uint64_t height = picture.height;
    // Pixels that the data skips keep index 0.
    picture.indices.assign(static_cast<size_t>(width * height), 0);
    WalkRunLength(data, bits, picture.width, picture.height,
                  [&](uint32_t x, uint32_t y, uint8_t index) {
                      const uint64_t row = topDown ? y : height - 1 - y;
                      picture.indices[static_cast<size_t>(row * width + x)] = index;
                  });
}

RunLengthData EncodeRunLength(const IndexPicture& picture, uint32_t bits) {
    RunLengthData encoded;
    for (uint32_t y = picture.height; y-- > 0;) {
        EncodeRunLengthRow(encoded.bytes, picture.indices.data() + size_t{y} * picture.width,
                           picture.width, bits);
        encoded.rowEnds.push_back(encoded.bytes.size());
    }
    EndRunLength(encoded.bytes);
    // The last row's end takes in the end-of-bitmap marker, so it equals the size of the data; a
    // picture without rows has only the marker.
    if (!encoded.rowEnds.empty()) encoded.rowEnds.back() = encoded.bytes.size();
    return encoded;
}

void ScanRunLength(RunLengthScan& scan, const uint8_t* bytes, size_t count) {
    // The count includes the end-of-bitmap marker but nothing after it.
    for (size_t i = 0; i < count && !scan.ended; ++i, ++scan.bytes) {
        const uint8_t b = bytes[i];
        if (scan.toSkip > 0) {
            --scan.toSkip;
            continue;
        }
        // inCommand is the number of bytes read of the current command, so a command may be split
        // between two calls.
        if (scan.inCommand == 0) {
            scan.first = b;
            scan.inCommand = 1;
            continue;
        }
        if (scan.inCommand == 1) {
            scan.second = b;
            scan.inCommand = 2;
            if (scan.first > 0) {
                scan.inCommand = 0;  // an encoded run
            } else if (b == 0) {
                ++scan.row;
                scan.inCommand = 0;
            } else if (b == 1) {
                scan.ended = true;
            } else if (b > 2) {
                // An absolute run: its pixels, padded to 16 bits.
                const uint64_t data = scan.bits == 4 ? (uint64_t{b} + 1) / 2 : b;
                // Five pixels take 3 bytes in RLE4 and 5 in RLE8, rounded up to 4 and 6.
                scan.toSkip = (data + 1) / 2 * 2;
                scan.inCommand = 0;
            }
            continue;
        }
        // A delta's two bytes: right, then up.
        if (++scan.inCommand == 4) {
            scan.row += b;
            scan.inCommand = 0;
        }
    }
}

bool RunLengthWhole(const RunLengthScan& scan) {
    // Data without an end-of-bitmap marker still counts as whole once every row has been passed,
    // unless it stops inside a command or an absolute run.
    return scan.ended || (scan.row >= scan.height && scan.inCommand == 0 && scan.toSkip == 0);
}

std::string RunLengthTruncation(const RunLengthScan& scan) {
    return "truncated: the run-length data ends after " + std::to_string(scan.bytes) +
           " bytes, in row " + std::to_string(std::min<uint64_t>(scan.row, scan.height) + 1) +
           " of " + std::to_string(scan.height) + ", before its end of bitmap";
}
