#!/usr/bin/python3
"""bmptool's messages and exit statuses as a table: each case's command,
its exit status and its whole standard error, line for line: every message
on stderr, begun "bmptool: ", naming the file and the cause in words beside
the driver's status (an output's missing folder, a full disk among them).
Names are printed as typed (relative, Unix absolute,
Z: absolute) in text and JSON. The help, --version and unknown commands.
The progress line: drawn on a terminal (a pty; Wine's console renders it)
once a batch has run for a second, cleared before each message and at the
end; never on a pipe or a file.

Usage: messages.py BMPTOOL_EXE CORPUS_DIR
"""
import array
import fcntl
import glob
import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time

sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
import bmptool_run  # noqa: E402

GOOD = "g/pal8.bmp"
CUT = 3000  # bytes of GOOD that trunc.bmp keeps: its headers and part of its pixels
OPEN = "(KelBmpDocOpen: ERR_CANNOT_OPEN -4515)"
DPI = "must be a whole number from 0 to 65535"
DEPTH = "(KelBmpDocOpen: ERR_BMP_BIT_DEPTH -15001)"
COLOURS = "(KelBmpDocOpen: ERR_BMP_COLOR_FORMAT -15002)"
NOT_READ = "which the driver does not read"
# Pages the driver refuses by design, each named by its depth or colours.
REFUSED_BY_DESIGN = ("g/rgb16-565.bmp", "g/rgb16.bmp", "q/rgb16-231.bmp", "q/pal2.bmp",
                     "g/pal1bg.bmp", "q/rgb24jpeg.bmp", "q/rgb24png.bmp")
# Pages the driver delivers compressed without what decoding needs.
UNDECODED = ("q/pal1huffmsb.bmp", "q/rgb24rle24.bmp")
COMMANDS = "the commands are info, raw, topnm, formats, frompnm, copy and help"
# A folder of 100 characters, three deep: names past the driver's 259.
DEEP = "/".join(["d" * 100] * 3)
LONG_INPUT = DEEP + "/" + "c" * 100 + ".bmp"  # 407 characters, relative
LONG_PART = "a" * 262 + ".pnm"  # one name past the file systems' 255


def pixel_offset(data):
    return int.from_bytes(data[10:14], "little")


def make_files(corpus, scratch):
    """The scratch folder's documents; returns the byte count trunc.bmp's
    pixel data keeps and the size of its whole pixel data."""
    with open(os.path.join(corpus, GOOD), "rb") as f:
        good = f.read()
    files = {"good.bmp": good, "trunc.bmp": good[:CUT], "header.bmp": good[:30], "text.bmp": b"hello\n", "empty.bmp": b"",
             "png.bmp": b"\x89PNG\r\n\x1a\n" + bytes(100), "pic.pgm": b"P5\n2 2\n255\n\0\x40\x80\xff",
             "cutplain.pgm": b"P2 2 1 1000\n184 9"}
    for name, data in files.items():
        with open(os.path.join(scratch, name), "wb") as f:
            f.write(data)
    for name in ("b/badbitcount.bmp", *REFUSED_BY_DESIGN, *UNDECODED):
        shutil.copy(os.path.join(corpus, name), scratch)
    # ImageMagick's -monochrome of an all-black picture: a 1-bit table of
    # black twice.
    with open(os.path.join(corpus, "g/pal1.bmp"), "rb") as f:
        black = bytearray(f.read())
    black[58:62] = bytes(4)
    with open(os.path.join(scratch, "black1.bmp"), "wb") as f:
        f.write(black)
    # A bitfield page, and one whose red mask is two runs of bits.
    with open(os.path.join(corpus, "g/rgb32bf.bmp"), "rb") as f:
        bitfields = bytearray(f.read())
    with open(os.path.join(scratch, "bitfields.bmp"), "wb") as f:
        f.write(bitfields)
    bitfields[54:58] = (0x0F0F0000).to_bytes(4, "little")
    with open(os.path.join(scratch, "scattered.bmp"), "wb") as f:
        f.write(bitfields)
    os.makedirs(os.path.join(scratch, DEEP))
    shutil.copy(os.path.join(corpus, GOOD), os.path.join(scratch, LONG_INPUT))
    os.mkdir(os.path.join(scratch, "adir"))
    unreadable = os.path.join(scratch, "unreadable.bmp")
    if os.geteuid() == 0:
        # root reads every file it owns; a sysctl that only root may write
        # refuses root's reads too.
        os.symlink("/proc/sys/vm/drop_caches", unreadable)
    else:
        shutil.copy(os.path.join(scratch, "good.bmp"), unreadable)
        os.chmod(unreadable, 0)
    return CUT - pixel_offset(good), len(good) - pixel_offset(good)


