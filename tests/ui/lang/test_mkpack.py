# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""The pack build's checks: a pack whose texts give two items of one menu level, one
dialog or one button row the same Alt letter is refused with both items named, and so is
a program that reads a string a pack lacks. Each case starts from the English pack and
changes a few of its texts, or from a small source file.
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
LANG = os.path.join(HERE, "..", "..", "..", "lang")
MKPACK = os.path.join(LANG, "mkpack.py")
ENGLISH = os.path.join(LANG, "english", "texts.txt")
INCOMPLETE = os.path.join(HERE, "data", "incomplete_texts.txt")


def run_mkpack(*args):
    result = subprocess.run([sys.executable, MKPACK, *args], capture_output=True, text=True)
    return result.returncode, result.stderr


def english_with(changes):
    """The English texts with the lines of the keys in `changes` replaced."""
    lines = []
    with open(ENGLISH, encoding="utf-8") as f:
        for line in f:
            key = line.split(" ", 1)[0]
            lines.append(f'{key} "{changes[key]}"\n' if key in changes else line)
    return "".join(lines)


class MnemonicClashes(unittest.TestCase):
    def build(self, changes):
        with tempfile.TemporaryDirectory() as folder:
            texts = os.path.join(folder, "texts.txt")
            with open(texts, "w", encoding="utf-8") as f:
                f.write(english_with(changes))
            return run_mkpack(os.path.join(LANG, "common"), texts, os.path.join(folder, "pack"))

    def test_a_clash_is_refused_naming_both_items(self):
        cases = [
            # one submenu of the menu bar
            ({"cmd.106": "Print &setup..."},
             'MAINMENU "&File": "&Scan library..." (cmd.102) and "Print &setup..." (cmd.106) share the mnemonic S'),
            # upper and lower case are one key
            ({"cmd.143": "&information"},
             'MAINMENU "&Help": "&Index" (cmd.142) and "&information" (cmd.143) share the mnemonic I'),
            # the menu bar itself
            ({"menu.window": "&Files"},
             'MAINMENU (top level): "&File" (menu.file) and "&Files" (menu.window) share the mnemonic F'),
            # a popup menu; the deck's key after the tab does not count
            ({"player.324": "&Cue a song"},
             'PLAYERPOPUP "Deck": "&Cue a song" (player.324) and "&CUE" (player.323) share the mnemonic C'),
            # the texts of a dialog template
            ({"scan.702": "&Scan again"},
             'dialog SCANDLG: "&Scan" (scan.701) and "&Scan again" (scan.702) share the mnemonic S'),
            # a template's text and the button the program adds to that dialog
            ({"2600": "&Fade out recording"},
             'dialog MIXERDLG: "&Fade to next song" (mixer.807) and "&Fade out recording" (2600) share the mnemonic F'),
            # a row of buttons made wholly by the program
            ({"920": "&Show help"},
             "the playlist window's buttons: \"&Save\" (922) and \"&Show help\" (920) share the mnemonic S"),
        ]
        for changes, message in cases:
            with self.subTest(message=message):
                # Save takes S back from the start button, so only the case under test clashes.
                changes = {"922": "&Save", "3103": "S&tart", **changes}
                code, errors = self.build(changes)
                self.assertNotEqual(code, 0)
                self.assertIn(message, errors)

    def test_texts_without_a_shared_letter_pass(self):
        cases = [
            {"cmd.106": "Print set&up..."},
            {"cmd.106": "Print &&set&up..."},       # && is a plain ampersand
            {"cmd.102": "&Scan library...", "cmd.121": "&Sound devices..."},   # two menus
            {"922": "&Save", "3103": "S&tart", "scan.701": "&Scan"},  # the playlist's row and the scan dialog
        ]
        for changes in cases:
            with self.subTest(changes=changes):
                code, errors = self.build(changes)
                self.assertEqual((code, errors), (0, ""))

    def test_a_menu_item_or_button_without_a_letter_is_refused(self):
        cases = [
            ({"cmd.106": "Print &&setup..."}, 'menu MAINMENU: "Print &&setup..." (cmd.106) has no mnemonic'),
            ({"cmd.106": "Print setup &"}, 'menu MAINMENU: "Print setup &" (cmd.106) has no mnemonic'),
            ({"scan.702": "Remove missing"}, 'dialog SCANDLG: "Remove missing" (scan.702) has no mnemonic'),
            ({"2600": "Record mix"}, 'dialog MIXERDLG: "Record mix" (2600) has no mnemonic'),
            ({"3250": "Close"}, "the playlist window's buttons: \"Close\" (3250) has no mnemonic"),
            ({"3011": "CUE"}, "the deck window's buttons: \"CUE\" (3011) has no mnemonic"),
        ]
        for changes, message in cases:
            with self.subTest(message=message):
                code, errors = self.build(changes)
                self.assertNotEqual(code, 0)
                self.assertIn(message, errors)

    def test_ok_cancel_help_and_signs_need_no_letter(self):
        # OK, Cancel and Help have Enter, Escape and F1; the mixer's "<<" and ">>" are signs.
        code, errors = self.build({"918": "OK", "919": "Cancel", "920": "Help", "button.ok": "OK"})
        self.assertEqual((code, errors), (0, ""))


SOURCE_HEAD = "#include \"ui/lang/LanguagePack.h\"\n"
# The table of text ids beside the window: one name no pack has, and one name in two groups.
TEXT_IDS = """#pragma once
namespace text {
inline constexpr int kCaption = 902;
namespace deck {
inline constexpr int kTitle = 3015;
inline constexpr int kNote = 3991;  // no pack has it
}  // namespace deck
namespace record {
inline constexpr int kNote = 2601;
}  // namespace record
}  // namespace text
"""


