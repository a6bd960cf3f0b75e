# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""The mixer and the playlist by keyboard alone (xdotool keys, no mouse), in the real
program: two songs on the decks, the fader moved, cuts held with Space to the left and the
right, the playlist filled and its next entry marked, an entry moved, automatic playback
switched on and the next song faded in, the playlist saved. What the main sink plays and
what the saved playlist holds are checked."""

import time
import unittest

import test_unattended_e2e as unattended  # as a module: its tests stay its own
from mixtrel_e2e import SINKS, E2ETestCase, wait_until
from sound_analysis import goertzel_power, read_mono

TONES = (400, 800, 1600)  # Hz of song 1, 2, 3
LATENCY = "150"  # a busy build machine must not starve the stream
SETTLE = 0.6     # seconds for a key's effect to reach the sink before a recording

LAYOUT_INI = unattended.layout_ini(playstart=3, fadetime=1)  # the windows side by side


class KeyboardWalkEndToEnd(E2ETestCase):
    def powers(self, s, name, seconds=1.0):
        """The power of each test tone on the main sink over the next `seconds`."""
        time.sleep(SETTLE)
        path = s.artifacts / f"{name}.wav"
        with s.record(SINKS[0], path):
            time.sleep(seconds)
        samples, rate = read_mono(path)
        block = samples[len(samples) // 4:]  # the recording's start may hold older sound
        return [goertzel_power(block, rate, f) for f in TONES]

    def choose(self, s, main, number):
        """Makes song `number` the chosen one by typing its artist into the artist search box
        (the main window's focus at start)."""
        s.key(main, "ctrl+a")
        s.type_text(main, f"Artist {number}")

    @staticmethod
    def only(powers, heard):
        """Whether only the tones of `heard` sound: each of them clearly, the others not at all."""
        loudest = max(powers)
        return loudest > 1000.0 and all(
            (power > 0.2 * loudest) if tone in heard else (power < 0.01 * loudest)
            for tone, power in enumerate(powers))

    def assertHeard(self, s, name, heard, message, timeout=6.0):
        """Only the tones of `heard` sound on the main sink. Records again until they do or
        `timeout` has passed: on a loaded machine a key's effect can reach the sink late."""
        deadline = time.monotonic() + timeout
        powers = self.powers(s, name)
        while not self.only(powers, heard) and time.monotonic() < deadline:
            powers = self.powers(s, name)
        self.assertTrue(self.only(powers, heard), (message, [TONES[t] for t in sorted(heard)], powers))

    def test_mixer_and_playlist_by_keyboard(self):
        s = self.session()
        lengths = (40, 40, 20)
        paths = [s.make_mp3(f"music/song{n}.mp3", seconds, f)
                 for n, (seconds, f) in enumerate(zip(lengths, TONES), 1)]
        s.write_library([(f"Artist {n}", f"Tone {n}", "Test", "2024", str(p)) for n, p in enumerate(paths, 1)])
        s.write_ini(LAYOUT_INI)
        s.path("Playlist").mkdir(exist_ok=True)
        s.artifacts.mkdir(parents=True, exist_ok=True)
        program = s.start(MXL_PULSE_LATENCY_MS=LATENCY)
        main = program.main_window()
        mixer = program.wait_window("^Mixer")

        # Song 1 on the left deck, song 2 on the right one, both playing.
        self.choose(s, main, 1)
        s.key(main, "F2", "F3")
        self.choose(s, main, 2)
        s.key(main, "F6", "F7")
        self.assertHeard(s, "both", {0, 1}, "both decks at the centre")

        # The fader by its keys: End to the far right (the left deck silent), Home to the far left.
        s.key(mixer, "Tab", "Tab", "Tab", "Tab", "End")
        s.screenshot("fader-right", mixer)
        self.assertHeard(s, "fader-right", {1}, "fader at the far right")
        s.key(mixer, "Home")
        self.assertHeard(s, "fader-left", {0}, "fader at the far left")

        # The cut buttons held with Space: each cuts while it is held and centres when let go.
        s.key(mixer, "Tab")  # the cut-right button
        s.xdotool("keydown", "space")
        self.assertHeard(s, "cut-right", {1}, "Space held on >>")
        s.xdotool("keyup", "space")
        self.assertHeard(s, "cut-right-let-go", {0, 1}, "Space let go on >>")
        s.key(mixer, "shift+Tab", "shift+Tab")  # the cut-left button
        s.xdotool("keydown", "space")
        self.assertHeard(s, "cut-left", {0}, "Space held on <<")
        s.xdotool("keyup", "space")
        self.assertHeard(s, "cut-left-let-go", {0, 1}, "Space let go on <<")

        # The playlist (Ctrl+P) gets songs 1, 2 and 3 (Ctrl+Return in the song list).
        s.key(main, "ctrl+p")
        playlist = program.wait_window("^Playlist$")
        for number in (1, 2, 3):
            self.choose(s, main, number)
            s.key(main, "ctrl+Return")
        # Song 3 marked as the next entry (Enter), then moved up one place (Ctrl+Up).
        s.key(playlist, "End", "Return", "ctrl+Up")
        s.screenshot("playlist-marked", playlist)

        # The right deck to its cue point, automatic playback on (the mixer's box) and the
        # fade button: the marked song 3 comes in on the right deck, song 1 fades out.
        s.key(main, "F8")
        s.key(mixer, *["Tab"] * 7, "space")  # from << by the fader, >>, the fade button, the
        # silence box, the play-start edit and its arrows to the automatic box
        s.key(mixer, *["shift+Tab"] * 4, "space")  # back to the fade button
        time.sleep(1.5)  # the one-second fade
        s.screenshot("faded", mixer)
        self.assertHeard(s, "faded-in", {2}, "the marked song after the fade")

        # Save (Tab to the save button, Space), a name typed into the file dialog.
        s.key(playlist, "Tab", "Tab", "space")
        dialog = program.wait_window("^Save")
        s.type_text(dialog, "walk")
        s.key(dialog, "Return")
        saved = s.path("Playlist", "walk.mxp")
        wait_until(saved.exists, 10, what="the saved playlist")
        self.assertEqual(program.terminate(), 0)
        expected = b"".join(str(paths[i]).encode() + b"\r\n" for i in (0, 2, 1))
        self.assertEqual(saved.read_bytes(), expected)


if __name__ == "__main__":
    unittest.main()
