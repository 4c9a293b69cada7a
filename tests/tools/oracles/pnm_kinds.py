#!/usr/bin/python3
"""bmptool topnm's three kinds over the BMP Suite: P4 for a 1-bit page whose
two colours are black and white, P5 for a page whose colours are all grey,
P6 otherwise (and always with --ppm). Wherever netpbm's bmptopnm converts a
file, bmptool's output is the same kind and byte for byte the same file:
pnm_kinds.tsv pins bmptopnm's output by its digest, and a bmptopnm of
another version that writes other bytes, or refuses or converts another
file, is named in a note. Every output, whatever its kind, holds the
picture that --ppm writes (the one compare_imagemagick checks against
ImageMagick), as ImageMagick and Pillow read it (each the other's second
reference), and no pixel needs a larger kind than the one written.
--outdir names the outputs NAME.pnm, or NAME.ppm with --ppm.

Usage: pnm_kinds.py BMPTOOL_EXE CORPUS_DIR
"""
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
import bmptool_run  # noqa: E402
import peers  # noqa: E402

BMPTOPNM = "/usr/bin/bmptopnm"
PINS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pnm_kinds.tsv")
MISREADS = "misreads"  # a row's reference where bmptopnm misplaces a bitfield page's channels

# Kinds the corpus must give, so that a bmptool writing P6 everywhere fails
# here even where bmptopnm refuses the file.
EXPECTED_KINDS = {
    "g/pal1.bmp": "P4", "g/pal1wb.bmp": "P4", "b/badplanes.bmp": "P4",
    "g/pal4gs.bmp": "P5", "g/pal8gs.bmp": "P5",
    "g/pal1bg.bmp": None,  # refused by the driver
    "g/pal4.bmp": "P6", "g/pal8.bmp": "P6", "g/rgb24.bmp": "P6", "g/rgb32.bmp": "P6",
}


def kind_needed(rgb):
    """The smallest kind that holds these pixels."""
    pixels = {rgb[i:i + 3] for i in range(0, len(rgb), 3)}
    if pixels <= {b"\0\0\0", b"\xff\xff\xff"}:
        return "P4"
    if all(p[0] == p[1] == p[2] for p in pixels):
        return "P5"
    return "P6"


def ask_bmptopnm(corpus, name, pin):
    """A note where this machine's bmptopnm does not write the pinned bytes
    (digest pin, None: it refused the file) for name."""
    done = subprocess.run([BMPTOPNM, name], cwd=corpus, capture_output=True)
    live = peers.digest(done.stdout) if done.returncode == 0 else None
    if live != pin:
        print(peers.note("netpbm", name, "bmptopnm refuses it" if live is None else
                         "bmptopnm converts it, where the pinned version refused it" if pin is None
                         else "bmptopnm writes other bytes than the pinned ones"), flush=True)


def main():
    exe, corpus = sys.argv[1], sys.argv[2]
    files = sorted(os.path.relpath(os.path.join(d, f), corpus)
                   for d, _, names in os.walk(corpus) for f in names if f.endswith(".bmp"))
    pins = peers.pinned(PINS)
    failures = [f"{name}: no row in pnm_kinds.tsv" for name in files if name not in pins]
    compared = 0
    with tempfile.TemporaryDirectory() as scratch:
        kinds, colour = os.path.join(scratch, "kinds"), os.path.join(scratch, "colour")
        bmptool_run.run(exe, ["topnm", "--outdir", bmptool_run.windows_path(kinds), *files],
                        corpus)
        bmptool_run.run(exe, ["topnm", "--ppm", "--outdir", bmptool_run.windows_path(colour),
                              *files], corpus)
        if sorted(os.listdir(colour)) != sorted(f[:-4] + ".ppm" for f in os.listdir(kinds)):
            failures.append("--outdir: NAME.pnm and, with --ppm, NAME.ppm are not the same set")
        for name in files:
            stem = os.path.splitext(os.path.basename(name))[0]
            ours = os.path.join(kinds, stem + ".pnm")
            made = os.path.exists(ours)
            row = pins.get(name, {})
            pin = row["sha256"] if row.get("reference") in ("bmptopnm", MISREADS) else None
            ask_bmptopnm(corpus, name, pin)
            if name in EXPECTED_KINDS and (EXPECTED_KINDS[name] is None) == made:
                failures.append(f"{name}: {'an output' if made else 'no output'}, expected "
                                f"{EXPECTED_KINDS[name] or 'a refusal'}")
            if not made:
                continue
            kind, width, height, rgb = bmptool_run.read_pnm(ours)
            reference = bmptool_run.read_pnm(os.path.join(colour, stem + ".ppm"))
            if EXPECTED_KINDS.get(name, kind) != kind:
                failures.append(f"{name}: {kind}, expected {EXPECTED_KINDS[name]}")
            if reference[0] != "P6" or reference[1:] != (width, height, rgb):
                failures.append(f"{name}: the {kind} picture is not the one --ppm writes")
            if kind < kind_needed(rgb):
                failures.append(f"{name}: {kind} cannot hold its pixels")
            peers.decoded_alike(f"{name} as {kind}", ours, (width, height, rgb), failures)
            if pin is None or row["reference"] == MISREADS:
                continue  # bmptopnm refused or misread it; the picture is checked above
            compared += 1
            with open(ours, "rb") as f:
                written = f.read()
            if peers.digest(written) != pin:
                failures.append(f"{name}: {kind}, {len(written)} bytes, not the bytes bmptopnm "
                                "writes (pnm_kinds.tsv)")
    for failure in failures:
        print(failure)
    print(f"{len(files)} corpus files, {compared} byte for byte against bmptopnm's, "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