def cases(kept, whole):
    truncated = f"truncated: {kept} of {whole} pixel bytes"
    return [
        # name, arguments, exit status, stderr lines
        ("missing_file", ["info", "nosuch.bmp"], 1, [f"bmptool: nosuch.bmp: no such file {OPEN}"]),
        ("missing_folder", ["info", "nodir/x.bmp"], 1,
         [f"bmptool: nodir/x.bmp: no such file; its folder nodir does not exist {OPEN}"]),
        ("directory", ["info", "adir"], 1, [f"bmptool: adir: a directory, not a file {OPEN}"]),
        ("unreadable_file", ["info", "unreadable.bmp"], 1,
         [f"bmptool: unreadable.bmp: not readable: access denied {OPEN}"]),
        ("text_file", ["info", "text.bmp"], 1,
         ["bmptool: text.bmp: not a BMP file (KelBmpDocOpen: ERR_SHORT_READ -4415)"]),
        ("png_file", ["raw", "png.bmp", "out.raw"], 1,
         ["bmptool: png.bmp: not a BMP file (KelBmpDocOpen: ERR_BAD_FORMAT -4453)"]),
        ("empty_file", ["topnm", "empty.bmp", "out.pnm"], 1,
         ["bmptool: empty.bmp: an empty file, not a BMP file (KelBmpDocOpen: ERR_SHORT_READ -4415)"]),
        ("driver_refusal", ["info", "badbitcount.bmp"], 1,
         [f"bmptool: badbitcount.bmp: a 30000-bit page, {NOT_READ} {DEPTH}"]),
        ("sixteen_bits_565", ["topnm", "rgb16-565.bmp", "out.pnm"], 1,
         [f"bmptool: rgb16-565.bmp: a 16-bit page (5-6-5), {NOT_READ} {DEPTH}"]),
        ("sixteen_bits_555", ["copy", "rgb16.bmp", "out.bmp"], 1,
         [f"bmptool: rgb16.bmp: a 16-bit page (5-5-5), {NOT_READ} {DEPTH}"]),
        ("sixteen_bits_bitfields", ["info", "rgb16-231.bmp"], 1,
         [f"bmptool: rgb16-231.bmp: a 16-bit page (bitfields), {NOT_READ} {DEPTH}"]),
        ("two_bits", ["info", "pal2.bmp"], 1, [f"bmptool: pal2.bmp: a 2-bit page, {NOT_READ} {DEPTH}"]),
        ("one_bit_colours", ["topnm", "pal1bg.bmp", "out.pnm"], 1,
         ["bmptool: pal1bg.bmp: a 1-bit page whose colours are #4040FF and #40FF40, not black and "
          f"white, {NOT_READ} {COLOURS}"]),
        ("one_bit_all_black", ["info", "black1.bmp"], 1,
         ["bmptool: black1.bmp: a 1-bit page whose colours are #000000 and #000000, not black and "
          f"white, {NOT_READ} {COLOURS}"]),
        ("jpeg_inside", ["topnm", "rgb24jpeg.bmp", "out.pnm"], 1,
         [f"bmptool: rgb24jpeg.bmp: a JPEG inside a BMP, {NOT_READ} {DEPTH}"]),
        ("png_inside", ["copy", "rgb24png.bmp", "out.bmp"], 1,
         [f"bmptool: rgb24png.bmp: a PNG inside a BMP, {NOT_READ} {DEPTH}"]),
        ("huffman_not_decoded", ["topnm", "pal1huffmsb.bmp", "out.pnm"], 1,
         ["bmptool: pal1huffmsb.bmp: cannot convert: Compression 50006 at 1 bits per pixel "
          "(Huffman or RLE24 data) has no decoding"]),
        ("rle24_not_carried", ["copy", "rgb24rle24.bmp", "out.bmp"], 1,
         ["bmptool: rgb24rle24.bmp: cannot copy: Compression 50006 at bit count 24 "
          "(Huffman or RLE24 data) cannot be carried"]),
        ("bitfields_copied_at_24_bits", ["copy", "bitfields.bmp", "bitfields24.bmp"], 0,
         ["bmptool: bitfields.bmp: note: written at 24 bits per pixel: its bitfields decoded, "
          "alpha dropped"]),
        ("bitfields_scattered_mask", ["topnm", "scattered.bmp", "out.pnm"], 1,
         ["bmptool: scattered.bmp: cannot convert: a 32-bit bitfield page, but its red mask's "
          "bits are not contiguous"]),
        ("truncated_info", ["info", "trunc.bmp"], 1, [f"bmptool: trunc.bmp: {truncated}"]),
        ("truncated_topnm", ["topnm", "trunc.bmp", "out.pnm"], 1,
         [f"bmptool: trunc.bmp: cannot convert: {truncated}"]),
        ("truncated_copy", ["copy", "trunc.bmp", "out.bmp"], 1,
         [f"bmptool: trunc.bmp: cannot copy: {truncated}"]),
        ("header_cut_short", ["info", "header.bmp"], 1,
         ["bmptool: header.bmp: its header ends at byte 30, before the end of its 40-byte info "
          "header (byte 54) (KelBmpDocOpen: ERR_BAD_FORMAT -4453)"]),
        ("long_relative_input", ["info", LONG_INPUT], 1,
         [f"bmptool: {LONG_INPUT}: the driver takes names of at most 259 characters, and this "
          "one has 407; from a folder nearer to it (cd there first) a shorter relative name fits "
          f"{OPEN}"]),
        ("output_name_past_255", ["topnm", "good.bmp", LONG_PART], 1,
         [f"bmptool: good.bmp: cannot write {LONG_PART}: the names of files and folders take at "
          "most 255 characters, and one in this name has 266"]),
        ("driver_output_past_259", ["copy", "good.bmp", DEEP + "/out.bmp"], 1,
         [f"bmptool: good.bmp: cannot write {DEEP}/out.bmp: the driver takes names of at most 259 "
          "characters, and this one has 310; from a folder nearer to it (cd there first) a "
          "shorter relative name fits (KelBmpDocOpen: ERR_CREATE_FAILED -4508)"]),
        # /sys takes no new folder, from root either: a file system that
        # refuses writes.
        ("output_folder_refused", ["topnm", "--outdir", "/sys/kelbmp/sub", "good.bmp"], 2,
         ["bmptool: cannot create the folder /sys/kelbmp/sub: access denied"]),
        ("every_document_refused_alone", ["info", "nosuch.bmp", "good.bmp", "adir"], 1,
         [f"bmptool: nosuch.bmp: no such file {OPEN}", f"bmptool: adir: a directory, not a file {OPEN}"]),
        ("topnm_missing_output_folder", ["topnm", "good.bmp", "n1/n2/x.pnm"], 1,
         ["bmptool: good.bmp: cannot write n1/n2/x.pnm: its folder n1/n2 does not exist"]),
        ("raw_missing_output_folder", ["raw", "good.bmp", "n1/x.raw"], 1,
         ["bmptool: good.bmp: cannot write n1/x.raw: its folder n1 does not exist"]),
        ("copy_missing_output_folder", ["copy", "good.bmp", "n1/n2/x.bmp"], 1,
         ["bmptool: good.bmp: cannot write n1/n2/x.bmp: its folder n1/n2 does not exist "
          "(KelBmpDocOpen: ERR_FILE_NOT_FOUND -4514)"]),
        ("frompnm_missing_output_folder", ["frompnm", "--subformat", "8 bit Gray", "pic.pgm",
                                           "n1/x.bmp"], 1,
         ["bmptool: pic.pgm: cannot write n1/x.bmp: its folder n1 does not exist "
          "(KelBmpDocOpen: ERR_FILE_NOT_FOUND -4514)"]),
        ("plain_picture_cut_in_its_last_number", ["frompnm", "cutplain.pgm", "cut.bmp"], 1,
         ["bmptool: cutplain.pgm: cannot convert: its last sample is cut: the file ends inside "
          "a number"]),
        ("output_is_a_directory", ["raw", "good.bmp", "adir"], 1,
         ["bmptool: good.bmp: cannot replace adir: it is a directory"]),
        ("unknown_command", ["inof", "good.bmp"], 2,
         [f"bmptool: unknown command 'inof' (did you mean info?); {COMMANDS}"]),
        ("unknown_command_far_from_all", ["frobnicate", "good.bmp"], 2,
         [f"bmptool: unknown command 'frobnicate'; {COMMANDS}"]),
        ("unknown_command_after_options", ["--jobs", "2", "cpy", "a", "b"], 2,
         [f"bmptool: unknown command 'cpy' (did you mean copy?); {COMMANDS}"]),
        ("help_of_unknown_command", ["help", "topmn"], 2,
         [f"bmptool: unknown command 'topmn' (did you mean topnm?); {COMMANDS}"]),
        ("no_command", [], 2, ["bmptool: give a command: info, raw, topnm, formats, frompnm or "
                               "copy ('bmptool help' says more)"]),
        ("dpi_with_a_fraction", ["frompnm", "--subformat", "Binary", "--dpi", "72.5", "a", "b"], 2,
         [f"bmptool: --dpi: {DPI}, not '72.5' ('bmptool help frompnm' lists the options)"]),
        ("dpi_too_large", ["frompnm", "--subformat", "Binary", "--dpi", "65536", "a", "b"], 2,
         [f"bmptool: --dpi: {DPI}, not '65536' ('bmptool help frompnm' lists the options)"]),
        ("jobs_not_a_number", ["--jobs", "many", "info", "good.bmp"], 2,
         ["bmptool: --jobs: must be a whole number from 0 to 1024, not 'many' "
          "('bmptool help info' lists the options)"]),
        ("jobs_after_command_not_whole", ["topnm", "--jobs", "2.5", "good.bmp"], 2,
         ["bmptool: --jobs: must be a whole number from 0 to 1024, not '2.5' "
          "('bmptool help topnm' lists the options)"]),
        ("three_names_without_outdir", ["topnm", "good.bmp", "good.bmp", "good.bmp"], 2,
         ["bmptool: give NAME OUT, NAME alone, or --outdir DIR NAME..."]),
        ("compression_lower_case", ["frompnm", "--subformat", "8 bit gray", "--compression", "rle",
                                    "pic.pgm", "rle.bmp"], 0, []),
        ("compression_mixed_case", ["frompnm", "--subformat", "4 bit Palette", "--compression",
                                    "Rle", "pic.pgm", "rle4.bmp"], 0, []),
        ("compression_none_lower_case", ["frompnm", "--subformat", "Binary", "--compression",
                                         "none", "pic.pgm", "none.bmp"], 0, []),
    ]


