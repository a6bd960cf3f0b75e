#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""The file gallery: every file the real program writes, copied after each step of a fixed
session of user actions, to show that a change of the code left them byte for byte the
same. Not a test: record before and after the change and compare the two folders.

    file_gallery.py record --build BUILD_DIR --out OUT_DIR [--screens]
    file_gallery.py compare DIR_A DIR_B

`record` makes four tagged MP3 files (sox and lame, the same bytes on every run) in a
fixed home folder, then starts BUILD_DIR/mixtrel twice on a private display and sound
server (mixtrel_e2e.Session) and drives it with real keys and clicks:

    00-fixtures           the songs as made, before the program has run
    01-first-start        no mxl.ini: the device dialog confirmed with Return
    02-library-scan       the scan dialog: the music folder typed, selected and scanned
    03-tag-editor         the first row's artist typed over, the editor closed (its close box)
    04-cue-point          the first song on the left deck (F2), the position bar paged, CUE (F4)
    05-playlist           the playlist window (Ctrl+P) moved beside the decks, three songs
                          sent to it (Ctrl+Return), saved as party.mxp (its Save button)
    06-save-settings      File > Save settings
    07-quit               File > Exit
    08-second-start       the program again: the library loads; File > Save settings
    09-unattended         the mixer (F9), party.mxp opened (Ctrl+O), Start, the fade button:
                          the first entry plays until the play history holds it
    10-end                the program ended (SIGTERM) while the song plays

After each step, once no file has changed for SETTLE_SECONDS, everything in the program's
working directory (mxl.ini, Data/ with Backup/, Playlist/ with History/, and whatever else
it wrote there) is copied into OUT_DIR/<step>/ and the song folder into
OUT_DIR/<step>/Music/. The home folder path is the same on every run
(/tmp/mixtrel-file-gallery), so the paths inside the files are too; only one `record`
runs at a time on a machine (a second one waits for the lock).

What legitimately varies between two runs of one build is normalised by one rule only:
a play history file Playlist/History/<date>.m3u whose date is a local day the step ran on
is stored as Playlist/History/DATE.m3u (any other date keeps its name, so it shows as a
difference). File contents are never changed; file times are not compared.

`compare` prints one line per file of either folder (same / differs at byte N / differs
in mode / missing) and exits with 1 when any file differs or is missing on one side.
--screens keeps a screenshot after every step in OUT_DIR.screens/ (one is always taken
there when a step fails).
"""

import argparse
import ctypes
import fcntl
import os
import re
import shutil
import stat
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import window_gallery  # noqa: E402  (use_build: the harness pointed at a build and a fixed home)

FIXED_ROOT = Path("/tmp/mixtrel-file-gallery")
LOCK_FILE = Path("/tmp/mixtrel-file-gallery.lock")
MUSIC = FIXED_ROOT / "Music"

# file under Music, artist, title, genre, year, seconds, frequency, ID3v2 tag as well
SONGS = (
    ("Pop/abba.mp3", "ABBA", "Waterloo", "Pop", "1974", 6, 523, True),
    ("Rock/queen.mp3", "Queen", "Innuendo", "Rock", "1991", 20, 440, False),
    ("Jazz/coltrane.mp3", "John Coltrane", "Naima", "Jazz", "1960", 6, 330, False),
    ("Jazz/davis.mp3", "Miles Davis", "So What", "Jazz", "1959", 6, 660, False),
)
EDITED = "Pop/abba.mp3"          # the first row of the tag editor (artist order)
NEW_ARTIST = "Zz Top"            # its new artist: the song sorts last afterwards
CUED = "Jazz/coltrane.mp3"       # the first row of the song list after the edit
PLAYLIST_NAME = "party"
PLAYLIST_SONGS = 3

MENU_TITLE = (12, 9)             # "File" in the main window's menu bar (client coordinates)
SAVE_SETTINGS_KEY = "v"          # "Sa&ve settings" in the File menu
EXIT_KEY = "x"                   # "E&xit"
FIRST_ROW = (60, 67)             # the song list's first row in the main window
ARTIST_CELL = (60, 30)           # the tag editor's first row, artist column
POSITION_BAR = (90, 103)         # a deck's position bar, right of its thumb at the start
FADE_BUTTON = (140, 84)          # in the mixer
PLAYLIST_AT = (520, 0)           # where the playlist window is moved, beside the decks
PLAYLIST_BUTTON_Y = 15           # the playlist's buttons, this far above its bottom
PLAYLIST_START_X, PLAYLIST_SAVE_X = 30, 112

RECORD_SIZE, HEADER_SIZE = 360, 8          # Data/Data.sdb: a header, then the records
ARTIST_FIELD, PATH_FIELD, CUE_AT = (0, 31), (84, 260), 348
INDEX_FILES = ("a.sdx", "s.sdx", "g.sdx", "y.sdx")

SETTLE_SECONDS = 1.0             # no file changed for this long: the step's writes are done
TIMEOUT = 30.0
HISTORY_NAME = re.compile(r"^Playlist/History/(\d{4}-\d{2}-\d{2})\.m3u$")
STEPS = ("00-fixtures", "01-first-start", "02-library-scan", "03-tag-editor", "04-cue-point", "05-playlist",
         "06-save-settings", "07-quit", "08-second-start", "09-unattended", "10-end")


# ---- the close box: what a window manager sends when it is clicked ----------------------

class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def press_close_box(display, window):
    """Sends `window` the WM_DELETE_WINDOW message (there is no window manager to do it)."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError(f"cannot open display {display}")
    event = _XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(connection, window, 0, 0, ctypes.byref(event))
    x11.XFlush(connection)
    x11.XCloseDisplay(connection)


