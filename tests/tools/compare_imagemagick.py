#!/usr/bin/python3
"""bmptool topnm against ImageMagick's own BMP reader over the BMP Suite.

TABLE says, for every corpus file, whether the two pictures are compared and,
when not, why. bmptool's side of every row is checked: compared files and
files ImageMagick cannot be compared on must convert, refused ones must be
refused at the stated place (the driver's open, or bmptool's decoder).

Usage: compare_imagemagick.py BMPTOOL_EXE CORPUS_DIR
"""
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
import bmptool_run  # noqa: E402

CONVERT = "/usr/bin/convert-im6.q16"  # Debian's ImageMagick 6

SAME = "same"            # RGB equal to ImageMagick's
SAME_CUT = "same-cut"    # ImageMagick reports the early end of the data but writes the same picture
LIKE = "like"            # ImageMagick decodes it differently; equal to bmptool's picture of the reference
DRIVER = "driver"        # KELBMP refuses the document
DECODER = "decoder"      # bmptool's decoder refuses the page
IM_DIFFERS = "im-differs"  # ImageMagick places pixels differently by design
IM_REFUSES = "im-refuses"  # ImageMagick refuses the file

RLE_OFF_PICTURE = ("runs or deltas leave the picture: bmptool drops those pixels, ImageMagick's "
                   "decoder fills one buffer and puts them elsewhere")
BITFIELDS = "32 bits with Compression 50006 (bitfields): no decoding"

