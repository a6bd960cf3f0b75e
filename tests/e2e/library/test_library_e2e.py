# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""The library on disk against faults: a program killed while the tag editor is open, or
while it rebuilds the indexes at its close, and a library on a read-only file system.
Data.sdb and the index files are read here with a reader of their own (the layouts of
docs/ARCHITECTURE.md), never with the program's loader."""
import os
import shutil
import signal
import struct
import subprocess
import time
import unittest

from mixtrel_e2e import PROGRAM, E2ETestCase, Program, make_ini, wait_until

RECORD = 360
INDEXES = (  # file, entry size, text width, record field (offset, width)
    ("a.sdx", 36, 31, (0, 31)),
    ("s.sdx", 36, 31, (31, 31)),
    ("g.sdx", 16, 11, (68, 11)),
    ("y.sdx", 12, 5, (79, 5)),
)


def text(field):
    return field.split(b"\0")[0]


def order_key(t):
    """The program's text order: ASCII letters without case, other bytes as they are."""
    return bytes(b - 32 if 0x61 <= b <= 0x7A else b for b in t)


def read_records(folder):
    data = (folder / "Data.sdb").read_bytes()
    whole = (len(data) - 8) // RECORD
    return [data[8 + n * RECORD:8 + (n + 1) * RECORD] for n in range(whole)]


def record_path(record):
    return text(record[84:344])


def index_problems(folder):
    """What is wrong with the four index files against Data.sdb ([] when they agree text by
    text: one entry per record, each record number once, each text its record's field, in
    the text order)."""
    records = read_records(folder)
    problems = []
    for name, size, width, (at, field_width) in INDEXES:
        path = folder / name
        if not path.exists():
            problems.append(f"{name} missing")
            continue
        data = path.read_bytes()
        if len(data) != size * len(records):
            problems.append(f"{name}: {len(data) // size} entries for {len(records)} records")
            continue
        entries = [struct.unpack_from("<i", data, n * size)[0] for n in range(len(records))]
        texts = [text(data[n * size + 4:n * size + 4 + width]) for n in range(len(records))]
        if sorted(entries) != list(range(len(records))):
            problems.append(f"{name}: record numbers not each once")
            continue
        wrong = [n for n, (r, t) in enumerate(zip(entries, texts)) if text(records[r][at:at + field_width]) != t]
        if wrong:
            problems.append(f"{name}: {len(wrong)} texts differ from their records, first at entry {wrong[0]}")
        keys = [order_key(t) for t in texts]
        if any(a > b for a, b in zip(keys, keys[1:])):
            problems.append(f"{name}: not in text order")
    return problems


def write_song_file(path):
    """A file the tag editor can give a tag (it never decodes the audio)."""
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(b"\xff\xfb\x90\x00" * 256)


ARTIST_X, ROW0_Y = 60, 30  # inside the artist cell of the tag editor's first row
POSITION_BAR = (90, 103)  # inside a deck's position bar, right of its thumb at the start


class TagEditorKilled(E2ETestCase):
    def edit_first_artist(self, s, p, new_artist, edited_path):
        """Opens the tag editor, types new_artist over the first row's artist and commits it
        with Tab; returns when Data.sdb holds it."""
        main = p.main_window()
        s.xdotool("windowfocus", "--sync", main, check=False)
        s.xdotool("key", "ctrl+t")
        editor = p.wait_window("^Id3Editor$", 10)
        s.xdotool("mousemove", "--window", editor, ARTIST_X, ROW0_Y, "click", "1")
        s.xdotool("type", "--delay", "20", new_artist)
        s.xdotool("key", "Tab")

        def committed():
            for record in read_records(s.path("Data")):
                if record_path(record) == edited_path:
                    return text(record[0:31]) == new_artist.encode()
            return False
        wait_until(committed, 10, what="the edit in Data.sdb")
        return editor

    def library(self, s, others):
        song = s.path("music", "edited.mp3")
        write_song_file(song)
        songs = [("Aaa First", "Edited", "Rock", "1990", str(song))]
        songs += [(f"B{(n * 7919) % others:06d}", f"Song {n}", f"G{n % 13}", str(1950 + n % 70), f"/nowhere/{n:06d}.mp3")
                  for n in range(others)]
        s.write_library(songs)
        return str(song).encode()

    def next_start_agrees(self, s, new_artist):
        p = s.start()
        p.main_window()
        problems = index_problems(s.path("Data"))
        self.assertEqual(p.terminate(), 0)
        self.assertEqual(problems, [])
        artists = s.path("Data", "a.sdx").read_bytes()
        last = text(artists[-36 + 4:-1])
        self.assertEqual(last, new_artist.encode())  # the edited song sorts last now

    def test_kill_while_the_editor_is_open(self):
        s = self.session(sound=False)
        s.write_ini(make_ini())
        edited = self.library(s, 50)
        p = s.start()
        self.edit_first_artist(s, p, "Zz Top", edited)
        s.screenshot("edited")
        # From the first commit on, no index file on disk claims to index these records.
        self.assertEqual(sorted(n for n, *_ in INDEXES if s.path("Data", n).exists()), [])
        p.kill()
        self.next_start_agrees(s, "Zz Top")

    def test_kill_during_the_rebuild_at_the_close(self):
        s = self.session(sound=False)
        s.write_ini(make_ini())
        edited = self.library(s, 150000)  # a rebuild long enough to be killed in
        pristine = s.root / "pristine"
        shutil.copytree(s.path("Data"), pristine)
        def edited_then_closed():
            shutil.rmtree(s.path("Data"))
            shutil.copytree(pristine, s.path("Data"))
            p = s.start()
            self.edit_first_artist(s, p, "Zz Top", edited)
            p.signal(signal.SIGTERM)  # closes the tag editor as its close box does: the rebuild
            return p, time.monotonic()

        # A close that runs to its end tells how long the rebuild takes on this machine (until
        # the four index files are back); the kills then land at fractions of that time.
        p, closed = edited_then_closed()
        wait_until(lambda: all(s.path("Data", n).exists() for n, *_ in INDEXES), 60, 0.002, "the rebuild")
        whole = time.monotonic() - closed
        self.assertEqual(p.wait(60), 0)
        self.next_start_agrees(s, "Zz Top")
        caught = []
        for fraction in (0.0, 0.2, 0.4, 0.6, 0.8, 0.9, 0.97, 1.0):
            p, closed = edited_then_closed()
            time.sleep(max(0.0, closed + fraction * whole - time.monotonic()))
            p.kill()
            present = [n for n, *_ in INDEXES if s.path("Data", n).exists()]
            caught.append((fraction, present, p.process.returncode))
            self.next_start_agrees(s, "Zz Top")
        print(f"close {whole:.3f} s; kill at, index files present, exit code:", caught)


