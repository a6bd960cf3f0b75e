#!/usr/bin/env python3
"""Builds the source folder of one language pack from the shared templates and that
language's text table; rcc then turns the folder into the pack (see README.md).

    mkpack.py COMMON_DIR TEXTS_FILE OUT_DIR

COMMON_DIR holds pack.qrc, dialogs/*.ui, menus/*.menu, accelerators/*.acc and
bitmaps/*.png; placeholders {{key}} in the dialogs and menus are replaced by the texts
of TEXTS_FILE. Numbered entries of TEXTS_FILE form the pack's string table. Every menu
command of MAINMENU that MAINACCELERATOR binds gets its key shown after a tab, spelled
with the language's key names (key.Ctrl, key.Shift, ...). Any unknown or unused key, a
missing string or a string longer than the program keeps stops the build.
"""
import os
import re
import shutil
import sys
from xml.sax.saxutils import escape

# The string table the program reads: number -> characters it keeps.
STRING_CAPACITY = {900: 259, 901: 254, 902: 49, 903: 49, 910: 259, 911: 259, 912: 259,
                   913: 259, 914: 259, 915: 49, 916: 49, 917: 49, 918: 49, 919: 49,
                   920: 49, 921: 9, 922: 11}
# A file that cannot be written (the library, mxl.ini), a tag that cannot be written, the
# title's read-only mark.
STRING_CAPACITY.update({2300: 254, 2301: 254, 2302: 49})
# Unplayable playlist entries (the mixer passes them over).
STRING_CAPACITY.update({2100: 259, 2101: 259})
# Record mix: the button, its messages, the size and the elapsed time.
STRING_CAPACITY.update({2600: 31, 2601: 255, 2602: 255, 2603: 255, 2604: 63, 2605: 63, 2606: 7})
# Sound notices (server or device gone, back, fallen back) and the device status line.
STRING_CAPACITY.update({2800: 259, 2801: 259, 2802: 259, 2803: 259, 2804: 259})
# The deck window: Time, Pitch:, No Song, Zero, the seven status words, CUE, Cue-Load, Aux,
# Head and the title with the deck's number.
STRING_CAPACITY.update({number: 63 for number in range(3000, 3016)})
PLACEHOLDER = re.compile(r"\{\{([A-Za-z0-9_.]+)\}\}")
ESCAPES = {'"': '"', '\\': '\\', 't': '\t', 'n': '\n'}


class BuildError(Exception):
    pass


def tokens(line, where):
    """The tokens of one resource line: bare words and quoted texts (unescaped)."""
    out, i = [], 0
    while i < len(line):
        if line[i].isspace():
            i += 1
        elif line[i] == '"':
            i += 1
            text = []
            while True:
                if i >= len(line):
                    raise BuildError(f"{where}: unterminated quote")
                c = line[i]
                i += 1
                if c == '"':
                    break
                if c == '\\':
                    if i >= len(line) or line[i] not in ESCAPES:
                        raise BuildError(f"{where}: bad escape")
                    c = ESCAPES[line[i]]
                    i += 1
                text.append(c)
            out.append(("".join(text), True))
        else:
            start = i
            while i < len(line) and not line[i].isspace() and line[i] != '"':
                i += 1
            out.append((line[start:i], False))
    return out


def resource_lines(path):
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if line and not line.startswith("#"):
                yield tokens(line, f"{path}:{number}"), f"{path}:{number}"


def quote(text):
    """A text in the quoted form of the resource files."""
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t").replace("\n", "\\n") + '"'


def read_texts(path):
    texts = {}
    for toks, where in resource_lines(path):
        if len(toks) != 2 or toks[0][1] or not toks[1][1]:
            raise BuildError(f"{where}: expected: key \"text\"")
        if toks[0][0] in texts:
            raise BuildError(f"{where}: {toks[0][0]} given twice")
        texts[toks[0][0]] = toks[1][0]
    return texts


