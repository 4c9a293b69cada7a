"""Running bmptool.exe under Wine for the tool tests, and reading PPM files.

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
    """(width, height, RGB bytes) of a binary PPM with maxval 255."""
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError(f"{path}: not a P6 file with maxval 255")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:at + 1 + width * height * 3]
