#!/usr/bin/python3
"""bmptool on run-length pages that lie: data cut before its end of bitmap,
and headers that claim far more pixels than their data could ever hold.

- RLE8 (ImageMagick's, cut at half its length as a user would find it) and
  RLE4 data cut between commands, inside an encoded run, an absolute run
  and a delta: info, topnm and copy exit 1 with "truncated: the run-length
  data ends ...", and topnm and copy leave no output. ImageMagick's page is
  pinned by its digest: where another version writes another page, or
  none, a note says so and a page of the test's own is cut instead. The
  whole files, an end of bitmap before the last row (BMP Suite
  q/pal8rlecut.bmp, q/pal4rlecut.bmp) and data that passes its last row
  without one convert.
- A 1,080-byte RLE8 page claiming 127 x 2147483647 pixels (bottom-up and
  top-down): topnm and copy refuse it by the pixel limit before any output;
  with --max-pixels 0 the free-space check refuses it, naming the space
  needed and the space free.
- A 10000 x 10000 run-length page of 1 KB: refused by default, converted
  with the limit raised by --max-pixels or KELBMP_MAX_PIXELS; a limit that
  is no number is a usage error.
- On a small disk (a tmpfs of 256 KiB, where the machine lets the test
  mount one): a PNM, an uncompressed copy and a frompnm BMP larger than the
  free space are refused with the space needed and the space free, and
  leave nothing behind.

Usage: run_length_pages.py BMPTOOL_EXE CORPUS_DIR
"""
import os
import resource
import shutil
import struct
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
import bmptool_run  # noqa: E402
import peers  # noqa: E402

GREYS = b"".join(bytes([i, i, i, 0]) for i in range(256))


def rle_bmp(width, height, bits, data, entries=None):
    """A BMP of an info header, a grey table (of 2^bits entries, or entries)
    and data as its run-length pixel data (compression 1 at 8 bits, 2 at 4)."""
    entries = entries or 1 << bits
    table = GREYS[:4 * entries] if bits == 8 else b"".join(
        bytes([i * 17, i * 17, i * 17, 0]) for i in range(entries))
    offset = 54 + len(table)
    return (b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) +
            struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 1 if bits == 8 else 2,
                        len(data), 0, 0, entries, 0) + table + data)


def rle4_rows(width, height):
    """RLE4 data of height rows: an encoded run, an absolute run of 6 pixels,
    a delta of one pixel right, then an end of line; an end of bitmap at
    the end. Returns (data, offsets): where the last row's encoded run,
    absolute run and delta start."""
    data = bytearray()
    for y in range(height):
        run = data.__len__()
        data += bytes([4, (y % 16) << 4 | 3])
        absolute = len(data)
        data += bytes([0, 6, 0x12, 0x34, 0x56, 0])
        delta = len(data)
        data += bytes([0, 2, 1, 0])
        data += bytes([0, 0])
    data += bytes([0, 1])
    return bytes(data), (run, absolute, delta)


# The page below as ImageMagick 8:6.9.11.60+dfsg-1.6+deb12u17 writes it.
IMAGEMAGICK_RLE8_SHA256 = "8dc7a91bb6968fd97e342e6d0eaea28e907e9c4198b1e732063833c83f9a84b3"


def make_imagemagick_rle8(folder):
    """ImageMagick's RLE8 page of a 640 x 480 gradient where it is the pinned
    one; else a note, and a page of the same size of encoded and absolute
    runs."""
    path = os.path.join(folder, "full8.bmp")
    done = subprocess.run([peers.CONVERT, "-size", "640x480", "gradient:red-blue", "-colors",
                           "200", "-type", "Palette", "-compress", "RLE", "bmp3:" + path],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if done.returncode == 0 and os.path.exists(path):
        with open(path, "rb") as f:
            data = f.read()
        if peers.digest(data) == IMAGEMAGICK_RLE8_SHA256:
            return data
    print(peers.note("imagemagick", "full8.bmp", ("writes another page than the pinned one" if
                                                  done.returncode == 0 else "writes no page") +
                     ": a page of the test's own is cut instead"), flush=True)
    rows = b"".join(bytes([255, y % 200, 255, y % 200, 0, 40, *range(40), 90, y % 200, 0, 0])
                    for y in range(480))
    return rle_bmp(640, 480, 8, rows + b"\0\1")


# No run may write more than this to one file: a bomb that gets through
# ends with SIGXFSZ rather than filling the disk.
LARGEST_FILE = 256 << 20


def run(exe, args, folder, env=None):
    """(exit status, stdout, stderr) of bmptool with args in folder, env
    added to the environment, each file it writes capped at LARGEST_FILE."""
    limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (LARGEST_FILE, LARGEST_FILE))
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        status = subprocess.run(["wine", exe, *args], cwd=folder,
                                env=dict(os.environ, LC_ALL="C.UTF-8", **(env or {})),
                                stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                preexec_fn=limit).returncode
        out.seek(0)
        err.seek(0)
        return status, out.read().decode("utf-8", "replace"), err.read().decode("utf-8", "replace")


