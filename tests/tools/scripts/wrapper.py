#!/usr/bin/python3
"""scripts/bmptool, the README's main command, beside bmptool.exe itself: a
list of 3,000 absolute paths (past Wine's 32 K command line) reaches the
program whole and in order through a response file; names come back as
typed, relative and absolute, in text and JSON; @FILE given to the
program directly stands for its lines; and HUP, INT, QUIT and TERM stop a
batch as Ctrl-C does (no temporary left, no target half written, a message)
with exit status 128 + the signal, also sent to the whole process group
as a terminal (Ctrl-C, Ctrl-\\, a hang-up) or a service manager sends them;
a stopped run stops the program and a continued one continues it; and
TMPDIR or TMP holds the program's spools while Wine keeps its own.

Usage: wrapper.py BMPTOOL_EXE CORPUS_DIR SOURCE_DIR BUILD_DIR
"""
import glob
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
import bmptool_run  # noqa: E402

GOOD = "g/pal8.bmp"


def script(source, build, args, cwd):
    env = dict(os.environ, LC_ALL="C.UTF-8", KELBMP_BUILD_DIR=build)
    done = subprocess.run([os.path.join(source, "scripts", "bmptool"), *args], cwd=cwd, env=env,
                          stdin=subprocess.DEVNULL, capture_output=True)
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode()


def check_long_list(source, build, corpus, scratch, failures):
    folder = os.path.join(scratch, "a folder with a long name for every one of its pages")
    os.mkdir(folder)
    names = [os.path.join(folder, f"page {i:04} ü.bmp") for i in range(3000)]
    for name in names:
        shutil.copy(os.path.join(corpus, GOOD), name)
    status, out, err = script(source, build, ["info", *names], scratch)
    # Each name comes back as it was typed, through the response file too.
    described = [line for line in out.splitlines() if line.startswith("/")]
    expected = names
    if status != 0 or described != expected:
        failures.append(f"long list: exit status {status}, {len(described)} descriptions "
                        f"in {'the' if described == expected else 'another'} order ({err[-200:]})")


def check_names_as_typed(source, build, corpus, scratch, failures):
    """Relative and absolute names come back as typed, in text and JSON; from
    a folder of Wine's drive C:, where "/x" would mean C:\\x, an absolute Unix
    name reaches the program as its Z: name and still reads the file."""
    page = os.path.join(scratch, "typed.bmp")
    shutil.copy(os.path.join(corpus, GOOD), page)
    for cwd, name, shown in ((scratch, "typed.bmp", "typed.bmp"), (scratch, page, page),
                             (scratch, "./typed.bmp", "./typed.bmp")):
        status, out, err = script(source, build, ["info", name], cwd)
        _, json_out, _ = script(source, build, ["info", "--json", name], cwd)
        first = out.splitlines()[0] if out else ""
        typed = json.loads(json_out).get("name") if json_out.startswith("{") else None
        if status != 0 or first != shown or typed != shown:
            failures.append(f"name {name!r}: shown as {first!r} and {typed!r} ({err.strip()})")
    drive_c = os.path.join(build, "wineprefix", "drive_c")
    status, out, err = script(source, build, ["info", page], drive_c)
    if status != 0 or out.splitlines()[:1] != [bmptool_run.windows_path(page)]:
        failures.append(f"from drive C: exit status {status}, {out[:80]!r} ({err.strip()})")
    status, _, err = script(source, build, ["info", os.path.join(scratch, "missing.bmp")], scratch)
    if status != 1 or err.strip() != f"bmptool: {scratch}/missing.bmp: no such file " \
            "(KelBmpDocOpen: ERR_CANNOT_OPEN -4515)":
        failures.append(f"a missing absolute name: exit status {status}, {err!r}")


def check_response_file(exe, corpus, scratch, failures):
    listing = os.path.join(scratch, "names.txt")
    with open(listing, "w", encoding="utf-8", newline="") as f:
        f.write(f"info\r\n{GOOD}\n\ng/rgb24.bmp\n")
    status, out, _ = bmptool_run.run(exe, ["@" + bmptool_run.windows_path(listing)], corpus)
    if status != 0 or [n for n in out.splitlines() if n.endswith(".bmp")] != [GOOD, "g/rgb24.bmp"]:
        failures.append(f"response file: exit status {status}, output {out[:200]!r}")
    status, _, _ = bmptool_run.run(exe, ["@no-such-list.txt"], corpus)
    if status != 2:
        failures.append(f"missing response file: exit status {status}, expected 2")


