"""The peers the tool tests compare bmptool with (ImageMagick, netpbm,
Pillow), named with the version found on this machine, so that a message
about a peer's answer says whose answer it was.

A peer's reading of a file can change with a package update (Debian's
ImageMagick security updates have refused files an earlier build read), so
no check rests on one version's answer alone: each row that asks a peer also
holds a second reference, and a peer whose answer differs from it is
reported with note(), not failed.
"""
import functools
import hashlib
import os
import subprocess
import tempfile

import bmptool_run

CONVERT = "/usr/bin/convert-im6.q16"  # Debian's ImageMagick 6

# Each peer: its name in messages, the Debian package that holds it, and the
# command (None: a Python module) whose own words give its version when the
# package database cannot.
PEERS = {
    "imagemagick": ("ImageMagick", "imagemagick-6.q16", [CONVERT, "-version"]),
    "netpbm": ("netpbm", "netpbm", ["/usr/bin/pamtopam", "-version"]),
    "pillow": ("Pillow", "python3-pil", None),
}


@functools.lru_cache(maxsize=None)
def version(peer):
    """"ImageMagick 8:6.9.11.60+dfsg-1.6+deb12u17": the peer's name and the
    version of the package that holds it, or of the program itself."""
    name, package, command = PEERS[peer]
    done = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", package],
                          capture_output=True, text=True)
    if done.returncode == 0 and done.stdout:
        return f"{name} {done.stdout}"
    if command is None:
        import PIL  # noqa: F401  (only asked when dpkg knows no package)
        return f"{name} {PIL.__version__}"
    done = subprocess.run(command, capture_output=True, text=True)
    words = (done.stdout + done.stderr).split()
    return f"{name} {words[2] if len(words) > 2 else 'of unknown version'}"


def note(peer, name, what):
    """The line that reports a peer's answer on file name where it differs
    from the row's other reference: "note: NAME: PEER VERSION WHAT"."""
    return f"note: {name}: {version(peer)} {what}"


def pinned(path):
    """{first column: {column: text}} of a table of pinned answers: tab-
    separated, its first line the column names; lines starting with # say
    which peer's version the answers were taken from."""
    with open(path, encoding="utf-8") as f:
        lines = [line for line in f.read().splitlines() if line and not line.startswith("#")]
    header = lines[0].split("\t")
    return {fields[0]: dict(zip(header, fields)) for fields in
            (line.split("\t") for line in lines[1:])}


def digest(data):
    """The SHA-256, in hexadecimal, that a table pins data by."""
    return hashlib.sha256(data).hexdigest()


def picture_digest(picture):
    """The digest of a picture (width, height, RGB bytes): that of its binary
    PPM of maxval 255, as `pamtopnm | sha256sum` gives it."""
    width, height, rgb = picture
    return digest(b"P6\n%d %d\n255\n" % (width, height) + rgb)


def picture(peer, path):
    """(width, height, RGB bytes) of the picture file path (a BMP or a PNM)
    as ImageMagick or Pillow decodes it, alpha dropped; None where it
    refuses the file."""
    if peer == "pillow":
        from PIL import Image  # Debian's python3-pil, asked only here
        try:
            with Image.open(path) as image:
                return image.width, image.height, image.convert("RGB").tobytes()
        except (OSError, ValueError):
            return None
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "decoded.ppm")
        status = subprocess.run([CONVERT, path, "-alpha", "off", "-depth", "8", "ppm:" + out],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        try:
            return bmptool_run.read_ppm(out) if status == 0 else None
        except (OSError, ValueError):  # no file, or not the binary PPM asked for
            return None


def decoded_alike(name, path, want, failures):
    """ImageMagick and Pillow must decode the file path, named name, to the
    picture want; each is the other's second reference, so a failure is
    added only where neither does, and a note printed for the one that
    does not."""
    wrong = {peer: got for peer in ("imagemagick", "pillow")
             if (got := picture(peer, path)) != want}
    if len(wrong) == 2:
        failures.append(f"{name}: neither ImageMagick nor Pillow decodes it to the picture")
        return
    for peer, got in wrong.items():
        print(note(peer, name, "refuses it" if got is None else
                   "decodes it to another picture"), flush=True)