def leftovers(folder, before):
    return sorted(set(os.listdir(folder)) - before)


def check_refused(exe, folder, name, words, failures, options=(), env=None):
    """info, topnm and copy of name: exit 1 naming words; no output made."""
    # info decodes nothing, so only a truncation is its refusal.
    for command in ([["info"]] if "truncated" in words else []) + [["topnm"], ["copy"]]:
        before = set(os.listdir(folder))
        outputs = [] if command == ["info"] else ["out." + ("pnm" if command == ["topnm"] else "bmp")]
        status, out, err = run(exe, [*options, *command, name, *outputs], folder, env)
        if status != 1 or words not in err:
            failures.append(f"{' '.join(command)} {name}: exit status {status}, {err.strip()!r}")
        if leftovers(folder, before):
            failures.append(f"{' '.join(command)} {name}: left {leftovers(folder, before)}")


def check_converts(exe, folder, name, failures, options=(), env=None):
    for command, output in ((["topnm"], "ok.pnm"), (["copy"], "ok.bmp")):
        status, _, err = run(exe, [*options, *command, name, output], folder, env)
        if status != 0 or not os.path.exists(os.path.join(folder, output)):
            failures.append(f"{command[0]} {name}: exit status {status}, {err.strip()!r}")
        elif command == ["copy"]:
            status, _, err = run(exe, ["info", output], folder)
            if status != 0:
                failures.append(f"the copy of {name} does not read back: {err.strip()!r}")
        if os.path.exists(os.path.join(folder, output)):
            os.remove(os.path.join(folder, output))
    status, _, err = run(exe, [*options, "info", name], folder, env)
    if status != 0:
        failures.append(f"info {name}: exit status {status}, {err.strip()!r}")


