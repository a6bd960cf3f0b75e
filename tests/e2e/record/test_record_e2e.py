# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""Record mix in the real program: two decks play tone songs, the fader moves from one to
the other, and the recording is compared with what the main sink played (its monitor);
the CUE sheet beside it names both songs at the moments they became audible. A disk that
fills ends the recording with a message while the sound goes on."""

import array
import math
import os
import re
import subprocess
import time
import unittest

from mixtrel_e2e import DEVICES_INI, SINKS, E2ETestCase, wait_until
from sound_analysis import goertzel_power, longest_gap, read_mono, rms

TONES = (440, 1000)   # Hz of song 1 (left deck) and song 2 (right deck)
SONG_SECONDS = 40
BLOCK = 441           # 10 ms at 44100 Hz

LAYOUT_INI = (
    DEVICES_INI.replace("[MainWnd]\n", "[MainWnd]\nLeft=0\nTop=330\nWidth=500\nHeight=300\n")
    + "\n[Player]\nCount=2\n\n"
    "[Player 00]\nLeft=0\nTop=0\nWidth=250\nHeight=300\n\n"
    "[Player 01]\nLeft=255\nTop=0\nWidth=250\nHeight=300\n\n"
    "[Mixer]\nVisible=8\nLeft=520\nTop=0\n"
)
CUT_LEFT = (26, 52)    # mixer buttons 804 and 806 (window coordinates)
CUT_RIGHT = (254, 52)


def decode(path, out):
    """The recording decoded by a peer tool (sox) into a 16-bit WAV file."""
    subprocess.run(["sox", "-q", str(path), "-b", "16", str(out)], check=True)
    return read_mono(out)


def first_block(samples, predicate, start=0):
    """Index of the first 10 ms block from `start` for which predicate(block) holds."""
    for b in range(start, len(samples) // BLOCK):
        if predicate(samples[b * BLOCK:(b + 1) * BLOCK]):
            return b
    return None


def sound_seconds(samples):
    """Seconds from the first to the last 10 ms block with sound."""
    blocks = [b for b in range(len(samples) // BLOCK) if loud(samples[b * BLOCK:(b + 1) * BLOCK])]
    return (blocks[-1] - blocks[0] + 1) * BLOCK / 44100 if blocks else 0.0


def loud(block):
    return rms(block) >= 300


def second_tone(block):
    """Song 2 alone: its tone far stronger than song 1's."""
    return loud(block) and goertzel_power(block, 44100, TONES[1]) > 100 * goertzel_power(block, 44100, TONES[0])


def correlation(a, b, lag, start, length):
    """Normalised correlation of a[lag + start + i] with b[start + i] over `length` samples."""
    xs = a[lag + start:lag + start + length]
    ys = b[start:start + length]
    dot = sum(x * y for x, y in zip(xs, ys))
    norm = math.sqrt(sum(x * x for x in xs) * sum(y * y for y in ys))
    return dot / norm if norm else 0.0


def align(monitor, recording, onset_block):
    """Offset (samples) of the recording inside the monitor: the onset of the first song
    lies in both; the lag whose samples around it agree best."""
    onset_m = first_block(monitor, loud)
    coarse = (onset_m - onset_block) * BLOCK
    start = max(0, onset_block * BLOCK - 2000)
    candidates = range(max(0, coarse - 2 * BLOCK), coarse + 2 * BLOCK)
    return max(candidates, key=lambda lag: correlation(monitor, recording, lag, start, 6000))


def cue_index_seconds(cue_text):
    """[(title, seconds)] of a CUE sheet's tracks."""
    tracks = []
    for block in cue_text.split("TRACK ")[1:]:
        title = re.search(r'TITLE "([^"]*)"', block).group(1)
        m, s, f = map(int, re.search(r"INDEX 01 (\d+):(\d\d):(\d\d)", block).groups())
        tracks.append((title, m * 60 + s + f / 75))
    return tracks


