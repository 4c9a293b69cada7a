#!/usr/bin/python3
"""bmptool frompnm for every sub-format and compression of the catalogue, at
sizes from 1 x 1 to rows longer than a run can be: each picture is one the
sub-format holds exactly, so the file's headers, colour table and run-length
data are known in full, and the driver (info --json, topnm) must decode the
file to the picture given, and so must ImageMagick and Pillow, each the
other's second reference: one that does not is named in a note, and only
both failing fails. bmptool copy of the file must write it again byte for
byte. Also: pictures with more colours than the palette, and refusals
inside a batch.

Usage: frompnm_roundtrip.py BMPTOOL_EXE CORPUS_DIR (the corpus is not used)
"""
import json
import os
import random
import struct
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
import bmptool_run  # noqa: E402
import peers  # noqa: E402

BLACK, WHITE = (0, 0, 0), (255, 255, 255)


def distinct_colours(seed, count):
    rng = random.Random(seed)
    colours = set()
    while len(colours) < count:
        colours.add((rng.randrange(256), rng.randrange(256), rng.randrange(256)))
    return sorted(colours)


GREY4 = [(17 * k,) * 3 for k in range(16)]
GREY8 = [(k,) * 3 for k in range(256)]
PALETTE16 = distinct_colours(16, 16)
PALETTE256 = distinct_colours(256, 256)

# name: (sub-format, compression, colours the picture draws from (None: any),
#        PNM form, --dpi or None for the default 96)
CASES = {
    "binary": ("Binary", "None", [BLACK, WHITE], "P4", 300),
    "grey4": ("4 bit Gray", "None", GREY4, "P5/15", 72),
    "grey4_rle": ("4 bit Gray", "RLE", GREY4, "P5/15", None),
    "grey8": ("8 bit Gray", "None", GREY8, "P5/255", None),
    "grey8_rle": ("8 bit Gray", "RLE", GREY8, "P6", None),
    "palette4": ("4 bit Palette", "None", PALETTE16, "P6", None),
    "palette4_rle": ("4 bit Palette", "RLE", PALETTE16, "P6", 150),
    "palette8": ("8 bit Palette", "None", PALETTE256, "P6", None),
    "palette8_rle": ("8 bit Palette", "RLE", PALETTE256, "P6", None),
    "rgb24": ("24 bit Color", "None", None, "P6", 600),
}
SIZES = [(1, 1), (3, 2), (17, 5), (33, 9), (300, 3)]  # 300: runs longer than 255

# what each sub-format writes: bit count, colour table (None: none), photometric read back
BIT_COUNT = {"Binary": 1, "4 bit Gray": 4, "8 bit Gray": 8, "4 bit Palette": 4,
             "8 bit Palette": 8, "24 bit Color": 24}
READ_PHOTOMETRIC = {"Binary": 0, "24 bit Color": 120}  # others: 3 (Palette)


def picture(seed, width, height, colours):
    """Rows, top first, of runs (some longer than 255) and noise stretches."""
    rng = random.Random(seed)
    pick = (lambda: rng.choice(colours)) if colours else \
        (lambda: (rng.randrange(256), rng.randrange(256), rng.randrange(256)))
    rows = []
    for _ in range(height):
        row = []
        while len(row) < width:
            if rng.random() < 0.5:
                row += [pick()] * rng.choice([1, 2, 3, 4, 7, 40, 260])
            else:
                row += [pick() for _ in range(rng.randrange(1, 9))]
        rows.append(row[:width])
    return rows


