#!/usr/bin/env python3
"""The kit as an integrator gets it: `cmake --install` of the build into a
fresh prefix must lay out exactly the kit's files, with the build's very
KELBMP.dll (its binary interface checked again on the installed copy); a
host project of its own (tests/kit/host) must find it with find_package,
build the C99 host c_host against it with the repository's toolchain and
read corpus files through it under Wine, beside the kit's DLLs. Expected
descriptions come from the corpus table, pixel byte counts from the header
fields: rows padded to 4 bytes, or the run-length data as stored.

Usage: kit_host.py SOURCE_DIR BUILD_DIR CORPUS OBJDUMP
"""
import filecmp
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import corpus_table  # noqa: E402
from bmptool_run import run, windows_path  # noqa: E402

KIT_FILES = {
    "bin/KELBMP.dll", "bin/keltiffn.dll", "bin/kellocn.dll", "bin/kelramn.dll", "bin/bmptool.exe",
    "lib/libKELBMP.dll.a", "lib/libkeltiffn.dll.a", "lib/kelbmp.def",
    "lib/cmake/KELBMP/KELBMPConfig.cmake", "lib/cmake/KELBMP/KELBMPConfigVersion.cmake",
}

# Read: every header form, depth and row order, and both run-length forms.
READ = ["g/pal1.bmp", "g/pal4.bmp", "g/pal8.bmp", "g/pal8os2.bmp", "g/pal8topdown.bmp",
        "g/rgb24.bmp", "g/rgb32.bmp", "g/pal8rle.bmp", "g/pal4rle.bmp"]
# Refused at document open: a depth the driver does not read, a missing file.
REFUSED = ["g/rgb16.bmp", "g/no-such-file.bmp"]
RUN_LENGTH = {"1", "2"}


def expected_line(row):
    """What c_host prints for a corpus row the driver reads."""
    width, height, depth = int(row["width"]), abs(int(row["height"])), int(row["bit_count"])
    bits, samples = (8, depth // 8) if depth >= 24 else (depth, 1)
    if row["compression"] in RUN_LENGTH:
        data = int(row["size_bytes"]) - int(row["pixel_data_offset"])
    else:
        data = (width * depth + 31) // 32 * 4 * height
    return f"width {width} height {height} bits {bits} samples {samples} bytes {data}"


def files_below(folder):
    return {os.path.relpath(os.path.join(dirpath, name), folder).replace(os.sep, "/")
            for dirpath, _, names in os.walk(folder) for name in names}


def check(source, build, corpus, objdump, work):
    failures = []
    prefix = os.path.join(work, "kit")
    subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                   stdout=subprocess.DEVNULL)

    headers = {"include/" + name for name in os.listdir(os.path.join(source, "include"))
               if name.endswith(".h")}
    laid_out = files_below(prefix)
    if laid_out != KIT_FILES | headers:
        failures.append(f"kit layout: missing {sorted(KIT_FILES | headers - laid_out)}, "
                        f"extra {sorted(laid_out - KIT_FILES - headers)}")
    if not filecmp.cmp(os.path.join(build, "bin", "KELBMP.dll"),
                       os.path.join(prefix, "bin", "KELBMP.dll"), shallow=False):
        failures.append("the installed KELBMP.dll differs from the build's")
    interface = subprocess.run(
        ["bash", os.path.join(source, "tests", "abi", "check_binary_interface.sh"), objdump,
         os.path.join(prefix, "bin", "KELBMP.dll")], capture_output=True, text=True)
    if interface.returncode != 0:
        failures.append("installed KELBMP.dll: " + interface.stdout + interface.stderr)

    host = os.path.join(work, "host")
    for step in (["cmake", "-S", os.path.join(source, "tests", "kit", "host"), "-B", host,
                  "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(source, "cmake", "mingw-i686.cmake"),
                  "-DCMAKE_PREFIX_PATH=" + prefix],
                 ["cmake", "--build", host]):
        done = subprocess.run(step, capture_output=True, text=True)
        if done.returncode != 0:
            failures.append(f"{' '.join(step[:2])} of the host project:\n{done.stdout}{done.stderr}")
            return failures

    rows = corpus_table.read(corpus)
    exe = os.path.join(host, "c_host.exe")
    for path in READ + REFUSED:
        status, out, err = run(exe, [windows_path(os.path.join(corpus, path))], host)
        got = out.strip()
        if path in READ:
            want = expected_line(rows[path])
            if status != 0 or got != want:
                failures.append(f"{path}: status {status}, {got!r} {err!r}; expected {want!r}")
        elif status != 1 or not got.startswith("KelBmpDocOpen: ERR_"):
            failures.append(f"{path}: status {status}, {got!r} {err!r}; expected a refusal "
                            "at KelBmpDocOpen")
    return failures


def main():
    source, build, corpus, objdump = sys.argv[1:5]
    with tempfile.TemporaryDirectory(prefix="kelbmp-kit-") as work:
        failures = check(source, build, corpus, objdump, work)
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print(f"kit installed as laid out; c_host built from it read {len(READ)} files and "
          f"refused {len(REFUSED)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
