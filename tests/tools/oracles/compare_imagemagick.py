#!/usr/bin/python3
"""bmptool topnm against ImageMagick's own BMP reader over the BMP Suite.

The corpus table (files.tsv in the corpus folder) says, for every corpus
file, whether the two pictures are compared and, when not, why: its topnm
column, or its open_status where the driver refuses the file. bmptool's side
of every row is checked: compared files and files ImageMagick cannot be
compared on must convert, refused ones must be refused at the stated place
(the driver's open, or bmptool's decoder).

ImageMagick's reading of a file can change with a package update, so every
compared row pins the picture it wrote (the table's picture_sha256): bmptool's
picture must be the pinned one, and an ImageMagick that now writes another
picture or none is reported in a note naming its version, not failed.

Usage: compare_imagemagick.py BMPTOOL_EXE CORPUS_DIR
"""
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
import bmptool_run  # noqa: E402
import corpus_table  # noqa: E402
import peers  # noqa: E402


SAME = "same"            # RGB equal to ImageMagick's
SAME_CUT = "same-cut"    # the data ends early; the rest stays index 0, as ImageMagick wrote it
LIKE = "like"            # ImageMagick decodes it differently; equal to bmptool's picture of the reference
DRIVER = corpus_table.DRIVER  # KELBMP refuses the document
DECODER = "decoder"      # bmptool's decoder refuses the page
IM_DIFFERS = "im-differs"  # ImageMagick places pixels differently by design
IM_REFUSES = "im-refuses"  # ImageMagick refuses the file

# each kind with the number of its arguments
KINDS = {SAME: 0, SAME_CUT: 0, LIKE: 1, DECODER: 0, IM_DIFFERS: 0, IM_REFUSES: 0}


def imagemagick_picture(corpus, name, out):
    """(exit status, (width, height, rgb) or None) of ImageMagick's reading of
    name, written to out on the way."""
    if os.path.exists(out):
        os.remove(out)
    status = subprocess.run([peers.CONVERT, "-define", "bmp:ignore-filesize=true", name,
                             "-alpha", "off", "-depth", "8", "ppm:" + out], cwd=corpus,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    return status, bmptool_run.read_ppm(out) if os.path.exists(out) else None


def pinned(answer, digest):
    """True when ImageMagick's answer is the picture whose digest is pinned."""
    return answer[1] is not None and peers.picture_digest(answer[1]) == digest


def described(answer, expected=None):
    """What ImageMagick's answer that is not the pinned picture was, beside
    the expected picture when there is one to compare with."""
    status, picture = answer
    if picture is None:
        return f"writes no picture (status {status})"
    problem = difference(picture, expected) if expected else None
    return f"writes another picture than the pinned one{': ' + problem if problem else ''}"


def against_pin(rows, name, ours, answer, notes):
    """None when bmptool's picture ours is the row's pinned picture, else a
    sentence. ImageMagick's answer (status, picture) that is not the pinned
    picture goes to notes (an ImageMagick that writes it again where the row
    says it no longer does too), never to the failures."""
    reference, digest = corpus_table.reference(rows, name)
    agrees = pinned(answer, digest)
    if not agrees:
        notes.append(peers.note("imagemagick", name, described(answer, ours)))
    elif reference == "digest":
        notes.append(peers.note("imagemagick", name, "writes the pinned picture again; the row's "
                                "reference can be imagemagick"))
    found = peers.picture_digest(ours)
    if found == digest:
        return None
    if agrees:
        return difference(ours, answer[1])
    return f"not the pinned picture: SHA-256 {found[:16]}..., pinned {digest[:16]}..."


def difference(ours, theirs):
    """None when the two (width, height, rgb) pictures are equal, else a sentence."""
    if ours[:2] != theirs[:2]:
        return f"size {ours[0]} x {ours[1]}, expected {theirs[0]} x {theirs[1]}"
    width = ours[0]
    pixels = [i for i in range(0, len(ours[2]), 3) if ours[2][i:i + 3] != theirs[2][i:i + 3]]
    if not pixels and len(ours[2]) == len(theirs[2]):
        return None
    if not pixels:
        return "pixel data of another length"
    first = pixels[0] // 3
    return (f"{len(pixels)} pixels differ, first at x={first % width} y={first // width}: "
            f"{tuple(ours[2][pixels[0]:pixels[0] + 3])} against "
            f"{tuple(theirs[2][pixels[0]:pixels[0] + 3])}")


def main():
    exe, corpus = sys.argv[1], sys.argv[2]
    files = sorted(os.path.relpath(os.path.join(d, f), corpus)
                   for d, _, names in os.walk(corpus) for f in names if f.endswith(".bmp"))
    rows = corpus_table.read(corpus)
    table = corpus_table.expectations(rows, "topnm", KINDS)
    failures = [f"{name}: no row in the corpus table" for name in files if name not in table]
    failures += [f"{name}: in the corpus table, not in the corpus" for name in table
                 if name not in files]
    notes = []

    with tempfile.TemporaryDirectory() as out:
        _, _, err = bmptool_run.run(exe, ["topnm", "--ppm", "--outdir", bmptool_run.windows_path(out),
                                          *files], corpus)
        refusals = {}
        for line in err.splitlines():
            if line.startswith("bmptool: ") and ": " in line[9:]:
                name, message = line[9:].split(": ", 1)
                refusals[name] = message

        def ours(name):
            stem = os.path.splitext(os.path.basename(name))[0]
            return os.path.join(out, stem + ".ppm")

        for name in files:
            if name not in table:
                continue
            kind, why, *reference = table[name]
            refusal = refusals.get(name)
            if kind == DRIVER:
                if not refusal or f"(KelBmpDocOpen: {rows[name]['open_status']} " not in refusal:
                    failures.append(f"{name}: expected the driver to refuse it ({why}); "
                                    f"bmptool said {refusal!r}")
                continue
            if kind == DECODER:
                if not refusal or not refusal.startswith("cannot convert"):
                    failures.append(f"{name}: expected bmptool's decoder to refuse it ({why}); "
                                    f"bmptool said {refusal!r}")
                continue
            if refusal or not os.path.exists(ours(name)):
                failures.append(f"{name}: expected a picture ({why}); bmptool said {refusal!r}")
                continue
            picture = bmptool_run.read_ppm(ours(name))
            if kind in (SAME, SAME_CUT):
                answer = imagemagick_picture(corpus, name, os.path.join(out, "imagemagick.ppm"))
                problem = against_pin(rows, name, picture, answer, notes)
            elif kind == LIKE:
                problem = difference(picture, bmptool_run.read_ppm(ours(reference[0])))
            else:
                problem = None
            if problem:
                failures.append(f"{name} ({why}): {problem}")

    for line in notes + failures:
        print(line)
    print(f"{len(files)} corpus files, {len(notes)} notes, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
