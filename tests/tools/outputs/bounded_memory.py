#!/usr/bin/python3
"""bmptool's memory does not grow with the page: info, raw, topnm and copy of a
large page (generated here) peak within a few MB of the same commands on a
small page, as do a copy of a large top-down page and one from standard
input to standard output, frompnm of a large PPM (binary, plain, from
standard input; 24 bits and a reduced palette), and topnm of a 60-byte
run-length header of 8192 x 8192
pixels, and a 9500 x 9500 24-bit page converts whole and right. The widest
plain PPM row costs what the binary one does, and --jobs 24 over 24 of
them converts them all. Also that the program is marked
large-address-aware.

Usage: bounded_memory.py BMPTOOL_EXE CORPUS_DIR

A run's peak is the resident set of its process (the largest a waited-for
child had: each run is measured from a Python process of its own).
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

GROWTH_LIMIT_KB = 8 * 1024
MEASURE = ("import os, resource, subprocess, sys; "
           "given = os.environ.get('MEASURE_IN'), os.environ.get('MEASURE_OUT'); "
           "status = subprocess.run(sys.argv[1:], "
           "stdin=open(given[0], 'rb') if given[0] else subprocess.DEVNULL, "
           "stdout=open(given[1], 'wb') if given[1] else subprocess.DEVNULL, "
           "stderr=subprocess.DEVNULL).returncode; "
           "print(status, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")


def write_bmp(path, width, height, bits, top_down=False):
    """A bottom-up BMP (or top_down) whose file row y is all byte y % 251 (8
    bits: a grey table, so index i is grey i)."""
    stride = (width * bits // 8 + 3) & ~3
    table = b"".join(bytes([i, i, i, 0]) for i in range(256)) if bits == 8 else b""
    offset = 54 + len(table)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + stride * height, 0, 0, offset))
        f.write(struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bits,
                            0, stride * height,
                            2835, 2835, len(table) // 4, 0) + table)
        for y in range(height):
            f.write(bytes([y % 251]) * stride)


def read_all(path):
    with open(path, "rb") as f:
        return f.read()


def peak(exe, args, cwd, stdin=None, stdout=None):
    """(exit status, peak resident kB) of bmptool with args, standard input
    and output from and to the files named, if any."""
    env = dict(os.environ, LC_ALL="C.UTF-8", MEASURE_IN=stdin or "", MEASURE_OUT=stdout or "")
    out = subprocess.run([sys.executable, "-c", MEASURE, "wine", exe, *args], cwd=cwd, env=env,
                         capture_output=True, text=True).stdout.split()
    return int(out[0]), int(out[1])


def check_rows(path, width, height, failures):
    """The PPM's picture row r is the file row height - 1 - r: all r % 251... as
    write_bmp made it."""
    header = b"P6\n%d %d\n255\n" % (width, height)
    if os.path.getsize(path) != len(header) + width * height * 3:
        failures.append(f"{path}: {os.path.getsize(path)} bytes")
        return
    with open(path, "rb") as f:
        if f.read(len(header)) != header:
            failures.append(f"{path}: header")
        for r in (0, 1, height // 2, height - 2, height - 1):
            f.seek(len(header) + r * width * 3)
            if f.read(width * 3) != bytes([(height - 1 - r) % 251]) * (width * 3):
                failures.append(f"{path}: picture row {r}")


def write_ppm(path, width, height, plain=False):
    """A PPM whose every row is the same run of many colours, shifted by the
    row number; plain: as decimal text."""
    with open(path, "wb") as f:
        f.write(b"P%d\n%d %d\n255\n" % (3 if plain else 6, width, height))
        row = bytes((x * 7 + x // 251) % 256 for x in range(width * 3))
        for y in range(height):
            shifted = row[y % 97:] + row[:y % 97]
            f.write(b" ".join(b"%d" % v for v in shifted) + b"\n" if plain else shifted)


def spools(prefix):
    """The spool files in the Wine temporary folders."""
    found = set()
    root = os.path.join(os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine")), "drive_c",
                        "users")
    for folder, _, files in os.walk(root):
        found |= {os.path.join(folder, f) for f in files if f.lower().startswith(prefix)}
    return found


def check_frompnm(exe, scratch, failures):
    """frompnm of a large PPM (binary, plain, and binary from standard input)
    peaks within a few MB of a small one's, in 24 bits and in a reduced,
    dithered palette; the large page is right, and no spool stays behind."""
    write_ppm(os.path.join(scratch, "small.ppm"), 64, 64)
    write_ppm(os.path.join(scratch, "large.ppm"), 6000, 5000)
    write_ppm(os.path.join(scratch, "small_plain.ppm"), 64, 64, plain=True)
    write_ppm(os.path.join(scratch, "large_plain.ppm"), 3000, 1000, plain=True)
    before = spools("bmp")
    for options, stem in ((["--subformat", "24 bit Color"], ""),
                          (["--subformat", "8 bit Palette", "--compression", "RLE", "--dither"], ""),
                          (["--subformat", "4 bit Palette"], "_plain"),
                          (["--subformat", "24 bit Color"], "-")):
        measured = []
        for size in ("small", "large"):
            if stem == "-":
                measured.append(peak(exe, ["frompnm", *options, "-", f"{size}.bmp"], scratch,
                                     stdin=os.path.join(scratch, f"{size}.ppm")))
            else:
                measured.append(peak(exe, ["frompnm", *options, f"{size}{stem}.ppm",
                                           f"{size}.bmp"], scratch))
        label = f"frompnm {' '.join(options)} {stem or 'file'}"
        if any(status != 0 for status, _ in measured):
            failures.append(f"{label}: exit statuses {[s for s, _ in measured]}")
        if measured[1][1] - measured[0][1] > GROWTH_LIMIT_KB:
            failures.append(f"{label}: peak {measured[0][1]} kB on a small picture, "
                            f"{measured[1][1]} kB on a large one")
        if options[1] == "24 bit Color" and measured[1][0] == 0:
            status, _ = peak(exe, ["topnm", "large.bmp", "back.ppm"], scratch)
            with open(os.path.join(scratch, "large.ppm"), "rb") as f:
                given = f.read()
            if status != 0 or read_all(os.path.join(scratch, "back.ppm"))[-6000 * 5000 * 3:] != \
                    given[-6000 * 5000 * 3:]:
                failures.append(f"{label}: the large page reads back with other pixels")
            os.remove(os.path.join(scratch, "back.ppm"))
    if spools("bmp") - before:
        failures.append(f"frompnm left spool files: {sorted(spools('bmp') - before)}")
    for name in ("large.ppm", "large_plain.ppm", "large.bmp"):
        os.remove(os.path.join(scratch, name))


WIDEST = 22369621  # pixels of the widest row frompnm holds (64 MiB of RGB)


def check_widest_rows(exe, scratch, failures):
    """The widest plain row (16-bit samples) costs what the same binary row
    does, not 4 bytes a sample; and --jobs 24 over 24 such files, whose
    threads would not fit the address space at once, converts every one of
    them (a batch runs fewer at once), exit 0."""
    plain = os.path.join(scratch, "w0.ppm")
    with open(plain, "wb") as f:
        f.write(b"P3 %d 1 65535\n" % WIDEST + b"0 " * (WIDEST * 3))
    with open(os.path.join(scratch, "binary.ppm"), "wb") as f:
        f.write(b"P6 %d 1 65535\n" % WIDEST + bytes(WIDEST * 6))
    measured = [peak(exe, ["frompnm", "--subformat", "24 bit Color", name, "w.bmp"], scratch)
                for name in ("binary.ppm", "w0.ppm")]
    if any(status != 0 for status, _ in measured) or \
            measured[1][1] - measured[0][1] > GROWTH_LIMIT_KB:
        failures.append(f"the widest plain row: {measured[1]} (status, peak kB) against "
                        f"{measured[0]} for the binary one")
    for n in range(1, 24):
        os.link(plain, os.path.join(scratch, f"w{n}.ppm"))
    names = [f"w{n}.ppm" for n in range(24)]
    status, _ = peak(exe, ["--jobs", "24", "frompnm", "--subformat", "24 bit Color", "--outdir",
                           "wide", *names], scratch)
    made = sorted(os.listdir(os.path.join(scratch, "wide"))) if os.path.isdir(
        os.path.join(scratch, "wide")) else []
    if status != 0 or made != sorted(n[:-4] + ".bmp" for n in names):
        failures.append(f"--jobs 24 over 24 widest rows: exit status {status}, {len(made)} outputs")
    shutil.rmtree(os.path.join(scratch, "wide"), ignore_errors=True)
    for name in names + ["binary.ppm", "w.bmp"]:
        if os.path.exists(os.path.join(scratch, name)):
            os.remove(os.path.join(scratch, name))


def main():
    exe = sys.argv[1]
    failures = []
    headers = subprocess.run(["i686-w64-mingw32-objdump", "-p", exe], capture_output=True,
                             text=True).stdout
    if "large address aware" not in headers:
        failures.append("bmptool.exe is not marked large-address-aware")
    with tempfile.TemporaryDirectory() as scratch:
        write_bmp(os.path.join(scratch, "small.bmp"), 64, 64, 8)
        write_bmp(os.path.join(scratch, "large.bmp"), 6000, 6000, 8)
        for command in (["info"], ["raw"], ["topnm", "--ppm"], ["copy"]):
            outputs = [] if command == ["info"] else ["out.bin"]
            measured = [peak(exe, [*command, page, *outputs], scratch)
                        for page in ("small.bmp", "large.bmp")]
            if any(status != 0 for status, _ in measured):
                failures.append(f"{command[0]}: exit statuses {[s for s, _ in measured]}")
            growth = measured[1][1] - measured[0][1]
            if growth > GROWTH_LIMIT_KB:
                failures.append(f"{command[0]}: peak {measured[0][1]} kB on a small page, "
                                f"{measured[1][1]} kB on a large one")
            if command[0] == "topnm":
                check_rows(os.path.join(scratch, "out.bin"), 6000, 6000, failures)
            if command == ["copy"]:
                # The copy's pixel bytes are the original's.
                status, _ = peak(exe, ["raw", "out.bin", "copy.raw"], scratch)
                with open(os.path.join(scratch, "large.bmp"), "rb") as f:
                    f.seek(54 + 1024)
                    if status != 0 or read_all(os.path.join(scratch, "copy.raw")) != f.read():
                        failures.append("copy of the large page: other pixel bytes")
                os.remove(os.path.join(scratch, "copy.raw"))
        # Copies whose rows or document must wait somewhere: a top-down
        # page (its rows are turned), and a copy from standard input to
        # standard output. Both give the bottom-up rows of large.bmp.
        write_bmp(os.path.join(scratch, "top.bmp"), 6000, 6000, 8, top_down=True)
        with open(os.path.join(scratch, "large.bmp"), "rb") as f:
            f.seek(54 + 1024)
            rows = f.read()
        # Rows are all one byte, so turning the row order turns the bytes.
        for what, args, given, expected in (
                ("a top-down page", ["copy", "top.bmp", "out.bin"], (None, None), rows[::-1]),
                ("standard input to standard output", ["copy", "-", "-"],
                 (os.path.join(scratch, "large.bmp"), os.path.join(scratch, "out.bin")), rows)):
            status, kb = peak(exe, args, scratch, *given)
            if status != 0 or kb - measured[0][1] > GROWTH_LIMIT_KB:
                failures.append(f"copy of {what}: exit status {status}, peak {kb} kB against "
                                f"{measured[0][1]} kB")
                continue
            status, _ = peak(exe, ["raw", "out.bin", "copy.raw"], scratch)
            if status != 0 or read_all(os.path.join(scratch, "copy.raw")) != expected:
                failures.append(f"copy of {what}: other pixel bytes")
        # A 60-byte run-length page of 8192 x 8192 pixels, a table of one
        # entry and an end of bitmap: all index 0.
        with open(os.path.join(scratch, "runs.bmp"), "wb") as f:
            f.write(b"BM" + struct.pack("<IHHI", 60, 0, 0, 58) +
                    struct.pack("<IiiHHIIiiII", 40, 8192, 8192, 1, 8, 1, 2, 0, 0, 1, 0) +
                    bytes(4) + b"\0\1")
        status, kb = peak(exe, ["topnm", "--ppm", "runs.bmp", "runs.ppm"], scratch)
        if status != 0 or kb - measured[0][1] > GROWTH_LIMIT_KB:
            failures.append(f"topnm of a run-length header of 8192 x 8192: exit status {status}, "
                            f"peak {kb} kB")
        elif os.path.getsize(os.path.join(scratch, "runs.ppm")) != 17 + 8192 * 8192 * 3:
            failures.append("topnm of a run-length header of 8192 x 8192: a short picture")
        for name in ("large.bmp", "runs.ppm"):
            if os.path.exists(os.path.join(scratch, name)):
                os.remove(os.path.join(scratch, name))
        check_frompnm(exe, scratch, failures)
        check_widest_rows(exe, scratch, failures)
        write_bmp(os.path.join(scratch, "9500.bmp"), 9500, 9500, 24)
        status, _ = peak(exe, ["topnm", "--ppm", "9500.bmp", "9500.ppm"], scratch)
        if status != 0:
            failures.append(f"topnm of 9500 x 9500 x 24 bits: exit status {status}")
        else:
            check_rows(os.path.join(scratch, "9500.ppm"), 9500, 9500, failures)
    print("\n".join(failures or ["memory stays flat"]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
