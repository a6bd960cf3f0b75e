# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""The texts of the five language packs as their sources hold them (lang/<language>/
texts.txt), so that a test expects each pack's own words."""
import re
from pathlib import Path

LANG = Path(__file__).resolve().parents[3] / "lang"
PACKS = {"leng.dll": "english", "lger.dll": "german", "lfra.dll": "french", "lita.dll": "italian",
         "lesp.dll": "spanish"}
_LINE = re.compile(r'^(\S+)\s+"((?:[^"\\]|\\.)*)"')


def pack_texts(pack):
    """Key -> text of one pack's texts.txt (numbers and template keys alike)."""
    texts = {}
    for line in (LANG / PACKS[pack] / "texts.txt").read_text(encoding="utf-8").splitlines():
        match = _LINE.match(line)
        if match:
            texts[match.group(1)] = re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)),
                                           match.group(2))
    return texts


def mnemonic(text):
    """The letter Alt selects in a text ("&Scan" -> "s"), for xdotool's alt+<letter>."""
    match = re.search(r"&([^&])", text)
    return match.group(1).lower() if match else None
