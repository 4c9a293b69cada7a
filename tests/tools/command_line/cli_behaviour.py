#!/usr/bin/python3
"""bmptool's command line: exit statuses, refusals that do not stop the other
documents, the shape of info --json, raw output against the file bytes, the
format catalogue as formats lists it, and standard input and output named
"-" (or /dev/stdin, /dev/stdout): refused where they make no sense, and
byte for byte what the same command gives with files.

Usage: cli_behaviour.py BMPTOOL_EXE CORPUS_DIR [--memory]

With --memory only the standard-stream cases that pass a document through
the driver's "mem:" names run; while the driver beside bmptool serves no
"mem:" names (it never names the library kelramn), they are skipped with
exit status 77.
"""
import json
import os
import shutil
import struct
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
import bmptool_run  # noqa: E402
import corpus_table  # noqa: E402

GOOD = "g/pal8.bmp"
REFUSED = "b/badbitcount.bmp"  # the driver refuses its bit count 30000
REFUSAL_LINE = ("bmptool: b/badbitcount.bmp: a 30000-bit page, which the driver does not read "
                "(KelBmpDocOpen: ERR_BMP_BIT_DEPTH -15001)")

# name, arguments, exit status, lines stdout must hold (a refusal's line is
# on stderr, checked apart)
EXIT_CASES = [
    ("every_name_read", ["info", GOOD, "g/rgb24.bmp"], 0, [GOOD, "g/rgb24.bmp"]),
    ("refusal_between_good_names", ["info", GOOD, REFUSED, "g/rgb24.bmp"], 1,
     [GOOD, "g/rgb24.bmp"]),
    ("missing_file", ["info", "g/no-such-file.bmp"], 1, []),
    ("no_command", [], 2, []),
    ("unknown_command", ["frobnicate", GOOD], 2, []),
    ("unknown_option", ["info", "--bogus", GOOD], 2, []),
    ("info_without_names", ["info"], 2, []),
    ("topnm_three_names_without_outdir", ["topnm", GOOD, GOOD, GOOD], 2, []),
    ("frompnm_compression_no_entry_offers", ["frompnm", "--compression", "LZW", "in.ppm",
                                             "out.bmp"], 2, []),
    ("frompnm_unknown_subformat", ["frompnm", "--subformat", "16 bit Gray", "in.ppm", "out.bmp"], 2, []),
    ("frompnm_compression_not_offered",
     ["frompnm", "--subformat", "Binary", "--compression", "RLE", "in.ppm", "out.bmp"], 2, []),
    ("frompnm_dpi_out_of_range", ["frompnm", "--subformat", "Binary", "--dpi", "65536", "in.ppm",
                                  "out.bmp"], 2, []),
    ("jobs_after_command_not_whole", ["topnm", "--jobs", "2.5", GOOD, "out.pnm"], 2, []),
    ("formats_takes_no_names", ["formats", GOOD], 2, []),
]

# The keys of info --json for a page read, in order, and the named fields of
# GOOD (a 127 x 64 page of 8-bit indices, 256 colours, 72 dpi, bottom-up).
JSON_KEYS = ["name", "status", "statusName", "pageCount", "width", "height", "bitsPerSample",
             "samplesPerPixel", "compression", "photometric", "orientation", "xResolution",
             "yResolution", "colours", "dataLength", "expectedDataLength", "truncated", "tags"]
NAMED_FIELDS = {
    "statusName": "OK", "width": 127, "height": 64, "bitsPerSample": 8, "samplesPerPixel": 1,
    "compression": {"code": 50001, "name": "none"}, "photometric": {"code": 3, "name": "palette"},
    "orientation": {"code": 7, "name": "bottom-up"}, "xResolution": 72, "yResolution": 72,
    "colours": 256, "dataLength": 8192, "expectedDataLength": 8192, "truncated": False,
}
TAG_NAMES = {256: "ImageWidth", 257: "ImageLength", 258: "BitsPerSample", 259: "Compression",
             262: "PhotometricInterpretation", 274: "Orientation", 277: "SamplesPerPixel",
             282: "XResolution", 283: "YResolution", 320: "ColorMap", 2319: "ColorMapRun"}
