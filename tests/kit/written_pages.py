"""The guide's writing hosts under Wine, and the files they write read back by
ImageMagick and Pillow: writer_host lists the catalogue and writes its
picture as each entry, alone, through the buffered table, and all at once on
threads; table_host writes and reads a page through an I/O table of its own.

Each file's bytes are pinned, as a SHA-256 digest taken when both peers read
its picture, and must be the pinned ones. The picture is known from what the
hosts say they write (the example's own description of it: indices in runs
of two a quarter of the palette apart, palette entry i as (37i, 91i, 255 -
i) modulo 256, 24-bit pixels (60x, 120y, 255 - 50x)), and ImageMagick and
Pillow must decode the file to it, each the other's second reference: one
that does not is a note, both a failure.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import peers  # noqa: E402
from bmptool_run import run, windows_path  # noqa: E402

WIDTH, HEIGHT = 5, 3
NONE, RLE = 50001, 50006
FORMAT = "Windows Bitmap (*.BMP)"
# The catalogue, entry by entry: sub-format, compression, and the presets
# BitsPerSample, SamplesPerPixel, PhotometricInterpretation.
ENTRIES = [
    ("Binary", "None", 1, 1, 0), ("4 bit Gray", "None", 4, 1, 1), ("4 bit Gray", "RLE", 4, 1, 1),
    ("8 bit Gray", "None", 8, 1, 1), ("8 bit Gray", "RLE", 8, 1, 1),
    ("4 bit Palette", "None", 4, 1, 3), ("4 bit Palette", "RLE", 4, 1, 3),
    ("8 bit Palette", "None", 8, 1, 3), ("8 bit Palette", "RLE", 8, 1, 3),
    ("24 bit Color", "None", 8, 3, 120),
]
# SHA-256 of each entry's file, and of table_host's.
PINS = {
    0: "dd342ac85dc287f22a42f452c788428b3343152de71629b5d7e08cf6ba4d3842",
    1: "4dadec6d9455b8002ad75ee2a9db3c77e78e12e9baddcb4f5741724912db4d23",
    2: "69e1be56c1a9febd4a1c919bc5ac82ec43765d0026af59553242a0c4961b03ce",
    3: "221a5168b5e0a18219c7f3867f1bc4f76063f8222d126e98bf01930fc195e889",
    4: "e221910d30b5fc8b7745fd1dd664f19813755b391e55dad17e23ac9d147b04de",
    5: "f5a560019ba1b3e65a054c2f57ab650d82242c305ce8703f235cb14a82fe1516",
    6: "079deb489d894f9614f1fb959d995c0d147396e362d0d8ab211508b8c1af295d",
    7: "cdc129b931220638e72d9a210ba55dd51dd853170e0e844bb781275f53b3d607",
    8: "69abee2a3217943d702e505de2f2c5c7de5536b6ab80129ff0b02581efedd43a",
    9: "3e12ab99d8db8928f1cf759283da36418fe9e7873eac5001f2b7010351a68b93",
    "table": "82d408dfc21f059fe60b881d0ce49ed3511e1c35d268aa8115f908258040a691",
}
TABLE_LINES = [
    "open, mode 0x0: ERR_FILE_NOT_FOUND (-4514)",
    "create, attributes 0x8000: stream 0",
    "written: 24 pixel bytes",
    "close stream 0: 0",
    "open, mode 0x0: stream 0",
    "read back: width 3 height 2 bytes 24, as written",
    "close stream 0: 0",
]
# table_host's page, top row first: white, grey, black over red, green, blue.
TABLE_PICTURE = (3, 2, bytes([255, 255, 255, 128, 128, 128, 0, 0, 0,
                              255, 0, 0, 0, 255, 0, 0, 0, 255]))


def name(entry):
    sub_format, compression = ENTRIES[entry][:2]
    return f"{FORMAT} - {sub_format} - {compression}"


def listing():
    """What writer_host --list prints."""
    return [f"{number}: {name(number)}: bits {bits} samples {samples} photometric {photometric} "
            f"compression {RLE if compression == 'RLE' else NONE}"
            for number, (_, compression, bits, samples, photometric) in enumerate(ENTRIES)]


def index_at(x, y, bits):
    entries = 1 << bits
    return (x // 2 + y) * (entries // 4 if entries >= 4 else 1) % entries


def picture(entry):
    """(width, height, RGB bytes, top row first) of the entry's page."""
    _, _, bits, samples, photometric = ENTRIES[entry]
    rgb = bytearray()
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if samples == 3:
                rgb += bytes([60 * x, 120 * y, 255 - 50 * x])
                continue
            i, top = index_at(x, y, bits), (1 << bits) - 1
            if photometric == 3:
                rgb += bytes([i * 37 % 256, i * 91 % 256, 255 - i % 256])
            else:
                grey = i * 255 // top
                rgb += bytes([grey if photometric == 1 else 255 - grey] * 3)
    return WIDTH, HEIGHT, bytes(rgb)


