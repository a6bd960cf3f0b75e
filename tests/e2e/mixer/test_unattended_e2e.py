# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""Unattended playback in the real program, heard on the main sink: entries that cannot
be played are passed over without a box, the silence at the ends of songs is skipped,
and a hand move of the fader ends a fade."""

import time
import unittest

from mixtrel_e2e import DEVICES_INI, SINKS, E2ETestCase, wait_until
from sound_analysis import goertzel_power, longest_gap, read_mono, tone_sequence

TONES = (400, 800, 1600, 3200)  # Hz of song 1, 2, 3, 4
LATENCY = "150"  # a busy build machine must not starve the stream

# The mixer at the right of the decks, the playlist below it.
def layout_ini(playstart, fadetime):
    return (
        DEVICES_INI.replace("[MainWnd]\n", "[MainWnd]\nLeft=0\nTop=330\nWidth=500\nHeight=300\n")
        + "\n[Player]\nCount=2\n\n"
        "[Player 00]\nLeft=0\nTop=0\nWidth=250\nHeight=300\n\n"
        "[Player 01]\nLeft=255\nTop=0\nWidth=250\nHeight=300\n\n"
        f"[Mixer]\nVisible=8\nLeft=520\nTop=0\nPlaystart={playstart}\nFadetime={fadetime}\n\n"
        "[Playlist]\nLeft=520\nTop=210\nWidth=500\nHeight=300\n"
    )


FADE_BUTTON = (140, 84)  # in the mixer
CENTRE_BUTTON = (140, 20)


class UnattendedEndToEnd(E2ETestCase):
    def library(self, s, paths):
        s.write_library([(f"Artist {n}", f"Tone {n}", "Test", "2024", str(p)) for n, p in enumerate(paths, 1)])

    def open_playlist(self, s, program, paths):
        """Writes the playlist file and opens it (the open-playlist command, 112) through the file dialog."""
        s.path("Playlist").mkdir(exist_ok=True)
        path = s.path("Playlist", "night.mxp")
        path.write_bytes(b"".join(str(p).encode() + b"\r\n" for p in paths))
        s.key(program.main_window(), "ctrl+o")
        dialog = program.wait_window("^Open$")
        s.type_text(dialog, str(path))
        s.key(dialog, "Return")
        playlist = program.wait_window("^Playlist$")
        wait_until(lambda: not program.windows("^Open$"), 10, what="the file dialog closed")
        return playlist

    def start_with_playlist(self, s, paths):
        """The program at the test latency with the mixer and `paths` opened as a playlist."""
        program = s.start(MXL_PULSE_LATENCY_MS=LATENCY)
        mixer = program.wait_window("^Mixer")
        return program, mixer, self.open_playlist(s, program, paths)

    def watch_windows(self, program, seconds, known):
        """Titles of windows that opened while `seconds` went by (polled twice a second)."""
        opened = set()
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            for window in program.windows():
                if window not in known:
                    opened.add(window)
            time.sleep(0.5)
        return opened

    def start_playlist(self, s, program, playlist, mixer):
        _, _, _, height = s.window_geometry(playlist)
        s.click(playlist, 30, height - 15)  # "&Start": automatic playback on
        s.click(mixer, *FADE_BUTTON)         # the first entry on the idle deck

    def test_unplayable_entries_are_passed_over_without_a_box(self):
        s = self.session()
        paths = [s.make_mp3(f"music/song{n}.mp3", 8, f) for n, f in enumerate(TONES, 1)]
        self.library(s, paths)
        paths[1].unlink()                                      # deleted after the scan
        paths[3].write_bytes(bytes(paths[3].stat().st_size))   # damaged beyond decoding
        s.write_ini(layout_ini(playstart=3, fadetime=1))
        program, mixer, playlist = self.start_with_playlist(s, paths)
        known = set(program.windows())

        record = s.artifacts / "skip-main-sink.wav"
        s.artifacts.mkdir(parents=True, exist_ok=True)
        with s.record(SINKS[0], record):
            self.start_playlist(s, program, playlist, mixer)
            # Four starts 5 to 5.5 s apart (8 s songs, play start 3 s, the 500 ms check):
            # 1, 3, 1, 3. The watch leaves the fourth song 2 s past its latest start.
            opened = self.watch_windows(program, 3 * 5.5 + 3.5, known)
        s.screenshot("skip-playlist", playlist)
        self.assertEqual(program.terminate(), 0)

        self.assertEqual(opened, set(), [s.window_name(w) for w in opened if w])
        samples, rate = read_mono(record)
        self.assertEqual(tone_sequence(samples, rate, TONES)[:4], [0, 2, 0, 2])
        self.assertLessEqual(longest_gap(samples, rate), 0.05)

    def test_a_list_of_missing_songs_starts_nothing_and_opens_nothing(self):
        s = self.session()
        paths = [s.make_mp3(f"music/song{n}.mp3", 4, f) for n, f in enumerate(TONES[:2], 1)]
        self.library(s, paths)
        for path in paths:
            path.unlink()
        s.write_ini(layout_ini(playstart=3, fadetime=1))
        program, mixer, playlist = self.start_with_playlist(s, paths)
        known = set(program.windows())
        record = s.artifacts / "missing-main-sink.wav"
        s.artifacts.mkdir(parents=True, exist_ok=True)
        with s.record(SINKS[0], record):
            self.start_playlist(s, program, playlist, mixer)
            opened = self.watch_windows(program, 3, known)
        self.assertTrue(program.running())
        self.assertEqual(program.terminate(), 0)
        self.assertEqual(opened, set())
        samples, rate = read_mono(record)
        self.assertIsNone(longest_gap(samples, rate))  # no sound at all

    def test_silence_at_the_ends_of_songs_is_skipped(self):
        s = self.session()
        paths = [s.make_mp3(f"music/song{n}.mp3", 6, f, lead=3, trail=5) for n, f in enumerate(TONES[:3], 1)]
        self.library(s, paths)
        s.write_ini(layout_ini(playstart=3, fadetime=1))
        program, mixer, playlist = self.start_with_playlist(s, paths)
        record = s.artifacts / "silence-main-sink.wav"
        s.artifacts.mkdir(parents=True, exist_ok=True)
        with s.record(SINKS[0], record):
            self.start_playlist(s, program, playlist, mixer)
            # A start every 3 s of sound: 1, 2, 3, then 1 again; each change may come up to a
            # check (0.5 s) and a deck period late, so the fourth song is given a few seconds.
            time.sleep(3 * 3 + 6)
        self.assertEqual(program.terminate(), 0)
        samples, rate = read_mono(record)
        self.assertEqual(tone_sequence(samples, rate, TONES)[:4], [0, 1, 2, 0])
        self.assertLessEqual(longest_gap(samples, rate), 0.2)

    def test_centre_during_a_fade_ends_it_and_both_songs_play_on(self):
        s = self.session()
        paths = [s.make_mp3(f"music/song{n}.mp3", 30, f) for n, f in enumerate(TONES[:2], 1)]
        self.library(s, paths)
        s.write_ini(layout_ini(playstart=3, fadetime=6))
        program = s.start(MXL_PULSE_LATENCY_MS=LATENCY)
        main = program.main_window()
        mixer = program.wait_window("^Mixer")
        s.click(main, 100, 68)           # song 1
        s.key(main, "F2", "F3")          # on the left deck, playing
        s.click(main, 100, 68 + 15)      # song 2 selected
        s.click(mixer, *FADE_BUTTON)     # song 2 comes in on the right deck
        time.sleep(1.5)
        s.click(mixer, *CENTRE_BUTTON)   # the fade ends at the centre
        time.sleep(6)                    # past the time the fade would have ended
        record = s.artifacts / "centre-main-sink.wav"
        s.artifacts.mkdir(parents=True, exist_ok=True)
        with s.record(SINKS[0], record):
            time.sleep(2)
        self.assertEqual(program.terminate(), 0)
        samples, rate = read_mono(record)
        block = samples[len(samples) // 2:len(samples) // 2 + rate // 10]
        first, second = (goertzel_power(block, rate, f) for f in TONES[:2])
        self.assertGreater(min(first, second), 0.5 * max(first, second), (first, second))


if __name__ == "__main__":
    unittest.main()
