"""What the integrator's guide says, read from its text: the example files it
shows (each fenced block behind a "<!-- examples/NAME, as it stands in the
file -->" line), and the values it gives to names of the headers, checked
against the headers themselves so that a value the guide states cannot drift
from the one a host compiles with.
"""
import os
import re

EXAMPLE = re.compile(r"<!-- (examples/[^ ]+), as it stands in the file -->\n```[a-z]*\n(.*?)^```$",
                     re.S | re.M)
# `ERR_END_OF_PAGE` (-4522), ERR_CANNOT_OPEN (-4515), `ERR_BAD_FORMAT`, -4453
STATUS = re.compile(r"`?(ERR_[A-Z0-9_]+)`?(?:,\s*|\s+\()(-[0-9]+)")
# `KEL_FORMAT_BMP` (0x60000), `KEL_OPEN_ALLOW_CREATE | KEL_OPEN_NO_OPEN` (0x30000),
# `KEL_COMPRESSION_RLE` (50006: ...), `KEL_ORIENTATION_BOTTOM_UP` (7, ...)
CONSTANT = re.compile(r"`(KEL_[A-Z0-9_]+(?: \\?\| KEL_[A-Z0-9_]+)*)`,?\s+\((0x[0-9A-Fa-f]+|[0-9]+)[):,]")
# | `TAG_FILE_NAME` | 4104 |
TAG_ROW = re.compile(r"^\| `(TAG_[A-Z0-9_]+)` \| ([0-9]+) \|", re.M)


def examples(guide):
    """[(relative path, text)] of every example the guide shows, in order."""
    return EXAMPLE.findall(guide)


def header_values(include):
    """{name: value} of the status codes, the uint32_t constants and the tag
    numbers of the public headers in the include folder."""
    values = {}
    for name in os.listdir(include):
        with open(os.path.join(include, name), encoding="utf-8") as f:
            text = f.read()
        for macro, value in re.findall(r"#define (KEL_[A-Z0-9_]+) \(\(uint32_t\)(\w+)\)", text):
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
