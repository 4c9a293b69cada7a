#!/usr/bin/python3
"""A reader of standard output that goes away ends bmptool's run quietly, as
it ends netpbm's tools: no message, exit status 141 (128 + SIGPIPE), and no
temporary left, whether the reader was gone before the first byte or left
after a few. Every command that writes to standard output is tried, on
pages that go out directly and on pages that go through a spool file, and
once through scripts/bmptool, which passes the status on.

The outputs that are read a little are larger than any pipe's buffer, so
the writer is always still writing when the reader leaves.

Usage: closed_output.py BMPTOOL_EXE CORPUS_DIR SOURCE_DIR BUILD_DIR
"""
import glob
import os
import struct
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
import bmptool_run  # noqa: E402

WIDTH, HEIGHT = 700, 1000  # 2.1 MB as PNM, far past a pipe's 64 KB


def bmp_24bit(height):
    """A 24-bit BMP of WIDTH x |height| pixels; negative height: top-down."""
    stride = (WIDTH * 3 + 3) & ~3
    size = stride * abs(height)
    pixels = bytes((x * 7 + y) % 256 for y in range(abs(height)) for x in range(stride))
    return (b"BM" + struct.pack("<IHHI", 54 + size, 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, WIDTH, height, 1, 24, 0, size, 2835, 2835, 0, 0) +
            pixels)


# (what the case is, the arguments); "-" is standard output.
COMMANDS = [
    ("topnm of a bottom-up page, through a spool", ["topnm", "up.bmp", "-"]),
    ("topnm of a top-down page, written as it comes", ["topnm", "down.bmp", "-"]),
    ("raw", ["raw", "up.bmp", "-"]),
    ("copy", ["copy", "up.bmp", "-"]),
    ("copy of a top-down page", ["copy", "down.bmp", "-"]),
    ("info of many pages", ["info", *["up.bmp"] * 1000]),
]


def run_into_pipe(command, cwd, env, read_first):
    """Runs command with its standard output a pipe whose reader reads
    read_first bytes and leaves (0: gone before the program starts).
    Returns (exit status, stderr)."""
    reading, writing = os.pipe()
    if read_first == 0:
        os.close(reading)
    with tempfile.TemporaryFile() as err:
        process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=writing,
                                   stderr=err, env=env)
        os.close(writing)
        if read_first:
            got = b""
            while len(got) < read_first:
                piece = os.read(reading, read_first - len(got))
                if not piece:
                    break
                got += piece
            os.close(reading)
        status = process.wait(timeout=240)
        err.seek(0)
        return status, err.read().decode("utf-8", "replace")


def wine_temporaries(build):
    """The spool files bmptool makes in Wine's folder for temporaries."""
    return set(glob.glob(os.path.join(build, "wineprefix", "drive_c", "users", "*", "**",
                                      "bmt*.tmp"), recursive=True))


def left_behind(build, before):
    """The spool files made since before that are still there. Other tests
    share Wine's folder for temporaries, and theirs go away when they end:
    only a file that stays for a minute is taken for one of ours."""
    deadline = time.monotonic() + 60
    while True:
        new = wine_temporaries(build) - before
        if not new or time.monotonic() > deadline:
            return new
        time.sleep(0.5)


def main():
    exe, _, source, build = sys.argv[1:5]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        for name, height in (("up.bmp", HEIGHT), ("down.bmp", -HEIGHT)):
            with open(os.path.join(scratch, name), "wb") as f:
                f.write(bmp_24bit(height))
        env = dict(os.environ, LC_ALL="C.UTF-8", KELBMP_BUILD_DIR=build)
        before = wine_temporaries(build)
        runs = [(what, ["wine", exe, *args], read_first)
                for what, args in COMMANDS for read_first in (0, 5)]
        runs.append(("scripts/bmptool topnm", [os.path.join(source, "scripts", "bmptool"),
                                               "topnm", "up.bmp", "-"], 5))
        for what, command, read_first in runs:
            status, err = run_into_pipe(command, scratch, env, read_first)
            when = "after a few bytes" if read_first else "before the first byte"
            if status != 141 or err:
                failures.append(f"{what}, reader gone {when}: exit status {status}, "
                                f"stderr {err.strip()[:200]!r}")
        leftovers = [name for name in os.listdir(scratch) if name not in ("up.bmp", "down.bmp")]
        leftovers += sorted(left_behind(build, before))
        if leftovers:
            failures.append(f"temporaries left: {leftovers}")
    print("\n".join(failures or [f"{len(runs)} runs ended quietly with status 141"]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
