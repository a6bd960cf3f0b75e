# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""The sound server goes away while a deck plays and comes back with the same sinks: the
deck stands still with a notice in the main window's title, then plays on from where it
stood; mixtrel-play does the same; a sink unloaded while the server stays stops only the
stream on it; the streams carry their own names."""
import array
import math
import os
import re
import shutil
import signal
import subprocess
import time
import unittest

import mixtrel_e2e
from mixtrel_e2e import PLAY_TOOL, E2ETestCase, SINKS, make_ini, wait_until

# A sweep (sox's "300-3000" rises exponentially): the frequency heard tells the position
# in the song.
SWEEP_FROM, SWEEP_TO, SWEEP_SECONDS = 300.0, 3000.0, 40.0
RATE = 44100
PLAY = (168, 114, 40, 40)   # the deck's play button at the standard size
LOST_NOTICE = "The sound server is gone"
DEVICE_NOTICE = "A sound device is gone"
FALLBACK_NOTICE = "A sound device did not come back"


WINDOW = RATE // 10   # frames over which a frequency is measured


def position_before(left, end, seconds=SWEEP_SECONDS):
    """The song's position at frame `end` of a recording: the sweep's position at the
    middle of the last WINDOW before it, plus half a window."""
    return position_of(frequency(left, end - WINDOW, end), seconds) + WINDOW / RATE / 2


def position_after(left, begin, seconds=SWEEP_SECONDS):
    """The song's position at frame `begin`: from the WINDOW after it, less half a window."""
    return position_of(frequency(left, begin, begin + WINDOW), seconds) - WINDOW / RATE / 2


def position_of(frequency, seconds=SWEEP_SECONDS):
    """Seconds into a sweep of that length at which it sounds at `frequency`."""
    return seconds * math.log(max(frequency, 1.0) / SWEEP_FROM) / math.log(SWEEP_TO / SWEEP_FROM)


