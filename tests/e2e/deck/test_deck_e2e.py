# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""The decks in the real program: main output and pre-listening on two null sinks of a
private PulseAudio server, keys typed into a deck window, the pitch bar, a song that plays
to its end, and screenshots of two decks playing; a long output queue that plays the
song exactly as mpg123 decodes it; absurd deck and device counts in mxl.ini and a FIFO in
a song's place."""
import array
import math
import os
import subprocess
import time
import wave

from mixtrel_e2e import E2ETestCase, SINKS, make_ini, wait_until

# Places of the deck's controls at the standard size (client coordinates; no window
# manager, so no frame).
LED = (48, 180)
PRELISTEN_BAR_LOW = (48, 245)   # the lower part of the pre-listening bar: page down
PITCH_BAR = (226, 10)
PLAY = (168, 114, 40, 40)
CUE = (120, 114, 40, 40)


def analyse(path, skip=0.3):
    """(rms of the left channel, its frequency from zero crossings) of a recording."""
    with wave.open(str(path)) as w:
        rate, channels = w.getframerate(), w.getnchannels()
        samples = array.array("h", w.readframes(w.getnframes()))
    left = samples[int(skip * rate) * channels::channels]
    if len(left) < rate // 10:
        return 0.0, 0.0
    rms = math.sqrt(sum(s * s for s in left) / len(left))
    crossings = sum(1 for a, b in zip(left, left[1:]) if a < 0 <= b)
    return rms, crossings * rate / len(left)


class DeckEndToEnd(E2ETestCase):
    def test_decks_play_prelisten_pitch_and_end(self):
        s = self.session()
        song = s.make_mp3("a-tone.mp3", seconds=16, frequency=440)
        other = s.make_mp3("b-other.mp3", seconds=30, frequency=330)
        s.write_library([("Tester", "Tone", "Test", "2024", str(song)),
                         ("Tester", "Other", "Test", "2024", str(other))])
        # Main output on the first sink, pre-listening on the second.
        s.write_ini(make_ini(sections={**s.device_sections(1, (0, 1)), "Player": {"Count": "2"}}))
        p = s.start()
        p.main_window()
        left = p.wait_window("^Player 00$")
        right = p.wait_window("^Player 01$")

        def type_into(window, text):
            s.xdotool("windowactivate", "--sync", window, check=False)
            s.xdotool("windowfocus", "--sync", window, check=False)
            s.xdotool("type", "--delay", 30, text)

        def record(sink, name, seconds=1.5):
            path = s.root / f"{name}.wav"
            with s.record(sink, path):
                time.sleep(seconds)
            return analyse(path)

        def settled(sink, name, check, seconds=1.0, timeout=10):
            """A recording taken once the program shows the change: a busy machine can
            take a while to act on a key, so short recordings are repeated until `check`
            holds (or the time is up), and the last one is returned for the assertion."""
            deadline = time.monotonic() + timeout
            while True:
                result = record(sink, name, seconds)
                if check(result) or time.monotonic() > deadline:
                    return result

        def looks_pushed(window, rect):
            x, y, w, h = rect
            strip = s.capture(window, (x, y, 3, h))  # the left frame and a little of the face
            row = h // 2
            return strip[row * 9:row * 9 + 3] == b"\x00\x00\x00"

        # The first song of the list is the current record: "l" loads it, "p" plays it.
        type_into(left, "lp")
        wait_until(lambda: looks_pushed(left, PLAY), 10, what="the play button pushed")
        # The button shows the press before a loaded machine has the sound (and the
        # recorder) going: record until the song is heard, or the time is up.
        rms, freq = settled(SINKS[0], "main", lambda r: r[0] > 1000, seconds=1.5)
        self.assertGreater(rms, 1000, "the song sounds on the main sink")
        self.assertAlmostEqual(freq, 440, delta=440 * 0.03)
        rms_off, _ = record(SINKS[1], "prelisten-off", 0.8)
        self.assertLess(rms_off, 100, "nothing on the pre-listening sink while the LED is off")

        # The LED on: the song sounds on the second sink too, at the bar's level: ten
        # pages down the pre-listening bar are -10 dB against the main output.
        s.click(left, *LED)
        s.click(left, *PRELISTEN_BAR_LOW)  # one page down, and the bar has the focus
        for _ in range(9):
            s.xdotool("key", "Next")
        rms_main, _ = record(SINKS[0], "main-2", 1.0)
        level = 10 ** (-1000 / 2000)
        rms_head, freq_head = settled(SINKS[1], "prelisten-on",
                                      lambda r: abs(r[0] / max(rms_main, 1.0) - level) <= 0.08)
        self.assertAlmostEqual(freq_head, 440, delta=440 * 0.03)
        self.assertAlmostEqual(rms_head / rms_main, 10 ** (-1000 / 2000), delta=0.08)

        # Pitch +20 %: the pitch bar to its bottom end (End on the focused bar).
        s.click(left, *PITCH_BAR)
        s.xdotool("key", "End")
        _, freq_pitched = settled(SINKS[0], "pitched", lambda r: abs(r[1] / 440 - 1.2) <= 0.03)
        self.assertAlmostEqual(freq_pitched / 440, 1.2, delta=0.03)

        # The other deck plays the same song on the same sink: screenshot of both playing.
        type_into(right, "lp")
        wait_until(lambda: looks_pushed(right, PLAY), 10, what="the right deck playing")
        shot = s.screenshot("two-decks-playing")
        self.assertTrue(shot.exists())

        # The song plays to its end: "ended" shows the play button raised and CUE pushed.
        wait_until(lambda: looks_pushed(left, CUE) and not looks_pushed(left, PLAY), 40,
                   what="the left deck ended")
        s.screenshot("left-ended")
        self.assertEqual(p.terminate(), 0)


