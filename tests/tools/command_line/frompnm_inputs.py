#!/usr/bin/python3
"""bmptool frompnm's inputs and its choice of sub-format.

Inputs: three small pictures of random samples, in colour, grey and black
and white, made by netpbm and ImageMagick into every form frompnm reads
(plain PNM, 16-bit and odd maxvals, PAM of each tuple type, with and
without alpha); each is written as 24-bit and read back by bmptool topnm,
which must give netpbm's picture of the same file (pamtopnm, ppmtoppm,
pamdepth 255) exactly. frompnm_inputs.tsv pins each input and that picture
by their digests: where this machine's peers make the input pinned, the
pinned picture is the reference, and a netpbm that reads the input otherwise
is named in a note; where they make another input, netpbm's reading of it is
the reference and ImageMagick's the second. ImageMagick (-depth 8) reads
each within 1 of bmptool (it rounds samples of maxvals that do not divide
65535 down, where netpbm and bmptool round to nearest), or a note names it.
Alpha is dropped with a note, the colours kept as stored.

Automatic sub-format: without --subformat each picture takes the smallest
catalogue entry that holds it exactly (with --compression, among those
offering it), says so with --verbose, and reads back as it was given.

Usage: frompnm_inputs.py BMPTOOL_EXE CORPUS_DIR (the corpus is not used)
"""
import json
import os
import random
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
import bmptool_run  # noqa: E402
import peers  # noqa: E402

CONVERT = peers.CONVERT
PINS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "frompnm_inputs.tsv")
WIDTH, HEIGHT = 37, 23


# name: shell command making it from colour.ppm, grey.pgm or bw.pbm; whether it has alpha
INPUTS = {
    "p6_maxval_1000.ppm": ("pamdepth 1000 colour.ppm", False),
    "p6_16bit.ppm": (f"{CONVERT} colour.ppm -depth 16 ppm:-", False),
    "p5_16bit.pgm": (f"{CONVERT} grey.pgm -depth 16 pgm:-", False),
    "p5_maxval_7.pgm": ("pamdepth 7 grey.pgm", False),
    "p3.ppm": ("pnmtoplainpnm colour.ppm", False),
    "p3_16bit.ppm": ("pamdepth 40000 colour.ppm | pnmtoplainpnm", False),
    "p2.pgm": ("pnmtopnm -plain grey.pgm", False),
    "p2_maxval_7.pgm": ("pamdepth 7 grey.pgm | pnmtoplainpnm", False),
    "p1.pbm": ("pnmtoplainpnm bw.pbm", False),
    "p7_rgb.pam": ("pamtopam < colour.ppm", False),
    "p7_grayscale.pam": ("pamtopam < grey.pgm", False),
    "p7_blackandwhite.pam": ("pamtopam < bw.pbm", False),
    "p7_rgb_16bit.pam": ("pamdepth 65535 colour.ppm | pamtopam", False),
    "p7_rgb_alpha.pam": (f"{CONVERT} colour.ppm -alpha on -channel A -evaluate set 40% +channel "
                         "pam:-", True),
    "p7_grayscale_alpha.pam": (f"{CONVERT} grey.pgm -alpha on -channel A -evaluate set 70% "
                               "+channel pam:-", True),
    "p7_rgb_alpha_16bit.pam": (f"{CONVERT} colour.ppm -alpha on -channel A -evaluate set 40% "
                               "+channel -depth 16 pam:-", True),
}


def make_sources(folder):
    """The three pictures the inputs are made from, of random samples."""
    rng = random.Random("inputs")

    def pbm_row():
        bits = [rng.randrange(2) for _ in range(WIDTH)] + [0] * 7  # padded with 0
        return bytes(sum(bits[x + k] << (7 - k) for k in range(8)) for x in range(0, WIDTH, 8))
    sources = {"colour.ppm": b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT) +
               bytes(rng.randrange(256) for _ in range(WIDTH * HEIGHT * 3)),
               "grey.pgm": b"P5\n%d %d\n255\n" % (WIDTH, HEIGHT) +
               bytes(rng.randrange(256) for _ in range(WIDTH * HEIGHT)),
               "bw.pbm": b"P4\n%d %d\n" % (WIDTH, HEIGHT) +
               b"".join(pbm_row() for _ in range(HEIGHT))}
    for name, data in sources.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def make_inputs(folder):
    """The names of INPUTS made in folder; a note for each the peers cannot make."""
    names = []
    for name, (command, _) in INPUTS.items():
        if subprocess.run(["bash", "-o", "pipefail", "-c", f"{command} > {name}"], cwd=folder,
                          stderr=subprocess.DEVNULL).returncode == 0:
            names.append(name)
        else:
            print(peers.note(maker(command), name, "cannot make it"), flush=True)
    return names


