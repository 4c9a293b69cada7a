#!/usr/bin/env python3
"""The kit as an integrator gets it, used as its guide says. `cmake --install`
of the build into a fresh prefix must lay out exactly the kit's files, with
the build's very KELBMP.dll (its binary interface checked again on the
installed copy). The guide's example hosts are taken from the installed
guide's text, where they must stand as the files shipped beside it, and
built from the kit alone through each route the guide names to find it: with
an integrator's toolchain file that re-roots package searches, with a plain
one, and with the kit's own; the one route the guide warns against must fail
as it says. They are built as C++ too, and every other block of code in the
guide is compiled and linked against the kit as C and C++ (guide_code.py).
Under Wine, the minimal host reads corpus files, reports a truncated copy
with the counts the guide gives, and opens a name outside the ANSI code page
through UTF-16 but not through ASCII; the memory host writes a "mem:" block
and reads a block of its own; the writer host and the table host write
pages that ImageMagick and Pillow read back (written_pages.py). Every value
the guide gives a header's name must be the header's.

Expected descriptions come from the corpus table, pixel byte counts from the
header fields: rows padded to 4 bytes, or the run-length data as stored.

Usage: kit_guide.py SOURCE_DIR BUILD_DIR CORPUS OBJDUMP C_COMPILER CXX_COMPILER
"""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tools"))
import corpus_table  # noqa: E402
import guide_code  # noqa: E402
import guide_text  # noqa: E402
import written_pages  # noqa: E402
from bmptool_run import run, windows_path  # noqa: E402

KIT_FILES = {
    "bin/KELBMP.dll", "bin/keltiffn.dll", "bin/kellocn.dll", "bin/kelramn.dll", "bin/bmptool.exe",
    "include/kelramn.h", "include/kelbufio.h",
    "lib/libKELBMP.dll.a", "lib/libkeltiffn.dll.a", "lib/libkelramn.dll.a", "lib/libkelbufio.a",
    "lib/kelbmp.def",
    "lib/cmake/KELBMP/KELBMPConfig.cmake", "lib/cmake/KELBMP/KELBMPConfigVersion.cmake",
    "share/KELBMP/mingw-i686.cmake", "share/doc/KELBMP/integrating.md",
}
GUIDE = "share/doc/KELBMP"
NOT_FOUND = 'Could not find a package configuration file provided by "KELBMP"'

# The routes to the kit: what the test calls it, the integrator's toolchain
# file (None: the one the options name), the options as the guide writes
# them with KIT for the kit's folder, and whether the project configures.
ROUTES = [
    ("re-rooting toolchain, KELBMP_DIR", "rerooting-toolchain.cmake",
     ["-DKELBMP_DIR=KIT/lib/cmake/KELBMP"], True),
    ("plain toolchain, KELBMP_DIR", "plain-toolchain.cmake",
     ["-DKELBMP_DIR=KIT/lib/cmake/KELBMP"], True),
    ("the kit's toolchain file", None,
     ["-DCMAKE_TOOLCHAIN_FILE=KIT/share/KELBMP/mingw-i686.cmake"], True),
    ("plain toolchain, CMAKE_PREFIX_PATH", "plain-toolchain.cmake", ["-DCMAKE_PREFIX_PATH=KIT"], True),
    ("re-rooting toolchain, CMAKE_PREFIX_PATH", "rerooting-toolchain.cmake",
     ["-DCMAKE_PREFIX_PATH=KIT"], False),
]
# The examples compiled strictly, as the ISO C they are written in.
STRICT = ["-DCMAKE_C_EXTENSIONS=OFF", "-DCMAKE_C_FLAGS=-pedantic -Wall -Wextra -Werror"]

# Read: every header form, depth and row order, and both run-length forms.
READ = ["g/pal1.bmp", "g/pal4.bmp", "g/pal8.bmp", "g/pal8os2.bmp", "g/pal8topdown.bmp",
        "g/rgb24.bmp", "g/rgb32.bmp", "g/pal8rle.bmp", "g/pal4rle.bmp"]
# Refused at document open: a depth the driver does not read, a missing file
# (every failed open of a local file is ERR_CANNOT_OPEN).
REFUSED = {"g/rgb16.bmp": "KelBmpDocOpen: ERR_BMP_BIT_DEPTH (-15001)",
           "g/no-such-file.bmp": "KelBmpDocOpen: ERR_CANNOT_OPEN (-4515)"}