TYPE_NAMES = {3: "SHORT", 4: "LONG", 5: "RATIONAL"}
JSON_REFUSAL = {"name": REFUSED, "status": -15001, "statusName": "ERR_BMP_BIT_DEPTH",
                "error": "Unsupported bitmap bit depth.", "cause": "a 30000-bit page, which the driver does not read",
                "step": "KelBmpDocOpen"}

# The catalogue: each sub-format with its compressions, and each entry's
# presets: Compression, four host tags, SamplesPerPixel, BitsPerSample and
# PhotometricInterpretation.
HOST_PRESETS = "1687=1 276=7 1688=1 1685=1"
CATALOGUE = [
    ("Binary", [("None", 50001)], 1, 1, 0),
    ("4 bit Gray", [("None", 50001), ("RLE", 50006)], 1, 4, 1),
    ("8 bit Gray", [("None", 50001), ("RLE", 50006)], 1, 8, 1),
    ("4 bit Palette", [("None", 50001), ("RLE", 50006)], 1, 4, 3),
    ("8 bit Palette", [("None", 50001), ("RLE", 50006)], 1, 8, 3),
    ("24 bit Color", [("None", 50001)], 3, 8, 120),
]

# files raw --outdir must write as their bytes from the pixel data offset on
RAW_FILES = ["g/pal8.bmp", "g/pal4rle.bmp", "g/rgb32.bmp", "q/rgb24prof.bmp", "b/shortfile.bmp"]

# Standard streams named where they make no sense: exit status 2, nothing on
# stdout, nothing read.
STANDARD_MISUSE = [
    ("standard_input_twice", ["info", "-", GOOD, "-"]),
    ("dash_and_dev_stdin", ["info", "-", "/dev/stdin"]),
    ("standard_output_read", ["info", "/dev/stdout"]),
    ("standard_output_as_pnm", ["frompnm", "--subformat", "Binary", "/dev/fd/1", "out.bmp"]),
    ("standard_input_written", ["raw", GOOD, "/dev/stdin"]),
    ("standard_error", ["topnm", GOOD, "/dev/stderr"]),
    ("other_descriptor", ["info", "/dev/fd/3"]),
    ("outdir_with_standard_input", ["topnm", "--outdir", "no-such-folder", GOOD, "-"]),
    ("outdir_standard_output", ["raw", "--outdir", "-", GOOD]),
]

# Spellings of standard output; Wine opens each as /dev/stdout.
STANDARD_OUTPUTS = ["-", "/dev/stdout", "/dev/fd/1", "Z:\\dev\\stdout", "z:/DEV/STDOUT"]


def pixel_offsets(corpus):
    return {path: int(row["pixel_data_offset"]) for path, row in corpus_table.read(corpus).items()}


def words_of(value):
    """A tag value of info --json as words: a RATIONAL's [numerator, denominator] as two."""
    return value if isinstance(value, list) else [value]


def tail(corpus, name, offsets):
    with open(os.path.join(corpus, name), "rb") as f:
        return f.read()[offsets[name]:]


def check_exit_statuses(exe, corpus, failures):
    for case, args, expected, lines in EXIT_CASES:
        status, out, err = bmptool_run.run(exe, args, corpus)
        if status != expected:
            failures.append(f"{case}: exit status {status}, expected {expected}")
        missing = [line for line in lines if line not in out.splitlines()]
        if missing:
            failures.append(f"{case}: stdout lacks {missing}")
        if status != 0 and (not err.startswith("bmptool: ") or "bmptool: " in out):
            failures.append(f"{case}: the message is not on stderr after \"bmptool: \": "
                            f"{out[:80]!r}, {err[:80]!r}")
    status, out, err = bmptool_run.run(exe, ["info", GOOD, REFUSED, "g/rgb24.bmp"], corpus)
    if err.splitlines() != [REFUSAL_LINE]:
        failures.append(f"refusal_between_good_names: stderr {err!r}, expected {REFUSAL_LINE!r}")