def pnm_bytes(rows, form):
    width, height = len(rows[0]), len(rows)
    if form == "P4":
        out = bytearray(b"P4\n# black is 1\n%d %d\n" % (width, height))
        for row in rows:
            bits = [1 if pixel == BLACK else 0 for pixel in row] + [0] * 7
            out += bytes(sum(bits[i + k] << (7 - k) for k in range(8)) for i in range(0, width, 8))
        return bytes(out)
    if form.startswith("P5/"):
        maxval = int(form[3:])
        out = bytearray(b"P5 %d %d %d\n" % (width, height, maxval))
        out += bytes(pixel[0] * maxval // 255 for row in rows for pixel in row)
        return bytes(out)
    return b"P6\n%d %d\n255\n" % (width, height) + bytes(c for row in rows for p in row for c in p)


def rgb_of(rows):
    return bytes(c for row in rows for p in row for c in p)


def expected_table(sub_format, rows):
    bits = BIT_COUNT[sub_format]
    if bits == 24:
        return None
    if sub_format == "Binary":
        return [WHITE, BLACK]  # the preset photometric is WhiteIsZero
    if sub_format.endswith("Gray"):
        n = 1 << bits
        return [(i * 255 // (n - 1),) * 3 for i in range(n)]
    used = sorted({p for row in rows for p in row})
    return used + [BLACK] * ((1 << bits) - len(used))


def parse_rle(data, width, height, bits):
    """Rows of indices (bottom row first) of strictly valid RLE8/RLE4 data: per
    row exactly width pixels then an end of line, absolute runs of 3 or more
    padded with 0 to 16 bits, no deltas, an end of bitmap right at the end."""
    rows, at = [], 0
    for _ in range(height):
        row = []
        while True:
            if at + 2 > len(data):
                raise ValueError(f"data ends inside row {len(rows)}")
            count, value = data[at], data[at + 1]
            at += 2
            if count:
                row += [(value >> 4, value & 15)[k % 2] for k in range(count)] if bits == 4 \
                    else [value] * count
            elif value == 0:
                break
            elif value < 3:
                raise ValueError(f"escape {value} inside row {len(rows)}")
            else:
                size = (value + 1) // 2 if bits == 4 else value
                chunk = data[at:at + size]
                row += [(b >> s) & 15 for b in chunk for s in (4, 0)][:value] if bits == 4 \
                    else list(chunk)
                at += size
                if size % 2:
                    if data[at:at + 1] != b"\0":
                        raise ValueError("absolute run not padded with 0")
                    at += 1
        if len(row) != width:
            raise ValueError(f"row {len(rows)} holds {len(row)} pixels, not {width}")
        rows.append(row)
    if data[at:] != b"\0\1":
        raise ValueError(f"{len(data) - at} bytes after the last row are not the end of bitmap")
    return rows


def check_file(path, case, rows, failures):
    """The headers, colour table and pixel data of one written file."""
    sub_format, compression, _, _, dpi = CASES[case]
    width, height = len(rows[0]), len(rows)
    bits = BIT_COUNT[sub_format]
    table = expected_table(sub_format, rows)
    entries = len(table) if table else 0
    offset = 54 + 4 * entries
    rle = compression == "RLE"
    data = open(path, "rb").read()
    ppm = (dpi or 96) * 3937 // 100
    expected = {
        "signature": b"BM", "file size": len(data), "reserved": 0, "data offset": offset,
        "header size": 40, "width": width, "height": height, "planes": 1, "bit count": bits,
        "compression": (1 if bits == 8 else 2) if rle else 0, "image size": 0,
        "x pixels per metre": ppm, "y pixels per metre": ppm,
        "colours used": 0 if bits == 24 else 1 << bits, "colours important": 0,
    }
    fields = struct.unpack_from("<2sIIIIiiHHIIiiII", data)
    actual = dict(zip(expected, fields))
    for field, value in expected.items():
        if actual[field] != value:
            failures.append(f"{path}: {field} {actual[field]}, expected {value}")
    written_table = [tuple(data[54 + 4 * i:57 + 4 * i][::-1]) for i in range(entries)]
    if table and written_table != table:
        failures.append(f"{path}: colour table {written_table[:4]}..., expected {table[:4]}...")
    if any(data[57 + 4 * i] for i in range(entries)):
        failures.append(f"{path}: a colour table entry's fourth byte is not 0")
    pixels = data[offset:]
    if rle:
        index = {colour: i for i, colour in enumerate(table)}
        try:
            decoded = parse_rle(pixels, width, height, bits)
            if decoded != [[index[p] for p in row] for row in reversed(rows)]:
                failures.append(f"{path}: the run-length data holds other indices")
        except ValueError as problem:
            failures.append(f"{path}: run-length data: {problem}")
    else:
        stride = (width * bits + 31) // 32 * 4
        if len(pixels) != stride * height:
            failures.append(f"{path}: {len(pixels)} bytes of rows, expected {stride * height}")


def check_read_back(record, case, rows, failures):
    """The tags the driver reads from one written file."""
    sub_format, compression, _, _, dpi = CASES[case]
    name = record["name"]
    if record["status"] != 0:
        failures.append(f"{name}: the driver does not read it back: {record.get('error')}")
        return
    bits = BIT_COUNT[sub_format]
    table = expected_table(sub_format, rows)
    tags = {t["tag"]: t["values"] for t in record["tags"]}
    run = {0: 0, 2: 16}.get(len(table) if table else 0, len(table) if table else 0)
    expected = {
        256: [len(rows[0])], 257: [len(rows)], 258: [8 if bits == 24 else bits],
        277: [3 if bits == 24 else 1], 262: [READ_PHOTOMETRIC.get(sub_format, 3)],
        259: [50006 if compression == "RLE" else 50001], 274: [7],
        282: [[dpi or 96, 1]], 283: [[dpi or 96, 1]], 2319: [run],
    }
    if table:
        padded = table + [BLACK] * (run - len(table))
        expected[320] = [padded[i][c] * 257 for c in range(3) for i in range(run)]
    for tag, values in expected.items():
        if tags.get(tag) != values:
            failures.append(f"{name}: tag {tag} reads {str(tags.get(tag))[:60]}, expected "
                            f"{str(values)[:60]}")
    if 320 in tags and not table:
        failures.append(f"{name}: a ColorMap without a colour table")


def check_round_trips(exe, scratch, failures):
    inputs, outputs = os.path.join(scratch, "in"), os.path.join(scratch, "out")
    os.makedirs(inputs)
    pictures = {}  # output path: (case, rows)
    for case, (sub_format, compression, colours, form, dpi) in CASES.items():
        names = []
        for width, height in SIZES:
            rows = picture(f"{case}-{width}x{height}", width, height, colours)
            stem = f"{case}-{width}x{height}"
            with open(os.path.join(inputs, stem + ".pnm"), "wb") as f:
                f.write(pnm_bytes(rows, form))
            names.append(stem + ".pnm")
            pictures[os.path.join(outputs, stem + ".bmp")] = (case, rows)
        args = ["frompnm", "--subformat", sub_format, "--compression", compression,
                "--outdir", bmptool_run.windows_path(outputs), *names]
        if dpi:
            args[1:1] = ["--dpi", str(dpi)]
        status, _, err = bmptool_run.run(exe, args, inputs)
        if status != 0:
            failures.append(f"{case}: frompnm exit status {status}: {err.strip()}")

    written = sorted(p for p in pictures if os.path.exists(p))
    failures += [f"{p}: not written" for p in pictures if p not in written]
    names = [os.path.basename(p) for p in written]
    _, out, _ = bmptool_run.run(exe, ["info", "--json", *names], outputs)
    records = {r["name"]: r for r in map(json.loads, out.splitlines())}
    back = os.path.join(scratch, "back")
    bmptool_run.run(exe, ["topnm", "--ppm", "--outdir", bmptool_run.windows_path(back), *names],
                    outputs)
    copies = os.path.join(scratch, "copies")
    bmptool_run.run(exe, ["copy", "--outdir", bmptool_run.windows_path(copies), *names], outputs)

    for path in written:
        case, rows = pictures[path]
        name = os.path.basename(path)
        check_file(path, case, rows, failures)
        if name in records:
            check_read_back(records[name], case, rows, failures)
        else:
            failures.append(f"{name}: no info --json line")
        want = (len(rows[0]), len(rows), rgb_of(rows))
        ours = os.path.join(back, name[:-4] + ".ppm")
        if not os.path.exists(ours) or bmptool_run.read_ppm(ours) != want:
            failures.append(f"{name}: bmptool topnm does not give the picture back")
        copy = os.path.join(copies, name)
        if not os.path.exists(copy) or open(copy, "rb").read() != open(path, "rb").read():
            failures.append(f"{name}: bmptool copy does not write the same file again")
        peers.decoded_alike(name, path, want, failures)


def check_reduced_palettes(exe, scratch, failures):
    """More colours than the palette holds: a note naming the count and the
    median cut, the written table's entries all distinct, every pixel (plain
    mapping) within reach of its nearest entry, and the file decoded alike
    by the driver as by ImageMagick or Pillow, dithered or not."""
    folder = os.path.join(scratch, "many")
    os.makedirs(folder)
    rng = random.Random("many")
    rows = [[tuple(rng.randrange(256) for _ in range(3)) for _ in range(40)] for _ in range(20)]
    with open(os.path.join(folder, "many.ppm"), "wb") as f:
        f.write(pnm_bytes(rows, "P6"))
    colours = len({p for row in rows for p in row})
    for sub_format, bits in (("4 bit Palette", 4), ("8 bit Palette", 8)):
        for compression in ("None", "RLE"):
            for dither in (False, True):
                case = f"{bits} bits {compression}{' dithered' if dither else ''}"
                out = os.path.join(folder, f"many{bits}{compression}{int(dither)}.bmp")
                args = ["frompnm", "--subformat", sub_format, "--compression", compression,
                        *(["--dither"] if dither else []), "many.ppm",
                        bmptool_run.windows_path(out)]
                status, _, err = bmptool_run.run(exe, args, folder)
                note = f"the picture has {colours} colours, more than \"{sub_format}\" holds: " \
                       f"{1 << bits} chosen by a median cut"
                if status != 0 or note not in err or dither != ("Floyd-Steinberg" in err):
                    failures.append(f"reduced palette at {case}: exit status {status}, stderr {err!r}")
                    continue
                data = open(out, "rb").read()
                table = [tuple(data[54 + 4 * i:57 + 4 * i][::-1]) for i in range(1 << bits)]
                if len(set(table)) != 1 << bits:
                    failures.append(f"reduced palette at {case}: entries repeat")
                back = os.path.join(folder, "back.ppm")
                bmptool_run.run(exe, ["topnm", bmptool_run.windows_path(out),
                                      bmptool_run.windows_path(back)], folder)
                ours = bmptool_run.read_ppm(back) if os.path.exists(back) else None
                if ours is None:
                    failures.append(f"reduced palette at {case}: bmptool topnm does not read it")
                    continue
                peers.decoded_alike(f"reduced palette at {case}", out, ours, failures)
                pixels = [tuple(ours[2][i:i + 3]) for i in range(0, len(ours[2]), 3)]
                if any(p not in table for p in pixels):
                    failures.append(f"reduced palette at {case}: a pixel is not an entry")
                if dither:
                    continue

                def distance(a, b):
                    return sum((x - y) ** 2 for x, y in zip(a, b)) ** 0.5
                given = [p for row in rows for p in row]
                for original, got in zip(given, pixels):
                    nearest = min(distance(e, original) for e in table)
                    # the entry nearest the centre of the colour's 4 x 4 x 4 cell
                    if distance(got, original) > nearest + 2 * 3 ** 0.5 * 1.5 + 1e-9:
                        failures.append(f"reduced palette at {case}: {original} became {got}")
                        break


# file name: (content, refusal that stderr must name, or None for a picture)
BATCH = [
    ("good1.ppm", b"P6 1 1 255\n\1\2\3", None),
    ("plain.ppm", b"P3 1 1 255\n1 2 3\n", None),
    ("wide.pgm", b"P5 1 1 65535\n\0\1", None),
    ("cmyk.pam", b"P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\n1234",
     "TUPLTYPE CMYK"),
    ("deep.pgm", b"P5 1 1 65536\n\0\1", "maxval 65536"),
    ("short.ppm", b"P6 2 2 255\n\1\2\3", "the raster ends early"),
    ("empty.pbm", b"P4 0 3\n", "is empty"),
    ("good2.pgm", b"P5\n#c\n2 1\n255\n\7\x80", None),
]


def check_refusals_in_a_batch(exe, scratch, failures):
    folder = os.path.join(scratch, "batch")
    os.makedirs(folder)
    for name, content, _ in BATCH:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content)
    outdir = os.path.join(folder, "out")
    # names match in any letter case
    status, _, err = bmptool_run.run(exe, ["frompnm", "--subformat", "24 BIT color", "--outdir",
                                           bmptool_run.windows_path(outdir),
                                           *[n for n, _, _ in BATCH]], folder)
    if status != 1:
        failures.append(f"batch: exit status {status}, expected 1")
    for name, _, refusal in BATCH:
        written = os.path.exists(os.path.join(outdir, os.path.splitext(name)[0] + ".bmp"))
        line = next((l for l in err.splitlines() if l.startswith(f"bmptool: {name}: ")), "")
        if refusal is None and (not written or line):
            failures.append(f"batch: {name} not written ({line!r})")
        if refusal is not None and (written or refusal not in line):
            failures.append(f"batch: {name} should be refused naming {refusal!r}: {line!r}")


def main():
    exe = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        check_round_trips(exe, scratch, failures)
        check_reduced_palettes(exe, scratch, failures)
        check_refusals_in_a_batch(exe, scratch, failures)
    for failure in failures:
        print(failure)
    print(f"{len(CASES)} cases x {len(SIZES)} sizes, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
