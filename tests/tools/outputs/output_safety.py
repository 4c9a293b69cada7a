#!/usr/bin/python3
"""bmptool never loses a file: an output replaces its target only once
complete, so a full disk or Ctrl-C leaves every target as it was and no
temporary behind; copy a a keeps a; a file whose name differs from an output
only in letter case is never replaced; --outdir refuses two inputs with one
output name and creates the folders it needs; a device is written in place.

Usage: output_safety.py BMPTOOL_EXE CORPUS_DIR

A full disk is the file-size limit of the process (RLIMIT_FSIZE, with
SIGXFSZ ignored so that a write past it fails as on a full disk).
"""
import os
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

OLD = b"the file that was there before\n"
SMALL = "g/pal8.bmp"
DISK_LIMIT = 64 * 1024  # bytes a process may write into one file


def bmp_24bit(width, height):
    """An uncompressed bottom-up 24-bit BMP of grey pixels."""
    stride = (width * 3 + 3) & ~3
    size = stride * height
    return (b"BM" + struct.pack("<IHHI", 54 + size, 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, size, 2835, 2835, 0, 0) +
            bytes([0x80]) * size)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    """The file's bytes, or None when it is gone."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def limited_disk():
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (DISK_LIMIT, DISK_LIMIT))


def run(exe, args, cwd, preexec=None):
    env = dict(os.environ, LC_ALL="C.UTF-8")
    done = subprocess.run(["wine", exe, *args], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=preexec)
    return done.returncode, done.stderr.decode("utf-8", "replace")


def temporaries(folder):
    """Temporaries and folders of temporaries left anywhere under folder
    (glob passes over hidden folders, where bmptool keeps them)."""
    left = []
    for at, folders, files in os.walk(folder):
        left += [os.path.join(at, f) for f in files if f.endswith(".part")]
        left += [os.path.join(at, f) for f in folders if f.startswith(".bmptool-")]
    return left


def check_full_disk(exe, corpus, scratch, failures):
    """Each command's output too large for the disk: exit 1, the old file intact."""
    folder = os.path.join(scratch, "full")
    os.mkdir(folder)
    write(os.path.join(folder, "big.bmp"), bmp_24bit(200, 200))  # 120 KB, past the limit
    write(os.path.join(folder, "big.ppm"), b"P6\n200 200\n255\n" + bytes([0x80]) * 120000)
    cases = [
        ("copy_over_old_file", ["copy", "big.bmp", "old.bmp"], "old.bmp", OLD),
        ("topnm_over_old_file", ["topnm", "big.bmp", "old.ppm"], "old.ppm", OLD),
        ("raw_over_old_file", ["raw", "big.bmp", "old.raw"], "old.raw", OLD),
        ("frompnm_over_old_file", ["frompnm", "--subformat", "24 bit Color", "big.ppm", "old.bmp"],
         "old.bmp", OLD),
        ("copy_in_place", ["copy", "big.bmp", "big.bmp"], "big.bmp", bmp_24bit(200, 200)),
        # The driver's memory blocks are "mem:" with case kept: MEM: names
        # a local file, written through a temporary like any other.
        ("topnm_over_old_capital_mem_name", ["topnm", "big.bmp", "MEM:out.pnm"], "MEM:out.pnm",
         OLD),
        ("copy_over_old_capital_mem_name", ["copy", "big.bmp", "MEM:out.bmp"], "MEM:out.bmp", OLD),
    ]
    for case, args, target, before in cases:
        path = os.path.join(folder, target)
        if before is OLD:
            write(path, OLD)
        status, err = run(exe, args, folder, limited_disk)
        if status != 1:
            failures.append(f"{case}: exit status {status}, expected 1 ({err.strip()})")
        if read(path) != before:
            failures.append(f"{case}: {target} changed")
        if temporaries(folder):
            failures.append(f"{case}: temporaries left: {temporaries(folder)}")


def check_interruption(exe, scratch, failures):
    """Ctrl-C in the middle of a batch: exit 130; each target is either the old
    file or a complete output, at least the last is the old one, and no
    temporary is left."""
    folder = os.path.join(scratch, "interrupted")
    out = os.path.join(folder, "out")
    os.makedirs(out)
    width = height = 2000
    page = bmp_24bit(width, height)
    names = [f"page{i:02}.bmp" for i in range(24)]
    for name in names:
        write(os.path.join(folder, name), page)
        write(os.path.join(out, name[:-4] + ".ppm"), OLD)
    complete = b"P6\n%d %d\n255\n" % (width, height) + bytes([0x80]) * (width * height * 3)
    env = dict(os.environ, LC_ALL="C.UTF-8")
    first = os.path.join(out, "page00.ppm")
    with tempfile.TemporaryFile() as err:
        process = subprocess.Popen(["wine", exe, "topnm", "--ppm", "--outdir", "out", *names],
                                   cwd=folder, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=err)
        deadline = time.monotonic() + 60
        while read(first) == OLD and process.poll() is None and time.monotonic() < deadline:
            time.sleep(0.01)
        process.send_signal(signal.SIGINT)
        status = process.wait()
        err.seek(0)
        text = err.read().decode("utf-8", "replace")
    if status != 130:
        failures.append(f"interruption: exit status {status}, expected 130 ({text.strip()})")
    outputs = [read(os.path.join(out, name[:-4] + ".ppm")) for name in names]
    if any(o not in (OLD, complete) for o in outputs):
        failures.append("interruption: a target is neither the old file nor a complete output")
    if outputs[-1] != OLD:
        failures.append("interruption: the batch ran to its end")
    if temporaries(folder):
        failures.append(f"interruption: temporaries left: {temporaries(folder)}")