def wav_samples(path):
    with wave.open(str(path)) as w:
        return array.array("h", w.readframes(w.getnframes()))


def song_runs(recording, decoded, key_frames=8):
    """Where each recorded frame lies in the decoded song: consecutive (recorded frame,
    song frame) pairs of the frames whose next `key_frames` stereo frames are found in
    the song (noise: every key is unique), silence and unmatched frames left out."""
    index = {}
    for j in range(len(decoded) // 2 - key_frames):
        index.setdefault(tuple(decoded[2 * j:2 * j + 2 * key_frames]), j)
    found = []
    for i in range(len(recording) // 2 - key_frames):
        j = index.get(tuple(recording[2 * i:2 * i + 2 * key_frames]))
        if j is not None:
            found.append((i, j))
    return found


class LongQueue(E2ETestCase):
    def test_a_200ms_queue_plays_the_song_without_a_skip_or_a_repeat(self):
        """With the sound server holding 200 ms, the deck's refills still come before the
        mix reads the halves: the recording is the song as mpg123 decodes it, frame for
        frame (at pitch 0, full level and without the loudness gain the mix is exact), never
        jumping ahead or back;
        a busy machine may only add gaps (the song goes on where it paused)."""
        s = self.session()
        wav, mp3 = s.root / "noise.wav", s.path("noise.mp3")
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", str(wav),
                        "synth", "8", "whitenoise", "vol", "0.3"], check=True)
        subprocess.run(["lame", "--quiet", "-b", "192", str(wav), str(mp3)], check=True)
        decoded = s.root / "decoded.wav"
        subprocess.run(["mpg123", "-q", "-w", str(decoded), str(mp3)], check=True)
        s.write_library([("Tester", "Noise", "Test", "2024", str(mp3))])
        # Even loudness off: the song at its own level, so the mix is the decode sample for sample.
        s.write_ini(make_ini(sections={"Player": {"Count": 1}, "Mixer": {"EvenLoudness": 0}}))
        p = s.start(MXL_PULSE_LATENCY_MS="200")
        p.main_window()
        deck = p.wait_window("^Player 00$")
        s.xdotool("windowactivate", "--sync", deck, check=False)
        s.xdotool("windowfocus", "--sync", deck, check=False)
        s.xdotool("type", "--delay", 30, "l")
        time.sleep(1.0)
        recording = s.root / "played.wav"
        with s.record(SINKS[0], recording):
            time.sleep(1.5)  # parec is recording before the song starts
            s.xdotool("type", "p")
            time.sleep(4.0)
        self.assertEqual(p.terminate(), 0, p.log())
        runs = song_runs(wav_samples(recording), wav_samples(decoded))
        self.assertGreater(len(runs), 3 * 44100, "most of the recording is the song")
        self.assertLess(runs[0][1], 441, "the song is heard from its start")
        for (i0, j0), (i1, j1) in zip(runs, runs[1:]):
            self.assertGreaterEqual(j1 - j0, 0, f"the song went back at {i1 / 44100:.3f} s of the recording")
            self.assertLessEqual(j1 - j0, i1 - i0, f"the song skipped ahead at {i1 / 44100:.3f} s of the recording")


