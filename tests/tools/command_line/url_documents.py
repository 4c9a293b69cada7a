#!/usr/bin/python3
"""bmptool reading documents by URL, beside the test internet library: names
that begin with http:, https: or ftp: (any case) reach the driver as they
are, --base gives the base of relative names, and what bmptool reports and
converts is what it reports and converts for the same file on disk; an
error page in place of a resource is refused as the server's answer.

Usage: url_documents.py FOLDER CORPUS_DIR

FOLDER holds bmptool.exe, the driver, the host's libraries and the test
wininet.dll; the script serves corpus files from FOLDER/root and runs
bmptool there with the override that loads that wininet.dll.
"""
import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
import bmptool_run  # noqa: E402

FILES = ["g/pal8.bmp", "g/rgb24.bmp", "g/pal4rle.bmp", "q/pal8os2v2.bmp"]


def main():
    folder, corpus = sys.argv[1], sys.argv[2]
    exe = os.path.join(folder, "bmptool.exe")
    root = os.path.join(folder, "root")
    shutil.rmtree(root, ignore_errors=True)
    shutil.rmtree(os.path.join(folder, "cache"), ignore_errors=True)
    for scheme in ("http", "https", "ftp"):
        for name in FILES:
            target = os.path.join(root, scheme, "corpus", name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(os.path.join(corpus, name), target)
    os.environ["KELBMP_INET_ROOT"] = bmptool_run.windows_path(root)
    os.environ["KELBMP_INET_CACHE"] = bmptool_run.windows_path(os.path.join(folder, "cache"))
    os.environ["WINEDLLOVERRIDES"] = os.environ.get("WINEDLLOVERRIDES", "") + ";wininet=n"

    failures = []
    with tempfile.TemporaryDirectory() as out:
        for name in FILES:
            local = os.path.join(corpus, name)
            status, expected, _ = bmptool_run.run(exe, ["info", bmptool_run.windows_path(local)], folder)
            if status != 0:
                failures.append(f"{name}: info of the file ended with {status}")
                continue
            expected_lines = expected.splitlines()[1:]  # the first line names the document
            local_ppm = os.path.join(out, "local.ppm")
            bmptool_run.run(exe, ["topnm", bmptool_run.windows_path(local), bmptool_run.windows_path(local_ppm)], folder)
            directory, leaf = name.rsplit("/", 1)
            for scheme in ("http", "HTTPS", "fTp"):
                url = f"{scheme}://corpus/{name}"
                for args in (["info", url],
                             ["--base", f"{scheme.lower()}://corpus/{directory}/", "info", leaf]):
                    status, text, errors = bmptool_run.run(exe, args, folder)
                    if status != 0 or text.splitlines()[1:] != expected_lines:
                        failures.append(f"{' '.join(args)}: exit {status}, {errors.strip()!r}\n{text}")
                ppm = os.path.join(out, "url.ppm")
                status, _, errors = bmptool_run.run(exe, ["topnm", url, bmptool_run.windows_path(ppm)], folder)
                with open(local_ppm, "rb") as a, open(ppm, "rb") as b:
                    if status != 0 or a.read() != b.read():
                        failures.append(f"topnm {url}: exit {status}, {errors.strip()!r}, not the file's picture")
    # What a server sends for a missing resource (an error page) is
    # refused as the server's answer, not as the file's format.
    with open(os.path.join(root, "http", "corpus", "gone.bmp"), "wb") as f:
        f.write(b"<html><body><h1>404 Not Found</h1></body></html>\n")
    status, _, errors = bmptool_run.run(exe, ["info", "http://corpus/gone.bmp"], folder)
    if status != 1 or "http://corpus/gone.bmp: the server's answer is not a BMP" not in errors:
        failures.append(f"an error page: exit {status}, {errors.strip()!r}")
    # A resource the internet library cannot position (Wine's own library
    # fails InternetSetFilePointer with 12016): the file is fine, and the
    # message says whose failure it is, with the driver's status. The call
    # failed is the first positioning, found in the call log of a clean run.
    log = os.path.join(folder, "calls.log")
    os.environ["KELBMP_INET_LOG"] = bmptool_run.windows_path(log)
    url = "http://corpus/g/pal8.bmp"
    shutil.rmtree(os.path.join(folder, "cache"), ignore_errors=True)
    bmptool_run.run(exe, ["info", url], folder)
    del os.environ["KELBMP_INET_LOG"]
    with open(log) as f:
        calls = [line.split("\t", 1)[0] for line in f]
    os.remove(log)
    os.environ["KELBMP_INET_FAIL_CALL"] = str(calls.index("InternetSetFilePointer") + 1)
    shutil.rmtree(os.path.join(folder, "cache"), ignore_errors=True)
    status, _, errors = bmptool_run.run(exe, ["info", url], folder)
    del os.environ["KELBMP_INET_FAIL_CALL"]
    if status != 1 or "the internet library could not position the resource" not in errors \
            or "ERR_SEEK_FAILED" not in errors:
        failures.append(f"an unpositioned resource: exit {status}, {errors.strip()!r}")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(FILES)} files through three schemes: {'ok' if not failures else 'failures'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