def pixel_bytes(entry):
    """The bytes writer_host hands over: padded rows, or two a run and two a row."""
    _, compression, bits, samples, _ = ENTRIES[entry]
    if compression == "None":
        return (WIDTH * bits * samples + 31) // 32 * 4 * HEIGHT
    runs = sum(1 + sum(index_at(x, y, bits) != index_at(x - 1, y, bits) for x in range(1, WIDTH))
               for y in range(HEIGHT))
    return 2 * runs + 2 * HEIGHT


def read_back(path, want, pin, label, failures):
    """Holds one written file to its pin and its picture."""
    with open(path, "rb") as f:
        digest = peers.digest(f.read())
    if digest != pin:
        failures.append(f"{label}: its bytes are not the pinned ones (SHA-256 {digest})")
    peers.decoded_alike(label, path, want, failures)


def check_writer(folder, work):
    """writer_host of the build in folder: the listing, every entry alone,
    through the buffered table and on threads. Returns the failures."""
    exe = os.path.join(folder, "writer_host.exe")
    failures = []
    status, out, err = run(exe, ["--list"], folder)
    if status != 0 or out.splitlines() != listing():
        failures.append(f"writer_host --list: status {status}, {out!r} {err!r}")
    alone, buffered, together = (os.path.join(work, part) for part in ("alone", "buffered", "all"))
    for part in (alone, buffered, together):
        os.makedirs(part)
    for entry in range(len(ENTRIES)):
        for option, part in (([], alone), (["--buffered"], buffered)):
            path = os.path.join(part, f"entry-{entry}.bmp")
            line = f"{windows_path(path)}: {name(entry)}, {pixel_bytes(entry)} pixel bytes"
            status, out, err = run(exe, [*option, str(entry), windows_path(path)], folder)
            if status != 0 or out.splitlines() != [line]:
                failures.append(f"writer_host {' '.join(option)} {entry}: status {status}, "
                                f"{out!r} {err!r}; expected {line!r}")
    status, out, err = run(exe, ["--buffered", "--all", windows_path(together)], folder)
    lines = [f"{windows_path(os.path.join(together, f'entry-{entry}.bmp'))}: {name(entry)}, "
             f"{pixel_bytes(entry)} pixel bytes" for entry in range(len(ENTRIES))]
    if status != 0 or out.splitlines() != lines:
        failures.append(f"writer_host --buffered --all: status {status}, {out!r} {err!r}")
    for entry in range(len(ENTRIES)):
        path = os.path.join(alone, f"entry-{entry}.bmp")
        if not os.path.exists(path):
            continue
        read_back(path, picture(entry), PINS[entry], f"writer_host entry {entry}", failures)
        with open(path, "rb") as f:
            written = f.read()
        for part, how in ((buffered, "--buffered"), (together, "--all")):
            other = os.path.join(part, f"entry-{entry}.bmp")
            if not os.path.exists(other) or open(other, "rb").read() != written:
                failures.append(f"writer_host {how}: entry {entry} is not the file written alone")
    return failures


def check_table(folder, work):
    """table_host of the build in folder: a new file written and read back
    through the host's table; an existing one left alone. Returns the
    failures."""
    exe = os.path.join(folder, "table_host.exe")
    path = os.path.join(work, "table.bmp")
    status, out, err = run(exe, [windows_path(path)], folder)
    if status != 0 or out.splitlines() != TABLE_LINES:
        return [f"table_host: status {status}, {out!r} {err!r}; expected {TABLE_LINES!r}"]
    failures = []
    read_back(path, TABLE_PICTURE, PINS["table"], "table_host's file", failures)
    with open(path, "rb") as f:
        written = f.read()
    status, out, err = run(exe, [windows_path(path)], folder)
    again = ["open, mode 0x0: stream 0", f"{windows_path(path)}: exists", "close stream 0: 0"]
    if status != 1 or out.splitlines() != again or open(path, "rb").read() != written:
        failures.append(f"table_host on an existing file: status {status}, {out!r} {err!r}; "
                        f"expected 1, {again!r} and the file as it was")
    return failures