# ---- the files ------------------------------------------------------------------------

def make_song(path, artist, title, genre, year, seconds, frequency, id3v2):
    """A sine MP3 with an ID3v1 tag (the genre text in the comment, as the library keeps it)
    and, when asked, an ID3v2 tag too. sox without dither (-D) and with its fixed random
    seed (-R): the same bytes on every run."""
    path.parent.mkdir(parents=True, exist_ok=True)
    wav = path.with_suffix(".wav")
    subprocess.run(["sox", "-R", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", str(wav),
                    "synth", str(seconds), "sine", str(frequency), "vol", "0.5"], check=True)
    tags = ["--add-id3v2"] if id3v2 else ["--id3v1-only"]
    subprocess.run(["lame", "--quiet", "-b", "128", *tags, "--ta", artist, "--tt", title, "--tc", genre, "--ty", year,
                    str(wav), str(path)], check=True)
    wav.unlink()


def files_under(folder):
    """Relative POSIX paths of the regular files below `folder`, sorted."""
    if not folder.is_dir():
        return []
    return sorted(p.relative_to(folder).as_posix() for p in folder.rglob("*") if p.is_file() and not p.is_symlink())


def tree_state(folders):
    """What changes when a file below `folders` is written: names, sizes, times, inodes."""
    state = []
    for folder in folders:
        for name in files_under(folder):
            try:
                info = (folder / name).stat()
            except FileNotFoundError:  # a temporary file renamed or removed just now
                state.append((str(folder), name, None))
                continue
            state.append((str(folder), name, info.st_size, info.st_mtime_ns, info.st_ino))
    return state


def local_day(seconds):
    return time.strftime("%Y-%m-%d", time.localtime(seconds))


def stored_name(name, days):
    """The name a file is kept under in the gallery: a play history file of a day the step
    ran on is DATE.m3u; every other name is kept."""
    match = HISTORY_NAME.match(name)
    if match and match.group(1) in days:
        return "Playlist/History/DATE.m3u"
    return name


def records(data_folder):
    """The 360-byte records of Data/Data.sdb ([] while it is missing)."""
    try:
        data = (data_folder / "Data.sdb").read_bytes()
    except FileNotFoundError:
        return []
    whole = (len(data) - HEADER_SIZE) // RECORD_SIZE
    return [data[HEADER_SIZE + n * RECORD_SIZE:HEADER_SIZE + (n + 1) * RECORD_SIZE] for n in range(whole)]