# path: (kind, why, reference for LIKE)
TABLE = {
    "b/badbitcount.bmp": (DRIVER, "bit count 30000"),
    "b/badbitssize.bmp": (SAME, "wrong image size field, which neither reader needs"),
    "b/baddens1.bmp": (SAME, "odd density; resolution is not part of the picture"),
    "b/baddens2.bmp": (SAME, "odd density; resolution is not part of the picture"),
    "b/badfilesize.bmp": (IM_REFUSES, "wrong file size field: ImageMagick calls the header improper"),
    "b/badheadersize.bmp": (SAME, "66-byte header"),
    "b/badpalettesize.bmp": (DRIVER, "palette of 305402420 entries"),
    "b/badplanes.bmp": (IM_REFUSES, "planes 30000: ImageMagick insists on 1"),
    "b/badrle.bmp": (IM_DIFFERS, RLE_OFF_PICTURE),
    "b/badrle4.bmp": (IM_DIFFERS, RLE_OFF_PICTURE),
    "b/badrle4bis.bmp": (IM_DIFFERS, RLE_OFF_PICTURE),
    "b/badrle4ter.bmp": (IM_DIFFERS, RLE_OFF_PICTURE),
    "b/badrlebis.bmp": (IM_DIFFERS, RLE_OFF_PICTURE),
    "b/badrleter.bmp": (IM_DIFFERS, RLE_OFF_PICTURE),
    "b/badwidth.bmp": (DECODER, "width -127, delivered as 4294967169: too large to convert"),
    "b/pal8badindex.bmp": (IM_REFUSES, "indices past the palette: ImageMagick stops with an error"),
    "b/reallybig.bmp": (DECODER, "3000000 x 2000000 pixels: too large to convert"),
    "b/rgb16-880.bmp": (DRIVER, "16 bits per pixel"),
    "b/rletopdown.bmp": (SAME, "RLE8 with rows top-down"),
    "b/shortfile.bmp": (DECODER, "pixel data ends early"),
    "g/pal1.bmp": (SAME, "1 bit, black and white: BlackIsZero with its map"),
    "g/pal1bg.bmp": (DRIVER, "1 bit with a palette that is not black and white"),
    "g/pal1wb.bmp": (SAME, "1 bit, white and black: WhiteIsZero with its map"),
    "g/pal4.bmp": (SAME, "4 bits, palette"),
    "g/pal4gs.bmp": (SAME, "4 bits, grey palette"),
    "g/pal4rle.bmp": (SAME, "RLE4"),
    "g/pal8-0.bmp": (SAME, "8 bits, colour count 0"),
    "g/pal8.bmp": (SAME, "8 bits, palette"),
    "g/pal8gs.bmp": (SAME, "8 bits, grey palette"),
    "g/pal8nonsquare.bmp": (SAME, "8 bits, unequal resolutions"),
    "g/pal8os2.bmp": (SAME, "OS/2 1.x header, 3-byte palette entries"),
    "g/pal8rle.bmp": (SAME, "RLE8"),
    "g/pal8topdown.bmp": (SAME, "rows top-down"),
    "g/pal8v4.bmp": (SAME, "V4 header"),
    "g/pal8v5.bmp": (SAME, "V5 header"),
    "g/pal8w124.bmp": (SAME, "width 124"),
    "g/pal8w125.bmp": (SAME, "width 125, row padding"),
    "g/pal8w126.bmp": (SAME, "width 126, row padding"),
    "g/rgb16-565.bmp": (DRIVER, "16 bits per pixel"),
    "g/rgb16-565pal.bmp": (DRIVER, "16 bits per pixel"),
    "g/rgb16.bmp": (DRIVER, "16 bits per pixel"),
    "g/rgb16bfdef.bmp": (DRIVER, "16 bits per pixel"),
    "g/rgb24.bmp": (SAME, "24 bits, BGR"),
    "g/rgb24pal.bmp": (SAME, "24 bits with an unused palette"),
    "g/rgb32.bmp": (SAME, "32 bits, BGRX"),
    "g/rgb32bf.bmp": (DECODER, BITFIELDS),
    "g/rgb32bfdef.bmp": (DECODER, BITFIELDS),
    "q/pal1huffmsb.bmp": (DECODER, "1 bit with Compression 50006 (Huffman): no decoding"),
    "q/pal1p1.bmp": (SAME, "one-entry palette: index 1 is past it, BlackIsZero's white"),
    "q/pal2.bmp": (DRIVER, "2 bits per pixel"),
    "q/pal2color.bmp": (DRIVER, "2 bits per pixel"),
    "q/pal4rlecut.bmp": (SAME_CUT, "RLE4 data ends early; the rest stays index 0"),
    "q/pal4rletrns.bmp": (SAME, "RLE4 with deltas; skipped pixels stay index 0"),
    "q/pal8offs.bmp": (SAME, "gap before the pixel data"),
    "q/pal8os2-hs.bmp": (SAME, "OS/2 header with an odd size field (ImageMagick told to ignore it)"),
    "q/pal8os2-sz.bmp": (SAME, "OS/2 header with an odd size field (ImageMagick told to ignore it)"),
    "q/pal8os2sp.bmp": (SAME, "OS/2 1.x with a short palette"),
    "q/pal8os2v2-16.bmp": (DRIVER, "16-byte OS/2 2.x header"),
    "q/pal8os2v2-40sz.bmp": (SAME, "OS/2 2.x as a 40-byte header (ImageMagick told to ignore the size)"),
    "q/pal8os2v2-sz.bmp": (LIKE, "ImageMagick misreads the OS/2 2.x palette", "g/pal8.bmp"),
    "q/pal8os2v2.bmp": (LIKE, "ImageMagick misreads the OS/2 2.x palette", "g/pal8.bmp"),
    "q/pal8oversizepal.bmp": (DRIVER, "palette of 300 entries"),
    "q/pal8rlecut.bmp": (SAME_CUT, "RLE8 data ends early; the rest stays index 0"),
    "q/pal8rletrns.bmp": (SAME, "RLE8 with deltas; skipped pixels stay index 0"),
    "q/rgb16-231.bmp": (DRIVER, "16 bits per pixel"),
    "q/rgb16-3103.bmp": (DRIVER, "16 bits per pixel"),
    "q/rgb16faketrns.bmp": (DRIVER, "16 bits per pixel"),
    "q/rgb24jpeg.bmp": (DRIVER, "JPEG data, bit count 0"),
    "q/rgb24largepal.bmp": (SAME, "24 bits with a 300-entry palette, unused"),
    "q/rgb24lprof.bmp": (SAME, "linked colour profile, which ImageMagick does not apply"),
    "q/rgb24png.bmp": (DRIVER, "PNG data, bit count 0"),
    "q/rgb24prof.bmp": (SAME, "embedded colour profile, which convert does not apply unasked"),
    "q/rgb24prof2.bmp": (SAME, "embedded colour profile, which convert does not apply unasked"),
    "q/rgb24rle24.bmp": (DECODER, "24 bits with Compression 50006 (RLE24): no decoding"),
    "q/rgb32-111110.bmp": (DECODER, BITFIELDS),
    "q/rgb32-7187.bmp": (DECODER, BITFIELDS),
    "q/rgb32-xbgr.bmp": (DECODER, BITFIELDS),
    "q/rgb32fakealpha.bmp": (SAME, "32 bits with a nonzero fourth byte: RGB compared"),
    "q/rgb32h52.bmp": (DECODER, BITFIELDS),
    "q/rgba16-1924.bmp": (DRIVER, "16 bits per pixel"),
    "q/rgba16-4444.bmp": (DRIVER, "16 bits per pixel"),
    "q/rgba16-5551.bmp": (DRIVER, "16 bits per pixel"),
    "q/rgba32-1.bmp": (DECODER, BITFIELDS),
    "q/rgba32-1010102.bmp": (DECODER, BITFIELDS),
    "q/rgba32-2.bmp": (DECODER, BITFIELDS),
    "q/rgba32-61754.bmp": (DECODER, BITFIELDS),
    "q/rgba32-81284.bmp": (DECODER, BITFIELDS),
    "q/rgba32abf.bmp": (DECODER, BITFIELDS),
    "q/rgba32h56.bmp": (DECODER, BITFIELDS),
    "q/rgba64.bmp": (DRIVER, "64 bits per pixel"),
    "x/ba-bm.bmp": (DRIVER, "OS/2 bitmap array (BA signature)"),
}