class RecordEndToEnd(E2ETestCase):
    def start_program(self, s):
        songs = []
        for number, frequency in enumerate(TONES, start=1):
            path = s.make_mp3(f"music/song{number}.mp3", seconds=SONG_SECONDS, frequency=frequency)
            songs.append((f"Artist {number}", f"Tone {frequency}", "Test", "2024", str(path)))
        s.write_library(songs)
        s.write_ini(LAYOUT_INI)
        program = s.start(MXL_PULSE_LATENCY_MS="150")   # a busy build machine must not starve the stream
        main = program.main_window()
        mixer = wait_until(lambda: (program.windows("^Mixer") or [None])[0], 20, what="the mixer")
        return program, main, mixer

    def play_left_then_fade_to_right(self, s, main, mixer, audible_seconds):
        """Song 1 on the left deck, song 2 silent on the right, then the fader to the right."""
        s.click(main, 100, 68)                # song 1
        s.key(main, "F2", "F3")               # load and play on the left deck
        s.click(main, 100, 68 + 15)           # song 2
        s.key(main, "F6")                     # load it on the right deck
        s.click(mixer, *CUT_LEFT)             # the right deck silent (a loaded deck takes the fader)
        s.key(main, "F7")                     # play it there, unheard
        time.sleep(audible_seconds)
        s.click(mixer, *CUT_RIGHT)            # now only song 2 is heard

    def test_recording_matches_the_main_sink_and_lists_both_songs(self):
        s = self.session()
        program, main, mixer = self.start_program(s)
        s.artifacts.mkdir(parents=True, exist_ok=True)
        monitor_path = s.artifacts / "main-sink.wav"
        with s.record(SINKS[0], monitor_path):
            time.sleep(0.5)
            s.key(main, "ctrl+r")             # Record mix on
            wait_until(lambda: list(s.path("Recordings").glob("*.flac")), 10, what="the recording file")
            time.sleep(0.5)
            self.play_left_then_fade_to_right(s, main, mixer, 9)
            time.sleep(4)
            s.screenshot("recording", mixer)
            time.sleep(6)
            s.key(main, "ctrl+r")             # Record mix off: about 20 s recorded
            time.sleep(0.5)
        self.assertEqual(program.terminate(), 0)

        [flac] = list(s.path("Recordings").glob("*.flac"))
        recording, rate = decode(flac, s.artifacts / "recording.wav")
        monitor, _ = read_mono(monitor_path)
        self.assertEqual(rate, 44100)
        self.assertGreater(len(recording), 18 * rate)

        # What became audible when, in the file itself: song 1 alone, then song 2 alone.
        onset = first_block(recording, loud)
        switch = first_block(recording, second_tone, onset)
        self.assertIsNotNone(switch)
        self.assertGreater((switch - onset) * BLOCK / rate, 7.0)

        # The same sound as the sink played: aligned, correlated, at the same level.
        lag = align(monitor, recording, onset)
        start = onset * BLOCK
        length = min(len(recording) - start, len(monitor) - lag - start) - BLOCK
        self.assertGreater(correlation(monitor, recording, lag, start, length), 0.99)
        level_file = rms(recording[start:start + length])
        level_sink = rms(monitor[lag + start:lag + start + length])
        self.assertLess(abs(20 * math.log10(level_file / level_sink)), 0.5)
        self.assertLessEqual(longest_gap(recording[start:], rate), 0.05, "the file has no gap")
        self.assertLessEqual(longest_gap(monitor[lag + start:lag + start + length], rate), 0.05)

        # The CUE sheet: both songs, each where it became audible.
        cue = flac.with_suffix(".cue").read_text(encoding="utf-8")
        (s.artifacts / "recording.cue").write_text(cue, encoding="utf-8")
        self.assertIn(f'FILE "{flac.name}" WAVE', cue)
        tracks = cue_index_seconds(cue)
        self.assertEqual([t[0] for t in tracks], ["Tone 440", "Tone 1000"])
        self.assertLess(abs(tracks[0][1] - onset * BLOCK / rate), 0.5)
        self.assertLess(abs(tracks[1][1] - switch * BLOCK / rate), 0.5)
        listing = flac.with_suffix(".txt").read_text(encoding="utf-8").splitlines()
        self.assertEqual([line[10:] for line in listing], ["Artist 1 - Tone 440", "Artist 2 - Tone 1000"])
        history = list(s.path("Playlist", "History").glob("*.m3u"))
        self.assertEqual(len(history), 1)
        self.assertEqual(history[0].read_text(encoding="utf-8").count("#EXTINF:"), 2)

    def test_full_disk_stops_the_recording_with_a_message_and_the_sound_goes_on(self):
        s = self.session()
        s.path("Recordings").mkdir()
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=512k", "tmpfs", str(s.path("Recordings"))],
                                 capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("a small tmpfs cannot be mounted here (needs root)")
        self.addCleanup(subprocess.run, ["umount", "-l", str(s.path("Recordings"))])
        program, main, mixer = self.start_program(s)
        s.artifacts.mkdir(parents=True, exist_ok=True)
        monitor_path = s.artifacts / "main-sink.wav"
        with s.record(SINKS[0], monitor_path):
            s.click(main, 100, 68)
            s.key(main, "F2", "F3")           # song 1 plays
            time.sleep(1)
            s.key(main, "ctrl+r")
            box = wait_until(lambda: (program.windows("^Mixtrel$") or [None])[0], 30, what="the message")
            s.screenshot("disk-full")
            time.sleep(2)                     # the sound goes on after the stop
        [flac] = list(s.path("Recordings").glob("*.flac"))
        subprocess.run(["flac", "-s", "-t", str(flac)], check=True)   # whole frames, final header
        recording, rate = decode(flac, s.artifacts / "recording.wav")
        self.assertGreater(len(recording), rate, "more than a second was recorded before the disk filled")
        self.assertTrue(s.window_name(box))
        self.assertEqual(program.terminate(), 0)
        monitor, _ = read_mono(monitor_path)
        self.assertLessEqual(longest_gap(monitor, rate), 0.05)

    def test_the_end_of_the_program_leaves_a_playable_file(self):
        """The recording runs, then the song starts; the program is ended meanwhile. A
        strict decoder accepts the file (FLAC frames reach it whole), and the song's sound
        in it is as long as on the sink, less at most a second."""
        for how in ("terminate", "kill"):
            with self.subTest(how):
                s = self.session(suffix=how)
                program, main, _ = self.start_program(s)
                s.artifacts.mkdir(parents=True, exist_ok=True)
                monitor_path = s.artifacts / "main-sink.wav"
                with s.record(SINKS[0], monitor_path):
                    s.key(main, "ctrl+r")
                    wait_until(lambda: list(s.path("Recordings").glob("*.flac")), 10, what="the recording file")
                    s.click(main, 100, 68)
                    s.key(main, "F2", "F3")
                    time.sleep(5)
                    if how == "terminate":
                        self.assertEqual(program.terminate(), 0)
                    else:
                        program.kill()
                    time.sleep(0.5)
                [flac] = list(s.path("Recordings").glob("*.flac"))
                tested = subprocess.run(["flac", "-s", "-t", str(flac)], capture_output=True)
                self.assertEqual(tested.returncode, 0, tested.stderr)   # whole frames only
                recording, rate = decode(flac, s.artifacts / "recording.wav")
                monitor, _ = read_mono(monitor_path)
                heard, kept = sound_seconds(monitor), sound_seconds(recording)
                self.assertGreater(heard, 3.0)
                self.assertGreater(kept, heard - 1.0, "the file plays to within a second of the end")
    def test_recording_with_every_core_busy_adds_no_gap(self):
        """One busy loop per core; the song plays 12 s without recording, then 12 s while
        recording: the sink's longest gap while recording is no longer than without (or
        than 50 ms), and the file has no gap."""
        s = self.session()
        program, main, _ = self.start_program(s)
        busy = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(os.cpu_count() or 2)]
        for process in busy:
            self.addCleanup(process.wait)
            self.addCleanup(process.kill)
        s.artifacts.mkdir(parents=True, exist_ok=True)
        s.click(main, 100, 68)
        s.key(main, "F2", "F3")
        time.sleep(1)
        gaps = {}
        for phase in ("plain", "recording"):
            if phase == "recording":
                s.key(main, "ctrl+r")
            with s.record(SINKS[0], s.artifacts / f"main-sink-{phase}.wav"):
                time.sleep(12)
            monitor, rate = read_mono(s.artifacts / f"main-sink-{phase}.wav")
            gaps[phase] = longest_gap(monitor, rate)
        s.key(main, "ctrl+r")
        for process in busy:
            process.kill()
        self.assertEqual(program.terminate(), 0)
        [flac] = list(s.path("Recordings").glob("*.flac"))
        recording, rate = decode(flac, s.artifacts / "recording.wav")
        self.assertGreater(len(recording), 10 * rate)
        self.assertLessEqual(gaps["recording"], max(gaps["plain"], 0.05), gaps)
        self.assertLessEqual(longest_gap(recording, rate), 0.05, "the file has no gap")


if __name__ == "__main__":
    unittest.main()
