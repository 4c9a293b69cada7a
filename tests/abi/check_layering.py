#!/usr/bin/env python3
"""Holds the driver's folders to their order: each may include only from the
folders below it (include/ and hostlib/, then io/, then bmp/, then
catalogue/ and driver/), never from one above it or from standins/, tools/,
bench/ or tests/. The format core (bmp/) must reach no Windows header, by
any chain of includes, so that it can be built for other platforms.

Usage: check_layering.py SOURCE_ROOT
"""
import re
import sys
from pathlib import Path

# What each folder of the driver may include from, besides itself.
ALLOWED = {
    "include": set(),
    "hostlib": {"include"},
    "io": {"include"},
    "bmp": {"include", "hostlib", "io"},
    "catalogue": {"include", "hostlib", "io"},
    "driver": {"include", "hostlib", "io", "bmp", "catalogue"},
    "resources": {"include", "generated"},
}
GENERATED = {"kelbmp_version.h"}  # made by the build from resources/
WINDOWS_HEADERS = re.compile(r"^(windows|windef|winbase|winnt|winuser|wininet|minwindef)\.h$", re.I)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
SOURCES = ("*.h", "*.cpp", "*.rc")


def folder_of(name, root):
    """The folder a quoted include resolves to."""
    if "/" in name:
        return name.split("/", 1)[0]
    if (root / "include" / name).exists():
        return "include"
    if name in GENERATED:
        return "generated"
    return None


def includes(path):
    return INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace"))


def resolve(name, root):
    folder = folder_of(name, root)
    if folder == "include" and "/" not in name:
        return root / "include" / name
    if folder and folder != "generated":
        return root / name
    return None


def reaches_windows(path, root, seen):
    """The chain of includes from path to a Windows header, or None."""
    if path in seen or not path.exists():
        return None
    seen.add(path)
    for kind, name in includes(path):
        if kind == "<":
            if WINDOWS_HEADERS.match(Path(name).name):
                return [name]
            continue
        target = resolve(name, root)
        if target is not None:
            chain = reaches_windows(target, root, seen)
            if chain:
                return [name] + chain
    return None


def main():
    root = Path(sys.argv[1]).resolve()
    failures = []
    for folder, allowed in ALLOWED.items():
        for pattern in SOURCES:
            for path in sorted((root / folder).rglob(pattern)):
                for kind, name in includes(path):
                    if kind != '"':
                        continue
                    target = folder_of(name, root)
                    if target is None:
                        failures.append(f"{path.relative_to(root)}: unknown include \"{name}\"")
                    elif target != folder and target not in allowed:
                        failures.append(
                            f"{path.relative_to(root)}: includes \"{name}\" from {target}/, "
                            f"which is not below {folder}/")
    for pattern in ("*.h", "*.cpp"):
        for path in sorted((root / "bmp").rglob(pattern)):
            chain = reaches_windows(path, root, set())
            if chain:
                failures.append(f"{path.relative_to(root)} reaches a Windows header: "
                                + " -> ".join(chain))
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("every include of the driver's folders points below its own folder")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
