# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2027 Mixtrel developers

"""Even loudness in the real program. Songs mastered between -30 and -9 LUFS play
unattended with fades while "Record mix" records them; ffmpeg's ebur128 meter, an
independent one, finds every song at the target in the recording, consecutive songs
within 1 LU, and no sample above -1 dBTP (a quiet song with loud peaks is held down by its
true peak). A SIGKILL while the background analysis runs and a damaged Analysis.db lose
nothing: the next start finishes the analysis. Songs that do not decode are marked
unanalysable, and the program plays on."""

import array
import math
import re
import shutil
import sqlite3
import subprocess
import tempfile
import time
import unittest
import wave
from pathlib import Path

from mixtrel_e2e import DEVICES_INI, SINKS, E2ETestCase, make_ini, wait_until
from sound_analysis import goertzel_power, read_mono, rms

TARGET = -18.0
SONG_SECONDS = 10
PLAYSTART, FADETIME = 3, 2
FADE_BUTTON = (140, 84)

LAYOUT_INI = (
    DEVICES_INI.replace("[MainWnd]\n", "[MainWnd]\nLeft=0\nTop=330\nWidth=500\nHeight=300\n")
    + "\n[Player]\nCount=2\n\n"
    "[Player 00]\nLeft=0\nTop=0\nWidth=250\nHeight=300\n\n"
    "[Player 01]\nLeft=255\nTop=0\nWidth=250\nHeight=300\n\n"
    f"[Mixer]\nVisible=8\nLeft=520\nTop=0\nPlaystart={PLAYSTART}\nFadetime={FADETIME}\n\n"
    "[Playlist]\nLeft=520\nTop=300\nWidth=500\nHeight=300\n"
)

# (name, sox synthesis): mastered from about -30 to -9 LUFS; "peaky" is quiet (-36 dB tone)
# with clicks near full scale in its middle only (not under a fade), so its true peak
# limits its gain.
SONGS = [
    ("quiet-pink", ["synth", str(SONG_SECONDS), "pinknoise", "gain", "-19"]),
    ("loud-pink", ["synth", str(SONG_SECONDS), "pinknoise", "gain", "-3"]),
    ("quiet-tone", ["synth", str(SONG_SECONDS), "sine", "1000", "gain", "-26"]),
    ("loud-music", ["synth", str(SONG_SECONDS), "pinknoise", "synth", str(SONG_SECONDS), "sine", "amod", "2",
                    "synth", str(SONG_SECONDS), "sine", "mix", "110", "gain", "-8",
                    "compand", "0.01,0.1", "-60,-60,-30,-8,0,-4", "2", "-3", "gain", "-n", "-4"]),
    ("mid-pink", ["synth", str(SONG_SECONDS), "pinknoise", "gain", "-12"]),
    ("peaky", None),
]


