"""The corpus table, files.tsv in the BMP Suite folder: one row a file, with
its header fields and what the driver and bmptool must make of it. The
folder's README.md says what each column means; the driver's corpus test
reads the same file.
"""
import os

FIELD_TYPES = {"SHORT": 3, "LONG": 4, "RATIONAL": 5}
DRIVER = "driver"  # the kind of every file KelBmpDocOpen refuses


def read(corpus):
    """{path: {column: text}} of every row of the corpus folder's table."""
    with open(os.path.join(corpus, "files.tsv"), encoding="utf-8") as f:
        lines = f.read().splitlines()
    header = lines[0].split("\t")
    rows = {}
    for number, line in enumerate(lines[1:], 2):
        fields = line.split("\t")
        if len(fields) != len(header):
            raise ValueError(f"files.tsv line {number}: {len(fields)} fields, "
                             f"the header {len(header)}")
        row = dict(zip(header, fields))
        rows[row["path"]] = row
    return rows


def refused_by_driver(row):
    """True when KelBmpDocOpen refuses the file (open_status is a status name, not 0)."""
    return row["open_status"] != "0"


def expectations(rows, column, kinds):
    """{path: (kind, note, *arguments)} of one of bmptool's columns (topnm,
    copy) and its note column: the column's first word is the kind, the others
    its arguments, as many as kinds[kind] says. A file the driver refuses is
    DRIVER with its open_note, and its column must say "-". Raises ValueError
    naming every row that breaks these rules."""
    table, problems = {}, []
    for path, row in rows.items():
        refused = refused_by_driver(row)
        if refused != (row[column] == "-"):
            problems.append(f"{path}: {column} {row[column]!r} with open_status "
                            f"{row['open_status']}")
        if refused:
            table[path] = (DRIVER, row["open_note"])
            continue
        kind, *arguments = row[column].split()
        if kinds.get(kind) != len(arguments):
            problems.append(f"{path}: {column} {row[column]!r} unknown")
        table[path] = (kind, row[column + "_note"], *arguments)
    if problems:
        raise ValueError("files.tsv: " + "; ".join(problems))
    return table


REFERENCES = ("imagemagick", "digest")  # the reference column's values, "-" aside


def reference(rows, path):
    """(reference, digest) of a row whose pictures are compared with
    ImageMagick's: reference "imagemagick" when this machine's ImageMagick
    still writes the pinned picture, "digest" where a later build no longer
    does; digest the SHA-256 of the pinned picture (picture_sha256). Raises
    ValueError when the row pins none."""
    row = rows[path]
    if row["reference"] not in REFERENCES or len(row["picture_sha256"]) != 64:
        raise ValueError(f"files.tsv: {path}: reference {row['reference']!r}, picture_sha256 "
                         f"{row['picture_sha256']!r}: a picture compared with ImageMagick's "
                         f"needs both")
    return row["reference"], row["picture_sha256"]


def page_tags(row):
    """The page's tags as [(number, field type, count, {word index: value})],
    in list order; None when the row states no tags."""
    if row["page_tags"] == "-":
        return None
    tags = []
    for text in row["page_tags"].split(";"):
        number, field_type, count, *words = text.split()
        tags.append((int(number), FIELD_TYPES[field_type], int(count),
                     {int(index): int(value, 0) for index, value in
                      (word.split("=") for word in words)}))
    return tags