def field(record, place):
    at, width = place
    return record[at:at + width].split(b"\0")[0]


def artist_of(record):
    return None if record is None else field(record, ARTIST_FIELD)


def cue_position(record):
    """The record's cue point in centiseconds (0 for none, and while the record is missing)."""
    return 0 if record is None else int.from_bytes(record[CUE_AT:CUE_AT + 4], "little", signed=True)


def record_of(data_folder, path):
    for record in records(data_folder):
        if field(record, PATH_FIELD) == str(path).encode():
            return record
    return None


# ---- record ---------------------------------------------------------------------------

class Recorder:
    """One session of two program runs; copies the files after each step."""

    def __init__(self, harness, session, out, screens):
        self.e2e, self.s, self.out, self.screens = harness, session, Path(out), screens
        self.program = None
        self.ending = False  # the program is being ended: its exit is no failure
        self.step_started = time.time()

    # -- waiting and copying
    def wait(self, predicate, what, timeout=TIMEOUT):
        def check():
            if self.program is not None and not self.program.running() and not self.ending:
                raise RuntimeError(f"mixtrel ended early (exit {self.program.process.returncode}):\n"
                                   f"{self.program.log()}")
            return predicate()
        return self.e2e.wait_until(check, timeout, interval=0.1, what=what)

    def settle(self):
        """Once no file of the home or the music folder has changed for SETTLE_SECONDS,
        returns their state."""
        last, since = tree_state(self.folders()), time.monotonic()
        deadline = since + TIMEOUT
        while time.monotonic() - since < SETTLE_SECONDS:
            if time.monotonic() > deadline:
                raise TimeoutError("the files never stopped changing")
            time.sleep(0.1)
            now = tree_state(self.folders())
            if now != last:
                last, since = now, time.monotonic()
        return last

    def folders(self):
        return (self.s.workdir, MUSIC)

    def keep(self, step):
        """Copies the files, once they have settled, into OUT/<step>/ and starts the next
        step. A copy during which a file changed is taken again."""
        days = {local_day(self.step_started), local_day(time.time())}
        target = self.out / step
        while True:
            settled = self.settle()
            shutil.rmtree(target, ignore_errors=True)
            try:
                for source, prefix in ((self.s.workdir, ""), (MUSIC, "Music/")):
                    for name in files_under(source):
                        destination = target / (prefix + stored_name(name, days))
                        destination.parent.mkdir(parents=True, exist_ok=True)
                        shutil.copy2(source / name, destination)
            except FileNotFoundError:
                continue
            if tree_state(self.folders()) == settled:
                break
        print(f"{step}: {len(files_under(target))} files", flush=True)
        if self.screens:
            self.s.screenshot(step)
        self.step_started = time.time()

    # -- input
    def menu_key(self, main, key):
        """Opens the main window's File menu and picks the entry with `key` underlined."""
        self.s.click(main, *MENU_TITLE)
        # The popup is the program's one untitled window ("" matches those too).
        self.wait(lambda: set(self.program.windows("")) - set(self.program.windows()), "the File menu")
        self.s.xdotool("key", key)

    def new_ini_written(self, before):
        try:
            return self.s.path("mxl.ini").stat().st_ino != before
        except FileNotFoundError:
            return False

    def save_settings(self, main):
        before = self.s.path("mxl.ini").stat().st_ino
        self.menu_key(main, SAVE_SETTINGS_KEY)
        self.wait(lambda: self.new_ini_written(before), "mxl.ini written by Save settings")

    # -- the session
    def run(self):
        for file, artist, title, genre, year, seconds, frequency, id3v2 in SONGS:
            make_song(MUSIC / file, artist, title, genre, year, seconds, frequency, id3v2)
        self.keep("00-fixtures")
        self.first_run()
        self.second_run()

    def first_run(self):
        s = self.s
        data = s.path("Data")
        p = self.program = s.start()
        dialog = p.wait_window("^Sound devices$")
        s.key(dialog, "Return")
        main = p.main_window()
        scan = p.wait_window("^Scan library$")
        self.keep("01-first-start")

        s.focus(scan)
        s.xdotool("type", "--delay", 30, str(MUSIC))
        s.xdotool("key", "space")
        s.xdotool("key", "Return")
        self.wait(lambda: not p.windows("^Scan library$"), "the scan to end", 60)
        self.wait(lambda: s.window_name(main).endswith(f" {len(SONGS)} Songs"), "the title to count the songs")
        self.wait(lambda: all((data / name).exists() for name in INDEX_FILES), "the index files")
        self.keep("02-library-scan")

        s.key(main, "ctrl+t")
        editor = p.wait_window("^Id3Editor$")
        s.click(editor, *ARTIST_CELL)
        s.xdotool("type", "--delay", 20, NEW_ARTIST)
        s.xdotool("key", "Tab")
        edited = MUSIC / EDITED
        self.wait(lambda: artist_of(record_of(data, edited)) == NEW_ARTIST.encode(), "the new artist in Data.sdb")
        press_close_box(s.display, editor)
        self.wait(lambda: editor not in p.windows(""), "the tag editor to close")
        self.wait(lambda: all((data / name).exists() for name in INDEX_FILES), "the index files rebuilt")
        self.keep("03-tag-editor")

        deck = p.wait_window("^Player 00$")
        empty = s.capture(deck)
        s.click(main, *FIRST_ROW)
        s.key(main, "F2")
        self.wait(lambda: s.capture(deck) != empty, "the left deck to show the song")
        s.click(deck, *POSITION_BAR)
        s.xdotool("key", "F4")
        self.wait(lambda: cue_position(record_of(data, MUSIC / CUED)), "the cue point in Data.sdb")
        self.keep("04-cue-point")

        s.key(main, "ctrl+p")
        playlist = p.wait_window("^Playlist$")
        s.xdotool("windowmove", "--sync", playlist, *PLAYLIST_AT, check=False)  # dragged beside the decks
        self.wait(lambda: s.window_geometry(playlist)[:2] == PLAYLIST_AT, "the playlist window moved")
        s.click(main, *FIRST_ROW)
        s.key(main, "Down", "Down", "ctrl+Return", "Down", "ctrl+Return", "Home", "ctrl+Return")
        height = s.window_geometry(playlist)[3]
        s.click(playlist, PLAYLIST_SAVE_X, height - PLAYLIST_BUTTON_Y)
        save = p.wait_window("^Save")
        s.type_text(save, PLAYLIST_NAME)
        s.key(save, "Return")
        saved = s.path("Playlist", f"{PLAYLIST_NAME}.mxp")
        self.wait(lambda: saved.exists() and saved.read_bytes().count(b"\n") == PLAYLIST_SONGS,
                  f"{saved.name} with {PLAYLIST_SONGS} songs")
        self.keep("05-playlist")

        self.save_settings(main)
        self.keep("06-save-settings")

        self.ending = True
        self.menu_key(main, EXIT_KEY)
        code = p.wait(TIMEOUT)
        self.ending = False
        if code != 0:
            raise RuntimeError(f"mixtrel ended with {code}:\n{p.log()}")
        self.keep("07-quit")

    def second_run(self):
        s = self.s
        p = self.program = s.start()
        main = p.main_window()
        self.wait(lambda: s.window_name(main).endswith(f" {len(SONGS)} Songs"), "the library loaded")
        p.wait_window("^Player 00$")
        p.wait_window("^Player 01$")
        self.save_settings(main)
        self.keep("08-second-start")

        s.key(main, "F9")
        mixer = p.wait_window("^Mixer")
        s.key(main, "ctrl+o")
        dialog = p.wait_window("^Open$")
        s.type_text(dialog, str(s.path("Playlist", f"{PLAYLIST_NAME}.mxp")))
        s.key(dialog, "Return")
        playlist = p.wait_window("^Playlist$")
        self.wait(lambda: not p.windows("^Open$"), "the file dialog to close")
        height = s.window_geometry(playlist)[3]
        s.click(playlist, PLAYLIST_START_X, height - PLAYLIST_BUTTON_Y)  # automatic playback on
        s.click(mixer, *FADE_BUTTON)                                     # the first entry comes in
        history = s.path("Playlist", "History")
        self.wait(lambda: any(history.glob("*.m3u")), "the song in the play history")
        self.keep("09-unattended")

        self.ending = True
        code = p.terminate(TIMEOUT)
        if code != 0:
            raise RuntimeError(f"mixtrel ended with {code}:\n{p.log()}")
        self.keep("10-end")


