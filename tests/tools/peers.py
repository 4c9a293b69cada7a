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
import subprocess

# Each peer: its name in messages, the Debian package that holds it, and the
# command (None: a Python module) whose own words give its version when the
# package database cannot.
PEERS = {
    "imagemagick": ("ImageMagick", "imagemagick-6.q16", ["/usr/bin/convert-im6.q16", "-version"]),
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
