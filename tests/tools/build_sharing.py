#!/usr/bin/python3
"""scripts/bmptool and scripts/build when several run at once, on a small
checkout of their own: the real scripts beside a project whose build takes
a second, refuses to run twice at the same time, and makes a bmptool.exe
that prints one line.

- Four scripts/bmptool at once in a fresh checkout, and again after a source
  changed: all succeed, and exactly one of them builds.
- Files that are not the build's inputs (an output, a log, a scratch
  folder) start no build; a source does.
- Called through a link in another folder (as the README-examples test
  calls it), the script finds its own checkout, and the link's folder,
  full of new files, starts no build.
- A build that fails leaves no stamp, so the next call builds again.

Usage: build_sharing.py BMPTOOL_EXE CORPUS_DIR SOURCE_DIR BUILD_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SCRIPTS = ("bmptool", "build", "build-inputs", "setup", "wine-env", "wine.env")

# The build refuses to overlap another: its marker folder exists while it
# runs. It sleeps so that calls started together are still starting while
# the first build runs.
PROJECT = """cmake_minimum_required(VERSION 3.20)
project(sharing C)
add_custom_target(alone ALL
  COMMAND sh -c "mkdir '${CMAKE_BINARY_DIR}/running' && sleep 1 && rmdir '${CMAKE_BINARY_DIR}/running'"
  VERBATIM)
add_executable(bmptool main.c)
add_dependencies(bmptool alone)
set_target_properties(bmptool PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
"""
MAIN = '#include <stdio.h>\nint main(void) { puts("%s"); return 0; }\n'


def make_checkout(source, build, root):
    os.makedirs(os.path.join(root, "scripts"))
    for name in SCRIPTS:
        shutil.copy2(os.path.join(source, "scripts", name), os.path.join(root, "scripts", name))
    shutil.copytree(os.path.join(source, "cmake"), os.path.join(root, "cmake"))
    write(os.path.join(root, "CMakeLists.txt"), PROJECT)
    write(os.path.join(root, "main.c"), MAIN % "first")
    # The real build's prefix, whose server scripts/test keeps warm.
    os.makedirs(os.path.join(root, "build"))
    os.symlink(os.path.join(build, "wineprefix"), os.path.join(root, "build", "wineprefix"))


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def later(path, text):
    """Writes path with a time past every stamp of a build just done."""
    time.sleep(1.1)
    write(path, text)


def run_together(script, cwd, count):
    """Starts count calls of script --version at once; returns their
    (exit status, stdout, stderr)."""
    env = {key: value for key, value in os.environ.items() if key != "KELBMP_BUILD_DIR"}
    env["LC_ALL"] = "C.UTF-8"
    processes = [subprocess.Popen([script, "--version"], cwd=cwd, env=env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True) for _ in range(count)]
    return [(p.returncode, out, err) for p in processes for out, err in [p.communicate()]]


def builds(results):
    """How many of the calls built (scripts/build says so on stderr)."""
    return sum(err.count("build: building") + err.count("build: rebuilding")
               for _, _, err in results)


def check(what, results, printed, built, failures):
    bad = [(status, out.strip(), err.strip()[-300:]) for status, out, err in results
           if status != 0 or out.strip() != printed]
    if bad or builds(results) != built:
        failures.append(f"{what}: {builds(results)} builds, expected {built}; "
                        f"{len(bad)} of {len(results)} calls failed: {bad[:2]}")


def main():
    source, build = sys.argv[3:5]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "checkout")
        script = os.path.join(root, "scripts", "bmptool")
        make_checkout(source, build, root)

        check("four at once, fresh", run_together(script, root, 4), "first", 1, failures)
        later(os.path.join(root, "main.c"), MAIN % "second")
        check("four at once, a source changed", run_together(script, root, 4), "second", 1,
              failures)

        later(os.path.join(root, "page.pnm"), "an output")
        write(os.path.join(root, "run.log"), "a log")
        os.makedirs(os.path.join(root, "scratch", "out"))
        write(os.path.join(root, "scratch", "out", "x.bmp"), "a test's file")
        check("files that are no input", run_together(script, root, 1), "second", 0, failures)

        linked = os.path.join(scratch, "examples")
        os.makedirs(linked)
        os.symlink(os.path.join(root, "scripts"), os.path.join(linked, "scripts"))
        later(os.path.join(linked, "fresh.pnm"), "new beside the link")
        check("through a link", run_together(os.path.join(linked, "scripts", "bmptool"), linked,
                                             2), "second", 0, failures)

        later(os.path.join(root, "main.c"), "this does not compile\n")
        status, _, _ = run_together(script, root, 1)[0]
        leftover = [n for n in os.listdir(os.path.join(root, "build"))
                    if n.startswith(".built-stamp.")]
        if status == 0 or leftover:
            failures.append(f"a failed build: exit status {status}, stamps left {leftover}")
        later(os.path.join(root, "main.c"), MAIN % "third")
        check("after a failed build", run_together(script, root, 1), "third", 1, failures)
    print("\n".join(failures or ["the scripts share one build"]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