class AbsurdSettingsAndFiles(E2ETestCase):
    """mxl.ini asking for absurd numbers of decks or devices, and a FIFO in a song's place:
    the program starts with what it can offer, stays usable and answers SIGTERM."""

    DECK = "^Player [0-9][0-9]$"

    def test_huge_counts_start_with_the_clamped_number(self):
        rows = [
            ("decks", lambda s: {"Player": {"Count": 100000}}, lambda s: 32),
            ("devices", lambda s: {"Devices": {"Mode": 2, "Count": 2147483647},
                                   "Player": {"Count": 100000}}, lambda s: min(len(s.devices()), 32)),
        ]
        for name, sections, expected in rows:
            with self.subTest(name):
                s = self.session(name)
                s.write_library([("Tester", "Tone", "Test", "2024", str(s.make_mp3("a.mp3", seconds=1)))])
                s.write_ini(make_ini(sections=sections(s)))
                p = s.start()
                p.main_window()
                decks = expected(s)
                wait_until(lambda: len(p.windows(self.DECK)) >= decks, 60, what=f"{decks} decks")
                time.sleep(1.0)  # no deck beyond them comes later
                self.assertEqual(len(p.windows(self.DECK)), decks)
                s.screenshot("started")
                self.assertEqual(p.terminate(), 0, p.log())

    def test_sigterm_during_the_start_of_many_decks(self):
        s = self.session()
        s.write_library([("Tester", "Tone", "Test", "2024", str(s.make_mp3("a.mp3", seconds=1)))])
        s.write_ini(make_ini(sections={"Player": {"Count": 100000}}))
        p = s.start()
        wait_until(lambda: p.windows(self.DECK), 30, what="the first deck")
        self.assertEqual(p.terminate(), 0, p.log())

    def test_a_fifo_in_a_songs_place_gets_the_warning(self):
        s = self.session()
        fifo = s.path("pipe.mp3")
        os.mkfifo(fifo)
        s.write_library([("Tester", "Pipe", "Test", "2024", str(fifo))])
        s.write_ini(make_ini(sections={"Player": {"Count": 1}}))
        p = s.start()
        p.main_window()
        deck = p.wait_window("^Player 00$")
        s.xdotool("windowactivate", "--sync", deck, check=False)
        s.xdotool("windowfocus", "--sync", deck, check=False)
        s.xdotool("type", "--delay", 30, "l")  # load the current record
        warning = p.wait_window("^Mixtrel$", 20)
        s.screenshot("fifo-warning")
        s.key(warning, "Return")
        wait_until(lambda: not p.windows("^Mixtrel$"), 20, what="the warning closed")
        self.assertEqual(p.terminate(), 0, p.log())
