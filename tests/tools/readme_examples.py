#!/usr/bin/python3
"""The README's bmptool examples, run as written: every example line of the
README (an indented line that runs scripts/bmptool, alone or in a pipeline)
runs in a scratch folder that holds the files the examples name, and must
exit 0 without starting a build. Only the URL examples are left out (they name hosts of the world);
an optional word in brackets, such as [COMMAND], is left out too.

Usage: readme_examples.py BMPTOOL_EXE CORPUS_DIR SOURCE_DIR BUILD_DIR
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

# Corpus files that stand for the names the examples use.
DOCUMENTS = {"page.bmp": "g/pal8.bmp", "a.bmp": "g/rgb24.bmp", "b.bmp": "g/pal4.bmp",
             "old.bmp": "g/pal1.bmp"}


def examples(readme):
    """The example command lines of the README, comments cut off."""
    lines = []
    with open(readme, encoding="utf-8") as f:
        for line in f:
            if not line.startswith("    ") or "scripts/bmptool" not in line:
                continue
            command = re.split(r"\s{2,}#", line.strip())[0]
            if not (command.startswith("scripts/bmptool") or command.startswith("cat ")):
                continue
            if re.search(r"\b(https?|ftp)://", command):
                continue
            lines.append(re.sub(r"\s*\[[A-Z]+\]", "", command))
    return lines


def make_pictures(scratch):
    def write(name, data):
        with open(os.path.join(scratch, name), "wb") as f:
            f.write(data)
    rgb = bytes((x * 40 + y * 90 + c * 70) % 256 for y in range(5) for x in range(7) for c in range(3))
    write("pic.ppm", b"P6\n7 5\n255\n" + rgb)
    write("scan1.pgm", b"P5\n7 5\n255\n" + bytes(range(0, 35 * 7, 7)))
    write("scan2.pgm", b"P2\n3 2\n15\n0 5 10\n15 3 1\n")
    write("photo.pam", b"P7\nWIDTH 7\nHEIGHT 5\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" +
          b"".join(rgb[i:i + 3] + b"\xff" for i in range(0, len(rgb), 3)))
    write("mono.pnm", b"P4\n9 2\n" + bytes([0b10101010, 0x80, 0xFF, 0x00]))
    write("colours.pnm", b"P3\n2 1\n255\n255 0 0  0 0 255\n")


def main():
    _, corpus, source, build = sys.argv[1:5]
    commands = examples(os.path.join(source, "README.md"))
    failures = []
    env = dict(os.environ, LC_ALL="C.UTF-8", KELBMP_BUILD_DIR=build,
               PATH=source + os.pathsep + os.environ["PATH"])
    with tempfile.TemporaryDirectory() as scratch:
        for name, path in DOCUMENTS.items():
            shutil.copy(os.path.join(corpus, path), os.path.join(scratch, name))
        make_pictures(scratch)
        os.symlink(os.path.join(source, "scripts"), os.path.join(scratch, "scripts"))
        for command in commands:
            done = subprocess.run(["bash", "-o", "pipefail", "-c", command], cwd=scratch, env=env,
                                  stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                  errors="replace")
            if done.returncode != 0:
                failures.append(f"{command}: exit status {done.returncode}: "
                                f"{done.stderr.strip()[-300:]}")
            elif "build:" in done.stderr:
                # The build is done before the tests run: a build here means
                # a file of the scratch folder was taken for an input.
                failures.append(f"{command}: started a build: {done.stderr.strip()[-300:]}")
    if not commands:
        failures.append("the README holds no bmptool examples")
    print("\n".join(failures or [f"{len(commands)} README examples ran"]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
