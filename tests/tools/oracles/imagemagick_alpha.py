#!/usr/bin/python3
"""ImageMagick's own alpha BMP: what `convert` writes for any picture with
alpha, a 32-bit page of compression 3 behind a 124-byte header, made here
from a 40 x 30 gradient at half alpha. topnm converts it to the RGB that
Pillow reads (alpha dropped), copy writes it at 24 bits with a note, and
the copy reads back to the same picture.

Peers change with their versions, so each has a second reference: the BMP
ImageMagick writes is pinned by its digest, and where this machine's
ImageMagick writes other bytes (or none) the pinned file stored beside this
script is used instead, with a note; Pillow's picture is checked against
the pinned picture's digest, and a Pillow that reads another picture is
named in a note while bmptool is held to the pin.

Usage: imagemagick_alpha.py BMPTOOL_EXE CORPUS_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
import bmptool_run  # noqa: E402
import peers  # noqa: E402

MAKE = ["-size", "40x30", "gradient:red-blue", "-alpha", "set", "-channel", "A",
        "-evaluate", "set", "50%", "+channel"]
PINNED_BMP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "imagemagick_alpha.bmp")
# What ImageMagick 8:6.9.11.60+dfsg-1.6+deb12u17 writes, and the picture it
# holds as a binary PPM (picture_digest).
BMP_SHA256 = "2451e12f937c390c8e8c64a472c0b3aa5cd896c94338fb43f5722fe12d21f72d"
PICTURE_SHA256 = "3decd88067d911ed14f92566b853baeec62af9f9b79ad9686f916861f45f4951"
NOTE = "bmptool: alpha.bmp: note: written at 24 bits per pixel: its bitfields decoded, alpha dropped"


def made_bmp(path, notes):
    """ImageMagick's alpha BMP at path: as this machine's ImageMagick writes
    it when that is the pinned file, else the stored pinned file."""
    done = subprocess.run([peers.CONVERT, *MAKE, "bmp:" + path], capture_output=True)
    if done.returncode == 0 and os.path.exists(path):
        with open(path, "rb") as f:
            if peers.digest(f.read()) == BMP_SHA256:
                return
        notes.append(peers.note("imagemagick", "alpha.bmp", "writes other bytes than the "
                                "pinned BMP; the stored one is used"))
    else:
        notes.append(peers.note("imagemagick", "alpha.bmp", "writes no BMP; the stored one is used"))
    shutil.copyfile(PINNED_BMP, path)


def main():
    exe = sys.argv[1]
    failures, notes = [], []
    with tempfile.TemporaryDirectory() as scratch:
        bmp = os.path.join(scratch, "alpha.bmp")
        made_bmp(bmp, notes)
        with open(bmp, "rb") as f:
            header = f.read(54)
        if header[14] != 124 or header[28] != 32 or header[30] != 3:
            failures.append("alpha.bmp: not a 32-bit page of compression 3 behind a 124-byte header")

        status, _, err = bmptool_run.run(exe, ["topnm", "--ppm", "alpha.bmp", "alpha.ppm"], scratch)
        if status != 0 or err:
            failures.append(f"topnm: exit status {status}: {err.strip()}")
        else:
            ours = bmptool_run.read_ppm(os.path.join(scratch, "alpha.ppm"))
            if peers.picture_digest(ours) != PICTURE_SHA256:
                failures.append("topnm: not the pinned picture")
            pillow = peers.picture("pillow", bmp)
            if pillow is None or peers.picture_digest(pillow) != PICTURE_SHA256:
                notes.append(peers.note("pillow", "alpha.bmp", "refuses it" if pillow is None
                                        else "reads another picture than the pinned one"))
            elif pillow != ours:
                failures.append("topnm: not the RGB that Pillow reads")

            status, _, err = bmptool_run.run(exe, ["copy", "alpha.bmp", "copy.bmp"], scratch)
            if status != 0 or err.splitlines() != [NOTE]:
                failures.append(f"copy: exit status {status}, stderr {err.strip()!r}")
            else:
                with open(os.path.join(scratch, "copy.bmp"), "rb") as f:
                    copied = f.read(54)
                if copied[28] != 24 or copied[30] != 0:
                    failures.append("copy: not an uncompressed 24-bit page")
                status, _, err = bmptool_run.run(exe, ["topnm", "--ppm", "copy.bmp", "back.ppm"],
                                                 scratch)
                if status != 0 or bmptool_run.read_ppm(os.path.join(scratch, "back.ppm")) != ours:
                    failures.append(f"copy: does not read back to the picture ({err.strip()})")
    for line in notes + failures:
        print(line)
    print(f"ImageMagick's alpha BMP: {len(notes)} notes, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