def check_json(exe, corpus, scratch, failures):
    unicode_name = bmptool_run.windows_path(os.path.join(scratch, "pâl8-ü€.bmp"))
    shutil.copy(os.path.join(corpus, GOOD), os.path.join(scratch, "pâl8-ü€.bmp"))
    status, out, _ = bmptool_run.run(exe, ["info", "--json", GOOD, REFUSED, unicode_name], corpus)
    lines = out.splitlines()
    if status != 1 or len(lines) != 3:
        failures.append(f"json: exit status {status} and {len(lines)} lines, expected 1 and 3")
        return
    good, refused, unicode = (json.loads(line) for line in lines)
    if list(good) != JSON_KEYS:
        failures.append(f"json: keys of a page read are {list(good)}")
    named = {key: good.get(key) for key in NAMED_FIELDS}
    if named != NAMED_FIELDS:
        failures.append(f"json: named fields {named}, expected {NAMED_FIELDS}")
    if (good["name"], good["status"], good["pageCount"], good["dataLength"]) != (GOOD, 0, 1, 8192):
        failures.append(f"json: page read as {[good.get(k) for k in ('name', 'status', 'pageCount', 'dataLength')]}")
    # The page's tags as the corpus table states them for GOOD.
    expected = corpus_table.page_tags(corpus_table.read(corpus)[GOOD])
    shape = [(t["tag"], t["type"], t["count"]) for t in good["tags"]]
    names = [(t["name"], t["typeName"]) for t in good["tags"]]
    if names != [(TAG_NAMES[t[0]], TYPE_NAMES[t[1]]) for t in shape]:
        failures.append(f"json: tag and type names {names}")
    if shape != [tag[:3] for tag in expected]:
        failures.append(f"json: tags (tag, type, count) {shape}")
    else:
        for tag, (number, _, count, words) in zip(good["tags"], expected):
            held = [word for value in tag["values"] for word in words_of(value)]
            if len(tag["values"]) != count or \
                    any(index >= len(held) or held[index] != value for index, value in words.items()):
                failures.append(f"json: tag {number} holds {tag['values']}")
    if refused != JSON_REFUSAL or list(refused) != list(JSON_REFUSAL):
        failures.append(f"json: refusal reads {refused}")
    if (unicode["name"], unicode["status"], unicode.get("dataLength")) != (unicode_name, 0, 8192):
        failures.append(f"json: the non-ASCII name reads {unicode['name'], unicode['status']}")


def check_raw(exe, corpus, scratch, failures):
    offsets = pixel_offsets(corpus)
    outdir = os.path.join(scratch, "raw")
    names = RAW_FILES[:2] + [REFUSED] + RAW_FILES[2:]
    status, _, err = bmptool_run.run(exe, ["raw", "--outdir", bmptool_run.windows_path(outdir),
                                           *names], corpus)
    if status != 1 or f"bmptool: {REFUSED}:" not in err:
        failures.append(f"raw --outdir: exit status {status}, stderr {err!r}")
    for name in RAW_FILES:
        path = os.path.join(outdir, os.path.basename(name)[:-4] + ".raw")
        if not os.path.exists(path):
            failures.append(f"raw --outdir: no output for {name}")
        elif open(path, "rb").read() != tail(corpus, name, offsets):
            failures.append(f"raw --outdir: {name}'s output is not its bytes from the pixel data on")
    if os.path.exists(os.path.join(outdir, "badbitcount.raw")):
        failures.append("raw --outdir: wrote output for a refused document")

    single = os.path.join(scratch, "single.out")
    status, _, _ = bmptool_run.run(exe, ["raw", "g/pal8os2.bmp", bmptool_run.windows_path(single)],
                                   corpus)
    if status != 0 or open(single, "rb").read() != tail(corpus, "g/pal8os2.bmp", offsets):
        failures.append(f"raw NAME OUT: exit status {status} or output not the pixel bytes")