def check_table(exe, scratch, kept, whole, failures):
    for case, args, expected, lines in cases(kept, whole):
        status, out, err = bmptool_run.run(exe, args, scratch)
        if status != expected or err.splitlines() != lines:
            failures.append(f"{case}: exit status {status} (expected {expected}), stderr "
                            f"{err.splitlines()} where {lines} was expected")
        if "bmptool: " in out:
            failures.append(f"{case}: a message on stdout: {out[:100]!r}")


def check_truncated_info(exe, scratch, kept, whole, failures):
    """info describes a truncated page, says so, and so does its JSON."""
    status, out, _ = bmptool_run.run(exe, ["info", "trunc.bmp"], scratch)
    if f"  pixel bytes       {kept} of {whole} (truncated)" not in out.splitlines():
        failures.append(f"truncated info: the description reads {out!r}")
    status, out, err = bmptool_run.run(exe, ["info", "--json", "trunc.bmp", "good.bmp"], scratch)
    lines = [json.loads(line) for line in out.splitlines()]
    expected = [(kept, whole, True, f"truncated: {kept} of {whole} pixel bytes"),
                (whole, whole, False, None)]
    got = [(o.get("dataLength"), o.get("expectedDataLength"), o.get("truncated"), o.get("error"))
           for o in lines]
    if status != 1 or got != expected:
        failures.append(f"truncated info --json: exit status {status}, {got}")
    status, out, _ = bmptool_run.run(exe, ["info", "--json", "nosuch.bmp"], scratch)
    if status != 1 or json.loads(out) != {
            "name": "nosuch.bmp", "status": -4515, "statusName": "ERR_CANNOT_OPEN",
            "error": "opening the stream failed", "cause": "no such file", "step": "KelBmpDocOpen"}:
        failures.append(f"info --json of a missing file: exit status {status}, {out!r}")