def imagemagick_ppm(corpus, name, out):
    """ImageMagick's exit status; its RGB picture of name is in out when it wrote one."""
    return subprocess.run([CONVERT, "-define", "bmp:ignore-filesize=true", name, "-alpha", "off",
                           "-depth", "8", "ppm:" + out], cwd=corpus,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode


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
    failures = [f"{name}: no row in TABLE" for name in files if name not in TABLE]
    failures += [f"{name}: in TABLE, not in the corpus" for name in TABLE if name not in files]

    with tempfile.TemporaryDirectory() as out:
        _, _, err = bmptool_run.run(exe, ["topnm", "--outdir", bmptool_run.windows_path(out),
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
            if name not in TABLE:
                continue
            kind, why, *reference = TABLE[name]
            refusal = refusals.get(name)
            if kind == DRIVER:
                if not refusal or not refusal.startswith("KelBmp"):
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
                theirs_path = os.path.join(out, "imagemagick.ppm")
                if os.path.exists(theirs_path):
                    os.remove(theirs_path)
                status = imagemagick_ppm(corpus, name, theirs_path)
                if not os.path.exists(theirs_path) or (kind == SAME and status != 0):
                    failures.append(f"{name}: ImageMagick did not decode it (status {status})")
                    continue
                problem = difference(picture, bmptool_run.read_ppm(theirs_path))
            elif kind == LIKE:
                problem = difference(picture, bmptool_run.read_ppm(ours(reference[0])))
            else:
                problem = None
            if problem:
                failures.append(f"{name} ({why}): {problem}")

    for failure in failures:
        print(failure)
    print(f"{len(files)} corpus files, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