def check_formats(exe, corpus, failures):
    lines = ["Windows Bitmap (*.BMP)"]
    detailed = list(lines)
    for name, compressions, samples, bits, photometric in CATALOGUE:
        line = f"  {name}: " + ", ".join(c for c, _ in compressions)
        lines.append(line)
        detailed.append(line)
        detailed += [f"    {c}: 259={code} {HOST_PRESETS} 277={samples} 258={bits} 262={photometric}"
                     for c, code in compressions]
    for args, expected in ((["formats"], lines), (["formats", "--presets"], detailed)):
        status, out, err = bmptool_run.run(exe, args, corpus)
        if status != 0 or out.splitlines() != expected:
            failures.append(f"{' '.join(args)}: exit status {status}, output {out!r} {err!r}")


def awkward_bmp():
    """An 8-bit BMP whose headers, palette and pixels hold the bytes a text
    stream would alter: 0x1A (end of file), 0x0D 0x0A (a line end), lone
    0x0A and 0x0D, 0x00 and 0xFF."""
    width, height = 10, 2  # 10 is 0x0A
    rows = [bytes([0x0D, 0x0A, 0x1A, 0x0A, 0x0D, 0x0D, 0x0A, 0x00, 0xFF, 0x1A]),
            bytes([0x1A, 0x0D, 0x0A, 0x0A, 0x0D, 0x1A, 0x1A, 0x0D, 0x0A, 0x0D])]
    pixels = b"".join(row + b"\0\0" for row in rows)  # rows padded to 12 bytes
    palette = b"".join(bytes([i, 0x0D if i % 2 else 0x0A, 0x1A, 0]) for i in range(256))
    offset = 14 + 40 + len(palette)
    file_header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 0x0D0A, 0x0A0D,
                       256, 0)
    return file_header + info + palette + pixels


def awkward_pgm():
    """A binary PGM whose samples are the bytes a text stream would alter."""
    samples = bytes([0x0D, 0x0A, 0x1A, 0x0A, 0x0D, 0x0D, 0x0A, 0x00, 0xFF, 0x1A,
                     0x1A, 0x0D, 0x0A, 0x0A, 0x0D, 0x1A, 0x1A, 0x0D, 0x0A, 0x0D])
    return b"P5\n10 2\n255\n" + samples


def scratch_inputs(corpus, scratch):
    """The documents and pictures the standard-stream cases read, as files:
    name -> (Windows path bmptool is given, bytes)."""
    inputs = {"awkward.bmp": awkward_bmp(), "awkward.pgm": awkward_pgm()}
    for name in (GOOD, "g/pal8rle.bmp", "g/pal8topdown.bmp", REFUSED):
        with open(os.path.join(corpus, name), "rb") as f:
            inputs[name] = f.read()
    paths = {}
    for name, data in inputs.items():
        path = os.path.join(scratch, name.replace("/", "_"))
        with open(path, "wb") as f:
            f.write(data)
        paths[name] = (bmptool_run.windows_path(path), data)
    return paths


def check_standard_misuse(exe, corpus, failures):
    for case, args in STANDARD_MISUSE:
        status, out, err = bmptool_run.run_bytes(exe, args, corpus)
        if status != 2 or out or not err.startswith("bmptool: "):
            failures.append(f"{case}: exit status {status}, stdout {out[:40]!r}, stderr {err!r}")
    if os.path.exists(os.path.join(corpus, "no-such-folder")):
        failures.append("outdir_with_standard_input: made the folder before refusing")