def check_names_as_typed(exe, scratch, failures):
    unix = os.path.join(scratch, "good.bmp")
    for name in ("good.bmp", "./good.bmp", "adir/../good.bmp", unix, bmptool_run.windows_path(unix)):
        status, out, err = bmptool_run.run(exe, ["info", name], scratch)
        _, listed, _ = bmptool_run.run(exe, ["info", "--json", name], scratch)
        shown = json.loads(listed)["name"] if listed.startswith("{") else None
        if status != 0 or out.splitlines()[:1] != [name] or shown != name:
            failures.append(f"name {name!r}: shown as {out.splitlines()[:1]} and {shown!r} ({err})")
    missing = os.path.join(scratch, "missing.bmp")
    for name in (missing, bmptool_run.windows_path(missing)):
        status, _, err = bmptool_run.run(exe, ["info", name], scratch)
        if err.splitlines() != [f"bmptool: {name}: no such file {OPEN}"]:
            failures.append(f"missing {name!r}: stderr {err!r}")


def check_full_disk(exe, scratch, failures):
    """Outputs onto a full disk (a tmpfs of 64 KiB, where the system lets
    this run mount one; skipped elsewhere) say so: outputs of a size known
    before writing (a PNM, an uncompressed copy) are refused before it with
    the space needed and the space free; raw's, whose size the header does
    not fix, when the write fails."""
    disk = os.path.join(scratch, "disk")
    if not bmptool_run.mount_small_disk(disk):
        print("full disk: skipped, no tmpfs can be mounted here")
        return
    try:
        page = os.path.join(scratch, "big.bmp")
        with open(page, "wb") as f:
            f.write(b"BM" + (54 + 120000).to_bytes(4, "little") + bytes(4) +
                    (54).to_bytes(4, "little") + (40).to_bytes(4, "little") +
                    (200).to_bytes(4, "little") + (200).to_bytes(4, "little") + b"\1\0\x18\0" +
                    bytes(24) + bytes(120000))
        for command, output in (("topnm", "disk/out.pnm"), ("raw", "disk/out.raw"),
                                ("copy", "disk/out.bmp")):
            status, _, err = bmptool_run.run(exe, [command, "big.bmp", output], scratch)
            beforehand = {"topnm": r"cannot convert: its output needs 120015 bytes \(120\.0 kB\)",
                          "copy": r"cannot copy: its output needs 120054 bytes \(120\.1 kB\)"}
            if command in beforehand:
                expected = (rf"bmptool: big\.bmp: {beforehand[command]}, and the disk of disk/ has "
                            rf"\d+ bytes( \([\d.]+ kB\))? free\n")
            else:
                expected = (rf"bmptool: big\.bmp: cannot write {output}: the disk is full "
                            rf"\(\d+ bytes free\)( \(KelBmp\w+: ERR_\w+ -\d+\))?\n")
            if status != 1 or not re.fullmatch(expected, err) or os.listdir(disk):
                failures.append(f"full disk, {command}: exit status {status}, {err!r}")
        # The spool of a bottom-up page for standard output goes to the
        # folder KELBMP_TMPDIR names (scripts/bmptool sets it from TMPDIR),
        # and the message names that folder by its Unix name.
        env = dict(os.environ, LC_ALL="C.UTF-8", KELBMP_TMPDIR=bmptool_run.windows_path(disk))
        done = subprocess.run(["wine", exe, "topnm", "big.bmp", "-"], cwd=scratch, env=env,
                              capture_output=True)
        err = done.stderr.decode("utf-8", "replace")
        expected = (r"bmptool: big\.bmp: cannot convert: its output needs 120015 bytes "
                    rf"\(120\.0 kB\), and the disk of the temporary folder {re.escape(disk)}/ has "
                    r"\d+ bytes( \([\d.]+ kB\))? free\n")
        if done.returncode != 1 or done.stdout or not re.fullmatch(expected, err):
            failures.append(f"full temporary folder: exit status {done.returncode}, {err!r}")
    finally:
        subprocess.run(["umount", disk])