class StringsTheCodeReads(unittest.TestCase):
    def check(self, source, texts=(ENGLISH,)):
        with tempfile.TemporaryDirectory() as folder:
            src = os.path.join(folder, "src", "windows")
            os.makedirs(src)
            os.makedirs(os.path.join(folder, "src", "ui"))
            with open(os.path.join(folder, "src", "ui", "TextIds.h"), "w", encoding="utf-8") as f:
                f.write(TEXT_IDS)
            with open(os.path.join(src, "Window.cpp"), "w", encoding="utf-8") as f:
                f.write(SOURCE_HEAD + source)
            stamp = os.path.join(folder, "stamp")
            code, errors = run_mkpack("--code", os.path.join(folder, "src"), stamp, *texts)
            self.assertEqual(os.path.exists(stamp), code == 0)
            return code, errors

    def test_a_string_no_pack_has_is_refused_where_it_is_read(self):
        cases = [
            ("literal", "QString f(const LanguagePack& pack) { return pack.text(3999, 64); }", 3999),
            ("one of two", "QString f(const LanguagePack& pack, bool a) {\n  return pack.text(a ? 922 : 3998, 64);\n}", 3998),
            ("constant", "constexpr int kNoteText = 3997;\nQString f() { return pack_.text(kNoteText, 64); }", 3997),
            ("constant array", "constexpr int kSteps[] = {922, 3996};\nQString f(int i) { return pack_.text(kSteps[i], 9); }", 3996),
            ("table of structs",
             "struct Button {\n  int id, text, x;\n};\nconstexpr Button kButtons[2] = {{1, 918, 5}, {2, 3995, 80}};\n"
             "void f() { for (const Button& spec : kButtons) make(pack_.text(spec.text, 255)); }", 3995),
            ("std::array of structs",
             "struct Column {\n  int header;\n  int width;\n};\ninline constexpr std::array<Column, 2> kColumns = {{\n"
             "    {910, 180},\n    {3994, 72},\n}};\nvoid f(int c) { pack.text(kColumns[c].header, 260); }", 3994),
            ("parameter", "void Window::report(int textId) { box(pack_.text(textId, 255)); }\n"
             "void Window::stop() { report(2601); }\nvoid Window::fail() { report(3993); }", 3993),
            ("range of a loop", "constexpr int kFlac = 2604, kOgg = 3992;\n"
             "void f() { for (const auto& [id, on] : {std::pair{kFlac, 1}, std::pair{kOgg, 2}}) add(app.pack().text(id, 9)); }", 3992),
            ("named id", "QString f() { return pack_.text(text::deck::kNote, 63); }", 3991),
            ("named ids in a table of structs",
             "struct Row {\n  int id, text;\n};\nconstexpr Row kRows[] = {{1, text::kCaption}, {2, text::deck::kNote}};\n"
             "void f() { for (const Row& row : kRows) make(pack_.text(row.text, 63)); }", 3991),
            ("named ids in an array",
             "constexpr int kSteps[] = {text::deck::kTitle, text::deck::kNote};\nQString f(int i) { return pack_.text(kSteps[i], 63); }",
             3991),
        ]
        for name, source, missing in cases:
            with self.subTest(name):
                code, errors = self.check(source)
                self.assertNotEqual(code, 0)
                self.assertRegex(errors, re.escape(os.path.join("src", "windows", "Window.cpp")) +
                                 rf":\d+: reads string {missing}, which STRING_CAPACITY lacks")
                self.assertEqual(errors.count("reads string"), 1, errors)

    def test_a_string_one_pack_lacks_is_refused_naming_the_pack(self):
        code, errors = self.check("QString f() { return pack_.text(901, 254); }", (ENGLISH, INCOMPLETE))
        self.assertNotEqual(code, 0)
        self.assertIn("Window.cpp:2: reads string 901, which " + INCOMPLETE + " lacks", errors)
        self.assertNotIn("english", errors)

    def test_a_read_the_check_cannot_follow_is_refused(self):
        cases = [
            ("QString f(const Song& s) { return pack_.text(idOf(s), 64); }", "idOf(s)"),
            # a name the table of text ids lacks, though another group has it
            ("QString f() { return pack_.text(text::kNote, 63); }", "text::kNote"),
            ("constexpr int kSteps[] = {text::deck::kTitle, text::deck::kGone};\n"
             "QString f(int i) { return pack_.text(kSteps[i], 63); }", "kSteps[i]"),
        ]
        for source, argument in cases:
            with self.subTest(argument):
                code, errors = self.check(source)
                self.assertNotEqual(code, 0)
                self.assertIn(f"Window.cpp:{source.count(chr(10)) + 2}: cannot tell which string pack.text({argument}, ...) reads",
                              errors)

    def test_strings_every_pack_has_pass(self):
        code, errors = self.check("constexpr int kCaption = 902;\nvoid f(bool a) {\n"
                                  "  box(pack_.text(kCaption, 49), pack.text(a ? 2100 : 2101, 259));\n"
                                  "  label->setText(label->text());   // not the pack\n}")
        self.assertEqual((code, errors), (0, ""))

    def test_a_named_id_is_the_number_of_its_own_group(self):
        # text::record::kNote is 2601, which every pack has; deck's kNote (3991) is not read.
        code, errors = self.check("QString f() {\n  return pack_.text(text::record::kNote, 255) + pack_.text(text::kCaption, 49);\n}")
        self.assertEqual((code, errors), (0, ""))


if __name__ == "__main__":
    unittest.main()