def check_own_outputs(exe, corpus, scratch, failures):
    """Outputs bmptool writes itself (PPM, raw bytes) on standard output, and
    a PNM picture read from standard input; the driver reads and writes
    files only."""
    inputs = scratch_inputs(corpus, scratch)
    expected_ppm = os.path.join(scratch, "expected.ppm")
    bmptool_run.run(exe, ["topnm", GOOD, bmptool_run.windows_path(expected_ppm)], corpus)
    with open(expected_ppm, "rb") as f:
        ppm = f.read()
    # Each spelling of standard output, NAME alone (as bmptopnm NAME writes),
    # and the options of the run given after the command word.
    forms = [([], [spelling]) for spelling in STANDARD_OUTPUTS] + [
        ([], []), (["--jobs", "2"], ["-"]), (["--max-pixels", "0"], []), (["--base", "."], [])]
    for options, output in forms:
        args = ["topnm", *options, GOOD, *output]
        status, out, err = bmptool_run.run_bytes(exe, args, corpus)
        if status != 0 or not ppm or out != ppm:
            failures.append(f"{' '.join(args)}: exit status {status}, {len(out)} bytes "
                            f"on stdout, {len(ppm)} in the file; {err!r}")
    # An option after the command means what it means before it.
    for args in (["--max-pixels", "1", "topnm"], ["topnm", "--max-pixels", "1"]):
        status, out, err = bmptool_run.run_bytes(exe, [*args, "g/pal8rle.bmp"], corpus)
        if status != 1 or out or "--max-pixels N" not in err:
            failures.append(f"{' '.join(args)} of a run-length page: exit status {status}, "
                            f"{len(out)} bytes on stdout; {err!r}")
    status, out, _ = bmptool_run.run(exe, ["help", "topnm"], corpus)
    missing = [option for option in ("--jobs", "--max-pixels", "--base") if option not in out]
    if status != 0 or missing:
        failures.append(f"help topnm: exit status {status}, lacks {missing}")

    awkward, data = inputs["awkward.bmp"]
    for output in (["-"], []):
        status, out, err = bmptool_run.run_bytes(exe, ["raw", awkward, *output], corpus)
        if status != 0 or out != data[14 + 40 + 1024:]:
            failures.append(f"raw awkward.bmp {output}: exit status {status}, stdout {out!r}, "
                            f"{err!r}")

    status, out, err = bmptool_run.run_bytes(exe, ["topnm", REFUSED, "-"], corpus)
    if status != 1 or out or f"bmptool: {REFUSED}:" not in err:
        failures.append(f"topnm of a refused document to -: exit status {status}, stdout {out!r}")

    picture, pgm = inputs["awkward.pgm"]
    from_file = os.path.join(scratch, "from-file.bmp")
    from_stdin = os.path.join(scratch, "from-stdin.bmp")
    options = ["frompnm", "--subformat", "8 bit Gray"]
    bmptool_run.run(exe, [*options, picture, bmptool_run.windows_path(from_file)], corpus)
    status, _, err = bmptool_run.run_bytes(
        exe, [*options, "-", bmptool_run.windows_path(from_stdin)], corpus, stdin=pgm)
    if status != 0 or not os.path.exists(from_stdin) or \
            open(from_stdin, "rb").read() != open(from_file, "rb").read():
        failures.append(f"frompnm - OUT: exit status {status} or not the file's BMP; {err!r}")


def driver_serves_memory_names(exe):
    """True when KELBMP.dll beside bmptool names the memory-stream library it
    loads for "mem:" names."""
    with open(os.path.join(os.path.dirname(exe), "KELBMP.dll"), "rb") as f:
        return "kelramn".encode("utf-16-le") in f.read()


# Documents through standard streams against the same command with files:
# name, command and options, the input's key in scratch_inputs, the input
# spelling, the output spelling ("OUT" for a file).
MEMORY_CASES = [
    ("topnm_from_stdin", ["topnm"], GOOD, "-", "OUT"),
    ("raw_stdin_to_stdout", ["raw"], "awkward.bmp", "-", "-"),
    ("copy_stdin_to_stdout", ["copy"], GOOD, "-", "-"),
    ("copy_awkward_bytes", ["copy"], "awkward.bmp", "-", "-"),
    ("copy_run_length", ["copy"], "g/pal8rle.bmp", "-", "-"),
    ("copy_top_down", ["copy"], "g/pal8topdown.bmp", "/dev/stdin", "/dev/stdout"),
    ("copy_dev_fd", ["copy"], GOOD, "/dev/fd/0", "/dev/fd/1"),
    ("copy_file_to_stdout", ["copy"], "awkward.bmp", "FILE", "-"),
    ("frompnm_to_stdout", ["frompnm", "--subformat", "8 bit Palette"], "awkward.pgm", "FILE", "-"),
    ("frompnm_stdin_to_stdout", ["frompnm", "--subformat", "4 bit Gray", "--compression", "RLE"],
     "awkward.pgm", "-", "-"),
]


