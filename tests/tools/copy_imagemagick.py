#!/usr/bin/python3
"""bmptool copy over the BMP Suite: every copy the driver writes must decode,
in ImageMagick, to the picture of the original, and read back through the
driver as the original reads.

TABLE says, for every corpus file, what copy does with it and, where the
pictures are not compared with ImageMagick's picture of the original, why.
Every copy made is also read back with bmptool topnm and must equal bmptool's
picture of the original, unless READBACK_REFUSED names it.

Usage: copy_imagemagick.py BMPTOOL_EXE CORPUS_DIR
"""
import os
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
import bmptool_run  # noqa: E402
from compare_imagemagick import difference, imagemagick_ppm  # noqa: E402

SAME = "same"          # ImageMagick decodes original and copy to the same picture
SAME_CUT = "same-cut"  # as SAME, ImageMagick reporting the early end of both data
OURS = "ours"          # ImageMagick refuses or misreads the original; its picture of
                       # the copy equals bmptool's picture of the original
DRIVER = "driver"      # KELBMP refuses to read the original
REFUSED = "refused"    # bmptool copy refuses the page

BIT_DEPTH = "the driver reads no such bit depth"
CARRIED_RLE = "run-length data carried as read, runs leaving the picture included"
NOT_CARRIED = "Compression 50006 at this bit count: the masks or codes are not delivered"
THIRTY_TWO = ("32 bits: the writer's 256-entry colour table gets black entries, which "
              "readers skip at 32 bits")