def check_help_and_version(exe, scratch, failures):
    for args, needed in ((["help"], "Usage: bmptool"), (["--help"], "Usage: bmptool"),
                         (["help", "topnm"], "--ppm"), (["topnm", "--help"], "--ppm"),
                         (["help", "frompnm"], "--subformat")):
        status, out, err = bmptool_run.run(exe, args, scratch)
        if status != 0 or needed not in out or err:
            failures.append(f"{' '.join(args)}: exit status {status}, {needed!r} "
                            f"{'in' if needed in out else 'not in'} stdout, stderr {err!r}")
    status, out, err = bmptool_run.run(exe, ["--version"], scratch)
    if status != 0 or not re.fullmatch(r"bmptool \d+\.\d+\.\d+\n"
                                       r"KELBMP\.dll \d+\.\d+\.\d+\.\d+, interface version 77\n", out):
        failures.append(f"--version: exit status {status}, {out!r} {err!r}")


def screen(data):
    """The lines a terminal shows after data: carriage returns, line feeds,
    and the console's erase-line and cursor-forward sequences."""
    lines, row, col = [[]], 0, 0
    for match in re.finditer(rb"\x1b\[([0-9;?]*)([A-Za-z])|(.)", data, re.S):
        params, final, char = match.groups()
        line = lines[row]
        if char == b"\r":
            col = 0
        elif char == b"\n":
            row, col = row + 1, 0
            if row == len(lines):
                lines.append([])
        elif char is not None:
            line.extend([b" "] * (col + 1 - len(line)))
            line[col] = char
            col += 1
        elif final == b"K":
            del line[col:]
        elif final == b"C":
            col += int(params or b"1")
    return [b"".join(line).decode("utf-8", "replace").rstrip() for line in lines]


