"""Running bmptool.exe under Wine for the tool tests, and reading PNM files.

Wine's services start with the first program of a new wineserver and keep
its standard streams, so bmptool's standard streams are always files here,
never pipes that would stay open after bmptool ends.
"""
import os
import subprocess
import tempfile


def windows_path(path):
    """The Z: path under which Wine sees the absolute Unix path."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def mount_small_disk(folder):
    """Makes folder a tmpfs of 64 KiB, a disk all but full; False where the
    system lets this run mount none."""
    os.mkdir(folder)
    return subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", folder],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def run(exe, args, cwd):
    """Runs exe with args in cwd; returns (exit status, stdout, stderr) as text."""
    status, out, err = run_bytes(exe, args, cwd)
    return status, out.decode("utf-8"), err


def run_bytes(exe, args, cwd, stdin=b""):
    """Runs exe with args in cwd, stdin as its standard input; returns (exit
    status, stdout as bytes, stderr as text)."""
    env = dict(os.environ, LC_ALL="C.UTF-8")
    with tempfile.TemporaryFile() as given, tempfile.TemporaryFile() as out, \
            tempfile.TemporaryFile() as err:
        given.write(stdin)
        given.seek(0)
        status = subprocess.run(["wine", exe, *args], cwd=cwd, env=env,
                                stdin=given, stdout=out, stderr=err).returncode
        out.seek(0)
        err.seek(0)
        return status, out.read(), err.read().decode("utf-8", "replace")


def read_ppm(path):
    """(width, height, RGB bytes) of what bmptool topnm writes: a binary PPM,
    or the PBM or PGM of a black-and-white or grey page, maxval 255."""
    return read_pnm(path)[1:]


def read_pnm(path):
    """(kind, width, height, RGB bytes) of a binary PBM, PGM or PPM, maxval
    255: P4's 1 is black, each row padded to a byte; P5's grey as R = G = B."""
    with open(path, "rb") as f:
        data = f.read()
    count = 3 if data[:2] == b"P4" else 4
    fields, at = [], 0
    while len(fields) < count:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while end < len(data) and not data[end:end + 1].isspace():
            end += 1
        if end == at:
            raise ValueError(f"{path}: its PNM header ends early")
        fields.append(data[at:end])
        at = end
    kind = fields[0].decode("ascii", "replace")
    if kind not in ("P4", "P5", "P6") or (kind != "P4" and fields[3] != b"255"):
        raise ValueError(f"{path}: not a binary PNM file with maxval 255")
    width, height = int(fields[1]), int(fields[2])
    raster = data[at + 1:]
    if kind == "P6":
        return kind, width, height, raster[:width * height * 3]
    if kind == "P5":
        return kind, width, height, bytes(g for g in raster[:width * height] for _ in range(3))
    stride = (width + 7) // 8
    rgb = bytearray()
    for y in range(height):
        row = raster[y * stride:(y + 1) * stride]
        for x in range(width):
            rgb += b"\0\0\0" if row[x // 8] & (0x80 >> (x % 8)) else b"\xff\xff\xff"
    return kind, width, height, bytes(rgb)