# path: (kind, what the case covers)
TABLE = {
    "b/badbitcount.bmp": (DRIVER, "bit count 30000"),
    "b/badbitssize.bmp": (SAME, "wrong image size field; the copy writes 0"),
    "b/baddens1.bmp": (SAME, "odd density, carried as dots per inch"),
    "b/baddens2.bmp": (SAME, "odd density, carried as dots per inch"),
    "b/badfilesize.bmp": (OURS, "ImageMagick refuses the wrong file size; the copy has the right one"),
    "b/badheadersize.bmp": (SAME, "66-byte header, written as 40"),
    "b/badpalettesize.bmp": (DRIVER, "palette of 305402420 entries"),
    "b/badplanes.bmp": (OURS, "ImageMagick refuses planes 30000; the copy has 1"),
    "b/badrle.bmp": (SAME, CARRIED_RLE),
    "b/badrle4.bmp": (SAME, CARRIED_RLE),
    "b/badrle4bis.bmp": (SAME, CARRIED_RLE),
    "b/badrle4ter.bmp": (SAME, CARRIED_RLE),
    "b/badrlebis.bmp": (SAME, CARRIED_RLE),
    "b/badrleter.bmp": (SAME, CARRIED_RLE),
    "b/badwidth.bmp": (REFUSED, "width -127, delivered as 4294967169: the rows are not there"),
    "b/pal8badindex.bmp": (OURS, "ImageMagick refuses indices past the palette; the copy's "
                                 "256 entries make them black"),
    "b/reallybig.bmp": (REFUSED, "3000000 x 2000000 pixels: the rows are not there"),
    "b/rgb16-880.bmp": (DRIVER, BIT_DEPTH),
    "b/rletopdown.bmp": (SAME, "top-down RLE8, decoded and encoded again bottom-up"),
    "b/shortfile.bmp": (REFUSED, "pixel data ends early"),
    "g/pal1.bmp": (SAME, "1 bit, BlackIsZero kept"),
    "g/pal1bg.bmp": (DRIVER, "1 bit with a palette that is not black and white"),
    "g/pal1wb.bmp": (SAME, "1 bit, WhiteIsZero kept"),
    "g/pal4.bmp": (SAME, "4 bits, 12-colour palette"),
    "g/pal4gs.bmp": (SAME, "4 bits, grey palette"),
    "g/pal4rle.bmp": (SAME, "RLE4 carried"),
    "g/pal8-0.bmp": (SAME, "8 bits, colour count 0"),
    "g/pal8.bmp": (SAME, "8 bits, palette"),
    "g/pal8gs.bmp": (SAME, "8 bits, grey palette"),
    "g/pal8nonsquare.bmp": (SAME, "unequal resolutions"),
    "g/pal8os2.bmp": (SAME, "OS/2 1.x header, written as an info header"),
    "g/pal8rle.bmp": (SAME, "RLE8 carried"),
    "g/pal8topdown.bmp": (SAME, "top-down rows turned bottom-up"),
    "g/pal8v4.bmp": (SAME, "V4 header"),
    "g/pal8v5.bmp": (SAME, "V5 header"),
    "g/pal8w124.bmp": (SAME, "width 124"),
    "g/pal8w125.bmp": (SAME, "width 125, row padding"),
    "g/pal8w126.bmp": (SAME, "width 126, row padding"),
    "g/rgb16-565.bmp": (DRIVER, BIT_DEPTH),
    "g/rgb16-565pal.bmp": (DRIVER, BIT_DEPTH),
    "g/rgb16.bmp": (DRIVER, BIT_DEPTH),
    "g/rgb16bfdef.bmp": (DRIVER, BIT_DEPTH),
    "g/rgb24.bmp": (SAME, "24 bits"),
    "g/rgb24pal.bmp": (SAME, "24 bits; the unused palette is dropped"),
    "g/rgb32.bmp": (SAME, THIRTY_TWO),
    "g/rgb32bf.bmp": (REFUSED, NOT_CARRIED),
    "g/rgb32bfdef.bmp": (REFUSED, NOT_CARRIED),
    "q/pal1huffmsb.bmp": (REFUSED, NOT_CARRIED),
    "q/pal1p1.bmp": (SAME, "one-entry palette: written as a palette of that entry and white"),
    "q/pal2.bmp": (DRIVER, BIT_DEPTH),
    "q/pal2color.bmp": (DRIVER, BIT_DEPTH),
    "q/pal4rlecut.bmp": (SAME_CUT, "RLE4 data that ends early, carried"),
    "q/pal4rletrns.bmp": (SAME, "RLE4 with deltas, carried"),
    "q/pal8offs.bmp": (SAME, "gap before the pixel data, closed"),
    "q/pal8os2-hs.bmp": (SAME, "OS/2 header with an odd size field"),
    "q/pal8os2-sz.bmp": (SAME, "OS/2 header with an odd size field"),
    "q/pal8os2sp.bmp": (SAME, "OS/2 1.x with a short palette, filled to 256"),
    "q/pal8os2v2-16.bmp": (DRIVER, "16-byte OS/2 2.x header"),
    "q/pal8os2v2-40sz.bmp": (SAME, "OS/2 2.x as a 40-byte header"),
    "q/pal8os2v2-sz.bmp": (OURS, "ImageMagick misreads the OS/2 2.x palette of the original"),
    "q/pal8os2v2.bmp": (OURS, "ImageMagick misreads the OS/2 2.x palette of the original"),
    "q/pal8oversizepal.bmp": (DRIVER, "palette of 300 entries"),
    "q/pal8rlecut.bmp": (SAME_CUT, "RLE8 data that ends early, carried"),
    "q/pal8rletrns.bmp": (SAME, "RLE8 with deltas, carried"),
    "q/rgb16-231.bmp": (DRIVER, BIT_DEPTH),
    "q/rgb16-3103.bmp": (DRIVER, BIT_DEPTH),
    "q/rgb16faketrns.bmp": (DRIVER, BIT_DEPTH),
    "q/rgb24jpeg.bmp": (DRIVER, "JPEG data, bit count 0"),
    "q/rgb24largepal.bmp": (SAME, "24 bits with a 300-entry palette, dropped"),
    "q/rgb24lprof.bmp": (SAME, "linked colour profile, dropped"),
    "q/rgb24png.bmp": (DRIVER, "PNG data, bit count 0"),
    "q/rgb24prof.bmp": (SAME, "embedded colour profile, dropped"),
    "q/rgb24prof2.bmp": (SAME, "embedded colour profile, dropped"),
    "q/rgb24rle24.bmp": (REFUSED, NOT_CARRIED),
    "q/rgb32-111110.bmp": (REFUSED, NOT_CARRIED),
    "q/rgb32-7187.bmp": (REFUSED, NOT_CARRIED),
    "q/rgb32-xbgr.bmp": (REFUSED, NOT_CARRIED),
    "q/rgb32fakealpha.bmp": (SAME, THIRTY_TWO),
    "q/rgb32h52.bmp": (REFUSED, NOT_CARRIED),
    "q/rgba16-1924.bmp": (DRIVER, BIT_DEPTH),
    "q/rgba16-4444.bmp": (DRIVER, BIT_DEPTH),
    "q/rgba16-5551.bmp": (DRIVER, BIT_DEPTH),
    "q/rgba32-1.bmp": (REFUSED, NOT_CARRIED),
    "q/rgba32-1010102.bmp": (REFUSED, NOT_CARRIED),
    "q/rgba32-2.bmp": (REFUSED, NOT_CARRIED),
    "q/rgba32-61754.bmp": (REFUSED, NOT_CARRIED),
    "q/rgba32-81284.bmp": (REFUSED, NOT_CARRIED),
    "q/rgba32abf.bmp": (REFUSED, NOT_CARRIED),
    "q/rgba32h56.bmp": (REFUSED, NOT_CARRIED),
    "q/rgba64.bmp": (DRIVER, "64 bits per pixel"),
    "x/ba-bm.bmp": (DRIVER, "OS/2 bitmap array (BA signature)"),
}

