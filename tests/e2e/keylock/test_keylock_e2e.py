# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""Key lock in the real program, heard on a null sink of a private PulseAudio server: a
dithered 1 kHz tone with a 4 Hz tremolo at +8 % and -8 % keeps its 1000 Hz, everything
else at least 50 dB below it, while the tremolo (the tempo) runs at 4.32 Hz and 3.68 Hz;
without key lock the same deck sounds at 1080 Hz (920 Hz); a two-tone stays as clean; the
kicks of a drum loop keep their attack and fall on an even grid at the new tempo. The
switch is read from and saved to the deck's "Keylock" in mxl.ini, and works from its
button and from the main window's key."""
import array
import math
import random
import re
import subprocess
import time
import wave

from mixtrel_e2e import E2ETestCase, SINKS, make_ini, wait_until

PITCH_BAR_TOP = (226, 10)   # the pitch bar's up arrow: a click gives it the focus (and -0.1 %)
KEY_LOCK = (85, 145)        # the key lock switch at the standard size
RATE = 44100


def write_wav(path, seconds, sample):
    """A stereo 16-bit WAV of sample(t) (full scale 1.0) plus dither at about -80 dBFS."""
    noise = random.Random(5)
    frames = array.array("h")
    for i in range(int(seconds * RATE)):
        v = sample(i / RATE) + (noise.random() - noise.random()) * 1e-4
        s = max(-32768, min(32767, round(v * 32767)))
        frames.extend((s, s))
    with wave.open(str(path), "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames.tobytes())


def mp3(session, name, seconds, sample):
    wav = session.root / (name + ".wav")
    write_wav(wav, seconds, sample)
    path = session.path(name + ".mp3")
    subprocess.run(["lame", "--quiet", "-b", "320", "--resample", "44.1", str(wav), str(path)], check=True)
    return path


def tremolo_tone(t):
    return 0.4 * (1 + 0.3 * math.sin(2 * math.pi * 4 * t)) * math.sin(2 * math.pi * 1000 * t)


def two_tone(t):
    return 0.3 * math.sin(2 * math.pi * 440 * t) + 0.3 * math.sin(2 * math.pi * 1000 * t)


def kicks(t):
    """A kick every 0.5 s (120 BPM): a 60 Hz thump falling to 40 Hz, its attack 1 ms."""
    k = t % 0.5
    if k > 0.25:
        return 0.0
    attack = min(1.0, k / 0.001)
    return 0.7 * attack * math.exp(-k / 0.06) * math.sin(2 * math.pi * (60 * k - 40 * k * k))


def left_channel(path, skip):
    with wave.open(str(path)) as w:
        samples = array.array("h", w.readframes(w.getnframes()))
    return [s / 32768.0 for s in samples[int(skip * RATE) * 2::2]]


def frequency(left):
    """From zero crossings, over the whole recording."""
    crossings = [i for i in range(1, len(left)) if left[i - 1] < 0 <= left[i]]
    if len(crossings) < 3:
        return 0.0
    return (len(crossings) - 1) * RATE / (crossings[-1] - crossings[0])


def sox_rms_db(path, effects):
    """RMS level (dBFS) of the left channel after sox `effects`, measured from 1.5 s on."""
    out = subprocess.run(["sox", str(path), "-n", "remix", "1", *effects, "trim", "1.5", "stats"],
                         capture_output=True, text=True, check=True).stderr
    return float(re.search(r"RMS lev dB\s+(-?[\d.]+|-inf)", out).group(1).replace("-inf", "-200"))


def rest_below_tones_db(path, tones):
    """How far everything but `tones` (and what lies within a few hertz of them: the
    tremolo) lies below the whole sound."""
    notches = []
    for hz in tones:
        notches += ["bandreject", str(hz), "60h"] * 3
    return sox_rms_db(path, []) - sox_rms_db(path, notches)


def tremolo_rate(left):
    """The rate of the amplitude modulation: the envelope (5 ms RMS) fitted with a sine
    of each rate from 3 to 5.5 Hz in 0.005 Hz steps; the best fit's rate."""
    step = int(0.005 * RATE)
    env = [math.sqrt(sum(x * x for x in left[i:i + step]) / step) for i in range(0, len(left) - step, step)]
    mean = sum(env) / len(env)
    env = [e - mean for e in env]
    best, best_rate = -1.0, 0.0
    for k in range(501):
        rate = 3.0 + k * 0.005
        w = 2 * math.pi * rate * 0.005
        s = sum(e * math.sin(w * i) for i, e in enumerate(env))
        c = sum(e * math.cos(w * i) for i, e in enumerate(env))
        if s * s + c * c > best:
            best, best_rate = s * s + c * c, rate
    return best_rate


def onsets(left, threshold=0.05):
    """(start, rise) of each kick: the first sample above the threshold after a quiet
    spell, and the time from 10 % to 90 % of the kick's peak envelope (seconds)."""
    found = []
    i = 0
    while i < len(left) - RATE // 5:
        if abs(left[i]) < threshold:
            i += 1
            continue
        window = [abs(x) for x in left[max(0, i - 441):i + 2205]]
        peak = max(window)
        ten = next(j for j, x in enumerate(window) if x >= 0.1 * peak)
        ninety = next(j for j, x in enumerate(window) if x >= 0.9 * peak)
        found.append((max(0, i - 441) + ten, (ninety - ten) / RATE))
        i += RATE // 4
    return found


class KeyLockEndToEnd(E2ETestCase):
    def deck_session(self, song, keylock):
        s = self.session()
        s.write_library([("Tester", "Song", "Test", "2024", str(song(s)))])
        s.write_ini(make_ini(sections={"Player": {"Count": "1"}, "Player 00": {"Keylock": keylock}}))
        p = s.start(MXL_PULSE_LATENCY_MS="150")
        main = p.main_window()
        deck = p.wait_window("^Player 00$")
        s.xdotool("windowactivate", "--sync", deck, check=False)
        s.xdotool("windowfocus", "--sync", deck, check=False)
        s.xdotool("type", "--delay", 30, "lp")
        return s, p, main, deck

    def set_pitch(self, s, deck, percent):
        """The pitch bar to +-20 % (End / Home), then back in pages of 1 %."""
        s.click(deck, *PITCH_BAR_TOP)
        s.xdotool("key", "End" if percent > 0 else "Home")
        for _ in range(20 - abs(percent)):
            s.xdotool("key", "Prior" if percent > 0 else "Next")

    def recording(self, s, name, check, seconds=4.0, timeout=20):
        """A recording of the main sink, repeated until `check(left)` holds (a busy machine
        takes a while to act on keys) or the time is up; the last one."""
        deadline = time.monotonic() + timeout
        while True:
            path = s.root / f"{name}.wav"
            with s.record(SINKS[0], path):
                time.sleep(seconds)
            left = left_channel(path, 0.3)
            if (len(left) > RATE and check(left)) or time.monotonic() > deadline:
                return path, left

    def test_a_tone_keeps_its_key_at_plus_and_minus_8_percent(self):
        s, p, main, deck = self.deck_session(lambda s: mp3(s, "tremolo", 60, tremolo_tone), "1")
        for percent, tempo in ((8, 4.32), (-8, 3.68)):
            self.set_pitch(s, deck, percent)
            path, left = self.recording(s, f"keylock{percent:+d}", lambda l: abs(tremolo_rate(l) - tempo) < 0.05)
            self.assertAlmostEqual(frequency(left), 1000.0, delta=1.0)
            self.assertAlmostEqual(tremolo_rate(left), tempo, delta=0.03)
            self.assertGreaterEqual(rest_below_tones_db(path, [1000]), 50.0)
        # Shift+F2 in the main window: key lock off on the left deck; the tone at -8 %.
        s.key(main, "shift+F2")
        _, left = self.recording(s, "off-8", lambda l: abs(frequency(l) - 920) < 2, seconds=2.0)
        self.assertAlmostEqual(frequency(left), 920.0, delta=1.0)
        # The deck's switch: on again, then +8 % without it for the pitched tone.
        s.click(deck, *KEY_LOCK)
        _, left = self.recording(s, "on-again", lambda l: abs(frequency(l) - 1000) < 1, seconds=2.0)
        self.assertAlmostEqual(frequency(left), 1000.0, delta=1.0)
        s.screenshot("key-lock-on", deck)
        s.click(deck, *KEY_LOCK)
        self.set_pitch(s, deck, 8)
        _, left = self.recording(s, "off+8", lambda l: abs(frequency(l) - 1080) < 2, seconds=2.0)
        self.assertAlmostEqual(frequency(left), 1080.0, delta=1.0)
        # Saved with the configuration (Ctrl+S): off now.
        s.key(main, "ctrl+s")
        wait_until(lambda: s.ini_value("Player 00", "Keylock") == "0", 10, what="Keylock saved")
        self.assertEqual(p.terminate(), 0)

    def test_a_two_tone_stays_clean_at_plus_and_minus_8_percent(self):
        s, p, _, deck = self.deck_session(lambda s: mp3(s, "two-tone", 60, two_tone), "1")
        for percent in (8, -8):
            self.set_pitch(s, deck, percent)
            path, _ = self.recording(s, f"two-tone{percent:+d}",
                                     lambda l: rest_below_tones_db(s.root / f"two-tone{percent:+d}.wav",
                                                                   [440, 1000]) >= 50.0)
            self.assertGreaterEqual(rest_below_tones_db(path, [440, 1000]), 50.0)
        self.assertEqual(p.terminate(), 0)

    def test_kicks_keep_their_attack_and_an_even_grid_at_plus_8_percent(self):
        s, p, _, deck = self.deck_session(lambda s: mp3(s, "kicks", 60, kicks), "1")
        original, _ = self.recording(s, "kicks-0", lambda l: len(onsets(l)) >= 6)
        self.set_pitch(s, deck, 8)
        beat = 0.5 / 1.08

        def even(left):
            found = onsets(left)
            gaps = [(b[0] - a[0]) / RATE for a, b in zip(found, found[1:])]
            return len(gaps) >= 6 and all(abs(g - beat) < 0.002 for g in gaps)

        _, left = self.recording(s, "kicks+8", even)
        found = onsets(left)
        gaps = [(b[0] - a[0]) / RATE for a, b in zip(found, found[1:])]
        self.assertGreaterEqual(len(gaps), 6)
        for gap in gaps:
            self.assertAlmostEqual(gap, beat, delta=0.002)
        rise0 = sorted(r for _, r in onsets(left_channel(original, 0.3)))
        rise8 = sorted(r for _, r in found)
        self.assertAlmostEqual(rise8[len(rise8) // 2], rise0[len(rise0) // 2], delta=0.002)
        self.assertEqual(p.terminate(), 0)
