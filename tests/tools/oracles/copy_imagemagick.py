#!/usr/bin/python3
"""bmptool copy over the BMP Suite: every copy the driver writes must decode,
in ImageMagick, to the picture of the original, and read back through the
driver as the original reads.

The corpus table (files.tsv in the corpus folder) says, for every corpus
file, what copy does with it and, where the pictures are not compared with
ImageMagick's picture of the original, why: its copy column, or its
open_status where the driver refuses the file. Every copy made is also read
back with bmptool topnm and must equal bmptool's picture of the original,
unless the copy_read_back column says the driver refuses the copy.

ImageMagick's pictures are pinned in the table (picture_sha256): where this
machine's ImageMagick no longer writes the pinned picture of an original,
its reading of the copy proves nothing either, and a note naming its
version says so; the copy is then held to the driver's reading alone.

Usage: copy_imagemagick.py BMPTOOL_EXE CORPUS_DIR
"""
import os
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
import bmptool_run  # noqa: E402
import corpus_table  # noqa: E402
import peers  # noqa: E402
from compare_imagemagick import described, difference, imagemagick_picture, pinned  # noqa: E402

SAME = "same"          # ImageMagick decodes original and copy to the same picture
SAME_CUT = "same-cut"  # as SAME, for data that ends early, carried as it is
OURS = "ours"          # ImageMagick refuses or misreads the original; its picture of
                       # the copy equals bmptool's picture of the original
DRIVER = corpus_table.DRIVER  # KELBMP refuses to read the original
REFUSED = "refused"    # bmptool copy refuses the page

KINDS = {SAME: 0, SAME_CUT: 0, OURS: 0, REFUSED: 0}  # none takes arguments


def read_back_refusals(rows):
    """{path: why the driver refuses to read the copy back} from the
    copy_read_back column: "-" where no copy is made, else "same" or
    "refused". Raises ValueError naming every row that says otherwise."""
    refused, problems = {}, []
    for path, row in rows.items():
        made = not corpus_table.refused_by_driver(row) and row["copy"] != REFUSED
        if row["copy_read_back"] not in ({"same", "refused"} if made else {"-"}):
            problems.append(f"{path}: copy_read_back {row['copy_read_back']!r} with copy "
                            f"{row['copy']}")
        if row["copy_read_back"] == "refused":
            refused[path] = row["copy_note"]
    if problems:
        raise ValueError("files.tsv: " + "; ".join(problems))
    return refused


def stem(name):
    return os.path.splitext(os.path.basename(name))[0]


def refusals_of(err):
    """{name: message} of bmptool's refusal lines (its notes, such as a copy
    written at another depth, refuse nothing)."""
    found = {}
    for line in err.splitlines():
        if line.startswith("bmptool: ") and ": " in line[9:]:
            name, message = line[9:].split(": ", 1)
            if not message.startswith("note: "):
                found[name] = message
    return found


def main():
    exe, corpus = sys.argv[1], sys.argv[2]
    files = sorted(os.path.relpath(os.path.join(d, f), corpus)
                   for d, _, names in os.walk(corpus) for f in names if f.endswith(".bmp"))
    rows = corpus_table.read(corpus)
    table = corpus_table.expectations(rows, "copy", KINDS)
    read_back_refused = read_back_refusals(rows)
    failures = [f"{name}: no row in the corpus table" for name in files if name not in table]
    failures += [f"{name}: in the corpus table, not in the corpus" for name in table
                 if name not in files]
    notes = []

    with tempfile.TemporaryDirectory() as out:
        copies, ours, back = (os.path.join(out, d) for d in ("copies", "ours", "back"))
        status, _, err = bmptool_run.run(exe, ["copy", "--outdir", bmptool_run.windows_path(copies),
                                               *files], corpus)
        if status != 1:
            failures.append(f"copy: exit status {status}, expected 1 for the refusals")
        refusals = refusals_of(err)
        bmptool_run.run(exe, ["topnm", "--ppm", "--outdir", bmptool_run.windows_path(ours), *files],
                        corpus)
        made = sorted(f for f in os.listdir(copies)) if os.path.isdir(copies) else []
        _, _, back_err = bmptool_run.run(exe, ["topnm", "--ppm", "--outdir",
                                               bmptool_run.windows_path(back), *made], copies)
        back_refusals = refusals_of(back_err)

        for name in files:
            if name not in table:
                continue
            kind, why = table[name]
            copy = os.path.join(copies, stem(name) + ".bmp")
            refusal = refusals.get(name)
            if kind in (DRIVER, REFUSED):
                # the driver's refusal names its status beside the cause
                driver = f"(KelBmpDocOpen: {rows[name]['open_status']} "
                expected = driver if kind == DRIVER else "cannot copy"
                if not refusal or os.path.exists(copy) or \
                        not (driver in refusal if kind == DRIVER else refusal.startswith(expected)):
                    failures.append(f"{name}: expected {expected.strip('( ')} to refuse it "
                                    f"({why}); bmptool said {refusal!r}")
                continue
            if refusal or not os.path.exists(copy):
                failures.append(f"{name}: expected a copy ({why}); bmptool said {refusal!r}")
                continue

            _, digest = corpus_table.reference(rows, name)
            of_copy = imagemagick_picture(corpus, copy, os.path.join(out, "copy.ppm"))
            ours_picture = bmptool_run.read_ppm(os.path.join(ours, stem(name) + ".ppm"))
            if kind == OURS:
                # the pin is ImageMagick's picture of the copy: bmptool's of the original
                if peers.picture_digest(ours_picture) != digest:
                    failures.append(f"{name} ({why}): bmptool's picture of the original is not "
                                    f"the pinned one (picture_sha256)")
                elif not pinned(of_copy, digest):
                    notes.append(peers.note("imagemagick", name, "on the copy: " +
                                            described(of_copy, ours_picture)))
            else:
                of_original = imagemagick_picture(corpus, name, os.path.join(out, "original.ppm"))
                if not pinned(of_original, digest):
                    notes.append(peers.note("imagemagick", name, "on the original: " +
                                            described(of_original)))
                elif not pinned(of_copy, digest):
                    failures.append(f"{name} ({why}): ImageMagick's picture of the copy: " +
                                    described(of_copy, of_original[1]))

            read_back = os.path.join(back, stem(name) + ".ppm")
            copy_name = stem(name) + ".bmp"
            if name in read_back_refused:
                if not back_refusals.get(copy_name, "").startswith("KelBmpDocOpen"):
                    failures.append(f"{name}: expected the driver to refuse reading the copy "
                                    f"({read_back_refused[name]})")
            elif not os.path.exists(read_back):
                failures.append(f"{name}: the copy does not read back: "
                                f"{back_refusals.get(copy_name)!r}")
            else:
                problem = difference(bmptool_run.read_ppm(read_back),
                                     bmptool_run.read_ppm(os.path.join(ours, stem(name) + ".ppm")))
                if problem:
                    failures.append(f"{name}: the copy reads back differently: {problem}")

    for line in notes + failures:
        print(line)
    print(f"{len(files)} corpus files, {len(notes)} notes, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
