#!/usr/bin/python3
"""bmptool copy in every row order and form it passes pages on in: bottom-up
rows and run-length data go straight to the writer, top-down rows and
top-down run-length data (decoded, encoded again) wait in a spool file and
go out last first, widened depths included. For each generated page, the
copy's picture (bmptool topnm) equals the original's, its run-length data
ends in an end of bitmap, and a copy from standard input to standard output
is byte for byte the copy to a file.

Usage: copy_orders.py BMPTOOL_EXE CORPUS_DIR
"""
import os
import struct
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
import bmptool_run  # noqa: E402


def page(width, height, bits, compression=0, data=None, top_down=False, core=False, bw=False):
    """A BMP of a table of 2^bits colours (at up to 8 bits; black and white
    with bw), rows of varied bytes unless data gives the pixel data."""
    stride = (width * bits + 31) // 32 * 4
    if data is None:
        data = bytes((x * 37 + y * 11) % 256 for y in range(height) for x in range(stride))
    entries = 1 << bits if bits <= 8 else 0
    if core:
        table = b"".join(bytes([i * 85 % 256, i * 40 % 256, 255 - i * 36 % 256])
                         for i in range(entries))
        header = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        table = b"".join(bytes([i * 255] * 3 + [0]) if bw else
                         bytes([i * 85 % 256, i * 40 % 256, 255 - i % 256, 0])
                         for i in range(entries))
        header = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bits,
                             compression, len(data), 2835, 2835, entries, 0)
    offset = 14 + len(header) + len(table)
    return (b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + header + table +
            data)


# Run-length data of 9 x 6 pixels: runs, an absolute run, a delta over
# two rows, and an end of bitmap before the last row.
RLE8 = bytes([3, 1, 0, 3, 2, 3, 4, 0, 2, 9, 0, 0, 0, 2, 2, 2, 4, 5, 0, 0, 9, 6, 0, 1])
RLE4 = bytes([3, 0x12, 0, 4, 0x34, 0x56, 2, 0xAB, 0, 0, 0, 2, 1, 2, 5, 0x77, 0, 0, 9, 0xCD, 0, 1])

PAGES = [
    ("bottom-up 24 bits", page(13, 7, 24)),
    ("top-down 24 bits", page(13, 7, 24, top_down=True)),
    ("top-down 32 bits", page(5, 4, 32, top_down=True)),
    ("top-down 8 bits", page(11, 9, 8, top_down=True)),
    ("top-down 4 bits", page(11, 9, 4, top_down=True)),
    ("top-down 1 bit", page(21, 5, 1, top_down=True, bw=True)),
    ("core 2 bits, widened to 4", page(9, 3, 2, core=True)),
    ("bottom-up RLE8", page(9, 6, 8, 1, RLE8)),
    ("top-down RLE8", page(9, 6, 8, 1, RLE8, top_down=True)),
    ("top-down RLE4", page(9, 6, 4, 2, RLE4, top_down=True)),
]


def main():
    exe = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        def path(name):
            return bmptool_run.windows_path(os.path.join(scratch, name))

        def contents(name):
            with open(os.path.join(scratch, name), "rb") as f:
                return f.read()

        for what, data in PAGES:
            with open(os.path.join(scratch, "in.bmp"), "wb") as f:
                f.write(data)
            status, _, err = bmptool_run.run(exe, ["copy", path("in.bmp"), path("copy.bmp")],
                                             scratch)
            if status != 0:
                failures.append(f"{what}: copy exit status {status}: {err.strip()}")
                continue
            copy = contents("copy.bmp")
            compression = struct.unpack_from("<I", copy, 30)[0]  # the writer's info header
            if compression in (1, 2) and copy[-2:] != b"\0\1":
                failures.append(f"{what}: the copy's run-length data ends in {copy[-2:]!r}, "
                                "not in an end of bitmap")
            pictures = []
            for name in ("in", "copy"):
                status, _, err = bmptool_run.run(
                    exe, ["topnm", path(name + ".bmp"), path(name + ".pnm")], scratch)
                pictures.append(contents(name + ".pnm") if status == 0 else err)
            if pictures[0] != pictures[1]:
                failures.append(f"{what}: the copy's picture differs: {pictures[1][:60]!r}")
            status, out, err = bmptool_run.run_bytes(exe, ["copy", "-", "-"], scratch, data)
            if status != 0 or out != contents("copy.bmp"):
                failures.append(f"{what}: copy - - gave exit status {status}, {len(out)} bytes "
                                f"unlike the copy to a file: {err.strip()}")
    print("\n".join(failures or [f"{len(PAGES)} pages copied alike"]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
