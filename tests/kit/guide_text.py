"""What the integrator's guide says, read from its text: the example files it
shows (each fenced block behind a "<!-- examples/NAME, as it stands in the
file -->" line), its other blocks of code (the fragments, each behind a
"<!-- fragment, in a function with: DECLARATIONS -->" or "<!-- fragment, a
file of its own -->" line), and the values it gives to names of the headers,
checked against the headers themselves so that a value the guide states
cannot drift from the one a host compiles with.
"""
import os
import re

EXAMPLE = re.compile(r"<!-- (examples/[^ ]+), as it stands in the file -->\n```[a-z]*\n(.*?)^```$",
                     re.S | re.M)
EXAMPLE_MARK = re.compile(r"^<!-- examples/[^ ]+, as it stands in the file -->$")
FENCE = re.compile(r"^( *)```([a-z]*)$")
IN_FUNCTION = re.compile(r"^<!-- fragment, in a function with: (.*) -->$")
OWN_FILE = "<!-- fragment, a file of its own -->"
# `ERR_END_OF_PAGE` (-4522), ERR_CANNOT_OPEN (-4515), `ERR_BAD_FORMAT`, -4453
STATUS = re.compile(r"`?(ERR_[A-Z0-9_]+)`?(?:,\s*|\s+\()(-[0-9]+)")
# `KEL_FORMAT_BMP` (0x60000), `KEL_OPEN_ALLOW_CREATE | KEL_OPEN_NO_OPEN` (0x30000),
# `KEL_COMPRESSION_RLE` (50006: ...), `KEL_ORIENTATION_BOTTOM_UP` (7, ...)
CONSTANT = re.compile(r"`(KEL(?:BMP|BUFIO)?_[A-Z0-9_]+(?: \\?\| KEL_[A-Z0-9_]+)*)`,?\s+"
                      r"\((0x[0-9A-Fa-f]+|[0-9]+)[):,]")
# | `TAG_FILE_NAME` | 4104 |
TAG_ROW = re.compile(r"^\| `(TAG_[A-Z0-9_]+)` \| ([0-9]+) \|", re.M)


def examples(guide):
    """[(relative path, text)] of every example the guide shows, in order."""
    return EXAMPLE.findall(guide)


def code_blocks(guide):
    """Every fenced block, in order, as (line number, language, the line above
    it with its indentation removed, its text with the fence's indentation
    removed)."""
    lines = guide.split("\n")
    blocks, at = [], 0
    while at < len(lines):
        fence = FENCE.match(lines[at])
        if not fence or not fence.group(2):
            at += 1
            continue
        indent, language = len(fence.group(1)), fence.group(2)
        above = next((line.strip() for line in reversed(lines[:at]) if line.strip()), "")
        end = next(i for i in range(at + 1, len(lines)) if lines[i] == " " * indent + "```")
        text = "".join(line[indent:] + "\n" for line in lines[at + 1:end])
        blocks.append((at + 1, language, above, text))
        at = end + 1
    return blocks


def fragments(guide):
    """[(line number, language, declarations or None for a file of its own,
    text)] of the guide's fragments; and the line numbers of blocks of C or
    C++ that are neither an example file nor a fragment."""
    found, unmarked = [], []
    for line, language, above, text in code_blocks(guide):
        if language not in ("c", "cpp"):
            continue
        in_function = IN_FUNCTION.match(above)
        if in_function:
            found.append((line, language, in_function.group(1), text))
        elif above == OWN_FILE:
            found.append((line, language, None, text))
        elif not EXAMPLE_MARK.match(above):
            unmarked.append(line)
    return found, unmarked


def header_values(include):
    """{name: value} of the status codes, the uint32_t constants and the tag
    numbers of the public headers in the include folder."""
    values = {}
    for name in os.listdir(include):
        with open(os.path.join(include, name), encoding="utf-8") as f:
            text = f.read()
        for macro, value in re.findall(r"#define (KEL(?:BMP|BUFIO)?_[A-Z0-9_]+) \(\(uint(?:16|32)_t\)(\w+)\)",
                                       text):
            values[macro] = int(value, 0)
        for constant, value in re.findall(r"^\s+(TAG_[A-Z0-9_]+) = ([0-9]+),", text, re.M):
            values[constant] = int(value)
        for status, code in re.findall(r"X\((ERR_[A-Z0-9_]+), (-[0-9]+),", text):
            values[status] = int(code)
    return values


def value_mismatches(guide, include):
    """Every place where the guide gives a header's name a value the headers
    do not, as text; and a failure when it gives none at all."""
    values = header_values(include)
    found, wrong = 0, []
    for pattern in (STATUS, CONSTANT, TAG_ROW):
        for names, stated in pattern.findall(guide):
            found += 1
            actual = 0
            for name in re.split(r" \\?\| ", names):
                if name not in values:
                    wrong.append(f"the guide names {name}, which no public header defines")
                    actual = None
                    break
                actual |= values[name]
            if actual is not None and actual != int(stated, 0):
                wrong.append(f"the guide gives {names} as {stated}; the headers: {actual} "
                             f"({actual:#x})")
    if found == 0:
        wrong.append("the guide gives no value of a status or constant")
    return wrong
