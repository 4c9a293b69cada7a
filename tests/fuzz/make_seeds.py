#!/usr/bin/env python3
"""Writes the fuzz targets' generated seeds into a folder: small BMP files of
every header form (core, and info headers of 40 to 124 bytes), every depth,
every compression code, both row orders, with and without a colour table,
a resolution, and run-length data with every escape; and inputs of the
codec target (PNM pictures, run-length data, page layouts) and of the
faulty I/O target (a failing call before a document). Usage: make_seeds.py DIR"""
import os
import struct
import sys

INFO_SIZES = [40, 52, 56, 64, 108, 124]
WIDTH, HEIGHT = 5, 3


def stride(width, bits):
    return (width * bits + 31) // 32 * 4


def rows(width, height, bits):
    line = stride(width, bits)
    return bytes((r * 37 + i * 11) & 0xFF for r in range(height) for i in range(line))


def palette(count, entry_size):
    out = b""
    for i in range(count):
        entry = bytes(((i * 53) & 0xFF, (i * 97) & 0xFF, (i * 151) & 0xFF))
        out += entry + (b"\0" if entry_size == 4 else b"")
    return out


def rle(bits):
    """Runs, an absolute run, a delta, ends of line and the end of the bitmap."""
    if bits == 8:
        return bytes([3, 7, 0, 3, 1, 2, 3, 0, 0, 0, 2, 1, 0, 2, 9, 0, 0, 0, 1])
    return bytes([4, 0x12, 0, 4, 0x34, 0x56, 0, 0, 0, 2, 1, 0, 3, 0x77, 0, 1])


def file_bytes(bitmap_header, table, pixels):
    offset = 14 + len(bitmap_header) + len(table)
    size = offset + len(pixels)
    return struct.pack("<2sIHHI", b"BM", size, 0, 0, offset) + bitmap_header + table + pixels


def info_header(size, bits, compression, colours, height=HEIGHT, ppm=(2835, 3780)):
    header = struct.pack("<IiiHHIIiiII", size, WIDTH, height, 1, bits, compression, 0,
                         ppm[0], ppm[1], colours, 0)
    if size > 40:  # masks, then whatever the longer forms add, zero
        masks = struct.pack("<IIII", 0xF800, 0x07E0, 0x001F, 0)
        header += (masks + bytes(size))[: size - 40]
    return header


def seeds():
    for bits in (1, 2, 4, 8, 24):
        table = palette(1 << bits, 3) if bits <= 8 else b""
        if bits == 1:
            table = bytes((0, 0, 0, 255, 255, 255))
        core = struct.pack("<IHHHH", 12, WIDTH, HEIGHT, 1, bits)
        yield f"core_{bits}bit", file_bytes(core, table, rows(WIDTH, HEIGHT, bits))
    for size in INFO_SIZES:
        for bits in (1, 4, 8, 16, 24, 32):
            colours = (1 << bits) if bits <= 8 else 0
            table = palette(colours, 4)
            if bits == 1:
                table = bytes((0, 0, 0, 0, 255, 255, 255, 0))
            pixels = rows(WIDTH, HEIGHT, bits)
            yield f"info{size}_{bits}bit", file_bytes(info_header(size, bits, 0, colours), table,
                                                      pixels)
            yield f"info{size}_{bits}bit_top_down", file_bytes(
                info_header(size, bits, 0, colours, height=-HEIGHT), table, pixels)
        for bits, code in ((8, 1), (4, 2)):
            table = palette(1 << bits, 4)
            yield f"info{size}_rle{bits}", file_bytes(info_header(size, bits, code, 0), table,
                                                     rle(bits))
        for bits, code in ((16, 3), (32, 3), (24, 4), (24, 5), (1, 3), (8, 6)):
            table = palette(2, 4) if bits == 1 else b""
            yield f"info{size}_{bits}bit_compression{code}", file_bytes(
                info_header(size, bits, code, 0), table, rows(WIDTH, HEIGHT, bits))
    for colours in (1, 2, 3, 16, 17, 255, 256):
        yield f"info40_8bit_{colours}_colours", file_bytes(info_header(40, 8, 0, colours),
                                                           palette(colours, 4), rows(WIDTH, HEIGHT, 8))
    yield "info40_4bit_2_grey_colours", file_bytes(info_header(40, 4, 0, 2),
                                                   bytes((0, 0, 0, 0, 255, 255, 255, 0)),
                                                   rows(WIDTH, HEIGHT, 4))
    yield "info40_8bit_no_resolution", file_bytes(info_header(40, 8, 0, 256, ppm=(0, 0)),
                                                  palette(256, 4), rows(WIDTH, HEIGHT, 8))
    yield "info40_24bit_data_gap", file_bytes(info_header(40, 24, 0, 0), bytes(64),
                                              rows(WIDTH, HEIGHT, 24))


def codec_seeds():
    """Inputs of bmptool_codecs_fuzz: its first byte chooses the codec."""
    yield "codec_pnm_p6", b"\0P6\n# a comment\n3 2\n255\n" + bytes(range(18))
    yield "codec_pnm_p5", b"\0P5 4 2 15\n" + bytes(range(8))
    yield "codec_pnm_p4", b"\0P4\n9 2\n" + bytes((0xA5, 0x80, 0x5A, 0x00))
    yield "codec_rle8", bytes((1, 0, 7, 3)) + rle(8)
    yield "codec_rle4_top_down", bytes((1, 3, 7, 3)) + rle(4)
    yield "codec_page_8bit_palette", bytes((2, 5, 3, 3 + 15 * 2, 0, 4)) + bytes(range(12)) + \
        rows(WIDTH, HEIGHT, 8)
    yield "codec_page_rle8", bytes((2, 5, 3, 0x80 | (3 + 15 * 2), 1, 0)) + rle(8)


def fault_seeds(documents):
    """Inputs of faulty_io_fuzz: the failing call, how and where it fails,
    then a document."""
    chosen = ("info40_8bit", "info40_rle8", "core_24bit", "info124_32bit_top_down")
    for name, data in documents:
        if name not in chosen:
            continue
        for call in (1, 2, 3, 5, 8, 13, 21, 40):
            for how in range(4):
                yield f"fault_{name}_call{call}_{how}", struct.pack("<HB", call - 1, how) + data


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    os.makedirs(sys.argv[1], exist_ok=True)
    documents = list(seeds())
    for name, data in documents + list(codec_seeds()) + list(fault_seeds(documents)):
        extension = ".bmp" if name.startswith(("core_", "info")) else ".bin"
        with open(os.path.join(sys.argv[1], name + extension), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