class Recorder:
    """parec of a sink monitor into raw 16-bit stereo with a short fragment, so little
    is left unwritten when the server dies under it."""

    def __init__(self, session, sink, name):
        self.path = session.root / f"{name}.raw"
        self.started = time.monotonic()
        self.process = subprocess.Popen(["parec", "--latency-msec=20", "-d", f"{sink}.monitor", "--raw",
                                         "--format=s16le", f"--rate={RATE}", "--channels=2", str(self.path)],
                                        env=session._base_env(), stderr=subprocess.DEVNULL)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait(timeout=5)
        data = array.array("h", self.path.read_bytes()[: (self.path.stat().st_size // 4) * 4])
        return data[0::2]   # left channel


def sounding(left, start, length, level=1000):
    part = left[start:start + length]
    return len(part) == length and max(abs(v) for v in part) > level


def first_sound(left, block=441):
    for i in range(0, len(left) - block, block):
        if sounding(left, i, block):
            return i
    return None


def last_sound(left, block=441):
    for i in range(len(left) - block, 0, -block):
        if sounding(left, i, block):
            return i + block
    return None


def frequency(left, start, end):
    """Frequency from the interpolated times of the rising zero crossings in [start, end)."""
    times = []
    for i in range(max(start, 1), min(end, len(left))):
        a, b = left[i - 1], left[i]
        if a < 0 <= b:
            times.append(i - 1 + (-a) / (b - a))
    if len(times) < 3:
        return 0.0
    return (len(times) - 1) * RATE / (times[-1] - times[0])


def pulse_process(session):
    for process in session._processes:
        if process.args[0] == "pulseaudio" and process.poll() is None:
            return process
    raise AssertionError("no sound server running")


def kill_server(session):
    process = pulse_process(session)
    process.send_signal(signal.SIGKILL)
    process.wait(timeout=10)
    wait_until(lambda: session.pactl("info", check=False).returncode != 0, 10, what="the server gone")


def start_server(session, sinks=SINKS):
    """The server again on the same socket, with these of its null sinks (the first the
    default)."""
    kept = mixtrel_e2e.SINKS
    mixtrel_e2e.SINKS = sinks
    try:
        session._start_pulse()
    finally:
        mixtrel_e2e.SINKS = kept
    return time.monotonic()


def stream_sinks(session):
    """(stream name, sink name) of every playback stream, sorted."""
    sinks = {f[0]: f[1] for f in (l.split("\t") for l in session.pactl("list", "short", "sinks").stdout.splitlines())}
    found = []
    for block in session.pactl("list", "sink-inputs").stdout.split("\n\n"):
        sink = re.search(r"Sink: (\d+)", block)
        name = re.search(r'media\.name = "([^"]*)"', block)
        if sink and name:
            found.append((name.group(1), sinks.get(sink.group(1), "?")))
    return sorted(found)


class SoundServerEndToEnd(E2ETestCase):
    def deck_playing(self, s, deck):
        x, y, w, h = PLAY
        strip = s.capture(deck, (x, y, 3, h))
        return strip[(h // 2) * 9:(h // 2) * 9 + 3] == b"\x00\x00\x00"

    def deck_face(self, s, deck):
        return s._capture_once(deck, None)

    def play_one_deck(self, frequency):
        """The program with one deck, main output on the first sink and pre-listening on
        the second, playing a song of SWEEP_SECONDS at `frequency` (a sox sine: "300-3000"
        sweeps). Returns (session, program, main window, deck window)."""
        s = self.session()
        song = s.make_mp3("song.mp3", seconds=SWEEP_SECONDS, frequency=frequency)
        s.write_library([("Tester", "Song", "Test", "2024", str(song))])
        s.write_ini(make_ini(sections={**s.device_sections(1, (0, 1)), "Player": {"Count": "1"}}))
        p = s.start()
        main = p.main_window()
        deck = p.wait_window("^Player 00$")
        s.xdotool("windowactivate", "--sync", deck, check=False)
        s.xdotool("windowfocus", "--sync", deck, check=False)
        s.xdotool("type", "--delay", 30, "lp")
        wait_until(lambda: self.deck_playing(s, deck), 10, what="the deck playing")
        return s, p, main, deck

    def test_deck_stands_still_and_plays_on_after_the_server_returns(self):
        s, p, main, deck = self.play_one_deck(f"{SWEEP_FROM:g}-{SWEEP_TO:g}")

        # Two streams with names of their own, main output and pre-listening.
        names = re.findall(r'media\.name = "([^"]*)"', s.pactl("list", "sink-inputs").stdout)
        self.assertCountEqual(names, ["Mixtrel main output", "Mixtrel pre-listening"])

        before = Recorder(s, SINKS[0], "before")
        time.sleep(3.0)
        kill_server(s)
        lost = before.stop()
        end = last_sound(lost)
        self.assertIsNotNone(end, "the deck sounded before the server went")
        at_loss = position_before(lost, end)

        # While the server is away: the notice in the title, the deck stands still.
        wait_until(lambda: s.window_name(main).startswith(LOST_NOTICE), 5, what="the notice in the title")
        self.assertTrue(s.window_name(main).endswith(" Songs"))
        time.sleep(0.5)
        face = self.deck_face(s, deck)
        time.sleep(1.0)
        self.assertEqual(face, self.deck_face(s, deck), "the deck's time stands still while there is no server")
        s.screenshot("server-away", main)

        returned = start_server(s)
        after = Recorder(s, SINKS[0], "after")
        wait_until(lambda: not s.window_name(main).startswith(LOST_NOTICE), 10, what="the notice gone")
        time.sleep(3.0)
        back = after.stop()
        begin = first_sound(back)
        self.assertIsNotNone(begin, "the tone came back on the main sink")
        self.assertLess(after.started - returned + begin / RATE, 2.0, "the tone is back within 2 s")
        at_return = position_after(back, begin)
        print(f"\nserver back -> tone {after.started - returned + begin / RATE:.2f} s; "
              f"position at loss {at_loss:.2f} s, on return {at_return:.2f} s")
        self.assertAlmostEqual(at_return, at_loss, delta=0.2,
                               msg=f"plays on from where it stood ({at_loss:.2f} s, then {at_return:.2f} s)")
        self.assertTrue(self.deck_playing(s, deck))
        face = self.deck_face(s, deck)
        wait_until(lambda: self.deck_face(s, deck) != face, 3, what="the deck's time moving again")
        self.assertIn("the sound server went away", p.log())
        self.assertEqual(p.terminate(), 0)

    def test_one_device_gone_stops_its_stream_and_the_other_plays_on(self):
        s, p, main, deck = self.play_one_deck(440)

        module = next(line.split()[0] for line in s.pactl("list", "short", "modules").stdout.splitlines()
                      if f"sink_name={SINKS[1]}" in line)
        s.pactl("unload-module", module)
        wait_until(lambda: s.window_name(main).startswith(DEVICE_NOTICE), 5, what="the device notice")
        recorder = Recorder(s, SINKS[0], "main-on")
        time.sleep(1.5)
        self.assertIsNotNone(first_sound(recorder.stop()), "the main output plays on")
        names = re.findall(r'media\.name = "([^"]*)"', s.pactl("list", "sink-inputs").stdout)
        self.assertEqual(names, ["Mixtrel main output"], "the pre-listening stream did not move to the main sink")

        s.pactl("load-module", "module-null-sink", f"sink_name={SINKS[1]}",
                f"sink_properties=device.description={SINKS[1]}")
        wait_until(lambda: not s.window_name(main).startswith(DEVICE_NOTICE), 10, what="the device notice gone")
        wait_until(lambda: len(re.findall(r"media\.name", s.pactl("list", "sink-inputs").stdout)) == 2, 5,
                   what="the pre-listening stream back")
        self.assertEqual(p.terminate(), 0)

    def test_a_device_missing_after_the_return_plays_on_the_default_output(self):
        s, p, main, _ = self.play_one_deck(440)
        wait_until(lambda: len(stream_sinks(s)) == 2, 10, what="both streams")
        self.assertEqual(stream_sinks(s), [("Mixtrel main output", SINKS[0]), ("Mixtrel pre-listening", SINKS[1])])
        kill_server(s)
        wait_until(lambda: s.window_name(main).startswith(LOST_NOTICE), 5, what="the notice in the title")
        start_server(s, SINKS[:1])   # the pre-listening sink does not come back
        wait_until(lambda: s.window_name(main).startswith(FALLBACK_NOTICE), 10, what="the fall-back notice")
        self.assertEqual(stream_sinks(s), [("Mixtrel main output", SINKS[0]), ("Mixtrel pre-listening", SINKS[0])])
        self.assertIn("did not come back", p.log())
        self.assertEqual(p.terminate(), 0)

    def test_play_tool_plays_on_after_the_server_returns(self):
        s = self.session()
        song = s.make_mp3("sweep.mp3", seconds=12, frequency=f"{SWEEP_FROM:g}-{SWEEP_TO:g}")
        log = s.root / "play.log"
        with open(log, "w") as out:
            tool = subprocess.Popen([str(PLAY_TOOL), str(song), "--verbose"], env=s.env(), stdout=out,
                                    stderr=subprocess.STDOUT)
        try:
            before = Recorder(s, SINKS[0], "tool-before")
            wait_until(lambda: "00:00:02" in log.read_text(), 15, what="two seconds played")
            kill_server(s)
            lost = before.stop()
            end = last_sound(lost)
            self.assertIsNotNone(end)
            time.sleep(2.0)
            returned = start_server(s)
            after = Recorder(s, SINKS[0], "tool-after")
            time.sleep(3.0)
            back = after.stop()
            self.assertEqual(tool.wait(timeout=30), 0)
        finally:
            if tool.poll() is None:
                tool.kill()
        begin = first_sound(back)
        self.assertIsNotNone(begin, "the tone came back: " + log.read_text())
        self.assertLess(after.started - returned + begin / RATE, 2.0)
        at_loss = position_before(lost, end, 12)
        at_return = position_after(back, begin, 12)
        print(f"\nmixtrel-play: position at loss {at_loss:.2f} s, on return {at_return:.2f} s")
        self.assertAlmostEqual(at_return, at_loss, delta=0.2)
        times = re.findall(r"^(\d\d:\d\d:\d\d:\d\d) ", log.read_text(), re.M)
        self.assertIn("00:00:11", times[-1] if times else "", "the time ran on to the song's end")
        self.assertIn("the sound server is back", log.read_text())

    @unittest.skipUnless(shutil.which("pipewire") and shutil.which("pipewire-pulse"), "pipewire-pulse not installed")
    def test_pipewire_pulse(self):
        self.skipTest("pipewire-pulse needs a session manager started without systemd; not run here")


if __name__ == "__main__":
    unittest.main()