def maker(command):
    return "imagemagick" if command.startswith(CONVERT) else "netpbm"


def netpbm_picture(folder, name):
    """netpbm's picture of the input name, or None where it refuses it."""
    with open(os.path.join(folder, name), "rb") as f:
        data = f.read()
    for command in (["pamtopnm"], ["ppmtoppm"], ["pamdepth", "255"]):
        done = subprocess.run(command, input=data, capture_output=True)
        if done.returncode != 0:
            return None
        data = done.stdout
    path = os.path.join(folder, name + ".netpbm.ppm")
    with open(path, "wb") as f:
        f.write(data)
    try:
        return bmptool_run.read_ppm(path)
    except ValueError:
        return None


def check_reading(folder, name, ours, pin, failures):
    """bmptool's picture of the input name against its references."""
    with open(os.path.join(folder, name), "rb") as f:
        as_pinned = peers.digest(f.read()) == pin["input_sha256"]
    netpbm = netpbm_picture(folder, name)
    im = peers.picture("imagemagick", os.path.join(folder, name))
    near = im is not None and im[:2] == ours[:2] and all(abs(a - b) <= 1
                                                         for a, b in zip(im[2], ours[2]))
    if as_pinned:
        right = peers.picture_digest(ours) == pin["netpbm_picture_sha256"]
        if netpbm is None or peers.picture_digest(netpbm) != pin["netpbm_picture_sha256"]:
            print(peers.note("netpbm", name, "refuses it" if netpbm is None else
                             "reads another picture than the pinned one"), flush=True)
    else:
        print(peers.note(maker(INPUTS[name][0]), name, "makes another file than the pinned "
                         "one: netpbm's reading of it is the reference, ImageMagick's the "
                         "second"), flush=True)
        right = ours == netpbm or near
        if right and ours != netpbm:
            print(peers.note("netpbm", name, ("refuses it" if netpbm is None else
                                              "reads it otherwise than bmptool") +
                             "; ImageMagick reads it within 1 of bmptool"), flush=True)
    if not right:
        failures.append(f"{name}: bmptool reads other pixels than netpbm" +
                        (" (frompnm_inputs.tsv)" if as_pinned else ""))
    elif not near:
        print(peers.note("imagemagick", name, "refuses it" if im is None else
                         "reads pixels more than 1 away from bmptool's"), flush=True)


def check_inputs(exe, scratch, failures):
    folder = os.path.join(scratch, "inputs")
    os.makedirs(folder)
    make_sources(folder)
    names = make_inputs(folder)
    pins = peers.pinned(PINS)
    out = os.path.join(folder, "out")
    status, _, err = bmptool_run.run(exe, ["frompnm", "--subformat", "24 bit Color", "--outdir",
                                           bmptool_run.windows_path(out), *names], folder)
    if status != 0:
        failures.append(f"inputs: frompnm exit status {status}: {err.strip()}")
        return
    back = os.path.join(folder, "back")
    written = [n.rsplit(".", 1)[0] + ".bmp" for n in names]
    bmptool_run.run(exe, ["topnm", "--ppm", "--outdir", bmptool_run.windows_path(back), *written],
                    out)
    for name in names:
        note = f"bmptool: {name}: note: the alpha samples are dropped" in err
        if note != INPUTS[name][1]:
            failures.append(f"{name}: the alpha note is {'there' if note else 'missing'}")
        ppm = os.path.join(back, name.rsplit(".", 1)[0] + ".ppm")
        if name not in pins or not os.path.exists(ppm):
            failures.append(f"{name}: " + ("not converted" if name in pins else
                                           "no row in frompnm_inputs.tsv"))
            continue
        check_reading(folder, name, bmptool_run.read_ppm(ppm), pins[name], failures)


def rgb_ppm(rows):
    return b"P6 %d %d 255\n" % (len(rows[0]), len(rows)) + bytes(
        c for row in rows for p in row for c in p)


def picture(seed, colours, width=29, height=7):
    rng = random.Random(seed)
    return [[rng.choice(colours) for _ in range(width)] for _ in range(height)]


def distinct(seed, count, grey=False):
    rng = random.Random(seed)
    found = set()
    while len(found) < count:
        v = rng.randrange(256)
        found.add((v, v, v) if grey else (v, rng.randrange(256), rng.randrange(256)))
    return sorted(found)


