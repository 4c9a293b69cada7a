#!/usr/bin/python3
"""bmptool frompnm on hostile PNM and PAM headers: boundary values of every
header field of every form (P1 to P7), every PAM key and tuple type, each
small file cut at every byte, and files of 60 bytes or so claiming
2^31 x 2^31 pixels. In one batch with a good file at its end, for a given
sub-format and for the automatic choice: no abort, each file gets an output
or a refusal naming it (a cut file always a refusal, and nothing written for
it), and the batch reaches the good file. The huge claims are refused
without the memory they claim: bmptool's peak stays within a few MB of a
small picture's. And pictures where netpbm's reading is the rule (samples
above maxval, PAM values, comments and white space) are read or refused as
netpbm's pamtopam answered them when the case was written; a pamtopam of
another version that answers otherwise is named in a note.

Usage: hostile_pnm.py BMPTOOL_EXE CORPUS_DIR (the corpus is not used)
"""
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
import bmptool_run  # noqa: E402
import peers  # noqa: E402

GROWTH_LIMIT_KB = 8 * 1024
MEASURE = ("import resource, subprocess, sys; "
           "status = subprocess.run(sys.argv[1:], stdin=subprocess.DEVNULL, "
           "stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode; "
           "print(status, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")

SIZES = [0, 1, 3, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x100000000, 10 ** 30]
MAXVALS = [0, 1, 255, 256, 65535, 65536, 0xFFFFFFFF, 0x100000000]
RASTER = bytes(range(7, 7 + 96))  # room for a 3 x 2 picture of any form


def pnm(magic, width=3, height=2, maxval=255, raster=None):
    """A PNM file; plain forms get samples as text."""
    fields = b"%d %d" % (width, height) + (b"" if magic in (1, 4) else b" %d" % maxval)
    if raster is None:
        if magic == 1:
            raster = b"1 0 1\n0 1 0\n"
        elif magic in (2, 3):
            raster = b" ".join(b"%d" % (v % 4) for v in RASTER[:18]) + b"\n"
        else:
            raster = RASTER
    return b"P%d\n# c\n" % magic + fields + b"\n" + raster


def pam(width=3, height=2, depth=3, maxval=255, tupltype=b"RGB", raster=RASTER, extra=b""):
    lines = [b"P7", b"WIDTH %d" % width, b"HEIGHT %d" % height, b"DEPTH %d" % depth,
             b"MAXVAL %d" % maxval]
    if tupltype is not None:
        lines.append(b"TUPLTYPE " + tupltype)
    return b"\n".join(lines) + b"\n" + extra + b"ENDHDR\n" + raster


# name: bytes
CASES = {}
for magic in range(1, 7):
    for value in SIZES:
        CASES[f"p{magic}_width_{value:x}"] = pnm(magic, width=value)
        CASES[f"p{magic}_height_{value:x}"] = pnm(magic, height=value)
    if magic not in (1, 4):
        for value in MAXVALS:
            CASES[f"p{magic}_maxval_{value:x}"] = pnm(magic, maxval=value)
for value in SIZES:
    CASES[f"p7_width_{value:x}"] = pam(width=value)
    CASES[f"p7_height_{value:x}"] = pam(height=value)
for value in MAXVALS:
    CASES[f"p7_maxval_{value:x}"] = pam(maxval=value)
for depth in (0, 1, 2, 3, 4, 5, 0xFFFFFFFF):
    CASES[f"p7_depth_{depth:x}"] = pam(depth=depth, tupltype=None)
for tupltype, depth in ((b"GRAYSCALE", 3), (b"RGB", 1), (b"RGB_ALPHA", 3), (b"CMYK", 4),
                        (b"BLACKANDWHITE", 2), (b"", 3), (b"X" * 5000, 3),
                        (b"GRAYSCALE_ALPHA", 2), (b"BLACKANDWHITE_ALPHA", 2)):
    CASES[f"p7_tupltype_{tupltype[:20].decode().lower() or 'empty'}_{depth}"] = \
        pam(depth=depth, tupltype=tupltype)
CASES["p7_unknown_key"] = pam(extra=b"COLOURS 3\n")
CASES["p7_width_twice"] = pam(extra=b"WIDTH 3\n")
CASES["p7_endhdr_not_ending_its_line"] = pam(raster=b"x" + RASTER).replace(b"ENDHDR\nx",
                                                                            b"ENDHDR x\n")
CASES["p7_no_endhdr"] = pam().replace(b"ENDHDR\n", b"")
CASES["p3_word_in_raster"] = pnm(3, raster=b"1 2 3 x 5\n")
CASES["p3_sample_over_32_bits"] = pnm(3, raster=b"99999999999 " * 18)
CASES["p1_other_digit"] = pnm(1, raster=b"1 0 2 0 1 0")
CASES["p2_comment_in_raster"] = pnm(2, raster=b"1 2 3 # c\n4 5 6\n")
CASES["bad_magic"] = b"P0\n3 2 255\n" + RASTER
CASES["no_magic"] = b"PX"
CASES["empty_file"] = b""