# copies the driver does not read back, and why
READBACK_REFUSED = {
    "q/pal1p1.bmp": "a 1-bit palette that is not black and white",
}


def stem(name):
    return os.path.splitext(os.path.basename(name))[0]


def refusals_of(err):
    """{name: message} of bmptool's refusal lines."""
    found = {}
    for line in err.splitlines():
        if line.startswith("bmptool: ") and ": " in line[9:]:
            name, message = line[9:].split(": ", 1)
            found[name] = message
    return found


def main():
    exe, corpus = sys.argv[1], sys.argv[2]
    files = sorted(os.path.relpath(os.path.join(d, f), corpus)
                   for d, _, names in os.walk(corpus) for f in names if f.endswith(".bmp"))
    failures = [f"{name}: no row in TABLE" for name in files if name not in TABLE]
    failures += [f"{name}: in TABLE, not in the corpus" for name in TABLE if name not in files]

    with tempfile.TemporaryDirectory() as out:
        copies, ours, back = (os.path.join(out, d) for d in ("copies", "ours", "back"))
        status, _, err = bmptool_run.run(exe, ["copy", "--outdir", bmptool_run.windows_path(copies),
                                               *files], corpus)
        if status != 1:
            failures.append(f"copy: exit status {status}, expected 1 for the refusals")
        refusals = refusals_of(err)
        bmptool_run.run(exe, ["topnm", "--outdir", bmptool_run.windows_path(ours), *files], corpus)
        made = sorted(f for f in os.listdir(copies)) if os.path.isdir(copies) else []
        _, _, back_err = bmptool_run.run(exe, ["topnm", "--outdir", bmptool_run.windows_path(back),
                                               *made], copies)
        back_refusals = refusals_of(back_err)

        for name in files:
            if name not in TABLE:
                continue
            kind, why = TABLE[name]
            copy = os.path.join(copies, stem(name) + ".bmp")
            refusal = refusals.get(name)
            if kind in (DRIVER, REFUSED):
                start = "KelBmpDocOpen" if kind == DRIVER else "cannot copy"
                if not refusal or not refusal.startswith(start) or os.path.exists(copy):
                    failures.append(f"{name}: expected {start} to refuse it ({why}); "
                                    f"bmptool said {refusal!r}")
                continue
            if refusal or not os.path.exists(copy):
                failures.append(f"{name}: expected a copy ({why}); bmptool said {refusal!r}")
                continue

            theirs_copy = os.path.join(out, "copy.ppm")
            for path in (theirs_copy, os.path.join(out, "original.ppm")):
                if os.path.exists(path):
                    os.remove(path)
            status = imagemagick_ppm(corpus, copy, theirs_copy)
            if not os.path.exists(theirs_copy) or (kind != SAME_CUT and status != 0):
                failures.append(f"{name}: ImageMagick did not decode the copy (status {status})")
                continue
            if kind == OURS:
                reference = bmptool_run.read_ppm(os.path.join(ours, stem(name) + ".ppm"))
            else:
                original = os.path.join(out, "original.ppm")
                status = imagemagick_ppm(corpus, name, original)
                if not os.path.exists(original) or (kind == SAME and status != 0):
                    failures.append(f"{name}: ImageMagick did not decode the original ({status})")
                    continue
                reference = bmptool_run.read_ppm(original)
            problem = difference(bmptool_run.read_ppm(theirs_copy), reference)
            if problem:
                failures.append(f"{name} ({why}): ImageMagick's picture of the copy: {problem}")

            read_back = os.path.join(back, stem(name) + ".ppm")
            copy_name = stem(name) + ".bmp"
            if name in READBACK_REFUSED:
                if not back_refusals.get(copy_name, "").startswith("KelBmpDocOpen"):
                    failures.append(f"{name}: expected the driver to refuse reading the copy "
                                    f"({READBACK_REFUSED[name]})")
            elif not os.path.exists(read_back):
                failures.append(f"{name}: the copy does not read back: "
                                f"{back_refusals.get(copy_name)!r}")
            else:
                problem = difference(bmptool_run.read_ppm(read_back),
                                     bmptool_run.read_ppm(os.path.join(ours, stem(name) + ".ppm")))
                if problem:
                    failures.append(f"{name}: the copy reads back differently: {problem}")

    for failure in failures:
        print(failure)
    print(f"{len(files)} corpus files, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