def check_temporary_folder(source, build, scratch, failures):
    """TMPDIR, else TMP, holds the program's spools: a bottom-up page for
    standard output is refused for want of room in a full one, the message
    naming it by its Unix name. Wine itself keeps its own folder: its server
    goes on in the one it has, and none starts in the tmpfs. Skipped where no
    tmpfs can be mounted."""
    disk = os.path.join(scratch, "spools")
    if not bmptool_run.mount_small_disk(disk):
        print("temporary folder: skipped, no tmpfs can be mounted here")
        return
    try:
        with open(os.path.join(scratch, "big.bmp"), "wb") as f:
            f.write(b"BM" + struct.pack("<IHHI", 54 + 120000, 0, 0, 54) +
                    struct.pack("<IiiHHIIiiII", 40, 200, 200, 1, 24, 0, 120000, 0, 0, 0, 0) +
                    bytes(120000))
        for variable in ("TMPDIR", "TMP"):
            env = {k: v for k, v in os.environ.items() if k not in ("TMPDIR", "TMP", "TEMP")}
            env.update(LC_ALL="C.UTF-8", KELBMP_BUILD_DIR=build)
            env[variable] = "spools"
            done = subprocess.run([os.path.join(source, "scripts", "bmptool"), "topnm", "big.bmp"],
                                  cwd=scratch, env=env, stdin=subprocess.DEVNULL,
                                  capture_output=True)
            err = done.stderr.decode("utf-8", "replace")
            if done.returncode != 1 or done.stdout or \
                    f"and the disk of the temporary folder {disk}/ has" not in err:
                failures.append(f"{variable}: exit status {done.returncode}, {err!r}")
            if glob.glob(os.path.join(disk, "wine-*")) or glob.glob(os.path.join(disk, ".wine-*")):
                failures.append(f"{variable}: Wine started a server of its own in {disk}")
    finally:
        subprocess.run(["umount", disk])


# Each signal, whether it reaches the script's whole process group (the
# program too) or the script alone, the status it ends with, and whether
# the run is first stopped and continued, as Ctrl-Z and fg do.
SIGNALS = [(signal.SIGHUP, True, 129, False), (signal.SIGINT, True, 130, False),
           (signal.SIGQUIT, True, 131, False), (signal.SIGQUIT, False, 131, False),
           (signal.SIGTERM, True, 143, False), (signal.SIGTERM, False, 143, False),
           (signal.SIGINT, True, 130, True)]


def stop_and_continue(process, out, failures):
    """SIGTSTP to the group stops the program with the script: no output
    is finished while they are stopped; SIGCONT has it go on."""
    def finished():
        return len(glob.glob(os.path.join(out, "*.pnm")))
    if process.poll() is not None:
        return
    os.killpg(process.pid, signal.SIGTSTP)
    time.sleep(0.5)  # an output already being moved into place may land
    before = finished()
    time.sleep(1)
    if finished() != before:
        failures.append("TSTP: the program went on while the script was stopped")
    os.killpg(process.pid, signal.SIGCONT)
    deadline = time.monotonic() + 60
    while finished() == before and process.poll() is None and time.monotonic() < deadline:
        time.sleep(0.01)
    if finished() == before:
        failures.append("CONT: the program did not go on")


def check_signals(source, build, scratch, failures):
    folder = os.path.join(scratch, "signalled")
    os.mkdir(folder)
    width = height = 2000
    stride = width * 3
    page = (b"BM" + struct.pack("<IHHI", 54 + stride * height, 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, stride * height, 0, 0, 0, 0) +
            bytes(stride * height))
    # Enough pages that the batch is still under way when the signal comes,
    # on a loaded machine too (a batch that ends first proves nothing):
    # links to one file, so that they cost the disk one page.
    names = [f"p{i:02}.bmp" for i in range(96)]
    with open(os.path.join(folder, names[0]), "wb") as f:
        f.write(page)
    for name in names[1:]:
        os.link(os.path.join(folder, names[0]), os.path.join(folder, name))
    env = dict(os.environ, LC_ALL="C.UTF-8", KELBMP_BUILD_DIR=build)
    size = len(b"P6\n2000 2000\n255\n") + width * height * 3
    for number, group, expected, stopped in SIGNALS:
        case = (f"{signal.Signals(number).name}{' to the group' if group else ''}"
                f"{' after a stop' if stopped else ''}")
        out = os.path.join(folder, "out")
        shutil.rmtree(out, ignore_errors=True)
        with tempfile.TemporaryFile() as err:
            process = subprocess.Popen(
                [os.path.join(source, "scripts", "bmptool"), "topnm", "--outdir", "out", *names],
                cwd=folder, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=err, start_new_session=True)
            deadline = time.monotonic() + 60
            first = os.path.join(out, "p00.pnm")
            while not os.path.exists(first) and process.poll() is None and \
                    time.monotonic() < deadline:
                time.sleep(0.01)
            if stopped:
                stop_and_continue(process, out, failures)
            try:
                (os.killpg if group else os.kill)(process.pid, number)
            except ProcessLookupError:
                failures.append(f"{case}: the run had ended before the signal")
            status = process.wait()
            err.seek(0)
            text = err.read().decode("utf-8", "replace")
        made = sorted(os.listdir(out)) if os.path.isdir(out) else []
        if status != expected or not made or len(made) == len(names):
            failures.append(f"{case}: exit status {status}, expected {expected}; {len(made)} of "
                            f"{len(names)} outputs")
        if glob.glob(os.path.join(folder, "**", "*.part"), recursive=True) or \
                glob.glob(os.path.join(out, ".bmptool-*")):
            failures.append(f"{case}: a temporary is left")
        if any(os.path.getsize(os.path.join(out, m)) != size for m in made):
            failures.append(f"{case}: an output is not complete")
        if "bmptool: p" not in text or "interrupted" not in text:
            failures.append(f"{case}: no message on stderr: {text[-200:]!r}")


def main():
    exe, corpus, source, build = sys.argv[1:5]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        check_long_list(source, build, corpus, scratch, failures)
        check_names_as_typed(source, build, corpus, scratch, failures)
        check_response_file(exe, corpus, scratch, failures)
        check_signals(source, build, scratch, failures)
        check_temporary_folder(source, build, scratch, failures)
    print("\n".join(failures or ["the wrapper passes every name and every signal on"]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