def unread(pipe):
    """Bytes written into pipe that its reader has not taken yet."""
    count = array.array("i", [0])
    fcntl.ioctl(pipe, termios.FIONREAD, count)
    return count[0]


def run_batch(exe, scratch, names, stderr):
    """info of standard input and names. The input's end comes 1.2 s after
    bmptool took its bytes, so the batch, which has begun by then, runs past
    the progress line's first second however slowly Wine starts on a loaded
    machine. Returns the exit status and what the pty showed (stderr is
    "pty") or b""."""
    with open(os.path.join(scratch, "good.bmp"), "rb") as f:
        page = f.read()
    master = None
    if stderr == "pty":
        import pty
        master, stderr = pty.openpty()
    env = dict(os.environ, LC_ALL="C.UTF-8")
    with tempfile.TemporaryFile() as out:
        process = subprocess.Popen(["wine", exe, "info", "-", *names], cwd=scratch, env=env,
                                   stdin=subprocess.PIPE, stdout=out, stderr=stderr)
        if master is not None:
            os.close(stderr)
        process.stdin.write(page)
        process.stdin.flush()
        deadline = time.monotonic() + 120
        while unread(process.stdin) and process.poll() is None and time.monotonic() < deadline:
            time.sleep(0.01)
        time.sleep(1.2)
        process.stdin.close()
        shown = b""
        while master is not None:
            ready, _, _ = select.select([master], [], [], 0.2)
            if ready:
                try:
                    chunk = os.read(master, 4096)
                except OSError:  # the pty's other side is closed
                    chunk = b""
                if not chunk:
                    break
                shown += chunk
            elif process.poll() is not None:
                break
        status = process.wait()
    if master is not None:
        os.close(master)
    return status, shown


