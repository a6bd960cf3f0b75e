# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2027 Mixtrel developers

"""Beat sync on a real sound server, recorded from its sink: a click track of 120 BPM on the
left channel leads, one of 126 BPM on the right follows (SyncLink over two deck engines,
tool mixtrel_sync_probe). In the recording, once the link has settled (after its fifth
second), every right click falls within 2 ms of a left click, to the end (60 s; set
MIXTREL_SYNC_SECONDS=600 for the ten minutes of docs/PERFORMANCE.md). Every offset goes to
offsets.txt among the artifacts."""

import array
import math
import os
import subprocess
import unittest
import wave
from pathlib import Path

from mixtrel_e2e import E2ETestCase, SINKS

BUILD = Path(os.environ.get("MIXTREL_BUILD_DIR", "build"))
SECONDS = int(os.environ.get("MIXTREL_SYNC_SECONDS", "60"))
RATE = 44100


def click_track(path, bpm, seconds, channel):
    """A WAV of 2 kHz clicks (3 ms, falling) on one channel, the first at 0.5 s."""
    frames = int(seconds * RATE)
    data = array.array("h", bytes(4 * frames))
    period = 60.0 / bpm
    t = 0.5
    while t < seconds - 0.1:
        start = int(round(t * RATE))
        for i in range(int(0.003 * RATE)):
            value = int(20000 * math.sin(2 * math.pi * 2000 * i / RATE) * (1 - i / (0.003 * RATE)))
            data[2 * (start + i) + channel] = value
        t += period
    with wave.open(str(path), "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(data.tobytes())


def onsets(samples, channel, threshold=4000):
    """Where each click starts in one channel of interleaved samples (seconds)."""
    found, last = [], -RATE
    for i in range(channel, len(samples), 2):
        frame = i // 2
        if abs(samples[i]) >= threshold and frame - last > RATE // 20:
            found.append(frame / RATE)
            last = frame
        elif abs(samples[i]) >= threshold:
            last = frame
    return found


class SyncOnTheSink(E2ETestCase):
    def test_synced_beats_coincide_within_2_ms(self):
        s = self.session()
        tracks = {}
        for name, bpm, channel in (("lead", 120, 0), ("follow", 126, 1)):
            wav = s.path(f"{name}.wav")
            click_track(wav, bpm, SECONDS + 30, channel)
            mp3 = s.path(f"{name}.mp3")
            subprocess.run(["lame", "--quiet", "-b", "192", str(wav), str(mp3)], check=True)
            tracks[name] = (mp3, bpm)
        s.artifacts.mkdir(parents=True, exist_ok=True)
        recording = s.artifacts / "sync.wav"
        with s.record(SINKS[0], recording):
            probe = subprocess.run([str(BUILD / "tests/e2e/sync/mixtrel_sync_probe"), str(tracks["lead"][0]), "120",
                                    str(tracks["follow"][0]), "126", str(SECONDS)],
                                   env=s.env(), capture_output=True, text=True, timeout=SECONDS + 60)
        self.assertEqual(probe.returncode, 0, probe.stderr)
        self.assertIn("linked", probe.stdout)
        with wave.open(str(recording), "rb") as rec:
            samples = array.array("h", rec.readframes(rec.getnframes()))
        left, right = onsets(samples, 0), onsets(samples, 1)
        self.assertGreater(len(left), SECONDS, "the leader's clicks reached the sink")
        start = left[0] + 5.0
        offsets = []
        for t in right:
            if t < start or t > left[-1]:
                continue
            nearest = min(left, key=lambda x: abs(x - t))
            offsets.append((t - nearest) * 1000)
        self.assertGreater(len(offsets), 1.9 * (SECONDS - 6), "the follower's clicks reached the sink to the end")
        sizes = sorted(abs(o) for o in offsets)
        worst, median = sizes[-1], sizes[len(sizes) // 2]
        within = sum(1 for o in sizes if o <= 2.0) / len(sizes)
        (s.artifacts / "offsets.txt").write_text(
            f"clicks {len(offsets)} median {median:.3f} ms within 2 ms {100 * within:.1f} % worst {worst:.3f} ms\n"
            + " ".join(f"{o:.3f}" for o in offsets) + "\n" + probe.stdout)
        print(f"sync on the sink: {len(offsets)} clicks, median {median:.3f} ms, "
              f"{100 * within:.1f} % within 2 ms, worst {worst:.3f} ms")
        self.assertLessEqual(median, 0.1)
        self.assertLessEqual(worst, 2.0)


    def test_a_transition_comes_in_on_the_beat_and_glides_home(self):
        """The incoming song (126 BPM) starts on the playing song's (120 BPM) beat at its
        tempo: its clicks within 10 ms of the leader's (median), never beyond 20 ms, while
        linked; then it returns to 126 BPM, the interval between its clicks changing by at
        most 0.1 % from one beat to the next (plus the recording's one-sample resolution)."""
        s = self.session()
        tracks = {}
        for name, bpm, channel in (("lead", 120, 0), ("follow", 126, 1)):
            wav = s.path(f"{name}.wav")
            click_track(wav, bpm, 120, channel)
            mp3 = s.path(f"{name}.mp3")
            subprocess.run(["lame", "--quiet", "-b", "192", str(wav), str(mp3)], check=True)
            tracks[name] = mp3
        s.artifacts.mkdir(parents=True, exist_ok=True)
        recording = s.artifacts / "transition.wav"
        seconds = 60
        with s.record(SINKS[0], recording):
            probe = subprocess.run([str(BUILD / "tests/e2e/sync/mixtrel_sync_probe"), str(tracks["lead"]), "120",
                                    str(tracks["follow"]), "126", str(seconds), "transition"],
                                   env=s.env(), capture_output=True, text=True, timeout=seconds + 60)
        self.assertEqual(probe.returncode, 0, probe.stderr)
        with wave.open(str(recording), "rb") as rec:
            samples = array.array("h", rec.readframes(rec.getnframes()))
        left, right = onsets(samples, 0), onsets(samples, 1)
        self.assertTrue(left and right)
        # Linked from the incoming song's first click to the glide (half the run after the
        # leader's start, less what the recording ran ahead).
        glide_at = left[0] + seconds / 2 - 0.5
        linked = [(t - min(left, key=lambda x: abs(x - t))) * 1000 for t in right if t < glide_at]
        sizes = sorted(abs(o) for o in linked)
        median, worst = sizes[len(sizes) // 2], sizes[-1]
        home = [t for t in right if t > glide_at]
        gaps = [b - a for a, b in zip(home, home[1:])]
        steps = [abs(b / a - 1) for a, b in zip(gaps, gaps[1:])]
        tolerance = 0.001 + 2.0 / (RATE * 60.0 / 126)
        (s.artifacts / "transition.txt").write_text(
            f"linked clicks {len(linked)} median {median:.3f} ms worst {worst:.3f} ms\n"
            f"glide: first gap {gaps[0] * 1000:.2f} ms last {gaps[-1] * 1000:.2f} ms "
            f"largest step {100 * max(steps):.3f} %\n" + probe.stdout)
        print(f"transition on the sink: {len(linked)} clicks linked, median {median:.3f} ms, worst {worst:.3f} ms; "
              f"home at {60 / gaps[-1]:.2f} BPM, largest step a beat {100 * max(steps):.3f} %")
        self.assertLessEqual(median, 10.0)
        self.assertLessEqual(worst, 20.0)
        self.assertAlmostEqual(60 / sum(gaps[-8:]) * 8, 126.0, delta=0.2)
        self.assertLessEqual(max(steps), tolerance)


if __name__ == "__main__":
    unittest.main()