def record(build, out, screens):
    out = Path(out).resolve()
    screen_folder = out.with_name(out.name + ".screens")
    os.environ["MIXTREL_E2E_ARTIFACTS"] = str(screen_folder)  # read by the harness at its import
    harness = window_gallery.use_build(build, FIXED_ROOT)
    out.mkdir(parents=True, exist_ok=True)
    for step in STEPS:
        shutil.rmtree(out / step, ignore_errors=True)
    shutil.rmtree(screen_folder, ignore_errors=True)
    started = time.monotonic()
    with open(LOCK_FILE, "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)  # the home folder path is shared by every record
        with harness.Session("file-gallery") as session:
            recorder = Recorder(harness, session, out, screens)
            try:
                recorder.run()
            except BaseException:
                session.screenshot("failure")
                if recorder.program is not None:
                    print(recorder.program.log(), file=sys.stderr)
                print(f"screenshot: {session.artifacts / 'failure.png'}", file=sys.stderr)
                raise
    print(f"{len(STEPS)} steps in {out} ({time.monotonic() - started:.0f} s)")
    return 0


# ---- compare --------------------------------------------------------------------------

def difference(a, b):
    """None when the two files hold the same bytes and mode, else what differs."""
    data_a, data_b = a.read_bytes(), b.read_bytes()
    if data_a != data_b:
        at = next((n for n, (x, y) in enumerate(zip(data_a, data_b)) if x != y), min(len(data_a), len(data_b)))
        sizes = f" (sizes {len(data_a)} and {len(data_b)})" if len(data_a) != len(data_b) else ""
        return f"differs at byte {at}{sizes}"
    mode_a, mode_b = stat.S_IMODE(a.stat().st_mode), stat.S_IMODE(b.stat().st_mode)
    if mode_a != mode_b:
        return f"differs in mode: {mode_a:o} and {mode_b:o}"
    return None


def compare(dir_a, dir_b):
    dir_a, dir_b = Path(dir_a), Path(dir_b)
    for folder in (dir_a, dir_b):
        if not folder.is_dir():
            print(f"{folder}: no such folder")
            return 1
    names = sorted(set(files_under(dir_a)) | set(files_under(dir_b)))
    failed = 0
    for name in names:
        a, b = dir_a / name, dir_b / name
        if not (a.exists() and b.exists()):
            print(f"{name}: missing in {dir_b if a.exists() else dir_a}")
            failed += 1
            continue
        what = difference(a, b)
        print(f"{name}: {what or 'same'}")
        failed += what is not None
    if not names:
        print("no files in either folder")
        return 1
    print(f"{len(names)} files, {failed} differ or are missing")
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    rec = commands.add_parser("record", help="run the session and copy the files after each step")
    rec.add_argument("--build", required=True, help="the build folder (its mixtrel and packs)")
    rec.add_argument("--out", required=True, help="the folder for the step folders (old step folders are removed)")
    rec.add_argument("--screens", action="store_true", help="a screenshot after every step in OUT.screens/")
    diff = commands.add_parser("compare", help="compare two recordings byte for byte")
    diff.add_argument("dir_a")
    diff.add_argument("dir_b")
    args = parser.parse_args()
    if args.command == "compare":
        return compare(args.dir_a, args.dir_b)
    return record(args.build, args.out, args.screens)


if __name__ == "__main__":
    sys.exit(main())
