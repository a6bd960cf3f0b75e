#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""Builds the source folder of one language pack from the shared templates and that
language's text table; rcc then turns the folder into the pack (see README.md).

    mkpack.py COMMON_DIR TEXTS_FILE OUT_DIR [QT_TRANSLATIONS_DIR]
    mkpack.py --code SOURCE_DIR STAMP_FILE TEXTS_FILE...

COMMON_DIR holds pack.qrc, dialogs/*.ui, menus/*.menu, accelerators/*.acc and
bitmaps/*.png; placeholders {{key}} in the dialogs and menus are replaced by the texts
of TEXTS_FILE. Numbered entries of TEXTS_FILE form the pack's string table. Every menu
command of MAINMENU that MAINACCELERATOR binds gets its key shown after a tab, spelled
with the language's key names (key.Ctrl, key.Shift, ...). Any unknown or unused key, a
missing string or a string longer than the program keeps stops the build, and so do two
texts of one menu level, one dialog or one button row with the same Alt letter.
With QT_TRANSLATIONS_DIR (Qt's own catalogues, /usr/share/qt6/translations), the pack
also carries qtbase_<language>.qm as qt/qtbase.qm for the language string 3150 names
(none for English, Qt's own language); a language without its catalogue stops the build.

With --code, the program's sources in SOURCE_DIR are read for the strings they ask a
pack for; a string STRING_CAPACITY or one of the TEXTS_FILEs lacks stops the build, and
STAMP_FILE is written when none does.
"""
import os
import re
import shutil
import sys
from xml.etree import ElementTree
from xml.sax.saxutils import escape

# The string table the program reads: number -> characters it keeps.
STRING_CAPACITY = {900: 259, 901: 254, 902: 49, 903: 49, 910: 259, 911: 259, 912: 259,
                   913: 259, 914: 259, 915: 49, 916: 49, 917: 49, 918: 49, 919: 49,
                   920: 49, 921: 9, 922: 11}
# A file that cannot be written (the library, mxl.ini), a tag that cannot be written, the
# title's read-only mark.
STRING_CAPACITY.update({2300: 254, 2301: 254, 2302: 49})
STRING_CAPACITY.update({3170: 254, 3171: 254})  # a song's tag written in part, or not at all

# The song list's analysis columns: headers and the loudness unit.
STRING_CAPACITY.update({3410: 259, 3411: 259, 3412: 259, 3413: 15})
# Unplayable playlist entries (the mixer passes them over).
STRING_CAPACITY.update({2100: 259, 2101: 259})
# Record mix: the button, its messages, the size and the elapsed time.
STRING_CAPACITY.update({2600: 31, 2601: 255, 2602: 255, 2603: 255, 2604: 63, 2605: 63, 2606: 7})
# Sound notices (server or device gone, back, fallen back) and the device status line.
STRING_CAPACITY.update({2800: 259, 2801: 259, 2802: 259, 2803: 259, 2804: 259})
# The pack's language as a locale name ("de"): Qt's own dialogs and the number formats.
STRING_CAPACITY.update({3150: 15})
# Printing the song list: header line, page number, document name, failure.
STRING_CAPACITY.update({3300: 259, 3301: 259, 3302: 259, 3303: 259})
# The playlist window's close button.
STRING_CAPACITY.update({3250: 49})
# Window titles and the title's song count, the playlist's start button, the device dialog's
# deck rows, the playlist file filters, the scan's steps and counts, a failed write with its
# reasons, the decimal separator.
STRING_CAPACITY.update({3100: 49, 3101: 49, 3102: 49, 3103: 64, 3104: 49, 3105: 100, 3106: 100,
                        3107: 100, 3108: 100, 3109: 100, 3110: 100, 3111: 100, 3112: 254, 3113: 200,
                        3114: 200, 3115: 200, 3116: 200, 3117: 200, 3118: 200, 3119: 1})
# The deck window: Time, Pitch:, No Song, Zero, the seven status words, CUE, Cue-Load, Aux,
# Head and the title with the deck's number.
STRING_CAPACITY.update({number: 63 for number in range(3000, 3016)})
# The deck window's key lock switch.
STRING_CAPACITY.update({3430: 63})
# Controls and menus the program builds itself from numbered strings. Each entry is one
# place where Alt+letter must be unique: the texts of a dialog template join the controls
# the code adds to it, and a row or menu made wholly in code is listed with its strings.
# A new button or menu item made from the pack belongs here.
CODE_ADDED_TO_DIALOG = {
    "DEVICEDLG": [918, 919, 920],   # OK, Cancel, Help made by the device dialog
    "MIXERDLG": [2600],             # the record button below the mixer's controls
}
# Buttons that have a key of their own and need no Alt letter: OK (Enter), Cancel (Escape),
# Help (F1), wherever they stand.
OWN_KEY_BUTTONS = {918, 919, 920}
# Controls of a dialog template whose text must carry an Alt letter: every kind of button.
# (Labels, group titles and window titles need none.)
MNEMONIC_CLASSES = {"QPushButton", "QCheckBox", "QRadioButton", "QToolButton"}
CODE_ROWS = {
    # The playlist window's buttons from left to right: start, save, close (its text was
    # "Cancel", 919, and is "Close", 3250), help. A string a pack lacks is left out.
    "the playlist window's buttons": [3103, 922, 919, 3250, 920],
    "the record button's format menu": [2604, 2605],
    # The question before a changed playlist closes: Save, Discard, Cancel.
    "the playlist's close question": [922, 3721, 919],
    # The deck window's load, Time, Zero and CUE buttons and its Cue-Load box.
    "the deck window's buttons": [914, 3000, 3003, 3011, 3012, 3430, 3450],
}
# The deck's Sync button and tempo ("%1 BPM"), and Sync's two messages (caption 902).
STRING_CAPACITY.update({3450: 63, 3451: 63, 3452: 254, 3453: 254})
# The help viewer's message for a help file that cannot be read.
STRING_CAPACITY.update({3160: 259})
# The find box (the title's count, "no song", its hint) and the scan dialog's folder chooser.
STRING_CAPACITY.update({3400: 100, 3401: 100, 3402: 100, 3403: 100})

# Files that cannot be read or created, named with the reason: the deck's warning and its
# reasons, a playlist entry passed over, the record mix's start and stop.
STRING_CAPACITY.update({3700: 254, 3701: 200, 3702: 200, 3703: 200, 3704: 200, 3705: 200, 3706: 200,
                        3707: 254, 3710: 255, 3711: 255, 3712: 255, 3713: 255})
# Closing a changed playlist: the question and its Discard button.
STRING_CAPACITY.update({3720: 254, 3721: 64})

# Even loudness: the main window's analysis progress, the mixer's loudness row, the deck's gain unit.
STRING_CAPACITY.update({3440: 100, 3441: 63, 3442: 63, 3443: 15, 3444: 63, 3445: 15, 3446: 63})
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


LOCALE_NAME = re.compile(r"^[a-z]{2,3}(_[A-Z]{2})?$")
QT_CATALOGUE = "qt/qtbase.qm"


def add_qt_catalogue(texts, texts_path, translations, out):
    """Copies Qt's catalogue for the pack's language into the pack; the file list gains it."""
    language = texts.get("3150", "")
    if not LOCALE_NAME.match(language):
        raise BuildError(f"{texts_path}: string 3150 is not a locale name: {language!r}")
    if language.split("_")[0] == "en":
        return
    source = os.path.join(translations, f"qtbase_{language}.qm")
    if not os.path.isfile(source):
        raise BuildError(f"{source} is missing (Debian package qt6-translations-l10n)")
    os.makedirs(os.path.join(out, "qt"))
    shutil.copyfile(source, os.path.join(out, QT_CATALOGUE))
    qrc = os.path.join(out, "pack.qrc")
    with open(qrc, encoding="utf-8") as f:
        files = f.read()
    if "</qresource>" not in files:
        raise BuildError(f"{qrc}: no </qresource>")
    with open(qrc, "w", encoding="utf-8") as f:
        f.write(files.replace("</qresource>", f"  <file>{QT_CATALOGUE}</file>\n  </qresource>", 1))



def mnemonic(text):
    """The letter Alt selects for a text, as Qt finds it: the first character after a
    single & (&& is a plain ampersand), upper case; None when there is none. The key shown
    after a tab does not count."""
    text = text.split("\t")[0]
    i = 0
    while True:
        i = text.find("&", i) + 1
        if i <= 0 or i >= len(text):
            return None
        if text[i] != "&":
            return text[i].upper() if text[i].isprintable() and not text[i].isspace() else None
        i += 1


class Item:
    """A text of a menu level, dialog or button row, named for messages by its keys."""

    def __init__(self, template, texts):
        self.keys = PLACEHOLDER.findall(template)
        self.text = PLACEHOLDER.sub(lambda m: texts.get(m.group(1), ""), template)

    def __str__(self):
        name = quote(self.text.split("\t")[0])
        return f"{name} ({', '.join(self.keys)})" if self.keys else name


def string_items(ids, texts):
    return [Item("{{%d}}" % number, texts) for number in ids]


def clashes(place, items):
    """Messages for the items of one place that share a mnemonic."""
    seen, out = {}, []
    for item in items:
        letter = mnemonic(item.text)
        if letter is None:
            continue
        if letter in seen:
            out.append(f"{place}: {seen[letter]} and {item} share the mnemonic {letter}")
        else:
            seen[letter] = item
    return out


def menu_levels(path, texts):
    """(place, items) of every level of a menu file: the top level and each submenu."""
    levels, stack = [], [("", [])]
    for toks, where in resource_lines(path):
        word = toks[0][0] if not toks[0][1] else ""
        if word == "POPUP" and len(toks) >= 2 and toks[1][1]:
            item = Item(toks[1][0], texts)
            stack[-1][1].append(item)
            stack.append((item.text.split("\t")[0], []))
        elif word == "MENUITEM" and len(toks) >= 2 and toks[1][1]:
            stack[-1][1].append(Item(toks[1][0], texts))
        elif word == "END" and len(stack) > 1:
            levels.append(stack.pop())
    levels.extend(reversed(stack))
    name = os.path.splitext(os.path.basename(path))[0]
    return [(f"{name} {quote(title)}" if title else f"{name} (top level)", items) for title, items in levels]


def without_mnemonic(place, items):
    """Messages for the items of one place that Alt cannot reach (no single &). A text
    without any letter (the mixer's "<<" and ">>") is a sign that Tab and Space reach."""
    return [f"{place}: {item} has no mnemonic" for item in items
            if any(c.isalpha() for c in item.text.split("\t")[0]) and mnemonic(item.text) is None]


def menu_commands(path, texts):
    """Every item of a menu file, submenus and commands, separators left out. A popup
    menu's (a file named ...POPUP) own title is never shown and needs no letter."""
    items, depth = [], 0
    popup = os.path.basename(path).split(".")[0].endswith("POPUP")
    for toks, where in resource_lines(path):
        word = toks[0][0] if not toks[0][1] else ""
        if word == "POPUP" and len(toks) >= 2 and toks[1][1]:
            if not (popup and depth == 0):
                items.append(Item(toks[1][0], texts))
            depth += 1
        elif word == "MENUITEM" and len(toks) >= 2 and toks[1][1]:
            items.append(Item(toks[1][0], texts))
        elif word == "END":
            depth = max(0, depth - 1)
    return items


def dialog_buttons(path, texts):
    """The texts of the buttons of a dialog template (MNEMONIC_CLASSES), OK, Cancel and
    Help left out (OWN_KEY_BUTTONS: placeholders button.ok, button.cancel, button.help)."""
    items = []
    for widget in ElementTree.parse(path).getroot().iter("widget"):
        if widget.get("class") not in MNEMONIC_CLASSES:
            continue
        for prop in widget.findall("property"):
            value = prop.find("string")
            if prop.get("name") == "text" and value is not None and value.text:
                item = Item(value.text, texts)
                if not set(item.keys) & {"button.ok", "button.cancel", "button.help"}:
                    items.append(item)
    return items


def own_key_free(ids):
    return [number for number in ids if number not in OWN_KEY_BUTTONS]


def rich_text(text):
    return re.search(r"<[A-Za-z/!]", text) is not None


def dialog_items(path, texts):
    """The texts with a mnemonic role in a dialog template: text and title properties."""
    items = []
    for prop in ElementTree.parse(path).getroot().iter("property"):
        value = prop.find("string")
        if prop.get("name") in ("text", "title") and value is not None and value.text:
            item = Item(value.text, texts)
            if not rich_text(item.text):
                items.append(item)
    return items


def check_mnemonics(common, texts, texts_path):
    """Fails when two items of one menu level, one dialog or one button row the program
    builds share the letter Alt selects (compared as Qt does: case-insensitively), and
    when a menu item, a dialog's button or a button of a row has no letter at all (OK,
    Cancel and Help, which have keys of their own, aside)."""
    problems = []
    for name in sorted(os.listdir(os.path.join(common, "menus"))):
        path = os.path.join(common, "menus", name)
        for place, items in menu_levels(path, texts):
            problems += clashes(place, items)
        problems += without_mnemonic(f"menu {os.path.splitext(name)[0]}", menu_commands(path, texts))
    for name in sorted(os.listdir(os.path.join(common, "dialogs"))):
        dialog = os.path.splitext(name)[0]
        path = os.path.join(common, "dialogs", name)
        items = dialog_items(path, texts)
        added = CODE_ADDED_TO_DIALOG.get(dialog, [])
        items += string_items(added, texts)
        problems += clashes(f"dialog {dialog}", items)
        buttons = dialog_buttons(path, texts) + string_items(own_key_free(added), texts)
        problems += without_mnemonic(f"dialog {dialog}", buttons)
    for place, ids in CODE_ROWS.items():
        problems += clashes(place, string_items(ids, texts))
        problems += without_mnemonic(place, string_items(own_key_free(ids), texts))
    if problems:
        raise BuildError(f"{texts_path}: " + "; ".join(problems))


# Reading the program's sources for the strings it asks the pack for: every call
# pack.text(ID, capacity) (also pack_.text, app.pack().text). ID is followed to numbers:
# a literal (or several, as in a ? b : c), a constant kName = number, a name of the text
# table (text::deck::kTime in src/ui/TextIds.h, or of any namespace of constants), a
# constant array, a field of a table of structs (spec.text over kButtons[] = {{kOk,
# text::kOk, 5}, ...}) or a parameter of the function the call is in (followed to that
# function's calls in the same file). 0 in a table means "no string". A name of such a
# namespace that the namespace does not define cannot be followed.
PACK_TEXT_CALL = re.compile(r"\bpack(?:_|\(\))?\s*\.\s*text\s*\(")
CONSTANT = re.compile(r"\b(k\w+)\s*=\s*(\d+)\b")
CONSTANT_ARRAY = re.compile(r"\b(k\w+)\s*\[\s*\d*\s*\]\s*=\s*\{")
CONSTANT_NAME = re.compile(r"\b(?:\w+\s*::\s*)*k\w+")
NAMESPACE = re.compile(r"\bnamespace\s+(\w+(?:\s*::\s*\w+)*)\s*\{")


def without_comments(source):
    """The source with comments and string literals blanked; line numbers kept."""
    def blank(match):
        text = match.group(0)
        if text.startswith(("'", '"')):
            return '""'
        return re.sub(r"[^\n]", " ", text)
    return re.sub(r'//[^\n]*|/\*.*?\*/|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'', blank, source, flags=re.S)