TRUNCATED = "g/rgb24.bmp"  # cut short inside its rows
TRUNCATED_BYTES = 9946
WIDE_NAME = "Ωmega.bmp"  # a name code page 1252 cannot spell, as the guide's
RUN_LENGTH = {"1", "2"}
MEMORY_LINES = ["mem:page: 70 bytes written", "mem:scan: width 2 height 2 bytes 16, as written"]


def pixel_bytes(row):
    width, height, depth = int(row["width"]), abs(int(row["height"])), int(row["bit_count"])
    if row["compression"] in RUN_LENGTH:
        return int(row["size_bytes"]) - int(row["pixel_data_offset"])
    return (width * depth + 31) // 32 * 4 * height


def expected_line(row, delivered=None):
    """What minimal_host prints first for a corpus row the driver reads."""
    width, height, depth = int(row["width"]), abs(int(row["height"])), int(row["bit_count"])
    bits, samples = (8, depth // 8) if depth >= 24 else (depth, 1)
    data = pixel_bytes(row) if delivered is None else delivered
    return f"width {width} height {height} bits {bits} samples {samples} bytes {data}"


def files_below(folder):
    return {os.path.relpath(os.path.join(dirpath, name), folder).replace(os.sep, "/")
            for dirpath, _, names in os.walk(folder) for name in names}


def check_layout(source, build, objdump, kit):
    failures = []
    headers = {"include/" + name for name in os.listdir(os.path.join(source, "include"))
               if name.endswith(".h")}
    examples = {f"{GUIDE}/examples/{name}"
                for name in os.listdir(os.path.join(source, "doc", "examples"))}
    wanted = KIT_FILES | headers | examples
    laid_out = files_below(kit)
    if laid_out != wanted:
        failures.append(f"kit layout: missing {sorted(wanted - laid_out)}, "
                        f"extra {sorted(laid_out - wanted)}")
    if not filecmp.cmp(os.path.join(build, "bin", "KELBMP.dll"),
                       os.path.join(kit, "bin", "KELBMP.dll"), shallow=False):
        failures.append("the installed KELBMP.dll differs from the build's")
    interface = subprocess.run(
        ["bash", os.path.join(source, "tests", "abi", "check_binary_interface.sh"), objdump,
         os.path.join(kit, "bin", "KELBMP.dll")], capture_output=True, text=True)
    if interface.returncode != 0:
        failures.append("installed KELBMP.dll: " + interface.stdout + interface.stderr)
    return failures


def check_guide(kit, guide, hosts):
    """Writes the guide's examples into hosts; each must be the kit's file."""
    failures = guide_text.value_mismatches(guide, os.path.join(kit, "include"))
    shown = guide_text.examples(guide)
    shipped = sorted(os.listdir(os.path.join(kit, GUIDE, "examples")))
    if sorted(os.path.basename(path) for path, _ in shown) != shipped:
        failures.append(f"the guide shows {[path for path, _ in shown]}; the kit ships {shipped}")
    os.makedirs(hosts)
    for path, text in shown:
        with open(os.path.join(kit, GUIDE, path), encoding="utf-8") as f:
            if f.read() != text:
                failures.append(f"{path} in the kit is not the file the guide shows")
        with open(os.path.join(hosts, os.path.basename(path)), "w", encoding="utf-8") as f:
            f.write(text)
    for _, toolchain, options, _ in ROUTES:
        for option in options:
            if option not in guide:
                failures.append(f"the guide does not name {option}")
    if NOT_FOUND not in " ".join(guide.split()):
        failures.append(f"the guide does not quote {NOT_FOUND!r}")
    return failures


def build_hosts(hosts, kit, work):
    """Configures and builds the guide's project through every route. Returns
    (failures, {route: build folder}) of the routes that build."""
    failures, built = [], {}
    for number, (route, toolchain, options, builds) in enumerate(ROUTES):
        folder = os.path.join(work, f"build-{number}")
        given = [option.replace("KIT", kit) for option in options]
        if toolchain:
            given.append("-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(here, toolchain))
        configure = subprocess.run(["cmake", "-S", hosts, "-B", folder, *STRICT, *given],
                                   capture_output=True, text=True)
        log = configure.stdout + configure.stderr
        if not builds:
            if configure.returncode == 0 or NOT_FOUND not in " ".join(log.split()):
                failures.append(f"{route}: expected the configure to fail with {NOT_FOUND!r}, "
                                f"status {configure.returncode}:\n{log}")
            continue
        if configure.returncode != 0:
            failures.append(f"{route}: configure failed:\n{log}")
            continue
        done = subprocess.run(["cmake", "--build", folder], capture_output=True, text=True)
        if done.returncode != 0:
            failures.append(f"{route}: build failed:\n{done.stdout}{done.stderr}")
            continue
        built[route] = folder
    return failures, built


def run_hosts(folder, corpus, work, whole):
    """Runs the hosts built in folder: every case when whole, else one read,
    the memory host and the table host. Returns the failures."""
    rows = corpus_table.read(corpus)
    truncated = os.path.join(work, "truncated.bmp")
    wide = os.path.join(work, WIDE_NAME)
    with open(os.path.join(corpus, TRUNCATED), "rb") as f:
        data = f.read()
    with open(truncated, "wb") as f:
        f.write(data[:int(rows[TRUNCATED]["pixel_data_offset"]) + TRUNCATED_BYTES])
    shutil.copyfile(os.path.join(corpus, "g/pal8.bmp"), wide)

    # (arguments, exit status, lines)
    cases = [([os.path.join(corpus, "g/rgb24.bmp")], 0, [expected_line(rows["g/rgb24.bmp"])])]
    if whole:
        cases += [([os.path.join(corpus, path)], 0, [expected_line(rows[path])]) for path in READ]
        cases += [([os.path.join(corpus, path)], 1, [line]) for path, line in REFUSED.items()]
        cases += [
            (["--ansi", os.path.join(corpus, "g/pal8.bmp")], 0, [expected_line(rows["g/pal8.bmp"])]),
            ([truncated], 3, [expected_line(rows[TRUNCATED], TRUNCATED_BYTES),
                              f"truncated: {TRUNCATED_BYTES} of {pixel_bytes(rows[TRUNCATED])} "
                              "pixel bytes"]),
            ([wide], 0, [expected_line(rows["g/pal8.bmp"])]),
            (["--ansi", wide], 1, ["KelBmpDocOpen: ERR_CANNOT_OPEN (-4515)"]),
        ]
    failures = []
    exe = os.path.join(folder, "minimal_host.exe")
    for args, want_status, want in cases:
        given = [arg if arg.startswith("--") else windows_path(arg) for arg in args]
        status, out, err = run(exe, given, folder)
        if status != want_status or out.splitlines() != want:
            failures.append(f"minimal_host {' '.join(args)}: status {status}, {out!r} {err!r}; "
                            f"expected {want_status}, {want!r}")
    status, out, err = run(os.path.join(folder, "memory_host.exe"), [], folder)
    if status != 0 or out.splitlines() != MEMORY_LINES:
        failures.append(f"memory_host: status {status}, {out!r} {err!r}; expected {MEMORY_LINES!r}")
    written = tempfile.mkdtemp(prefix="written-", dir=work)
    failures += written_pages.check_table(folder, written)
    if whole:
        failures += written_pages.check_writer(folder, written)
    return failures


def check(source, build, corpus, objdump, cc, cxx, work):
    """The failures of the whole kit."""
    kit = os.path.join(work, "kit")
    subprocess.run(["cmake", "--install", build, "--prefix", kit], check=True,
                   stdout=subprocess.DEVNULL)
    failures = check_layout(source, build, objdump, kit)
    with open(os.path.join(kit, GUIDE, "integrating.md"), encoding="utf-8") as f:
        guide = f.read()
    hosts = os.path.join(work, "hosts")
    failures += check_guide(kit, guide, hosts)
    failures += guide_code.build_fragments(guide, kit, work, cc, cxx)
    built_failures, built = build_hosts(hosts, kit, work)
    failures += built_failures
    cxx_failures, cxx_folder = guide_code.build_examples_as_cxx(hosts, kit, work, cxx)
    failures += cxx_failures
    folders = list(built.values()) + ([cxx_folder] if not cxx_failures else [])
    for number, folder in enumerate(folders):
        failures += run_hosts(folder, corpus, work, whole=number == 0 or folder == cxx_folder)
    return failures


def main():
    source, build, corpus, objdump, cc, cxx = sys.argv[1:7]
    with tempfile.TemporaryDirectory(prefix="kelbmp-kit-") as work:
        failures = check(source, build, corpus, objdump, cc, cxx, work)
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print(f"kit installed as laid out; the guide's hosts built from it through "
          f"{len(ROUTES) - 1} routes (and refused through the one it warns of) and as C++, "
          f"and ran; its fragments built as C and C++")
    return 0


if __name__ == "__main__":
    sys.exit(main())