BW = [(0, 0, 0), (255, 255, 255)]
# name: (colours, --compression or None, sub-format expected, (bit count, photometric read))
AUTO = {
    "black_and_white": (BW, None, "Binary", (1, 0)),
    "black_only": ([(0, 0, 0)], None, "Binary", (1, 0)),
    "sixteen_greys_of_4_bits": ([(17 * k,) * 3 for k in range(16)], None, "4 bit Gray", (4, 3)),
    "two_colours": ([(255, 0, 0), (0, 0, 255)], None, "4 bit Palette", (4, 3)),
    "sixteen_colours": (distinct(16, 16), None, "4 bit Palette", (4, 3)),
    "two_greys_not_of_4_bits": ([(0, 0, 0), (18, 18, 18)], None, "4 bit Palette", (4, 3)),
    "seventeen_greys_not_of_4_bits": (distinct(17, 17, grey=True), None, "8 bit Gray", (8, 3)),
    "two_hundred_greys": (distinct(200, 200, grey=True), None, "8 bit Gray", (8, 3)),
    "seventeen_colours": (distinct(17, 17), None, "8 bit Palette", (8, 3)),
    "256_colours": (distinct(256, 256), None, "8 bit Palette", (8, 3)),
    "257_colours": (distinct(257, 257), None, "24 bit Color", (24, 120)),
    "black_and_white_rle": (BW, "RLE", "4 bit Gray", (4, 3)),
    "sixteen_colours_rle": (distinct(16, 16), "RLE", "4 bit Palette", (4, 3)),
    "two_hundred_greys_rle": (distinct(200, 200, grey=True), "RLE", "8 bit Gray", (8, 3)),
}


def check_automatic_sub_format(exe, scratch, failures):
    folder = os.path.join(scratch, "auto")
    os.makedirs(folder)
    for name, (colours, compression, sub_format, (bits, photometric)) in AUTO.items():
        width = max(29, len(colours))
        rows = picture(name, colours, width=width)
        if len(colours) > 2 and len({p for row in rows for p in row}) != len(colours):
            rows[0][:len(colours)] = colours  # every colour present
        with open(os.path.join(folder, name + ".ppm"), "wb") as f:
            f.write(rgb_ppm(rows))
        args = ["frompnm", "--verbose", *(["--compression", compression] if compression else []),
                name + ".ppm", name + ".bmp"]
        status, _, err = bmptool_run.run(exe, args, folder)
        note = f'bmptool: {name}.ppm: note: written as "{sub_format}" with compression ' \
               f'{compression or "None"}'
        if status != 0 or note not in err or "median cut" in err:
            failures.append(f"auto {name}: exit status {status}, stderr {err!r}, expected {note!r}")
            continue
        status, out, _ = bmptool_run.run(exe, ["info", "--json", name + ".bmp"], folder)
        tags = {t["tag"]: t["values"] for t in json.loads(out)["tags"]} if status == 0 else {}
        read_bits = tags.get(258, [0])[0] * tags.get(277, [0])[0]
        if (read_bits, tags.get(262, [None])[0]) != (bits, photometric) or \
                tags.get(259) != [50006 if compression else 50001]:
            failures.append(f"auto {name}: reads back as {read_bits} bits, photometric "
                            f"{tags.get(262)}, compression {tags.get(259)}")
        bmptool_run.run(exe, ["topnm", name + ".bmp", name + ".back.ppm"], folder)
        back = os.path.join(folder, name + ".back.ppm")
        want = (len(rows[0]), len(rows), rgb_ppm(rows).split(b"\n", 1)[1])
        if not os.path.exists(back) or bmptool_run.read_ppm(back) != want:
            failures.append(f"auto {name}: does not read back as the picture")
    # Quiet without --verbose; past every RLE entry's colours, the deepest
    # one, reduced.
    rows = picture("many", distinct(300, 300), width=300)
    with open(os.path.join(folder, "many.ppm"), "wb") as f:
        f.write(rgb_ppm(rows))
    status, _, err = bmptool_run.run(exe, ["frompnm", "many.ppm", "many.bmp"], folder)
    if status != 0 or err:
        failures.append(f"auto without --verbose: exit status {status}, stderr {err!r}")
    status, _, err = bmptool_run.run(exe, ["frompnm", "--compression", "RLE", "--verbose",
                                           "many.ppm", "many_rle.bmp"], folder)
    if status != 0 or '"8 bit Palette" with compression RLE' not in err or "median cut" not in err:
        failures.append(f"auto RLE of 300 colours: exit status {status}, stderr {err!r}")


def main():
    exe = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        check_inputs(exe, scratch, failures)
        check_automatic_sub_format(exe, scratch, failures)
    for failure in failures:
        print(failure)
    print(f"{len(INPUTS)} inputs, {len(AUTO)} automatic choices, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