def check_truncations(exe, corpus, folder, failures):
    full8 = make_imagemagick_rle8(folder)
    offset = struct.unpack("<I", full8[10:14])[0]
    rle4, (run_at, absolute_at, delta_at) = rle4_rows(20, 6)
    whole = {
        "full8.bmp": full8,
        "full4.bmp": rle_bmp(20, 6, 4, rle4),
        # The rows all there, ending in the last row's end of line.
        "no_end_of_bitmap.bmp": rle_bmp(20, 6, 4, rle4[:-2]),
    }
    cut = {
        "half8.bmp": full8[:len(full8) // 2],
        "no_data8.bmp": full8[:offset + 1],
        "between_commands4.bmp": rle_bmp(20, 6, 4, rle4[:run_at]),
        "in_encoded_run4.bmp": rle_bmp(20, 6, 4, rle4[:run_at + 1]),
        "in_absolute_run4.bmp": rle_bmp(20, 6, 4, rle4[:absolute_at + 4]),
        "in_delta4.bmp": rle_bmp(20, 6, 4, rle4[:delta_at + 3]),
        "before_last_end_of_line4.bmp": rle_bmp(20, 6, 4, rle4[:-4]),
    }
    for name, data in {**whole, **cut}.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    for name in cut:
        check_refused(exe, folder, name, "truncated: the run-length data ends", failures)
    for name in whole:
        check_converts(exe, folder, name, failures)
    for name in ("q/pal8rlecut.bmp", "q/pal4rlecut.bmp"):
        local = os.path.basename(name)
        shutil.copy(os.path.join(corpus, name), os.path.join(folder, local))
        check_converts(exe, folder, local, failures)


def check_pixel_limit(exe, folder, failures):
    bomb = rle_bmp(127, 2147483647, 8, b"\x00\x01")
    assert len(bomb) == 1080
    top_down = bomb[:22] + struct.pack("<i", -2147483647) + bomb[26:]
    ten = rle_bmp(10000, 10000, 8, (b"\xff\x07" * 39 + b"\x37\x07\x00\x00") * 6 + b"\x00\x01",
                  entries=16)
    assert len(ten) < 1024
    for name, data in (("bomb.bmp", bomb), ("bomb_top_down.bmp", top_down), ("ten.bmp", ten)):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    limit = "more than the 89478485 pixels bmptool decodes"
    for name in ("bomb.bmp", "bomb_top_down.bmp", "ten.bmp"):
        check_refused(exe, folder, name, limit, failures)
    # Without a limit the bomb meets the free-space check (the PNM needs 272
    # GB, the top-down copy's spool as much), where the disk lacks that.
    needed = 127 * 2147483647
    if shutil.disk_usage(folder).free < needed and shutil.disk_usage(tempfile.gettempdir()).free < needed:
        for command in (["topnm", "bomb.bmp", "b.pnm"], ["copy", "bomb_top_down.bmp", "b.bmp"]):
            before = set(os.listdir(folder))
            status, _, err = run(exe, ["--max-pixels", "0", *command], folder)
            if status != 1 or " needs 272730423" not in err or " free" not in err:
                failures.append(f"{command} without a limit: exit status {status}, {err.strip()!r}")
            if leftovers(folder, before):
                failures.append(f"{command} without a limit: left {leftovers(folder, before)}")
    # Raised, by option and by environment: ten converts, its 6 bottom rows
    # grey 7 (39 runs of 255 pixels and one of 55 each).
    for options, env in ((["--max-pixels", "100000000"], None),
                         ([], {"KELBMP_MAX_PIXELS": "100000000"}),
                         (["--max-pixels", "0"], {"KELBMP_MAX_PIXELS": "5"})):
        status, _, err = run(exe, [*options, "topnm", "ten.bmp", "ten.pnm"], folder, env)
        if status != 0:
            failures.append(f"ten.bmp with {options} {env}: exit status {status}, {err.strip()!r}")
            continue
        kind, width, height, _ = bmptool_run.read_pnm(os.path.join(folder, "ten.pnm"))
        with open(os.path.join(folder, "ten.pnm"), "rb") as f:
            f.seek(-10000 * 6, os.SEEK_END)
            rows = f.read()
        if (kind, width, height) != ("P5", 10000, 10000) or rows != b"\x07" * len(rows):
            failures.append(f"ten.bmp with {options} {env}: {kind} {width} x {height}")
        os.remove(os.path.join(folder, "ten.pnm"))
    for options, env in ((["--max-pixels", "1e8"], None), ([], {"KELBMP_MAX_PIXELS": "-1"})):
        status, _, err = run(exe, [*options, "topnm", "ten.bmp", "ten.pnm"], folder, env)
        if status != 2 or "must be a whole number of pixels" not in err:
            failures.append(f"a limit of {options} {env}: exit status {status}, {err.strip()!r}")


def check_small_disk(exe, corpus, folder, failures):
    disk = os.path.join(folder, "small")
    os.mkdir(disk)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k,mode=0777", "kelbmp_small", disk],
                      capture_output=True).returncode != 0:
        print("no tmpfs could be mounted: the small-disk cases are not run")
        return
    try:
        shutil.copy(os.path.join(corpus, "g/rgb24.bmp"), folder)
        with open(os.path.join(folder, "big.ppm"), "wb") as f:
            f.write(b"P6\n400 300\n255\n" + (bytes(range(256)) * 1407)[:360000])
        with open(os.path.join(folder, "big.bmp"), "wb") as f:
            f.write(b"BM" + struct.pack("<IHHI", 54 + 1200 * 300, 0, 0, 54) +
                    struct.pack("<IiiHHIIiiII", 40, 400, 300, 1, 24, 0, 0, 0, 0, 0, 0) +
                    bytes(1200 * 300))
        target = bmptool_run.windows_path(disk) + "\\"
        for command in (["topnm", "--ppm", "big.bmp", target + "big.ppm"],
                        ["copy", "big.bmp", target + "big.bmp"],
                        ["frompnm", "--subformat", "24 bit Color", "big.ppm", target + "big.bmp"]):
            status, _, err = run(exe, command, folder)
            if status != 1 or " needs 36" not in err or " free" not in err:
                failures.append(f"{command[0]} onto a small disk: exit status {status}, "
                                f"{err.strip()!r}")
            if os.listdir(disk):
                failures.append(f"{command[0]} onto a small disk left {os.listdir(disk)}")
        status, _, err = run(exe, ["topnm", "rgb24.bmp", target + "small.ppm"], folder)
        if status != 0:
            failures.append(f"a PNM that fits the small disk: exit status {status}, {err.strip()!r}")
    finally:
        subprocess.run(["umount", disk])


def main():
    exe, corpus = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        check_truncations(exe, corpus, folder, failures)
        check_pixel_limit(exe, folder, failures)
        check_small_disk(exe, corpus, folder, failures)
    print("\n".join(failures or ["run-length pages: truncations, limits and free space hold"]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