# Cut at every byte: each prefix of these files is refused. A plain PBM
# needs no final newline (its samples are single digits), but netpbm reads
# a number of the other plain kinds up to the byte that ends it, so their
# last sample must end at white space; a cut inside it is named as such.
WHOLE = {"p6": pnm(6, raster=RASTER[:18]), "p5_16bit": pnm(5, maxval=1000, raster=RASTER[:12]),
         "p3": pnm(3), "p1": pnm(1), "p7": pam(raster=RASTER[:18]),
         "p2_wide": pnm(2, width=2, height=1, maxval=1000, raster=b"184 902\n"),
         "p3_wide": pnm(3, width=1, height=1, maxval=65535, raster=b"7 65535 1234\n"),
         "p2_comment_after_last": pnm(2, width=1, height=1, raster=b"7#c\n")}
CUT = {f"cut_{name}_{n}": data[:n] for name, data in WHOLE.items()
       for n in range(len(data.rstrip() if name == "p1" else data))}
def last_number(data):
    """(start, end) of the last run of digits in data."""
    end = len(data.rstrip(b" \t\r\n#c"))
    return len(data[:end].rstrip(b"0123456789")), end


CUT_INSIDE_LAST = {f"cut_{name}_{n}" for name, data in WHOLE.items() if name[1] in "23"
                   for n in range(last_number(data)[0] + 1, last_number(data)[1] + 1)}

# About 60 bytes claiming 2^31 x 2^31 pixels, one of each form.
HUGE = {
    "huge_p6": b"P6\n2147483648 2147483648\n255\n" + bytes(30),
    "huge_p4": b"P4\n2147483648 2147483648\n" + bytes(34),
    "huge_p3": b"P3\n2147483648 2147483648\n255\n" + b"1 " * 15,
    "huge_p1": b"P1\n2147483648 2147483648\n" + b"1" * 34,
    "huge_p7": b"P7\nWIDTH 2147483648\nHEIGHT 2147483648\nDEPTH 3\nMAXVAL 65535\nENDHDR\n" + bytes(4),
}


# Pictures where bmptool and netpbm once disagreed, each with whether
# netpbm 2:11.01.00-2's pamtopam reads it: bmptool reads or refuses each as
# that answer says.
PAM_KEYS = b"P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\n"
NETPBM_CASES = {
    "binary_sample_above_maxval": (b"P5 2 1 100\n\x00\xff", False),
    "binary_sample_at_maxval": (b"P5 2 1 100\n\x00\x64", True),
    "plain_sample_above_maxval": (b"P2 1 1 100\n255\n", False),
    "plain_sample_of_32_bits": (b"P2 1 1 255\n4294967295\n", False),
    "sixteen_bit_sample_above_maxval": (b"P5 1 1 1000\n\x03\xe9", False),
    "pam_sample_above_maxval": (PAM_KEYS + b"MAXVAL 100\nENDHDR\n\xff", False),
    "pam_blackandwhite_maxval_255": (
        PAM_KEYS + b"MAXVAL 255\nTUPLTYPE BLACKANDWHITE\nENDHDR\n\x01", False),
    "pam_blackandwhite_maxval_1": (
        PAM_KEYS + b"MAXVAL 1\nTUPLTYPE BLACKANDWHITE\nENDHDR\n\x01", True),
    "pam_comment_in_value": (PAM_KEYS + b"MAXVAL 2#55\nENDHDR\n\x01", False),
    "pam_fields_on_one_line": (b"P7\nWIDTH 1 HEIGHT 1 DEPTH 1 MAXVAL 255 ENDHDR\n\x01", False),
    "pam_width_with_exponent": (
        b"P7\nWIDTH 1e3\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nENDHDR\n\x01", False),
    "pam_comment_after_magic": (b"P7#c\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nENDHDR\n\x07", True),
    "pam_endhdr_with_words": (PAM_KEYS + b"MAXVAL 255\nENDHDR and more\n\x07", True),
    "vertical_tab_before_a_number": (b"P2\v1 1 255\n7\n", False),
    "form_feed_before_a_sample": (b"P2 1 1 255\n\f7\n", False),
    "form_feed_ending_a_number": (b"P2 1 1\f255\n7\n", True),
    "comment_after_last_header_number": (b"P2 1 1 255#max\n7\n", True),
    "comment_after_binary_maxval": (b"P5 1 1 255#max\n\x07", True),
    "plain_cut_inside_last_sample": (b"P2 2 1 1000\n184 9", False),
    "plain_last_sample_ended": (b"P2 2 1 1000\n184 902 ", True),
    "plain_rgb_without_final_newline": (b"P3 1 1 255\n1 2 3", False),
    "plain_comment_cut_after_last_sample": (b"P2 1 1 255\n7#c", False),
    "plain_comment_ended_after_last_sample": (b"P2 1 1 255\n7#c\n", True),
    "plain_pbm_without_final_newline": (b"P1 2 1\n0 1", True),
}


