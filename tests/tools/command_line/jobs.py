#!/usr/bin/python3
"""bmptool --jobs: the documents of one call on several threads give the
outputs, messages and exit status of one thread, byte for byte and in the
order of the arguments, for every command that writes outputs, over the
whole corpus (refusals, notes and pictures mixed), but for the free space
that a refusal names.

Usage: jobs.py BMPTOOL_EXE CORPUS_DIR
"""
import os
import re
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
import bmptool_run  # noqa: E402


def outputs(folder):
    """{name: bytes} of the files in folder."""
    found = {}
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        with open(os.path.join(folder, name), "rb") as f:
            found[name] = f.read()
    return found


def main():
    exe, corpus = sys.argv[1], sys.argv[2]
    files = sorted(os.path.relpath(os.path.join(d, f), corpus)
                   for d, _, names in os.walk(corpus) for f in names if f.endswith(".bmp"))
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        pictures = os.path.join(scratch, "pictures")
        bmptool_run.run(exe, ["topnm", "--outdir", bmptool_run.windows_path(pictures), *files],
                        corpus)
        ppms = [os.path.join(pictures, n) for n in sorted(os.listdir(pictures))]
        commands = [
            ("topnm", ["topnm"], files),
            ("raw", ["raw"], files),
            ("copy", ["copy"], files),
            ("frompnm", ["frompnm", "--subformat", "8 bit Palette", "--compression", "RLE"],
             [bmptool_run.windows_path(p) for p in ppms]),
        ]
        for case, command, names in commands:
            results = []
            for jobs in ("1", "4", "0"):
                out = os.path.join(scratch, f"{case}-{jobs}")
                status, stdout, err = bmptool_run.run(
                    exe, ["--jobs", jobs, *command, "--outdir", bmptool_run.windows_path(out),
                          *names], corpus)
                # The free space a refusal names is the disk's at that moment,
                # and its folder the call's own.
                err = re.sub(r"the disk of .*? has \d+ bytes( \([^)]*\))? free",
                             "the disk of OUT has N bytes free", err)
                results.append((status, stdout, err, outputs(out)))
            one = results[0]
            if not one[3]:
                failures.append(f"{case}: one thread wrote nothing")
            for jobs, other in zip(("4", "0"), results[1:]):
                for what, a, b in zip(("exit status", "stdout", "messages", "outputs"), one, other):
                    if a != b:
                        failures.append(f"{case} --jobs {jobs}: {what} differ from one thread's")
    print("\n".join(failures or ["every thread count gives one thread's results"]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