# Run by sh in a private mount namespace: $1 the prepared working directory, $2 an empty
# folder, $3 the program. The program sees a full disk as its working directory (a small
# tmpfs holding a copy of mxl.ini and a filler file) with a read-only bind mount of the
# prepared Data folder in it; nothing of this is seen outside the namespace.
FULL_DISK_READ_ONLY_DATA = """
set -e
mount --bind "$1" "$2"
mount -t tmpfs -o size=256k tmpfs "$1"
cp "$2/mxl.ini" "$1/"
mkdir "$1/Playlist" "$1/Data"
mount --bind "$2/Data" "$1/Data"
mount -o remount,bind,ro "$1/Data"
dd if=/dev/zero of="$1/filler" bs=4k 2>/dev/null || true
cd "$1"
exec "$3"
"""


class ReadOnlyLibrary(E2ETestCase):
    def test_read_only_library_is_shown_and_every_write_is_refused(self):
        s = self.session(sound=False)
        s.write_ini(make_ini())
        tone = s.make_mp3("tone.mp3", seconds=3)
        songs = []
        for n, artist in enumerate(("Abba", "Blur", "Cake")):  # outside the working directory
            path = s.root / "music" / f"{n}.mp3"
            path.parent.mkdir(exist_ok=True)
            shutil.copy(tone, path)
            songs.append((artist, f"Song {n}", "Pop", "1999", str(path)))
        tone.unlink()
        s.write_library(songs)
        before = {f.name: f.read_bytes() for f in s.path("Data").iterdir() if f.is_file()}
        stage = s.root / "stage"
        stage.mkdir()

        command = ["unshare", "-m", "sh", "-c", FULL_DISK_READ_ONLY_DATA, "sh", str(s.workdir), str(stage)]
        probe = subprocess.run(command + ["true"], capture_output=True)
        if probe.returncode != 0:
            self.skipTest("no private mounts here: " + probe.stderr.decode(errors="replace"))
        log_path = s.root / "mixtrel-readonly.log"
        with open(log_path, "wb") as log:
            process = subprocess.Popen(command + [str(PROGRAM)], cwd=s.workdir, env=s.env(), stdout=log,
                                       stderr=subprocess.STDOUT)
        p = Program(s, process, log_path)
        main = p.wait_window(r" Songs \(read-only\)$")
        self.assertEqual(s.window_name(main), "Mixtrel (Alpha 4) 3 Songs (read-only)")
        s.screenshot("read-only-title")

        # The scan, the tag editor and the save of mxl.ini (on the full disk) each say so at once.
        for key, what in (("ctrl+l", "scan"), ("ctrl+t", "tag editor"), ("ctrl+s", "save settings")):
            s.xdotool("windowfocus", "--sync", main, check=False)
            s.xdotool("key", key)
            box = p.wait_window("^Mixtrel$", 10)
            s.screenshot(f"message-{what.replace(' ', '-')}")
            self.assertEqual(p.windows("^(Scan library|Id3Editor)$"), [], what)
            s.xdotool("windowfocus", "--sync", box, check=False)
            s.xdotool("key", "Return")
            wait_until(lambda: not p.windows("^Mixtrel$"), 10, what=f"the {what} message to close")

        # A cue point taken on a deck (the position bar moved, then CUE) is not stored.
        deck = p.wait_window("^Player 00$", 10)
        empty = s.capture(deck)
        s.xdotool("windowfocus", "--sync", main, check=False)
        s.xdotool("key", "F2")
        wait_until(lambda: s.capture(deck) != empty, 10, what="the deck to show the song")
        s.click(deck, *POSITION_BAR)
        s.xdotool("key", "F4")
        box = p.wait_window("^Mixtrel$", 10)
        s.screenshot("message-cue-point")
        s.xdotool("windowfocus", "--sync", box, check=False)
        s.xdotool("key", "Return")
        wait_until(lambda: not p.windows("^Mixtrel$"), 10, what="the cue point message to close")
        self.assertEqual(p.terminate(), 0)
        after = {f.name: f.read_bytes() for f in s.path("Data").iterdir() if f.is_file()}
        self.assertEqual(after, before)


if __name__ == "__main__":
    unittest.main()
