#!/usr/bin/env python3
"""Holds the driver's folders to their order: each may include only from the
folders below it (include/ and hostlib/, then io/, then bmp/, then
catalogue/ and driver/), never from one above it or from standins/, tools/,
bench/ or tests/. The format core (bmp/) must reach no Windows header, by
any chain of includes, so that it can be built for other platforms.

Holds bmptool to its rooms in the same way, from the top down: main (with
the response files and the version text), commands/, the batch beside main
(batch, progress, refusals), pictures/, outputs/, documents/, the
interruption, and the host kit beneath it all (tools/hostkit/, which reads
nothing of bmptool's and of the driver only its public headers and
io/name_prefixes.h); bmptool reads the kit's buffered table through its
public header, tools/kelbufio/kelbufio.h, as any host does. A room includes from its own and the rooms below it;
no chain of bmptool's or the host kit's includes comes back to where it
started.

Usage: check_layering.py SOURCE_ROOT
"""
import fnmatch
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

# bmptool's rooms from the top down, each a list of path patterns under the
# source root; a room includes only from itself and the rooms after it.
TOOL_ROOMS = [
    ("main", ["tools/bmptool/main.cpp", "tools/bmptool/response_file.*",
              "tools/bmptool/version_text.*"]),
    ("commands", ["tools/bmptool/commands/*"]),
    ("the batch", ["tools/bmptool/batch.*", "tools/bmptool/progress.*",
                   "tools/bmptool/refusal.*"]),
    ("pictures", ["tools/bmptool/pictures/*"]),
    ("outputs", ["tools/bmptool/outputs/*"]),
    ("documents", ["tools/bmptool/documents/*"]),
    ("the interruption", ["tools/bmptool/interruption.*"]),
    ("the host kit", ["tools/hostkit/*"]),
]
# What the tools read of the rest of the tree besides their rooms: the
# public headers, the stand-ins' headers, the driver's one header of name
# prefixes, and the kit's buffered table's header.
TOOL_OUTSIDE = ["include/*", "standins/*", "io/name_prefixes.h", "tools/kelbufio/kelbufio.h"]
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


def quoted_includes(path):
    """The names of path's includes in quotes: the tree's own files."""
    return [name for kind, name in includes(path) if kind == '"']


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


def room_of(relative):
    """The index of the tools' room that holds the path, or None."""
    for index, (_, patterns) in enumerate(TOOL_ROOMS):
        if any(fnmatch.fnmatch(relative, pattern) for pattern in patterns):
            return index
    return None


def tool_failures(root):
    """What breaks the tools' order: an include from a room above, or from
    outside what the tools read; a file of the tools in no room; a circle."""
    failures = []
    edges = {}
    for folder in ("tools/bmptool", "tools/hostkit"):
        for pattern in ("*.h", "*.cpp"):
            for path in sorted((root / folder).rglob(pattern)):
                relative = path.relative_to(root).as_posix()
                room = room_of(relative)
                if room is None:
                    failures.append(f"{relative}: in none of bmptool's rooms")
                    continue
                edges[relative] = []
                for name in quoted_includes(path):
                    target = resolve(name, root)
                    if target is None:
                        failures.append(f"{relative}: unknown include \"{name}\"")
                        continue
                    included = target.relative_to(root).as_posix()
                    to = room_of(included)
                    if to is None:
                        if not any(fnmatch.fnmatch(included, p) for p in TOOL_OUTSIDE):
                            failures.append(f"{relative}: includes \"{name}\", which the tools "
                                            "do not read")
                    elif to < room:
                        failures.append(f"{relative}: includes \"{name}\" from "
                                        f"{TOOL_ROOMS[to][0]}, which is above {TOOL_ROOMS[room][0]}")
                    else:
                        edges[relative].append(included)
    # A circle of includes, found by a walk that meets a file it is still in.
    state = {}

    def walk(node, trail):
        state[node] = "open"
        for after in edges.get(node, []):
            if state.get(after) == "open":
                circle = trail[trail.index(after):] + [after]
                failures.append("a circle of includes: " + " -> ".join(circle))
            elif after not in state:
                walk(after, trail + [after])
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            walk(node, [node])
    return failures


def main():
    root = Path(sys.argv[1]).resolve()
    failures = tool_failures(root)
    for folder, allowed in ALLOWED.items():
        for pattern in SOURCES:
            for path in sorted((root / folder).rglob(pattern)):
                for name in quoted_includes(path):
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
        print("every include of the driver's folders and of bmptool's rooms points below its "
              "own, and no includes go in a circle")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
