#!/usr/bin/python3
"""Runs write_tags_test.exe under Wine with a folder for the files it closes
with 0, then has Pillow read each of them: the picture must be the one the
host's tags and bytes describe, decoded here from the bytes and the
manifest's description alone (the size and the colour of every pixel; for
a 16-bit page the size, since its colours are the reader's 5-5-5 ones, not
the host's). Where Pillow gives another picture or none, ImageMagick and
then netpbm's bmptopnm are second references (ImageMagick refuses the
16-bit pages, whose colours used of 65536 it takes for a table), so that a
change in one peer's version cannot fail the run on its own; a file no
peer reads as described is a failure. Files with
fewer pixel bytes than their page needs, the host's choice, and pages of no
pixel are left to the driver's own reader.

Usage: write_tags_peers.py EXE [--seed N] [--cases N] [--first N]
The exit status is the program's when it fails, else 1 for a failure here.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

from PIL import Image  # Debian's python3-pil

CONVERT = "/usr/bin/convert-im6.q16"  # Debian's ImageMagick 6
BMPTOPNM = "/usr/bin/bmptopnm"  # Debian's netpbm


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run_program(exe, folder, args):
    """Runs the test program; returns (exit status, its output)."""
    env = dict(os.environ, KELBMP_WRITE_KEEP=windows_path(folder))
    for name, value in (("KELBMP_WRITE_SEED", args.seed), ("KELBMP_WRITE_CASES", args.cases),
                        ("KELBMP_WRITE_FIRST", args.first)):
        if value is not None:
            env[name] = str(value)
    # Wine keeps the standard streams of its first program: files, not pipes.
    with tempfile.TemporaryFile() as out:
        status = subprocess.run(["wine", exe], env=env, stdout=out, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL).returncode
        out.seek(0)
        return status, out.read().decode("utf-8", "replace")


def row_indices(data, width, rows, bits):
    stride = (width * bits + 31) // 32 * 4
    decoded = []
    for r in range(rows):
        line = data[r * stride:(r + 1) * stride]
        decoded.append([(line[x * bits // 8] >> (8 - bits - x * bits % 8)) & ((1 << bits) - 1)
                        for x in range(width)])
    return decoded


def expected_picture(entry, data):
    """(width, height, RGB bytes) of the page as its manifest entry describes
    it, or (width, height, None) where only the size is known."""
    width, height, bits = entry["width"], entry["height"], entry["bits"]
    rows = abs(height)
    if bits == 16:
        return width, rows, None
    pixels = data[entry["offset"]:]
    if bits in (24, 32):
        step, stride = bits // 8, (width * bits + 31) // 32 * 4
        lines = [[tuple(pixels[r * stride + x * step:r * stride + x * step + 3][::-1])
                  for x in range(width)] for r in range(rows)]
    else:
        # Run-length pages come with the indices the program encoded.
        indices = entry["run_rows"] if entry["rle"] else row_indices(pixels, width, rows, bits)
        table = [tuple(colour) for colour in entry["table"]]
        lines = [[table[i] for i in line] for line in indices]
    if height > 0:
        lines.reverse()  # bottom-up rows: the file's first row is the picture's last
    return width, rows, bytes(c for line in lines for pixel in line for c in pixel)


def pillow_picture(path):
    try:
        with Image.open(path) as image:
            return image.width, image.height, image.convert("RGB").tobytes()
    except (OSError, ValueError, SyntaxError) as problem:
        return f"Pillow: {problem}"


def ppm_picture(data):
    """(width, height, RGB bytes) of a binary PPM with maxval 255."""
    fields, at = [], 0
    while len(fields) < 4 and at < len(data):
        while at < len(data) and data[at:at + 1].isspace():
            at += 1
        end = at
        while end < len(data) and not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if len(fields) < 4 or fields[0] != b"P6" or fields[3] != b"255":
        return "not a PPM of maxval 255"
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:at + 1 + width * height * 3]  # one white space, then the raster


def second_pictures(path):
    """The pictures of the second references, each as soon as it is asked for."""
    for name, command in (("ImageMagick", [CONVERT, path, "-alpha", "off", "-depth", "8", "ppm:-"]),
                          ("bmptopnm", [BMPTOPNM, path])):
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        yield ppm_picture(done.stdout) if done.returncode == 0 else f"{name}: status {done.returncode}"


def alike(picture, expected):
    if isinstance(picture, str):
        return False
    return picture[:2] == expected[:2] and (expected[2] is None or picture[2] == expected[2])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("--seed", type=int)
    parser.add_argument("--cases", type=int)
    parser.add_argument("--first", type=int)
    args = parser.parse_args()
    failures, by_pillow, by_second, left = [], 0, 0, 0
    with tempfile.TemporaryDirectory() as folder:
        status, output = run_program(args.exe, folder, args)
        if status != 0:
            print(output)
            return status
        summary = [line for line in output.splitlines() if line.startswith("seed ")]
        with open(os.path.join(folder, "manifest.jsonl"), encoding="utf-8") as manifest:
            entries = [json.loads(line) for line in manifest if line.strip()]
        for entry in entries:
            path = os.path.join(folder, entry["file"])
            if not entry["whole"] or entry["width"] == 0 or entry["height"] == 0:
                left += 1
                continue
            expected = expected_picture(entry, open(path, "rb").read())
            theirs = pillow_picture(path)
            if alike(theirs, expected):
                by_pillow += 1
                continue
            others = []
            for picture in second_pictures(path):
                others.append(picture)
                if alike(picture, expected):
                    break
            if alike(others[-1], expected):
                by_second += 1
                continue
            described = {k: v for k, v in entry.items() if k != "table"}
            failures.append(f"{described}: no peer reads the picture the tags describe "
                            f"({'; '.join(str(p)[:60] for p in [theirs] + others)})")
    for failure in failures[:20]:
        print(failure)
    print(*summary)
    print(f"{len(entries)} files closed with 0: {by_pillow} read alike by Pillow, "
          f"{by_second} by a second reference where Pillow differed, {left} left to the driver "
          f"(short pixel data or no pixel); {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
