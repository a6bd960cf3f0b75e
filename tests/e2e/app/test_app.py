# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""The application shell end to end: the first start's language, the single instance,
SIGKILL, SIGINT and SIGTERM, and screenshots of the main window in English and German."""

import signal
import subprocess
import unittest

from mixtrel_e2e import E2ETestCase, make_ini, wait_until

SONGS = [
    ("Aretha Franklin", "Respect", "Soul", "1967", "/music/respect.mp3"),
    ("Daft Punk", "One More Time", "House", "2000", "/music/one_more_time.mp3"),
    ("Kraftwerk", "Das Model", "Electronic", "1978", "/music/das_model.mp3"),
    ("Nina Simone", "Feeling Good", "Jazz", "1965", "/music/feeling_good.mp3"),
    ("Stromae", "Alors on danse", "Pop", "2009", "/music/alors_on_danse.mp3"),
]

MENU_BAR = (0, 0, 300, 18)  # the left of the main window's menu bar: the pack's menu names


def started(session, ini, **env):
    """The program started with `ini` and the five songs; returns (program, main window)."""
    session.write_ini(ini)
    session.write_library(SONGS)
    program = session.start(**env)
    return program, program.main_window()


class FirstStart(E2ETestCase):
    """An empty working directory: the language of the locale is on file when the first
    window (the device dialog) appears."""

    ROWS = [
        ("de_DE.UTF-8", "lger.dll"),
        ("fr_FR.UTF-8", "lfra.dll"),
        ("it_IT.UTF-8", "leng.dll"),
        ("es_ES.UTF-8", "leng.dll"),
        ("C", "leng.dll"),
    ]

    def test_language_from_locale(self):
        for locale, pack in self.ROWS:
            with self.subTest(locale=locale):
                s = self.session(locale)
                program = s.start(LANG=locale)
                first = program.wait_window()  # the first window of any kind: the device dialog
                self.assertEqual(s.ini_value("MainWnd", "Language"), pack)
                s.capture(first)
                s.screenshot("first-window", first)
                self.assertTrue(s.path("Data").is_dir())
                self.assertTrue(s.path("Playlist").is_dir())
                self.assertEqual(program.terminate(), 0, program.log())

    def test_existing_ini_without_language_loads_english(self):
        # The menu bar shows the pack's menu names; the same pack draws the same pixels.
        menus = {}
        for name, language, locale in (("without", None, "de_DE.UTF-8"), ("english", "leng.dll", "C"),
                                       ("german", "lger.dll", "C")):
            s = self.session(name)
            program, window = started(s, make_ini(language=language), LANG=locale)
            menus[name] = s.capture(window, MENU_BAR)
            s.screenshot("main")
            self.assertEqual(program.terminate(), 0, program.log())
            if language is None:
                self.assertIsNone(s.ini_value("MainWnd", "Language"))  # a start writes nothing
        self.assertEqual(menus["without"], menus["english"])
        self.assertNotEqual(menus["without"], menus["german"])


class ReadOnlyWorkingFolder(E2ETestCase):
    """A working folder and mxl.ini that cannot be written (made immutable, which holds for
    root too) but can be read: the settings are there, so this is no first start."""

    def test_a_readable_mxl_ini_is_no_first_start(self):
        s = self.session()
        s.write_ini(make_ini())
        s.write_library(SONGS)
        (s.workdir / "Playlist").mkdir(exist_ok=True)
        locked = [s.workdir / "mxl.ini", s.workdir]
        if subprocess.run(["chattr", "+i", *map(str, locked)], capture_output=True).returncode != 0:
            self.skipTest("chattr +i is not available here")
        try:
            program = s.start()
            main = program.main_window()
            s.screenshot("read-only-start", window=main)
            self.assertEqual(program.windows("^Sound devices$|^Soundkarten$"), [])
            self.assertEqual(program.terminate(), 0, program.log())
        finally:
            subprocess.run(["chattr", "-i", *map(str, locked)], check=False)


class SingleInstance(E2ETestCase):
    def test_second_start_exits_without_window(self):
        s = self.session()
        first, _ = started(s, make_ini())
        second = s.start()
        self.assertEqual(second.wait(15), 0, second.log())
        self.assertEqual(sorted(s.find_windows()), sorted(first.windows()))  # none of the second
        self.assertTrue(first.running())
        self.assertEqual(first.terminate(), 0, first.log())

    def test_new_start_after_sigkill(self):
        s = self.session()
        first, _ = started(s, make_ini())
        first.kill()
        again = s.start()
        again.main_window()
        self.assertEqual(again.terminate(), 0, again.log())

    def test_sigint_and_sigterm_quit_cleanly(self):
        for number in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=number.name):
                s = self.session(number.name)
                # A shown mixer hides rather than closes: it must not hold the program up.
                program, _ = started(s, make_ini(sections={"Mixer": {"Visible": 8}}))
                wait_until(lambda: program.windows("^Mixer$"), what="the mixer window")
                ini_before = s.ini_text()
                program.signal(number)
                self.assertEqual(program.wait(15), 0, program.log())
                self.assertEqual(s.ini_text(), ini_before)  # settings are never written at exit

    def test_sigterm_during_a_modal_dialog(self):
        s = self.session()
        s.write_ini(make_ini())  # no library: the scan dialog opens at start, modal
        program = s.start()
        program.wait_window("^Scan library$")
        program.signal(signal.SIGTERM)
        self.assertEqual(program.wait(15), 0, program.log())


class Commands(E2ETestCase):
    def test_quit_key_closes_like_the_close_box(self):
        s = self.session()
        program, window = started(s, make_ini())
        ini_before = s.ini_text()
        s.key(window, "ctrl+q", check=False)  # the exit command (107) of the English accelerator table
        self.assertEqual(program.wait(15), 0, program.log())
        self.assertEqual(s.ini_text(), ini_before)


class Screenshots(E2ETestCase):
    LAYOUT = {
        "MainWnd": {"Left": 0, "Top": 0, "Width": 760, "Height": 300},
        "Player 00": {"Left": 0, "Top": 330},
        "Player 01": {"Left": 260, "Top": 330},
    }

    def test_main_window_in_english_and_german(self):
        # The song count in the title follows the pack: " Songs" in English, " Titel" in German.
        for pack, title in (("leng.dll", "Mixtrel (Alpha 4) 5 Songs"), ("lger.dll", "Mixtrel (Alpha 4) 5 Titel")):
            with self.subTest(pack=pack):
                s = self.session(pack)
                program, window = started(s, make_ini(language=pack, sections=self.LAYOUT))
                self.assertEqual(s.window_geometry(window)[2:], (760, 300))
                self.assertEqual(s.window_name(window), title)
                s.capture(window)  # painted
                s.screenshot("screen")
                s.screenshot("main", window)
                self.assertEqual(program.terminate(), 0, program.log())


if __name__ == "__main__":
    unittest.main()