def check_memory_documents(exe, corpus, scratch, failures):
    inputs = scratch_inputs(corpus, scratch)
    for case, command, key, source, target in MEMORY_CASES:
        path, data = inputs[key]
        expected_path = os.path.join(scratch, case + ".expected")
        status, _, err = bmptool_run.run_bytes(
            exe, [*command, path, bmptool_run.windows_path(expected_path)], corpus)
        if status != 0:
            failures.append(f"{case}: the command with files gave exit status {status}: {err!r}")
            continue
        with open(expected_path, "rb") as f:
            expected = f.read()
        out_path = os.path.join(scratch, case + ".out")
        args = [*command, path if source == "FILE" else source,
                bmptool_run.windows_path(out_path) if target == "OUT" else target]
        status, out, err = bmptool_run.run_bytes(exe, args, corpus,
                                                 stdin=b"" if source == "FILE" else data)
        if target == "OUT":
            got = open(out_path, "rb").read() if os.path.exists(out_path) else b""
            if out:
                failures.append(f"{case}: {len(out)} bytes on stdout beside the output file")
        else:
            got = out
        if status != 0 or not expected or got != expected:
            failures.append(f"{case}: exit status {status}, {len(got)} bytes where the files "
                            f"give {len(expected)}, {'equal' if got == expected else 'different'}; "
                            f"{err!r}")

    # info of standard input reads as info of the file, under the name given.
    good, data = inputs[GOOD]
    for spelling in ("-", "/dev/stdin"):
        for options in ([], ["--json"]):
            _, from_file, _ = bmptool_run.run(exe, ["info", *options, GOOD], corpus)
            status, out, err = bmptool_run.run_bytes(exe, ["info", *options, spelling], corpus,
                                                     stdin=data)
            expected = from_file.replace(f'"{GOOD}"' if options else GOOD,
                                         f'"{spelling}"' if options else spelling, 1)
            if status != 0 or out.decode("utf-8") != expected:
                failures.append(f"info {' '.join(options)} {spelling}: exit status {status}, "
                                f"{out!r}, {err!r}")

    # Refused or broken documents on standard input: exit status 1, nothing
    # on standard output.
    _, refused = inputs[REFUSED]
    for case, stdin in (("refused", refused), ("empty", b""), ("cut_short", data[:100])):
        status, out, err = bmptool_run.run_bytes(exe, ["copy", "-", "-"], corpus, stdin=stdin)
        if status != 1 or out or "bmptool: -:" not in err:
            failures.append(f"copy - - of a {case} document: exit status {status}, "
                            f"stdout {out[:40]!r}, {err!r}")

    # A "mem:" name reaches the driver as it is: the driver writes a block,
    # where a file of that name could not even be made.
    status, out, err = bmptool_run.run_bytes(exe, ["copy", GOOD, "mem:cli/copy.bmp"], corpus)
    if status != 0 or out:
        failures.append(f"copy to a mem: name: exit status {status}, {err!r}")


def main():
    exe, corpus = sys.argv[1], sys.argv[2]
    memory = sys.argv[3:] == ["--memory"]
    if memory and not driver_serves_memory_names(exe):
        print("skipped: the driver serves no \"mem:\" names yet")
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        if memory:
            check_memory_documents(exe, corpus, scratch, failures)
        else:
            check_exit_statuses(exe, corpus, failures)
            check_json(exe, corpus, scratch, failures)
            check_raw(exe, corpus, scratch, failures)
            check_formats(exe, corpus, failures)
            check_standard_misuse(exe, corpus, failures)
            check_own_outputs(exe, corpus, scratch, failures)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
