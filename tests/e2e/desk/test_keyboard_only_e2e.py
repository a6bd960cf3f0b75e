# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""The program by keyboard alone (xdotool keys, no mouse event anywhere), from a first
start's layout: a song chosen in the song list, loaded and played on the left deck, CUE;
the deck's own letters and held "+"; a song name edited in the tag editor (F2, typing,
Tab, Escape); a playlist built, reordered (Ctrl+Up), thinned (Delete) and saved (Alt+V and the
file dialog); the mix recorded (Ctrl+R) while unattended playback (Alt+S in the playlist,
Alt+F in the mixer) fades in the playlist's first entry; the changed playlist closed
(Alt+C) and saved from the question it asks (Alt+V). What the main sink plays, the song's tag, the saved
playlist and the recording's files are checked."""
import time
import unittest

from mixtrel_e2e import SINKS, E2ETestCase, make_ini, wait_until

TONES = (400, 800, 1600)  # Hz of song 1, 2, 3
LATENCY = "150"
SETTLE = 0.6


def tone_powers(path, tones=TONES):
    """The power of each tone in the second half of a recording of the sink (mono mix)."""
    import array
    import math
    import wave
    with wave.open(str(path)) as w:
        rate, channels = w.getframerate(), w.getnchannels()
        samples = array.array("h", w.readframes(w.getnframes()))
    mono = samples[::channels]
    block = mono[len(mono) // 2:]
    powers = []
    for frequency in tones:
        k = 2 * math.cos(2 * math.pi * frequency / rate)
        a = b = 0.0
        for x in block:
            a, b = x + k * a - b, a
        powers.append((a * a + b * b - k * a * b) / max(1, len(block)))
    return powers


class KeyboardOnlyEndToEnd(E2ETestCase):
    def heard(self, s, name, seconds=1.0):
        """Which of the test tones the main sink plays now (indexes into TONES)."""
        time.sleep(SETTLE)
        path = s.artifacts / f"{name}.wav"
        with s.record(SINKS[0], path):
            time.sleep(seconds)
        powers = tone_powers(path)
        loudest = max(powers)
        return set() if loudest < 1000.0 else {i for i, p in enumerate(powers) if p > 0.2 * loudest}

    def assertHears(self, s, name, expected, timeout=8.0):
        deadline = time.monotonic() + timeout
        got = self.heard(s, name)
        while got != expected and time.monotonic() < deadline:
            got = self.heard(s, name)
        self.assertEqual(got, expected, name)

    def choose(self, s, main, number):
        """Song `number` current: its artist typed into the artist search box."""
        s.key(main, "ctrl+a")
        s.type_text(main, f"Artist {number}")

    def find_step(self, s, program, main):
        """The find box: Ctrl+F, two words that one song holds, the title's count, Escape."""
        everything = s.window_name(main)
        s.key(main, "ctrl+f")
        s.xdotool("type", "--delay", "20", "tone 3")  # "2" would match every year, 2024
        wait_until(lambda: s.window_name(main).endswith(f"1 of {len(TONES)} songs"), 10,
                   what="the find box to filter to one song")
        s.xdotool("key", "Escape")
        wait_until(lambda: s.window_name(main) == everything, 10, what="Escape to clear the find box")
        # Back to the artist box, before the find box in the Tab order (search boxes, find box).
        s.key(main, "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab")

    def test_everything_by_keyboard(self):
        s = self.session()
        s.artifacts.mkdir(parents=True, exist_ok=True)
        paths = [s.make_mp3(f"music/song{n}.mp3", 30, f) for n, f in enumerate(TONES, 1)]
        s.write_library([(f"Artist {n}", f"Tone {n}", "Test", "2024", str(p)) for n, p in enumerate(paths, 1)])
        s.write_ini(make_ini(sections={"Player": {"Count": "2"}, "Mixer": {"Playstart": "3", "Fadetime": "1"}},
                             places=None))
        s.path("Playlist").mkdir(exist_ok=True)
        program = s.start(MXL_PULSE_LATENCY_MS=LATENCY)
        main = program.main_window()
        left = program.wait_window("^Player 00$")

        # Load, play and CUE from the main window's keys (F2 load, F3 play, F4 CUE).
        self.choose(s, main, 1)
        s.key(main, "F2", "F3")
        self.assertHears(s, "left-playing", {0})
        s.key(main, "F4")
        self.assertHears(s, "left-cued", set())
        # The deck's own letters: p plays, c cues; "+" held bends while it is held.
        s.key(left, "p")
        self.assertHears(s, "deck-letter-play", {0})
        s.focus(left)
        s.xdotool("keydown", "plus")
        time.sleep(1.0)
        s.screenshot("bending", left)
        s.xdotool("keyup", "plus")
        s.key(left, "c")
        self.assertHears(s, "deck-letter-cue", set())

        self.find_step(s, program, main)

        # A tag edited: the tag editor (Ctrl+T), the first song's name (Home, Right), F2, a
        # new name typed, Tab stores it, Escape closes the editor.
        s.key(main, "ctrl+t")
        editor = program.wait_window("^Id3Editor$")
        s.key(editor, "Home", "Right", "F2")
        s.type_text(editor, "Keyboard Song")
        s.key(editor, "Tab", "Escape")
        wait_until(lambda: not program.windows("^Id3Editor$"), 10, what="the tag editor to close")
        edited = [p for p in paths if b"Keyboard Song" in p.read_bytes()[-128:]]
        self.assertEqual(len(edited), 1)

        # A playlist: songs 1, 2, 3 and 1 again sent to it (Ctrl+Return), the last one deleted
        # (End, Delete), song 3 moved up one place (End, Ctrl+Up), saved (Alt+V).
        s.key(main, "ctrl+p")
        playlist = program.wait_window("^Playlist$")
        for number in (1, 2, 3, 1):
            self.choose(s, main, number)
            s.key(main, "ctrl+Return")
        s.key(playlist, "End", "Delete", "End", "ctrl+Up")
        s.screenshot("playlist", playlist)
        s.key(playlist, "alt+v")
        dialog = program.wait_window("^Save")
        s.type_text(dialog, "keys")
        s.key(dialog, "Return")
        saved = s.path("Playlist", "keys.mxp")
        wait_until(saved.exists, 10, what="the saved playlist")
        order = [p for p in saved.read_bytes().split(b"\r\n") if p]
        by_name = {p.name.encode(): n for n, p in enumerate(paths, 1)}
        self.assertEqual([by_name[o.rsplit(b"/", 1)[-1]] for o in order], [1, 3, 2])

        # Record the mix (Ctrl+R) while song 2 plays on the left deck; unattended playback
        # armed from the playlist's first entry (Alt+S, its start button) and the mixer's
        # fade to the next song (F9 shows the mixer, Alt+F its fade button): the first
        # entry, song 1, comes in on the idle right deck and song 2 fades out.
        self.choose(s, main, 2)
        s.key(main, "F2", "F3", "ctrl+r")
        self.assertHears(s, "song-2-recorded", {1})
        s.key(playlist, "alt+s")
        s.key(main, "F9")
        mixer = program.wait_window("^Mixer$")
        s.key(mixer, "alt+f")
        self.assertHears(s, "unattended", {0}, timeout=12.0)
        s.screenshot("unattended")
        # A song counts in the recording's tracklist after five audible seconds.
        recordings = s.path("Recordings")
        wait_until(lambda: any(p.suffix == ".cue" for p in recordings.glob("*")), 20, what="the tracklist")
        s.key(main, "ctrl+r")
        wait_until(lambda: any(p.suffix in (".flac", ".wav") and p.stat().st_size > 10000
                               for p in recordings.glob("*")), 10, what="the recording")
        cue = next(p for p in recordings.glob("*.cue")).read_text(errors="replace")
        self.assertIn("Artist 1", cue)
        s.screenshot("end")

        # The playlist changed again (song 3 sent once more) and closed (Alt+C): the
        # question comes, Alt+V saves through the file dialog, and the window closes.
        self.choose(s, main, 3)
        s.key(main, "ctrl+Return")
        s.key(playlist, "alt+c")
        question = program.wait_window("^Mixtrel$")
        s.screenshot("close-question", question)
        s.key(question, "alt+v")
        dialog = program.wait_window("^Save")
        s.type_text(dialog, "closed")
        s.key(dialog, "Return")
        closed = s.path("Playlist", "closed.mxp")
        wait_until(closed.exists, 10, what="the playlist saved on closing")
        wait_until(lambda: not program.windows("^Playlist$"), 10, what="the playlist window to close")
        self.assertEqual(len([p for p in closed.read_bytes().split(b"\r\n") if p]), 4)
        self.assertEqual(program.terminate(), 0, program.log())


if __name__ == "__main__":
    unittest.main()