def check_progress(exe, scratch, failures):
    names = ["good.bmp"] * 5 + ["nosuch.bmp"] + ["good.bmp"] * 6
    status, shown = run_batch(exe, scratch, names, "pty")
    plain = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", shown).decode("utf-8", "replace")
    if status != 1 or not re.search(r"\[\s*\d+/13\]good\.bmp", plain):
        failures.append(f"progress on a terminal: exit status {status}, none in {plain!r}")
    lines = [line for line in screen(shown) if line]
    if lines != [f"bmptool: nosuch.bmp: no such file {OPEN}"]:
        failures.append(f"progress on a terminal: the screen ends as {lines}")
    for kind in ("pipe", "file"):
        with tempfile.TemporaryFile() as err:
            target = subprocess.PIPE if kind == "pipe" else err
            if kind == "pipe":
                reader = subprocess.Popen(["cat"], stdin=subprocess.PIPE, stdout=err)
                target = reader.stdin
            status, _ = run_batch(exe, scratch, names, target)
            if kind == "pipe":
                reader.stdin.close()
                reader.wait()
            err.seek(0)
            text = err.read().decode("utf-8", "replace")
        if status != 1 or text != f"bmptool: nosuch.bmp: no such file {OPEN}\n":
            failures.append(f"stderr to a {kind}: exit status {status}, {text!r}")


def check_named_causes(exe, scratch, failures):
    """Messages that name the real cause: the earlier input of a shared
    output, a name beginning with '-' (and -- before it), a name of 260
    characters, names holding ':', and text on standard input."""
    folder = os.path.join(scratch, "causes")
    os.makedirs(os.path.join(folder, "b"))
    with open(os.path.join(scratch, "good.bmp"), "rb") as f:
        good = f.read()
    long_folder = os.path.join("d" * 100, "e" * 100)
    os.makedirs(os.path.join(folder, long_folder))
    names = ["x.bmp", "b/x.bmp", "-lead.bmp", "BMP4:v4_24.bmp",
             os.path.join(long_folder, "f" * 54 + ".bmp"), os.path.join(long_folder, "f" * 53 + ".bmp")]
    for name in names:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(good)
    long_name, longest_name = names[4].replace(os.sep, "/"), names[5].replace(os.sep, "/")
    expected = [
        (["topnm", "--outdir", "o1", "x.bmp", "b/x.bmp"], 2,
         "b/x.bmp would be written to o1/x.pnm, as x.bmp is; nothing was written"),
        (["info", "-lead.bmp"], 2, "-lead.bmp begins with '-', so it was taken for an option: "
                                   "write ./-lead.bmp, or -- before the names"),
        (["info", "--", "-lead.bmp"], 0, ""),
        (["info", long_name], 1, f"{long_name}: the driver takes names of at most 259 "
                                 "characters, and this one has 260"),
        (["info", longest_name], 0, ""),
        (["topnm", "--outdir", "o2", "BMP4:v4_24.bmp"], 1,
         "BMP4:v4_24.bmp: Windows cannot hold ':' in a file name"),
        (["topnm", "x.bmp", "a:b.pnm"], 1, "x.bmp: Windows cannot hold ':' in a file name"),
    ]
    for args, status_wanted, words in expected:
        status, _, err = bmptool_run.run(exe, args, folder)
        if status != status_wanted or words not in err:
            failures.append(f"{' '.join(args)[:80]}: exit status {status}, {err.strip()[:300]!r}")
    for made in ("o1", "o2/v4_24.pnm", "o2/BMP4:v4_24.pnm", "a:b.pnm", "b.pnm"):
        if os.path.exists(os.path.join(folder, made)):
            failures.append(f"{made} was written")
    # Text on standard input gets the cause a file of it gets.
    status, _, err = bmptool_run.run_bytes(exe, ["info", "-"], scratch, stdin=b"hello\n")
    _, _, file_err = bmptool_run.run(exe, ["info", "text.bmp"], scratch)
    if status != 1 or err.replace("bmptool: -: ", "") != file_err.replace("bmptool: text.bmp: ", ""):
        failures.append(f"text on standard input: exit status {status}, {err!r} against {file_err!r}")