def balanced(source, start):
    """The text from the bracket at start to its partner (exclusive of both)."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    stack = [pairs[source[start]]]
    for i in range(start + 1, len(source)):
        c = source[i]
        if c in pairs:
            stack.append(pairs[c])
        elif stack and c == stack[-1]:
            stack.pop()
            if not stack:
                return source[start + 1:i]
    return source[start + 1:]


def split_top(text):
    """text split at the commas outside any brackets."""
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return [part.strip() for part in parts]


def qualified_constants(code):
    """kName = number of one file inside named namespaces, by qualified name:
    "namespace text { namespace deck { ... kTime = 3000" gives text::deck::kTime."""
    opens = {m.end() - 1: re.sub(r"\s", "", m.group(1)) for m in NAMESPACE.finditer(code)}
    events = sorted([(m.start(), "{}".index(m.group(0)), None) for m in re.finditer(r"[{}]", code)] +
                    [(m.start(), 2, m) for m in CONSTANT.finditer(code)], key=lambda e: e[0])
    constants, stack = {}, []   # one entry per open brace: the namespace it opens, or None
    for at, kind, match in events:
        if kind == 0:
            stack.append(opens.get(at))
        elif kind == 1:
            if stack:
                stack.pop()
        else:
            scope = [name for name in stack if name]
            if scope:
                name = "::".join(scope + [match.group(1)])
                constants.setdefault(name, set()).add(int(match.group(2)))
    return constants


def member_names(body):
    """The data members of a struct body in order: "int id, text, x;" gives three, a
    pointer to a member function "std::string_view (Song::*text)() const;" one."""
    names = []
    for member in filter(None, (m.strip() for m in body.split(";"))):
        pointer = re.search(r"\(\s*(?:\w+::)?\*\s*(\w+)\s*\)", member)
        declarators = [pointer.group(0)] if pointer else split_top(member)
        for declarator in declarators:
            name = pointer or re.match(r"[^=\[]*?(\w+)\s*(?:\[|=|$)", declarator)
            if name:
                names.append(name.group(1))
    return names


class Sources:
    """The program's sources, read for the strings they ask a pack for."""

    def __init__(self, folder):
        self.files = {}
        for root, _, names in os.walk(folder):
            for name in sorted(names):
                if name.endswith((".cpp", ".h")):
                    path = os.path.join(root, name)
                    with open(path, encoding="utf-8", errors="replace") as f:
                        self.files[path] = without_comments(f.read())
        self.qualified = {}
        for code in self.files.values():
            for name, values in qualified_constants(code).items():
                self.qualified.setdefault(name, set()).update(values)
        self.namespaces = {name.split("::")[0] for name in self.qualified}
        self.local = {code: self.constants_of(code) for code in self.files.values()}
        self.constants = {}
        self.add_to_constants()
        for code in self.files.values():   # arrays last: their elements may name constants
            self.local[code].update(self.arrays_of(code))
        self.add_to_constants()

    def add_to_constants(self):
        for constants in self.local.values():
            for name, values in constants.items():
                self.constants.setdefault(name, set()).update(values)

    @staticmethod
    def constants_of(code):
        """kName = number of one file."""
        constants = {}
        for name, value in CONSTANT.findall(code):
            constants.setdefault(name, set()).add(int(value))
        return constants

    def arrays_of(self, code):
        """kName[] = {ids...} of one file whose every element can be followed."""
        arrays = {}
        for match in CONSTANT_ARRAY.finditer(code):
            body = balanced(code, match.end() - 1)
            if "{" in body:   # a table of structs, not a list of ids
                continue
            found = set()
            for element in filter(None, split_top(body)):
                numbers = {int(element)} if element.isdigit() else self.numbers(element, code, match.start(), 3)
                if numbers is None:
                    break
                found |= numbers
            else:
                arrays[match.group(1)] = found
        return arrays

    def in_table(self, name):
        """Whether `name` is qualified by a namespace of constants (text::deck::kTime)."""
        return "::" in name and name.split("::")[0] in self.namespaces

    def constant(self, name, code):
        """The numbers of one constant's name; None when it is not known. A name of a
        namespace of constants is looked up there only; any other by its last part (a class's
        constant, Deck::kFirst), this file's own first."""
        if self.in_table(name):
            return self.qualified.get(name)
        bare = name.split("::")[-1]
        return self.local[code].get(bare, self.constants.get(bare))

    def numbers(self, expression, code, at, depth):
        """The string numbers an expression names; None when it cannot be told."""
        expression = re.sub(r"\[[^\]]*\]", "", expression).strip()
        field = re.fullmatch(r"[\w:]+(?:\s*(?:\.|->)\s*\w+)+", expression)
        if field:
            name = re.split(r"\.|->", expression)[-1].strip()
            found = self.field_numbers(name, [code], depth)   # a struct of the same file first
            return found if found is not None else self.field_numbers(name, self.files.values(), depth)
        found = set(int(n) for n in re.findall(r"(?<![\w.])\d+(?![\w.])", expression))
        known = False
        for name in (re.sub(r"\s", "", n) for n in CONSTANT_NAME.findall(expression)):
            values = self.constant(name, code)
            if values is None and self.in_table(name):
                return None   # a name its table lacks
            if values is not None:
                found |= values
                known = True
        found.discard(0)
        if found or known:
            return found
        if re.fullmatch(r"[a-z]\w*", expression) and depth < 3:
            loop = re.search(r"\bfor\s*\([^;:]*\b" + expression + r"\b[^;:]*:(?!:)", code)
            if loop:   # a range-for variable: the strings of the range
                paren = code.index("(", loop.start())
                return self.range_numbers(expression, loop.group(0), balanced(code, paren)[loop.end() - paren - 1:],
                                          code, at, depth + 1)
            return self.parameter_numbers(expression, code, at, depth + 1)
        return None

    def range_numbers(self, name, declaration, range_text, code, at, depth):
        """The numbers a range-for variable takes; for one name of a structured binding
        ([id, choice]) only its part of each element ({kFlacText, RecordFormat::Flac})."""
        binding = re.search(r"\[([^\]]*)\]", declaration)
        range_text = range_text.strip()
        if not binding or not range_text.startswith("{"):
            return self.numbers(range_text, code, at, depth)
        column = [n.strip() for n in binding.group(1).split(",")].index(name)
        found = set()
        for element in split_top(range_text[1:-1]):
            opening = re.search(r"[{(]", element)
            cells = split_top(balanced(element, opening.start())) if opening else []
            numbers = self.numbers(cells[column], code, at, depth) if column < len(cells) else None
            if numbers is None:
                return None
            found |= numbers
        return found

    def field_numbers(self, field, codes, depth):
        """The numbers in column `field` of every table of a struct of `codes` that has
        that field."""
        found = None
        for code in codes:
            for struct in re.finditer(r"\bstruct\s+(\w+)\s*\{", code):
                names = member_names(balanced(code, struct.end() - 1))
                if field not in names:
                    continue
                column = names.index(field)
                table = re.compile(r"\b" + struct.group(1) + r"\s*(?:,\s*\d+\s*>)?\s*\w+\s*(?:\[[^\]]*\])?\s*=\s*\{")
                for other in self.files.values():
                    for match in table.finditer(other):
                        rows = split_top(balanced(other, match.end() - 1))
                        if len(rows) == 1 and rows[0].startswith("{"):
                            rows = split_top(rows[0][1:-1])   # std::array's double braces
                        for row in rows:
                            cells = split_top(row.strip()[1:-1]) if row.startswith("{") else []
                            if column < len(cells):
                                numbers = self.numbers(cells[column], other, match.start(), depth)
                                found = (found or set()) | (numbers or set())
        return found

    def parameter_numbers(self, name, code, at, depth):
        """The numbers passed for the int parameter `name` of the function whose body
        holds position `at`, in that function's plain calls (not obj.f(), obj->f())."""
        for definition in re.finditer(r"(\w+)\s*\(([^()]*\bint\s+" + name + r"\b[^()]*)\)\s*(?:const\s*)?\{", code):
            body_start = definition.end() - 1
            if not body_start < at < body_start + len(balanced(code, body_start)) + 1:
                continue
            params = split_top(definition.group(2))
            position = next(i for i, p in enumerate(params) if re.search(r"\b" + name + r"$", p))
            found = set()
            for call in re.finditer(r"(?<![\w.>:])" + definition.group(1) + r"\s*\(", code):
                if call.start() == definition.start(1):
                    continue
                args = split_top(balanced(code, call.end() - 1))
                if position < len(args):
                    numbers = self.numbers(args[position], code, call.start(), depth)
                    if numbers is None:
                        return None
                    found |= numbers
            return found
        return None

    def reads(self):
        """[(where, argument, numbers or None)] for every pack.text call."""
        out = []
        for path, code in sorted(self.files.items()):
            for call in PACK_TEXT_CALL.finditer(code):
                argument = split_top(balanced(code, call.end() - 1))[0]
                where = f"{path}:{code.count(chr(10), 0, call.start()) + 1}"
                out.append((where, argument, self.numbers(argument, code, call.start(), 0)))
        return out