def check_netpbm_agreement(exe, folder, failures):
    """Each of NETPBM_CASES is converted exactly when the pinned pamtopam
    read it; a note where this machine's pamtopam answers otherwise."""
    for name, (data, reads) in NETPBM_CASES.items():
        path = os.path.join(folder, name + ".pnm")
        with open(path, "wb") as f:
            f.write(data)
        netpbm = subprocess.run(["pamtopam"], input=data, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL).returncode == 0
        if netpbm != reads:
            print(peers.note("netpbm", name, "pamtopam " + ("reads" if netpbm else "refuses") +
                             " it, where the pinned version " + ("read" if reads else "refused") +
                             " it"), flush=True)
        status, _, err = bmptool_run.run(exe, ["frompnm", name + ".pnm", name + ".bmp"], folder)
        if status != (0 if reads else 1):
            failures.append(f"{name}: netpbm {'reads' if reads else 'refuses'} it, bmptool "
                            f"exits {status}: {err.strip()!r}")


def peak(exe, args, cwd):
    """(exit status, peak resident kB) of bmptool with args."""
    env = dict(os.environ, LC_ALL="C.UTF-8")
    out = subprocess.run([sys.executable, "-c", MEASURE, "wine", exe, *args], cwd=cwd, env=env,
                         capture_output=True, text=True).stdout.split()
    return int(out[0]), int(out[1])


def check_batch(exe, folder, names, options, failures):
    label = " ".join(options) or "automatic"
    out = os.path.join(folder, "out-" + str(len(options)))
    status, _, err = bmptool_run.run(exe, ["frompnm", *options, "--outdir",
                                           bmptool_run.windows_path(out), *names, "good.ppm"],
                                     folder)
    if status not in (0, 1):
        failures.append(f"{label}: exit status {status}: {err.strip()[-300:]}")
    if not os.path.exists(os.path.join(out, "good.bmp")):
        failures.append(f"{label}: the batch did not reach good.ppm")
    refused = {line[9:].split(": ", 1)[0] for line in err.splitlines()
               if line.startswith("bmptool: ") and ": cannot " in line}
    for name in names:
        made = os.path.exists(os.path.join(out, name[:-4] + ".bmp"))
        if made == (name in refused):
            failures.append(f"{label} {name}: {'output and refusal' if made else 'neither'}")
        if (name.startswith("cut_") or name.startswith("huge_")) and made:
            failures.append(f"{label} {name}: written, though its raster ends early")
    for name in HUGE:
        line = next((l for l in err.splitlines() if l.startswith(f"bmptool: {name}.pnm: ")), "")
        if "the raster ends early" not in line:
            failures.append(f"{label} {name}: refused as {line!r}")
    for name in CUT_INSIDE_LAST:
        line = next((l for l in err.splitlines() if l.startswith(f"bmptool: {name}.pnm: ")), "")
        if "its last sample is cut: the file ends inside a number" not in line:
            failures.append(f"{label} {name}: refused as {line!r}")


def main():
    exe = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        names = []
        for name, data in {**CASES, **CUT, **HUGE}.items():
            with open(os.path.join(scratch, name + ".pnm"), "wb") as f:
                f.write(data)
            names.append(name + ".pnm")
        with open(os.path.join(scratch, "good.ppm"), "wb") as f:
            f.write(pnm(6))
        check_netpbm_agreement(exe, scratch, failures)
        for options in (["--subformat", "24 bit Color"], [], ["--subformat", "8 bit Palette",
                                                              "--compression", "RLE", "--dither"]):
            check_batch(exe, scratch, names, options, failures)
        _, small = peak(exe, ["frompnm", "good.ppm", "small.bmp"], scratch)
        for name in HUGE:
            status, kb = peak(exe, ["frompnm", name + ".pnm", "huge.bmp"], scratch)
            if status != 1 or kb - small > GROWTH_LIMIT_KB:
                failures.append(f"{name}: exit status {status}, peak {kb} kB against {small} kB")
        # A real picture whose BMP would pass 2 GiB (a sparse file of 2.2 GB):
        # refused before any byte is written, the output never made.
        with open(os.path.join(scratch, "sparse.ppm"), "wb") as f:
            header = b"P6\n27000 27000\n255\n"
            f.write(header)
            f.truncate(len(header) + 27000 * 27000 * 3)
        status, _, err = bmptool_run.run(
            exe, ["frompnm", "--subformat", "24 bit Color", "sparse.ppm", "sparse.bmp"], scratch)
        if status != 1 or "2 GiB" not in err or os.path.exists(os.path.join(scratch, "sparse.bmp")):
            failures.append(f"a BMP past 2 GiB: exit status {status}: {err.strip()}")
    print("\n".join(failures or [f"{len(names)} hostile pictures, each refused or written"]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