def string_table(texts, path):
    lines = ["# String table: number and text (generated from the language's texts.txt)."]
    for number, capacity in sorted(STRING_CAPACITY.items()):
        text = texts.get(str(number))
        if text is None:
            raise BuildError(f"{path}: string {number} is missing")
        if len(text) > capacity:
            raise BuildError(f"{path}: string {number} is longer than {capacity} characters")
        lines.append(f"{number} {quote(text)}")
    extra = [k for k in texts if k.isdigit() and int(k) not in STRING_CAPACITY]
    if extra:
        raise BuildError(f"{path}: strings the program does not use: {', '.join(extra)}")
    return "\n".join(lines) + "\n"


def substitute(source, texts, used, where, escaper):
    def replace(match):
        key = match.group(1)
        if key not in texts:
            raise BuildError(f"{where}: no text for {{{{{key}}}}}")
        used.add(key)
        return escaper(texts[key])
    return PLACEHOLDER.sub(replace, source)


def menu_escape(text):
    return quote(text)[1:-1]


def key_text(key, texts, used):
    """A key of the accelerator table spelled for the menu: Ctrl+L -> Strg+L."""
    parts = []
    for part in key.split("+"):
        name = "key." + part
        if name in texts:
            used.add(name)
            parts.append(texts[name])
        else:
            parts.append(part)
    return "+".join(parts)


def accelerator_keys(path):
    keys = {}
    for toks, where in resource_lines(path):
        if len(toks) != 2 or toks[0][1] or toks[1][1] or not toks[1][0].isdigit():
            raise BuildError(f"{where}: expected: KEY COMMAND")
        keys.setdefault(int(toks[1][0]), toks[0][0])
    return keys


def show_keys(menu, keys, texts, used):
    """Appends "\\t" and the key to each MENUITEM whose command has an accelerator."""
    out = []
    for line in menu.splitlines():
        match = re.match(r'^(\s*MENUITEM\s+"(?:[^"\\]|\\.)*)("\s+(\d+)\b.*)$', line)
        if match and int(match.group(3)) in keys:
            line = match.group(1) + "\\t" + menu_escape(key_text(keys[int(match.group(3))], texts, used)) + match.group(2)
        out.append(line)
    return "\n".join(out) + "\n"


def build(common, texts_path, out):
    texts = read_texts(texts_path)
    used = set(k for k in texts if k.isdigit())
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(out)
    with open(os.path.join(out, "strings.txt"), "w", encoding="utf-8") as f:
        f.write(string_table(texts, texts_path))
    keys = accelerator_keys(os.path.join(common, "accelerators", "MAINACCELERATOR.acc"))
    for folder in ("dialogs", "menus", "accelerators", "bitmaps"):
        os.makedirs(os.path.join(out, folder))
        for name in sorted(os.listdir(os.path.join(common, folder))):
            source_path = os.path.join(common, folder, name)
            target_path = os.path.join(out, folder, name)
            if folder == "bitmaps" or folder == "accelerators":
                shutil.copyfile(source_path, target_path)
                continue
            with open(source_path, encoding="utf-8") as f:
                source = f.read()
            if folder == "dialogs":
                result = substitute(source, texts, used, source_path, escape)
            else:
                result = substitute(source, texts, used, source_path, menu_escape)
                if name == "MAINMENU.menu":
                    result = show_keys(result, keys, texts, used)
            with open(target_path, "w", encoding="utf-8") as f:
                f.write(result)
    shutil.copyfile(os.path.join(common, "pack.qrc"), os.path.join(out, "pack.qrc"))
    unused = sorted(set(texts) - used)
    if unused:
        raise BuildError(f"{texts_path}: texts no template uses: {', '.join(unused)}")


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    try:
        build(*sys.argv[1:])
    except (BuildError, OSError) as error:
        sys.exit(f"mkpack: {error}")


if __name__ == "__main__":
    main()
