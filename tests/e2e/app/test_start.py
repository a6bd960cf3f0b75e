# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""Starting as a user does: the installed program (cmake --install) started by its desktop
entry, and a start after a crash, which removes what interrupted writes left behind."""

import configparser
import hashlib
import os
import shlex
import subprocess
import unittest

from mixtrel_e2e import BUILD_DIR, E2ETestCase, Program, make_ini, wait_until

SONGS = [
    ("Aretha Franklin", "Respect", "Soul", "1967", "/music/respect.mp3"),
    ("Kraftwerk", "Das Model", "Electronic", "1978", "/music/das_model.mp3"),
    ("Stromae", "Alors on danse", "Pop", "2009", "/music/alors_on_danse.mp3"),
]
MENU_BAR = (0, 0, 300, 18)  # the left of the main window's menu bar: the pack's menu names
PACKS = ["leng.dll", "lger.dll", "lfra.dll", "lita.dll", "lesp.dll"]
HELP_FILES = ["mxl_e.hlp", "mxl_g.hlp", "mxl_f.hlp", "mxl_i.hlp", "mxl_s.hlp"]


def start_command(session, command, cwd, **env):
    """Starts `command` (not build/mixtrel) as Session.start does; ended with the session."""
    log_path = session.root / f"command-{len(session._programs)}.log"
    with open(log_path, "wb") as log:
        process = subprocess.Popen(command, cwd=cwd, env=session.env(**env), stdout=log, stderr=subprocess.STDOUT)
    program = Program(session, process, log_path)
    session._programs.append(program)
    return program


def menu_names(session, program):
    """The pixels of the main window's menu names, with the decks moved off it."""
    main = program.main_window()

    def decks_moved():  # the two decks may appear one after the other
        decks = program.windows("^Player [0-9]+$")
        away = [deck for deck in decks if session.window_geometry(deck)[:2] == (700, 500)]
        for deck in set(decks) - set(away):
            session.xdotool("windowmove", deck, 700, 500, check=False)
        return len(decks) == 2 and len(away) == 2
    wait_until(decks_moved, 10, interval=0.2, what="the decks to move")
    return session.capture(main, MENU_BAR)


def digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


class InstalledProgram(E2ETestCase):
    def test_desktop_entry_starts_the_installed_program_in_the_mixtrel_folder(self):
        s = self.session()
        prefix = s.root / "prefix"
        subprocess.run(["cmake", "--install", str(BUILD_DIR), "--prefix", str(prefix)], check=True,
                       stdout=subprocess.DEVNULL)
        share = prefix / "share"
        for path in [prefix / "bin" / "mixtrel", share / "applications" / "mixtrel.desktop",
                     share / "icons" / "hicolor" / "scalable" / "apps" / "mixtrel.svg"] + \
                [share / "mixtrel" / name for name in PACKS + HELP_FILES]:
            self.assertTrue(path.is_file(), path)

        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(share / "applications" / "mixtrel.desktop", encoding="utf-8")
        desktop = entry["Desktop Entry"]
        self.assertEqual((desktop["Type"], desktop["Icon"], desktop["Terminal"]), ("Application", "mixtrel", "false"))

        # The menu's command line, found on PATH, from an empty folder; the German locale.
        home = s.root / "Mixtrel home" / "new"
        empty = s.root / "empty"
        empty.mkdir()
        program = start_command(s, shlex.split(desktop["Exec"]), empty, LANG="de_DE.UTF-8", MIXTREL_HOME=str(home),
                                PATH=f"{prefix / 'bin'}:{os.environ.get('PATH', '/usr/bin:/bin')}")
        dialog = program.wait_window("^Soundkarten$")  # the first start's device dialog
        s.key(dialog, "Return")
        main = program.main_window()
        scan = program.wait_window("^Bibliothek durchsuchen$")  # the empty library's scan dialog
        s.key(scan, "Escape")
        wait_until(lambda: not program.windows("^Bibliothek durchsuchen$"), 10, what="the scan dialog to close")
        menus = menu_names(s, program)
        s.screenshot("installed-first-start")
        self.assertEqual(program.terminate(), 0, program.log())
        self.assertIn("Language=lger.dll", (home / "mxl.ini").read_text())
        self.assertTrue((home / "Data").is_dir())
        self.assertEqual(list(empty.iterdir()), [])

        # The same menu names as the build's German pack shows, not the English ones.
        for language, same in (("lger.dll", True), ("leng.dll", False)):
            built = self.session(language)
            built.write_ini(make_ini(language=language))
            built.write_library(SONGS)
            reference = built.start()
            self.assertEqual(menu_names(built, reference) == menus, same, language)
            self.assertEqual(reference.terminate(), 0, reference.log())


class LeftoversOfInterruptedWrites(E2ETestCase):
    LEFTOVERS = ["mxl.ini.partial-Ab12Cd", "Data/Data.sdb.new", "Data/a.sdx.new", "Data/Backup/Data.sdb.new",
                 "Playlist/party.mxp.partial-Zz9Yy8"]

    def test_next_start_removes_them_and_keeps_what_they_would_replace(self):
        s = self.session(sound=False)
        s.write_ini(make_ini())
        s.write_library(SONGS)
        (s.path("Playlist")).mkdir(exist_ok=True)
        s.path("Playlist", "party.mxp").write_bytes(b"/music/respect.mp3\r\n")
        # The user's own copies, named like the targets plus a word: never taken for leftovers.
        s.path("mxl.ini.backup").write_bytes(b"[Player]\r\nCount=2\r\n")
        s.path("Playlist", "party.mxp.before").write_bytes(b"/music/respect.mp3\r\n")
        s.path("Data", "Backup").mkdir(exist_ok=True)
        for name in self.LEFTOVERS:
            s.path(name).write_bytes(os.urandom(64) * (1 << 18 if name.endswith(".sdb.new") else 1))  # 16 MiB
        kept = [p for p in s.workdir.rglob("*") if p.is_file() and str(p.relative_to(s.workdir)) not in self.LEFTOVERS]
        before = {p: digest(p) for p in kept}

        program = s.start()
        main = program.main_window()
        self.assertTrue(s.window_name(main).endswith(" 3 Songs"), s.window_name(main))
        for name in self.LEFTOVERS:
            self.assertFalse(s.path(name).exists(), name)
        self.assertEqual({p: digest(p) for p in kept}, before)

        # A second start while this one runs (and could be writing) touches nothing.
        s.path("Data", "Data.sdb.new").write_bytes(b"being written")
        second = s.start()
        self.assertEqual(second.wait(15), 0, second.log())
        self.assertEqual(s.path("Data", "Data.sdb.new").read_bytes(), b"being written")
        self.assertEqual(program.terminate(), 0, program.log())


if __name__ == "__main__":
    unittest.main()