def check_interrupted_outputs(exe, scratch, failures):
    """Ctrl-C while two outputs are under way: the one that replaces a file
    says the file is left as it was, the one with no earlier file says it
    was not written."""
    folder = os.path.join(scratch, "interrupted")
    os.makedirs(os.path.join(folder, "out"))
    width = height = 3000
    stride = width * 3
    page = (b"BM" + (54 + stride * height).to_bytes(4, "little") + bytes(4) +
            (54).to_bytes(4, "little") + (40).to_bytes(4, "little") +
            width.to_bytes(4, "little") + height.to_bytes(4, "little") + b"\x01\x00\x18\x00" +
            bytes(4) + (stride * height).to_bytes(4, "little") + bytes(16) + bytes(stride * height))
    for name in ("new.bmp", "old.bmp"):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(page)
    with open(os.path.join(folder, "out", "old.pnm"), "wb") as f:
        f.write(b"old")
    env = dict(os.environ, LC_ALL="C.UTF-8")
    with tempfile.TemporaryFile() as err:
        process = subprocess.Popen(["wine", exe, "--jobs", "2", "topnm", "--outdir", "out",
                                    "new.bmp", "old.bmp"], cwd=folder, env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
        deadline = time.monotonic() + 60
        parts = os.path.join(folder, "out", ".bmptool-*.tmp")
        while process.poll() is None and time.monotonic() < deadline and \
                sum(len(os.listdir(p)) for p in glob.glob(parts)) < 2:
            time.sleep(0.005)
        process.send_signal(signal.SIGINT)
        status = process.wait()
        err.seek(0)
        lines = err.read().decode("utf-8", "replace").splitlines()
    expected = ["bmptool: new.bmp: interrupted; out/new.pnm was not written (no file of that "
                "name is there)", "bmptool: old.bmp: interrupted; out/old.pnm is left as it was"]
    if status != 130 or lines != expected:
        failures.append(f"interrupted outputs: exit status {status}, stderr {lines}, expected "
                        f"{expected}")


def main():
    exe, corpus = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        kept, whole = make_files(corpus, scratch)
        check_table(exe, scratch, kept, whole, failures)
        check_truncated_info(exe, scratch, kept, whole, failures)
        check_names_as_typed(exe, scratch, failures)
        check_full_disk(exe, scratch, failures)
        check_help_and_version(exe, scratch, failures)
        check_named_causes(exe, scratch, failures)
        check_progress(exe, scratch, failures)
        check_interrupted_outputs(exe, scratch, failures)
    for failure in failures:
        print(failure)
    print("every message as the table says" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
