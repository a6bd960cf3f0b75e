#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""Fails when a source file includes a header of a layer above its own.

The program is built in layers (docs/ARCHITECTURE.md). A file may include headers of its
own folder's layer and of every layer listed before it in LAYERS; the windows are one
layer of siblings, and a window folder may include another's header only where SIBLINGS
allows it. The cores (every layer before "ui") include no Qt header at all.

Usage: check_layers.py SOURCE_ROOT [STAMP_FILE]; prints each violation and exits 1.
"""
import os
import re
import sys

# Lowest first. A folder belongs to the longest entry that is a prefix of its path.
LAYERS = [
    "base",
    "library",
    "library/scan",
    "settings",
    "audio/sound",
    "audio",
    "audio/record",
    "audio/devices",
    "audio/tools",
    "analysis",
    "deck",
    "playlist",
    "mixer",
    "ui",
    "windows",
    "app",
]
FIRST_QT_LAYER = "ui"
# Window folders that may include another window folder's header: (user, used).
SIBLINGS = set()

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def layer_of(path):
    """The layer entry a path (relative to src/) belongs to, or None."""
    best = None
    for name in LAYERS:
        if path == name or path.startswith(name + "/"):
            if best is None or len(name) > len(best):
                best = name
    return best


def unit_of(path):
    """The layer, with windows split into one sibling per folder."""
    layer = layer_of(path)
    if layer == "windows":
        parts = path.split("/")
        return "/".join(parts[:2]) if len(parts) > 2 else layer
    return layer


def violations(src_root):
    qt_rank = LAYERS.index(FIRST_QT_LAYER)
    for folder, _, files in os.walk(src_root):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(folder, name)
            rel = os.path.relpath(full, src_root).replace(os.sep, "/")
            own = layer_of(rel)
            if own is None:
                yield f"{rel}: the file lies in no layer"
                continue
            with open(full, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for kind, header in INCLUDE.findall(text):
                if kind == "<":
                    if LAYERS.index(own) < qt_rank and re.match(r"Q[A-Za-z]", header):
                        yield f"{rel}: a core includes the Qt header <{header}>"
                    continue
                used = layer_of(header)
                if used is None:
                    continue  # a header beside the file
                if LAYERS.index(used) > LAYERS.index(own):
                    yield f"{rel}: includes {header} of the layer '{used}' above its own ('{own}')"
                elif used == own == "windows" and unit_of(rel) != unit_of(header) \
                        and (unit_of(rel), unit_of(header)) not in SIBLINGS:
                    yield f"{rel}: includes {header} of another window ({unit_of(header)})"


def main():
    src_root = sys.argv[1]
    found = list(violations(src_root))
    for line in found:
        print("layer check:", line)
    if found:
        return 1
    if len(sys.argv) > 2:
        with open(sys.argv[2], "w") as f:
            f.write("ok\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