def make_song(folder, name, synthesis):
    wav, mp3 = folder / f"{name}.wav", folder / f"{name}.mp3"
    if synthesis is None:
        soft, click = folder / "soft.wav", folder / "click.wav"
        subprocess.run(["sox", "-q", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", str(soft),
                        "synth", str(SONG_SECONDS), "sine", "440", "gain", "-36"], check=True)
        subprocess.run(["sox", "-q", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", str(click),
                        "synth", "0.002", "square", "500", "gain", "-1.5", "pad", "0", "0.998", "repeat", "4",
                        "pad", "4", "0"], check=True)
        subprocess.run(["sox", "-q", "-m", str(soft), str(click), str(wav)], check=True)
    else:
        subprocess.run(["sox", "-V1", "-q", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", str(wav)] + synthesis,
                       check=True)
    subprocess.run(["lame", "--quiet", "-b", "192", str(wav), str(mp3)], check=True)
    wav.unlink()
    return mp3


def ffmpeg_loudness(path, start=None, seconds=None):
    """(integrated LUFS, true peak dBTP) of ffmpeg's ebur128 filter over the file or a part."""
    with tempfile.NamedTemporaryFile(suffix=".txt") as meta:
        cut = (["-ss", f"{start:.3f}", "-t", f"{seconds:.3f}"] if start is not None else [])
        subprocess.run(["ffmpeg", "-nostats", "-hide_banner", "-loglevel", "error"] + cut +
                       ["-i", str(path), "-af", f"ebur128=peak=true:metadata=1,ametadata=mode=print:file={meta.name}",
                        "-f", "null", "-"], check=True)
        text = Path(meta.name).read_text()
    integrated = float(re.findall(r"lavfi\.r128\.I=(-?[0-9.]+|-inf)", text)[-1])
    peak = max(float(v) for v in re.findall(r"lavfi\.r128\.true_peak=([0-9.]+)", text))
    return integrated, 20 * math.log10(max(peak, 1e-10))


def largest_sample(path):
    with wave.open(str(path), "rb") as w:
        data = array.array("h", w.readframes(w.getnframes()))
    return max(max(data), -min(data)) if data else 0


def cue_starts(cue_text):
    """[(title, seconds)] of a CUE sheet's tracks."""
    tracks = []
    for block in cue_text.split("TRACK ")[1:]:
        title = re.search(r'TITLE "([^"]*)"', block).group(1)
        m, s, f = map(int, re.search(r"INDEX 01 (\d+):(\d\d):(\d\d)", block).groups())
        tracks.append((title, m * 60 + s + f / 75))
    return tracks


def analysis_rows(session):
    path = session.path("Data", "Analysis.db")
    if not path.exists():
        return {}
    try:
        with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as db:
            return {row[0]: row[1:] for row in db.execute(
                "SELECT path, analysable, integrated_lufs, length(waveform) FROM analysis")}
    except sqlite3.Error:
        return {}


def open_playlist(s, program, paths):
    """Writes the playlist and opens it (the open-playlist command) through the file dialog."""
    s.path("Playlist").mkdir(exist_ok=True)
    path = s.path("Playlist", "levels.mxp")
    path.write_bytes(b"".join(str(p).encode() + b"\r\n" for p in paths))
    s.key(program.main_window(), "ctrl+o")
    dialog = program.wait_window("^Open$")
    s.type_text(dialog, str(path))
    s.key(dialog, "Return")
    playlist = program.wait_window("^Playlist$")
    wait_until(lambda: not program.windows("^Open$"), 10, what="the file dialog closed")
    return playlist


class LevelsEndToEnd(E2ETestCase):

    def test_every_song_of_an_unattended_recording_is_at_the_target(self):
        s = self.session()
        folder = s.path("music")
        folder.mkdir(parents=True)
        paths = [make_song(folder, name, synthesis) for name, synthesis in SONGS]
        s.write_library([("Levels", name, "Test", "2024", str(p)) for (name, _), p in zip(SONGS, paths)])
        s.write_ini(LAYOUT_INI)
        program = s.start(MXL_PULSE_LATENCY_MS="150")
        mixer = program.wait_window("^Mixer")
        playlist = open_playlist(s, program, paths)
        s.key(program.main_window(), "ctrl+r")   # Record mix: the key, whatever the mixer's rows
        recordings = s.path("Recordings")
        wait_until(lambda: list(recordings.glob("*.flac")), 10, what="the recording")
        _, _, _, height = s.window_geometry(playlist)
        s.click(playlist, 30, height - 15)   # "Start": automatic playback on
        s.click(mixer, *FADE_BUTTON)          # the first entry on the idle deck
        # Each song hands over PLAYSTART s before its end; the last one plays out.
        time.sleep(len(paths) * (SONG_SECONDS - PLAYSTART) + PLAYSTART + 2)
        s.screenshot("levels-decks")
        self.assertEqual(program.terminate(), 0, program.log())

        flac = next(recordings.glob("*.flac"))
        wav = s.root / "recording.wav"
        subprocess.run(["sox", "-q", str(flac), "-b", "16", str(wav)], check=True)
        starts = cue_starts(next(recordings.glob("*.cue")).read_text(encoding="utf-8"))
        self.assertEqual([title for title, _ in starts], [name for name, _ in SONGS])
        ceiling = round(32768 * 10 ** (-1 / 20))
        self.assertLessEqual(largest_sample(wav), ceiling, "no sample above -1 dBTP")

        levels, peaks = {}, {}
        ends = [t for _, t in starts[1:]] + [starts[-1][1] + SONG_SECONDS - 1]
        for (title, start), end in zip(starts, ends):
            # The song alone: past its fade-in, before the next song's.
            levels[title], peaks[title] = ffmpeg_loudness(wav, start + FADETIME + 0.5, end - start - FADETIME - 1.0)
        for name, _ in SONGS:
            if name == "peaky":
                # Held down by its true peak: raised until it reaches -1 dBTP, no further.
                self.assertLess(levels[name], TARGET - 1, levels)
                self.assertLess(abs(peaks[name] + 1.0), 0.3, peaks)
            else:
                self.assertLess(abs(levels[name] - TARGET), 1.0, (name, levels))
        print("levels in the recording (LUFS):", levels, "true peaks (dBTP):", peaks)
        steady = [levels[name] for name, _ in SONGS if name != "peaky"]
        for a, b in zip(steady, steady[1:]):
            self.assertLessEqual(abs(a - b), 1.0, levels)


class FadeEndEndToEnd(E2ETestCase):
    """A song that falls in 3 s to a quiet tail lingering 12 s more hands over to the next
    song PLAYSTART s before the end of its fall, not before its last sound; a hard ending
    hands over PLAYSTART s before its end, as before."""

    TONES = (440, 1000, 2000)

    def test_the_next_song_starts_at_the_end_of_a_fade_out(self):
        s = self.session()
        folder = s.path("music")
        folder.mkdir(parents=True)
        body, tail = folder / "body.wav", folder / "tail.wav"
        subprocess.run(["sox", "-q", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", str(body), "synth", "15",
                        "sine", "440", "gain", "-12", "fade", "t", "0", "15", "3"], check=True)
        subprocess.run(["sox", "-q", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", str(tail), "synth", "14",
                        "sine", "440", "gain", "-36", "fade", "t", "0", "14", "12", "pad", "13", "0"], check=True)
        subprocess.run(["sox", "-q", "-m", "-v", "1", str(body), "-v", "1", str(tail), str(folder / "faded.wav")],
                       check=True)
        faded = folder / "faded.mp3"
        subprocess.run(["lame", "--quiet", "-b", "192", str(folder / "faded.wav"), str(faded)], check=True)
        hard = make_song(folder, "hard", ["synth", "10", "sine", "1000", "gain", "-12"])
        last = make_song(folder, "last", ["synth", "10", "sine", "2000", "gain", "-12"])
        paths = [faded, hard, last]
        s.write_library([("Fades", p.stem, "Test", "2024", str(p)) for p in paths])
        s.write_ini(LAYOUT_INI)
        program = s.start(MXL_PULSE_LATENCY_MS="150")
        mixer = program.wait_window("^Mixer")
        playlist = open_playlist(s, program, paths)
        record = s.artifacts / "fade-end-main-sink.wav"
        s.artifacts.mkdir(parents=True, exist_ok=True)
        with s.record(SINKS[0], record):
            time.sleep(1.0)
            _, _, _, height = s.window_geometry(playlist)
            s.click(playlist, 30, height - 15)
            s.click(mixer, *FADE_BUTTON)
            time.sleep(27 - 3 + 8)   # past the faded song's last sound, and the hard one's hand-over
        self.assertEqual(program.terminate(), 0, program.log())

        samples, rate = read_mono(record)
        starts = [first_tone_block(samples, rate, self.TONES, k) for k in range(3)]
        self.assertTrue(all(t is not None for t in starts), starts)
        # The faded song's fall ends at about 15-16 s; its last sound comes at about 27 s.
        self.assertLess(starts[1] - starts[0], 27 - PLAYSTART - 4, starts)
        self.assertGreater(starts[1] - starts[0], 15 - PLAYSTART - 2, starts)
        # The hard ending: PLAYSTART s before its end, as before (a check late at most; the
        # next tone is found once it outweighs this one, within the cross-fade).
        self.assertGreaterEqual(starts[2] - starts[1], 10 - PLAYSTART - 0.2, starts)
        self.assertLessEqual(starts[2] - starts[1], 10 - PLAYSTART + FADETIME, starts)


def first_tone_block(samples, rate, tones, k, block_seconds=0.1):
    """Seconds into the recording where tone k first dominates a loud 100 ms block."""
    size = int(rate * block_seconds)
    for start in range(0, len(samples) - size + 1, size):
        block = samples[start:start + size]
        if rms(block) < 300:
            continue
        powers = [goertzel_power(block, rate, f) for f in tones]
        if max(range(len(tones)), key=lambda i: powers[i]) == k:
            return start / rate
    return None


class RobustnessEndToEnd(E2ETestCase):
    SONGS = 240

    def library_of_copies(self, s, count, extra=()):
        folder = s.path("music")
        folder.mkdir(parents=True)
        source = make_song(folder, "source", ["synth", "60", "pinknoise", "gain", "-12"])
        songs = []
        for n in range(count):
            path = folder / f"song{n:03d}.mp3"
            shutil.copy(source, path)
            songs.append(("Robust", f"Song {n:03d}", "Test", "2024", str(path)))
        source.unlink()
        for name, data in extra:
            path = folder / name
            path.write_bytes(data)
            songs.append(("Robust", name, "Test", "2024", str(path)))
        s.write_library(songs)
        return songs

    def test_a_kill_or_a_quit_during_the_analysis_loses_nothing_and_the_next_start_finishes_it(self):
        s = self.session()
        damaged = [("noise.mp3", bytes(range(256)) * 400), ("empty.mp3", b"")]
        songs = self.library_of_copies(s, self.SONGS, damaged)
        s.write_ini(make_ini(sections={"Player": {"Count": 1}}))
        program = s.start()
        main = program.main_window()
        rows = wait_until(lambda: (lambda r: r if len(r) >= 10 else None)(analysis_rows(s)), 60,
                          what="the first analyses stored")
        s.screenshot("analysing", main)   # the progress line at the foot of the main window
        program.kill()
        program.wait(10)
        before = analysis_rows(s)
        self.assertGreaterEqual(len(before), len(rows))
        with sqlite3.connect(str(s.path("Data", "Analysis.db"))) as db:
            self.assertEqual(db.execute("PRAGMA integrity_check").fetchone()[0], "ok")

        # A quit (SIGTERM) while the analysis goes on ends at once and keeps what was done.
        program = s.start()
        program.main_window()
        wait_until(lambda: len(analysis_rows(s)) >= len(before) + 10, 120, what="more analyses stored")
        self.assertEqual(program.terminate(), 0, program.log())
        quitted = analysis_rows(s)
        self.assertGreaterEqual(len(quitted), len(before) + 10)

        program = s.start()
        program.main_window()
        wait_until(lambda: len(analysis_rows(s)) == len(songs), 240, what="every song analysed")
        after = analysis_rows(s)
        for path, row in before.items():
            self.assertEqual(after[path], row, "a row stored before the kill stays as it was")
        self.assertEqual(after[songs[-2][4]][0], 0, "the undecodable file is marked unanalysable")
        self.assertEqual(after[songs[-1][4]][0], 0)
        self.assertEqual(after[songs[0][4]][0], 1)
        self.assertTrue(program.running())
        self.assertEqual(program.terminate(), 0)

    def test_a_damaged_store_is_set_aside_and_made_again(self):
        s = self.session()
        songs = self.library_of_copies(s, 8)
        s.path("Data", "Analysis.db").write_bytes(b"not a database at all" * 500)
        s.write_ini(make_ini(sections={"Player": {"Count": 1}}))
        program = s.start()
        program.main_window()
        wait_until(lambda: len(analysis_rows(s)) == len(songs), 60, what="every song analysed again")
        self.assertTrue(s.path("Data", "Analysis.db.damaged").exists())
        self.assertEqual(program.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
