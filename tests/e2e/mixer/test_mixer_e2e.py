# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""The mixer and the playlist in the real program: automatic playback of a playlist with
cross-fades, heard on the main sink, and the selected song started on the idle deck."""

import re
import time
import unittest

from mixtrel_e2e import DEVICES_INI, SINKS, E2ETestCase, wait_until
from sound_analysis import longest_gap, read_mono, tone_sequence

TONES = (400, 800, 1600)  # Hz of song 1, 2, 3
SONG_SECONDS = 12

# Every window in its own place, so one screenshot shows them all.
LAYOUT_INI = (
    DEVICES_INI.replace("[MainWnd]\n", "[MainWnd]\nLeft=0\nTop=330\nWidth=500\nHeight=300\n")
    + "\n[Player]\nCount=2\n\n"
    "[Player 00]\nLeft=0\nTop=0\nWidth=250\nHeight=300\n\n"
    "[Player 01]\nLeft=255\nTop=0\nWidth=250\nHeight=300\n\n"
    "[Mixer]\nVisible=8\nLeft=520\nTop=0\nPlaystart=3\nFadetime=1\n\n"
    "[Playlist]\nLeft=520\nTop=210\nWidth=500\nHeight=300\n"
)


class MixerEndToEnd(E2ETestCase):
    def songs(self, s):
        """Three tone songs; artist order is path order."""
        songs = []
        for number, frequency in enumerate(TONES, start=1):
            path = s.make_mp3(f"music/song{number}.mp3", seconds=SONG_SECONDS, frequency=frequency)
            songs.append((f"Artist {number}", f"Tone {frequency}", "Test", "2024", str(path)))
        s.write_library(songs)
        return [song[4] for song in songs]

    def window(self, s, program, name):
        """The first visible window of the program whose title matches `name`."""
        def title(window):
            try:
                return s.window_name(window)
            except RuntimeError:  # the window went away meanwhile
                return ""

        def found():
            ids = [w for w in program.windows() if re.search(name, title(w))]
            return ids[0] if ids else None
        return wait_until(found, 20, what=f"a window titled {name!r}")

    def test_automatic_playback_cross_fades_through_the_playlist(self):
        s = self.session()
        paths = self.songs(s)
        s.write_ini(LAYOUT_INI)
        s.path("Playlist").mkdir(exist_ok=True)
        s.path("Playlist", "evening.mxp").write_bytes(b"".join(p.encode() + b"\r\n" for p in paths))
        program = s.start(MXL_PULSE_LATENCY_MS="150")  # a busy build machine must not starve the stream
        main = program.main_window()
        mixer = self.window(s, program, "^Mixer")

        # Open the playlist file (the open-playlist command, 112) through the file dialog.
        s.key(main, "ctrl+o")
        dialog = self.window(s, program, "^Open$")
        s.type_text(dialog, str(s.path("Playlist", "evening.mxp")))
        s.key(dialog, "Return")
        playlist = self.window(s, program, "^Playlist$")
        x, y, width, height = s.window_geometry(playlist)
        self.assertEqual((x, y, width, height), (520, 210, 500, 300))

        record = s.artifacts / "main-sink.wav"
        s.artifacts.mkdir(parents=True, exist_ok=True)
        with s.record(SINKS[0], record):
            s.click(playlist, 30, height - 15)       # "&Start"
            s.click(mixer, 140, 84)                  # the fade button: song 1 on the idle deck
            time.sleep(SONG_SECONDS - 3 + 0.7)      # into the first cross-fade
            s.screenshot("cross-fade")
            # Songs 2 and 3, then song 1 again; the margin covers a load that analyses its
            # song first on a machine whose every core is busy.
            time.sleep(2 * (SONG_SECONDS - 3) + 5.5)
        self.assertEqual(program.terminate(), 0)

        samples, rate = read_mono(record)
        self.assertEqual(tone_sequence(samples, rate, TONES)[:4], [0, 1, 2, 0])
        self.assertLessEqual(longest_gap(samples, rate), 0.05)

    def test_without_playlist_the_selected_song_starts_on_the_idle_deck(self):
        s = self.session()
        self.songs(s)
        s.write_ini(LAYOUT_INI)
        program = s.start()
        main = program.main_window()
        mixer = self.window(s, program, "^Mixer")
        s.click(main, 100, 68)          # the first row: song 1
        s.key(main, "F2", "F3")         # load it into the left deck and play it
        s.click(main, 100, 68 + 15)     # select song 2 meanwhile
        s.click(mixer, 190, 117)        # automatic playback on
        record = s.artifacts / "main-sink.wav"
        s.artifacts.mkdir(parents=True, exist_ok=True)
        with s.record(SINKS[0], record):
            time.sleep(SONG_SECONDS + 1)  # song 1 nears its end: the right deck starts song 2
        self.assertEqual(program.terminate(), 0)
        samples, rate = read_mono(record)
        self.assertEqual(tone_sequence(samples, rate, TONES), [0, 1])


if __name__ == "__main__":
    unittest.main()
