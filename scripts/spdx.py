#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""spdx.py [--check] [ROOT]: the SPDX licence header of Mixtrel's own source and build files.

Without --check it puts the two header lines at the top of every such file under ROOT
(default: the checkout this script lies in) that lacks them, and names each file it
changed. With --check it changes nothing, names every file that lacks the header and
exits 1 when there is one.

1. The files: C++ sources and headers (.cpp, .h) take `//` comments; Python, shell and
   CMake files (.py, .sh, .cmake, CMakeLists.txt) and the language packs' texts
   (lang/<language>/texts.txt, whose `#` lines the pack builder skips) take `#` comments.
2. Left alone: every other file (data, pictures, the packs' templates and .qrc files,
   documents), files in folders named data, fixture or fixtures, the build and output
   folders at the top (build*, out, coord), .git, __pycache__, symbolic links and files
   that say in their first lines that they are generated.
3. The header goes first, after a shebang line and a Python coding line, and is followed
   by a blank line unless one follows already. `#pragma once` may come after it.
4. A file that names an SPDX-License-Identifier in its first lines is left as it is, so a
   second run changes nothing.
5. A changed file keeps its bytes after the header, its line endings and its mode; it is
   written beside itself and renamed over the old one.
"""
import os
import re
import shutil
import sys
import tempfile

LICENCE = "GPL-3.0-or-later"
COPYRIGHT = "2026 Mixtrel developers"
HEADER_LINES = ("SPDX-License-Identifier: " + LICENCE, "SPDX-FileCopyrightText: " + COPYRIGHT)

COMMENT_BY_SUFFIX = {".cpp": "//", ".h": "//", ".py": "#", ".sh": "#", ".cmake": "#"}
SKIPPED_FOLDERS = {".git", "__pycache__", "data", "fixture", "fixtures"}
SKIPPED_TOP_FOLDERS = re.compile(r"^(build.*|out|coord)$")
GENERATED_MARKS = (b"@generated", b"DO NOT EDIT")
CODING_LINE = re.compile(rb"^[ \t\f]*#.*?coding[:=][ \t]*[-\w.]+")
LOOKED_AT_LINES = 10


def comment_of(relative):
    """The comment start for the file at `relative` (a path with /), or None to leave it."""
    name = relative.rsplit("/", 1)[-1]
    if name == "CMakeLists.txt":
        return "#"
    if re.fullmatch(r"lang/[^/]+/texts\.txt", relative):
        return "#"
    return COMMENT_BY_SUFFIX.get(os.path.splitext(name)[1])


def project_files(root):
    """(relative path, comment start) of every file under `root` that takes the header, sorted."""
    found = []
    for folder, subfolders, names in os.walk(root):
        at_top = folder == root
        subfolders[:] = [s for s in subfolders if s not in SKIPPED_FOLDERS
                         and not (at_top and SKIPPED_TOP_FOLDERS.match(s))]
        for name in names:
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root).replace(os.sep, "/")
            comment = comment_of(relative)
            if comment and not os.path.islink(path):
                found.append((relative, comment))
    return sorted(found)


def preamble_length(lines, comment):
    """How many first lines stay above the header: a shebang, then a Python coding line."""
    count = 1 if lines and lines[0].startswith(b"#!") else 0
    if comment == "#" and len(lines) > count and CODING_LINE.match(lines[count]):
        count += 1
    return count


def has_header(lines):
    return any(b"SPDX-License-Identifier:" in line for line in lines[:LOOKED_AT_LINES])


def is_generated(lines):
    return any(mark in line for line in lines[:LOOKED_AT_LINES] for mark in GENERATED_MARKS)


def with_header(content, comment):
    """`content` (bytes) with the header, or None when it needs none."""
    lines = content.splitlines(keepends=True)
    if has_header(lines) or is_generated(lines):
        return None
    newline = b"\r\n" if lines and lines[0].endswith(b"\r\n") else b"\n"
    keep = preamble_length(lines, comment)
    if keep and not lines[keep - 1].endswith(b"\n"):
        lines[keep - 1] += newline
    header = [(comment + " " + text).encode() + newline for text in HEADER_LINES]
    rest = lines[keep:]
    if rest and rest[0].strip():
        header.append(newline)
    return b"".join(lines[:keep] + header + rest)


def replace_keeping_mode(path, content):
    folder, name = os.path.split(path)
    handle, temporary = tempfile.mkstemp(prefix="." + name + ".spdx-", dir=folder)
    try:
        with os.fdopen(handle, "wb") as f:
            f.write(content)
        shutil.copymode(path, temporary)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv if a != "--check"]
    if len(rest) > 1 or any(a.startswith("-") for a in rest):
        print("usage: spdx.py [--check] [ROOT]", file=sys.stderr)
        return 2
    root = rest[0] if rest else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    lacking = []
    for relative, comment in project_files(root):
        path = os.path.join(root, relative)
        with open(path, "rb") as f:
            changed = with_header(f.read(), comment)
        if changed is None:
            continue
        lacking.append(relative)
        if check:
            print(f"spdx: {relative}: no SPDX-License-Identifier header")
        else:
            replace_keeping_mode(path, changed)
            print(f"spdx: {relative}: header added")
    return 1 if check and lacking else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