def check_names(exe, corpus, scratch, failures):
    """Letter-case variants refused; --outdir: one output name twice refused
    before anything is written, missing folders created."""
    folder = os.path.join(scratch, "names")
    os.mkdir(folder)
    shutil.copy(os.path.join(corpus, SMALL), os.path.join(folder, "pic.bmp"))
    os.mkdir(os.path.join(folder, "other"))
    shutil.copy(os.path.join(corpus, SMALL), os.path.join(folder, "other", "PIC.BMP"))
    # name, arguments, an existing file that must stay as it is, exit status,
    # files that must not exist after, words of the refusal. Windows drops
    # a name's trailing dots and spaces, so such a name is another file's.
    cases = [
        ("topnm_case_variant", ["topnm", "pic.bmp", "notes.ppm"], "Notes.PPM", 1, [],
         "letter case"),
        ("copy_case_variant", ["copy", "pic.bmp", "PHOTO.bmp"], "photo.bmp", 1, [], "letter case"),
        ("frompnm_case_variant", ["frompnm", "--subformat", "Binary", "pic.ppm", "Pic.BMP"],
         "pic.bmp", 1, [], "letter case"),
        ("topnm_trailing_dot", ["topnm", "pic.bmp", "kept.ppm."], "kept.ppm", 1, [],
         "trailing dots"),
        ("copy_trailing_space", ["copy", "pic.bmp", "kept.bmp "], "kept.bmp", 1, [],
         "trailing dots"),
        ("outdir_one_name_twice", ["topnm", "--outdir", "out", "pic.bmp", "other/PIC.BMP"], None, 2,
         ["out"], ""),
    ]
    write(os.path.join(folder, "pic.ppm"), b"P6\n1 1\n255\n\x00\x00\x00")
    for case, args, existing, expected, absent, words in cases:
        if existing:
            if existing.lower() != "pic.bmp":
                write(os.path.join(folder, existing), OLD)
            before = read(os.path.join(folder, existing))
        listed = sorted(os.listdir(folder))
        status, err = run(exe, args, folder)
        if sorted(os.listdir(folder)) != listed:
            failures.append(f"{case}: files beside it are now {sorted(os.listdir(folder))}")
        if status != expected:
            failures.append(f"{case}: exit status {status}, expected {expected} ({err.strip()})")
        if existing and read(os.path.join(folder, existing)) != before:
            failures.append(f"{case}: {existing} changed")
        if words not in err:
            failures.append(f"{case}: no {words!r} in the refusal {err.strip()!r}")
        for name in absent:
            if os.path.exists(os.path.join(folder, name)):
                failures.append(f"{case}: {name} was created")
    status, err = run(exe, ["topnm", "--outdir", "new/deep/folder", "pic.bmp"], folder)
    if status != 0 or not os.path.exists(os.path.join(folder, "new/deep/folder/pic.pnm")):
        failures.append(f"outdir_missing_parents: exit status {status} ({err.strip()})")


def check_devices(exe, corpus, scratch, failures):
    """A device is written in place: no temporary can be moved over it, and no
    file of its name appears."""
    folder = os.path.join(scratch, "devices")
    os.mkdir(folder)
    shutil.copy(os.path.join(corpus, SMALL), os.path.join(folder, "pic.bmp"))
    for case, args in [("raw_to_nul", ["raw", "pic.bmp", "NUL"]),
                       ("topnm_to_nul_with_extension", ["topnm", "pic.bmp", "nul.pnm"]),
                       ("copy_to_nul", ["copy", "pic.bmp", "nul"])]:
        status, err = run(exe, args, folder)
        if status != 0:
            failures.append(f"{case}: exit status {status}, expected 0 ({err.strip()})")
        if sorted(os.listdir(folder)) != ["pic.bmp"]:
            failures.append(f"{case}: files beside it are now {sorted(os.listdir(folder))}")


def main():
    exe, corpus = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        check_full_disk(exe, corpus, scratch, failures)
        check_interruption(exe, scratch, failures)
        check_names(exe, corpus, scratch, failures)
        check_devices(exe, corpus, scratch, failures)
    print("\n".join(failures or ["every output kept what it replaced"]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