def check_code_strings(source_folder, texts_paths):
    """Fails when the program reads a string STRING_CAPACITY or a language lacks, or when
    it reads a string in a way this check cannot follow."""
    problems = []
    packs = {path: read_texts(path) for path in texts_paths}
    reads = Sources(source_folder).reads()
    for where, argument, numbers in reads:
        if numbers is None:
            problems.append(f"{where}: cannot tell which string pack.text({argument}, ...) reads; "
                            "name it with a name of src/ui/TextIds.h, a number, a constant or a table of those")
            continue
        for number in sorted(numbers):
            if number not in STRING_CAPACITY:
                problems.append(f"{where}: reads string {number}, which STRING_CAPACITY lacks")
                continue
            for path, texts in packs.items():
                if str(number) not in texts:
                    problems.append(f"{where}: reads string {number}, which {path} lacks")
    if problems:
        raise BuildError("\n".join(problems))
    return reads


def build(common, texts_path, out, translations=None):
    texts = read_texts(texts_path)
    used = set(k for k in texts if k.isdigit())
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(out)
    with open(os.path.join(out, "strings.txt"), "w", encoding="utf-8") as f:
        f.write(string_table(texts, texts_path))
    check_mnemonics(common, texts, texts_path)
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
    if translations is not None:
        add_qt_catalogue(texts, texts_path, translations, out)
    unused = sorted(set(texts) - used)
    if unused:
        raise BuildError(f"{texts_path}: texts no template uses: {', '.join(unused)}")


def check_code(source_folder, stamp, *texts_paths):
    check_code_strings(source_folder, texts_paths)
    with open(stamp, "w", encoding="utf-8") as f:
        f.write("every string the program reads is in every pack\n")


def main():
    code = sys.argv[1:2] == ["--code"]
    if (code and len(sys.argv) < 5) or (not code and len(sys.argv) not in (4, 5)):
        sys.exit(__doc__)
    try:
        if code:
            check_code(*sys.argv[2:])
        else:
            build(*sys.argv[1:])
    except (BuildError, OSError) as error:
        sys.exit(f"mkpack: {error}")


if __name__ == "__main__":
    main()
