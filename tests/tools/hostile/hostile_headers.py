#!/usr/bin/python3
"""bmptool on hostile BMP headers: the reproducers of wrapping sizes, empty
pictures and depths the driver reads but does not write, then a sweep of
boundary values through every header field, each given to info, raw, topnm
and copy in one batch with a good file at its end. No command aborts; each
file gets an output or a refusal naming it; the batch reaches the good
file; and every copy made reads back through the driver as the original
reads.

Usage: hostile_headers.py BMPTOOL_EXE CORPUS_DIR
"""
import os
import struct
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
import bmptool_run  # noqa: E402

GOOD = "g/pal8.bmp"
BOUNDARIES = [0, 1, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF]


def info_bmp(width=4, height=4, bits=8, compression=0, colours=None, data=None, **fields):
    """A BMP with a 40-byte info header; fields overrides a header field by
    its name (planes, size_image, x_ppm, y_ppm, used, important, offset,
    header_size, file_size). width and height are taken as 32-bit patterns."""
    if colours is None:
        colours = 1 << bits if bits <= 8 else 0
    table = b"".join(struct.pack("<BBBB", i % 256, (i * 7) % 256, (i * 13) % 256, 0)
                     for i in range(colours))
    if data is None:
        stride = ((bits * (width & 0xFFFF) + 31) // 32) * 4
        data = bytes((i * 37) % 256 for i in range(stride * min(height & 0xFFFF, 64)))
    offset = fields.get("offset", 54 + len(table))
    header = struct.pack("<IIIHHIIIIII", fields.get("header_size", 40), width & 0xFFFFFFFF,
                         height & 0xFFFFFFFF, fields.get("planes", 1) & 0xFFFF, bits, compression,
                         fields.get("size_image", len(data)) & 0xFFFFFFFF, fields.get("x_ppm", 2835),
                         fields.get("y_ppm", 2835), fields.get("used", colours),
                         fields.get("important", 0))
    size = fields.get("file_size", 14 + len(header) + len(table) + len(data))
    return b"BM" + struct.pack("<IHHI", size & 0xFFFFFFFF, 0, 0, offset & 0xFFFFFFFF) + header + \
        table + data


def core_bmp(width=5, height=3, bits=2, planes=1):
    """A BMP with a 12-byte core header and a full table of 3-byte entries."""
    colours = 1 << bits if bits <= 8 else 0
    table = b"".join(struct.pack("<BBB", (i * 40) % 256, (i * 90) % 256, 255 - i) for i in range(colours))
    stride = ((bits * width + 31) // 32) * 4
    data = bytes((i * 53) % 256 for i in range(stride * height))
    offset = 14 + 12 + len(table)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + \
        struct.pack("<IHHHH", 12, width & 0xFFFF, height & 0xFFFF, planes, bits) + table + data


def bitfield_bmp(masks=(0xFF0000, 0xFF00, 0xFF), width=4, height=4, compression=3, data=None,
                 header_size=40):
    """A 32-bit bitfield BMP: its masks after a 40-byte info header (or
    inside a larger one, zero-filled to header_size), then the pixels."""
    if data is None:
        data = bytes((i * 37) % 256 for i in range(4 * (width & 0xFFFF) * min(height & 0xFFFF, 64)))
    packed = b"".join(struct.pack("<I", m) for m in masks)
    extension = packed if header_size == 40 else packed.ljust(header_size - 40, b"\0")
    return info_bmp(width, height, 32, compression, colours=0, data=data,
                    offset=54 + len(extension), header_size=header_size,
                    file_size=54 + len(extension) + len(data))[:54] + extension + data


def cut_everywhere(name, data, start):
    """The file cut at every byte from start on: what each cut makes of it."""
    return [(f"{name}_cut_{n}", data[:n], "cut inside its masks") for n in range(start, len(data))]


BITFIELDS = bitfield_bmp()
# The reproducers: name, bytes, what they try.
REPRODUCERS = [
    ("width_0_height_max_1bit", bytes.fromhex(
        "424d3f000000000000003e0000002800000000000000ffffff7f01000100000000000000000000000000"
        "00000000000000000000000000ffffff0000"),
     "row stride 0 times 2^31-1 rows"),
    ("bits32_width_height_2p31", info_bmp(0x80000000, 0x80000000, 32, data=b"\0" * 16),
     "64-bit row bytes that wrap to 0"),
    ("top_down_rle8_width_0", info_bmp(0, -5, 8, 1, data=b"\0\1"), "runs over rows of no pixels"),
    ("rle8_8192_square_header_only", info_bmp(8192, 8192, 8, 1, colours=0, data=b""),
     "a page far larger than its file"),
    ("empty_width", info_bmp(0, 7, 8), "no pixel bytes at all"),
    ("empty_height", info_bmp(7, 0, 8), "no pixel bytes at all"),
    ("one_entry_1bit_table", info_bmp(9, 3, 1, colours=1), "a 1-bit table that is not black and white"),
    ("grey_pair_1bit_table", info_bmp(9, 3, 1), "a 1-bit table of two other colours"),
    ("bitfields_scattered_red", bitfield_bmp((0x0F0F0000, 0xFF00, 0xFF)), "a mask of two runs"),
    ("bitfields_overlapping", bitfield_bmp((0xFF0000, 0xFFFF00, 0xFF)), "masks sharing bits"),
    ("bitfields_all_zero", bitfield_bmp((0, 0, 0)), "no colour mask at all"),
    ("bitfields_one_bit_each", bitfield_bmp((4, 2, 1)), "channels of one bit"),
    ("bitfields_red_32_bits", bitfield_bmp((0xFFFFFFFF, 0, 0)), "a mask of every bit"),
    ("bitfields_top_down", bitfield_bmp(height=-3), "rows top-down"),
    ("bitfields_alpha_40", bitfield_bmp((0xFF0000, 0xFF00, 0xFF, 0xFF000000), compression=6),
     "alpha bitfields after a 40-byte header"),
    ("bitfields_alpha_overlapping", bitfield_bmp((0xFF0000, 0xFF00, 0xFF, 0xFF), compression=6),
     "an alpha mask over blue"),
    ("bitfields_v4_header", bitfield_bmp(header_size=108), "masks inside a 108-byte header"),
    ("bitfields_huge_header_only", bitfield_bmp(width=0x7FFFFFFF, height=0x7FFFFFFF, data=bytes(16)),
     "an 82-byte file of 2^31-1 x 2^31-1 pixels"),
    ("bitfields_wide_60_bytes", bitfield_bmp(width=0x40000000, height=1, data=b"\0" * 60),
     "a row of 2^30 pixels held by 60 bytes"),
    ("bitfields_rows_cut", BITFIELDS[:-5], "pixel data cut inside its last row"),
] + cut_everywhere("bitfields", BITFIELDS[:66], 54) + \
    [(f"core_{bits}bit", core_bmp(bits=bits), "a core depth no info header has")
     for bits in (1, 2, 3, 4, 6, 7, 8)] + \
    [(f"core_{bits}bit_with_data", core_bmp(bits=bits) + bytes(64),
      "a core depth of rows of no bytes (or a table past 32 bits), its file going on")
     for bits in (0, 32, 0xFF)]

# The sweep: every field of each header at each boundary value.
SWEEP = [(f"info_{field}_{value:x}", info_bmp(**{field: value}), "info header boundary")
         for field in ("width", "height", "planes", "size_image", "x_ppm", "y_ppm", "used",
                       "important", "offset", "header_size", "file_size")
         for value in BOUNDARIES] + \
    [(f"info_bits_{bits}", info_bmp(bits=bits), "bit count") for bits in (0, 2, 3, 5, 7, 9, 16, 33)] + \
    [(f"info_compression_{c:x}", info_bmp(compression=c), "compression code")
     for c in (1, 2, 3, 4, 5, 6, 0xFFFFFFFF)] + \
    [(f"core_{field}_{value:x}", core_bmp(**{field: value}), "core header boundary")
     for field in ("width", "height", "planes", "bits") for value in (0, 1, 0x7FFF, 0xFFFF)]


def refused(err):
    """The names bmptool refused (its notes refuse nothing)."""
    names = set()
    for line in err.splitlines():
        if line.startswith("bmptool: ") and ": " in line[9:]:
            name, message = line[9:].split(": ", 1)
            if not message.startswith("note: "):
                names.add(name)
    return names


def check_batch(exe, corpus, folder, names, failures):
    good = bmptool_run.windows_path(os.path.join(corpus, GOOD))
    listed = [*names, good]
    pictures = {}
    for command, extension in (("raw", "raw"), ("topnm", "ppm"), ("copy", "bmp")):
        out = os.path.join(folder, command)
        options = ["--ppm"] if command == "topnm" else []
        status, _, err = bmptool_run.run(exe, [command, *options, "--outdir", out, *listed], folder)
        if status not in (0, 1):
            failures.append(f"{command}: exit status {status}: {err.strip()[-300:]}")
        if not os.path.exists(os.path.join(out, "pal8." + extension)):
            failures.append(f"{command}: the batch did not reach {GOOD}")
        refusals = refused(err)
        for name in names:
            made = os.path.exists(os.path.join(out, name[:-4] + "." + extension))
            if made == (name in refusals):
                failures.append(f"{command} {name}: {'output and refusal' if made else 'neither output nor refusal'}")
            if command == "topnm" and made:
                pictures[name] = bmptool_run.read_ppm(os.path.join(out, name[:-4] + ".ppm"))
    status, out, err = bmptool_run.run(exe, ["info", *listed], folder)
    if status not in (0, 1) or GOOD not in err + out and "pal8.bmp" not in out:
        failures.append(f"info: exit status {status}, or the batch did not reach {GOOD}")
    # Every copy reads back through the driver as its original reads.
    copies = sorted(f for f in os.listdir(os.path.join(folder, "copy")) if f != "pal8.bmp")
    back = os.path.join(folder, "back")
    bmptool_run.run(exe, ["topnm", "--ppm", "--outdir", back, *copies], os.path.join(folder, "copy"))
    for copy in copies:
        path = os.path.join(back, copy[:-4] + ".ppm")
        if not os.path.exists(path):
            failures.append(f"copy {copy}: the copy does not read back")
        elif copy not in pictures or bmptool_run.read_ppm(path) != pictures[copy]:
            failures.append(f"copy {copy}: the copy reads back with other pixels")


def main():
    exe, corpus = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        names = []
        for name, data, _ in REPRODUCERS + SWEEP:
            with open(os.path.join(scratch, name + ".bmp"), "wb") as f:
                f.write(data)
            names.append(name + ".bmp")
        check_batch(exe, corpus, scratch, names, failures)
    print("\n".join(failures or [f"{len(names)} hostile files, each refused or read alike"]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
