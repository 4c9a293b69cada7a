#!/usr/bin/python3
"""bmptool's command line: exit statuses, refusals that do not stop the other
documents, the shape of info --json, raw output against the file bytes, and
the format catalogue as formats lists it.

Usage: cli_behaviour.py BMPTOOL_EXE CORPUS_DIR
"""
import json
import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
import bmptool_run  # noqa: E402
import corpus_table  # noqa: E402

GOOD = "g/pal8.bmp"
REFUSED = "b/badbitcount.bmp"  # the driver refuses its bit count 30000
REFUSAL_LINE = "b/badbitcount.bmp: ERR_BMP_BIT_DEPTH (-15001): Unsupported bitmap bit depth."

# name, arguments, exit status, lines stdout must hold
EXIT_CASES = [
    ("every_name_read", ["info", GOOD, "g/rgb24.bmp"], 0, [GOOD, "g/rgb24.bmp"]),
    ("refusal_between_good_names", ["info", GOOD, REFUSED, "g/rgb24.bmp"], 1,
     [GOOD, REFUSAL_LINE, "g/rgb24.bmp"]),
    ("missing_file", ["info", "g/no-such-file.bmp"], 1, []),
    ("no_command", [], 2, []),
    ("unknown_command", ["frobnicate", GOOD], 2, []),
    ("unknown_option", ["info", "--bogus", GOOD], 2, []),
    ("info_without_names", ["info"], 2, []),
    ("raw_without_output", ["raw", GOOD], 2, []),
    ("topnm_three_names_without_outdir", ["topnm", GOOD, GOOD, GOOD], 2, []),
    ("frompnm_without_subformat", ["frompnm", "in.ppm", "out.bmp"], 2, []),
    ("frompnm_unknown_subformat", ["frompnm", "--subformat", "16 bit Gray", "in.ppm", "out.bmp"], 2, []),
    ("frompnm_compression_not_offered",
     ["frompnm", "--subformat", "Binary", "--compression", "RLE", "in.ppm", "out.bmp"], 2, []),
    ("frompnm_dpi_out_of_range", ["frompnm", "--subformat", "Binary", "--dpi", "65536", "in.ppm",
                                  "out.bmp"], 2, []),
    ("copy_without_output", ["copy", GOOD], 2, []),
    ("formats_takes_no_names", ["formats", GOOD], 2, []),
]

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
        status, out, _ = bmptool_run.run(exe, args, corpus)
        if status != expected:
            failures.append(f"{case}: exit status {status}, expected {expected}")
        missing = [line for line in lines if line not in out.splitlines()]
        if missing:
            failures.append(f"{case}: stdout lacks {missing}")


def check_json(exe, corpus, scratch, failures):
    unicode_name = bmptool_run.windows_path(os.path.join(scratch, "pâl8-ü€.bmp"))
    shutil.copy(os.path.join(corpus, GOOD), os.path.join(scratch, "pâl8-ü€.bmp"))
    status, out, _ = bmptool_run.run(exe, ["info", "--json", GOOD, REFUSED, unicode_name], corpus)
    lines = out.splitlines()
    if status != 1 or len(lines) != 3:
        failures.append(f"json: exit status {status} and {len(lines)} lines, expected 1 and 3")
        return
    good, refused, unicode = (json.loads(line) for line in lines)
    if list(good) != ["name", "status", "pageCount", "tags", "dataLength"]:
        failures.append(f"json: keys of a page read are {list(good)}")
    if (good["name"], good["status"], good["pageCount"], good["dataLength"]) != (GOOD, 0, 1, 8192):
        failures.append(f"json: page read as {[good.get(k) for k in ('name', 'status', 'pageCount', 'dataLength')]}")
    # The page's tags as the corpus table states them for GOOD.
    expected = corpus_table.page_tags(corpus_table.read(corpus)[GOOD])
    shape = [(t["tag"], t["type"], t["count"]) for t in good["tags"]]
    if shape != [tag[:3] for tag in expected]:
        failures.append(f"json: tags (tag, type, count) {shape}")
    else:
        for tag, (number, _, count, words) in zip(good["tags"], expected):
            held = [word for value in tag["values"] for word in words_of(value)]
            if len(tag["values"]) != count or \
                    any(index >= len(held) or held[index] != value for index, value in words.items()):
                failures.append(f"json: tag {number} holds {tag['values']}")
    if refused != {"name": REFUSED, "status": -15001, "error": "ERR_BMP_BIT_DEPTH"} or \
            list(refused) != ["name", "status", "error"]:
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


def main():
    exe, corpus = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        check_exit_statuses(exe, corpus, failures)
        check_json(exe, corpus, scratch, failures)
        check_raw(exe, corpus, scratch, failures)
        check_formats(exe, corpus, failures)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
