#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""A scan of 100,000 new files in the real program against a bare walk that reads each
file's tail.

The tree (folders of 100 small MP3 files, each with its own ID3v1 tag) is generated once
into the cache and hard-linked into a private session (Xvfb display, no sound;
tests/e2e/mixtrel_e2e.py) as the home's Music folder. Turns: the program started with an
empty library (the scan dialog opens by itself), the folder chosen in the roots list by
typing its path and Space; the time runs from just before Return is pressed to the
dialog's UnmapNotify on the display (reported by `xev`); the main window's title must then
count every file. Then the bare walk (tail_walk.cpp, compiled once into the cache:
opendir/readdir/openat/pread of the last 128 bytes of every .mp3), exec to exit; and
again. Reported: the best and the median of --turns, the load average. Goal: the scan at
most 1.3 times the bare walk (best of the turns against best). Exits 1 when the goal is
missed.
"""

import hashlib
import os
import subprocess
import sys
import time
from pathlib import Path

import blackbox

HERE = Path(__file__).resolve().parent
PER_FOLDER = 100
GENRES = ("House", "Techno", "Trance", "Pop", "Rock", "Jazz", "Soul", "Funk")


def id3v1(artist, title, album, year, comment):
    def field(text, size):
        return text.encode("latin-1")[:size].ljust(size, b"\0")
    return b"TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) + field(comment, 30) + b"\xff"


def tree(args, files):
    """The cache's tree of `files` tagged MP3 files (a short sine, then the file's tag)."""
    def make(root):
        wav = args.cache / f".frames-{os.getpid()}.wav"
        mp3 = wav.with_suffix(".mp3")
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", str(wav), "synth", "0.1", "sine", "440"],
                       check=True)
        subprocess.run(["lame", "--quiet", "-b", "128", str(wav), str(mp3)], check=True)
        body = mp3.read_bytes()
        wav.unlink()
        mp3.unlink()
        for n in range(files):
            folder = root / f"Artist {n // 1000:03d}" / f"Album {n // PER_FOLDER % 10}"
            if n % PER_FOLDER == 0:
                folder.mkdir(parents=True)
            tag = id3v1(f"Artist {n // 1000:03d}", f"Song {n:06d}", f"Album {n // PER_FOLDER % 10}",
                        str(1960 + n % 64), GENRES[n % len(GENRES)])
            (folder / f"{n:06d} Song.mp3").write_bytes(body + tag)
    return blackbox.cached(args.cache / f"tree-{files}", make)


def walker(args):
    """tail_walk, compiled once into the cache (named after its source's hash)."""
    source = HERE / "tail_walk.cpp"
    digest = hashlib.sha1(source.read_bytes()).hexdigest()[:12]
    return blackbox.cached(args.cache / f"tail_walk-{digest}",
                           lambda path: subprocess.run(["g++", "-O2", "-std=c++17", "-o", str(path), str(source)],
                                                       check=True))


def scan_turn(e2e, session, events, music, turn, files):
    """Seconds from Return in the scan dialog to the dialog gone."""
    home = session.root / f"home-{turn}"
    home.mkdir()
    (home / "mxl.ini").write_text(e2e.make_ini(sections={"Player": {"Count": 0}}), encoding="utf-8")
    session.workdir = home
    program = session.start()
    dialog = program.wait_window("^Scan library$", 60)
    main = program.main_window(60)
    session.xdotool("windowfocus", "--sync", dialog, check=False)
    session.xdotool("type", "--delay", "20", str(music))
    session.xdotool("key", "space")
    time.sleep(0.5)
    events.drain()
    start = time.monotonic()
    session.xdotool("key", "Return")
    when, _ = events.wait_for("UnmapNotify", lambda window: window == dialog, 600)
    e2e.wait_until(lambda: session.window_name(main).endswith(f" {files} Songs"), 60,
                   what=f"the title to count {files} songs (it says {session.window_name(main)!r})")
    program.terminate(60)
    return when - start


def walk_turn(tool, root, files):
    start = time.monotonic()
    out = subprocess.run([str(tool), str(root)], capture_output=True, text=True, check=True).stdout
    elapsed = time.monotonic() - start
    if int(out) != files:
        raise RuntimeError(f"the bare walk read {out.strip()} files, not {files}")
    return elapsed


def main():
    parser = blackbox.new_parser(__doc__.split("\n\n")[0])
    parser.add_argument("--turns", type=int, default=5, help="turns of each side")
    parser.add_argument("--files", type=int, default=100000, help="files in the scanned tree")
    args = blackbox.setup(parser)
    e2e = blackbox.harness()
    source = tree(args, args.files)
    tool = walker(args)
    load_before = blackbox.load_average()
    with e2e.Session("bench-scan", sound=False) as session:
        music = session.root / "Music"  # HOME is the session's root: the roots list offers it
        subprocess.run(["cp", "-al", str(source), str(music)], check=True)
        walk_turn(tool, music, args.files)  # page cache warm
        events = blackbox.WindowEvents(session)
        turn = iter(range(10 ** 6))
        try:
            turns = blackbox.in_turns(args.turns, [
                ("scan", lambda: scan_turn(e2e, session, events, music, next(turn), args.files)),
                ("walk", lambda: walk_turn(tool, music, args.files)),
            ])
        finally:
            events.close()
    best = {name: min(values) for name, values in turns.items()}
    middle = {name: blackbox.median(values) for name, values in turns.items()}
    ratio = best["scan"] / best["walk"]
    goals = blackbox.Goals()
    goals.check(f"scan of {args.files:,} new files / bare walk", ratio, 1.3)
    table = "\n".join([
        "| figure | best | median |", "|---|---|---|",
        f"| scan of {args.files:,} new files (Return to the dialog gone) | {best['scan'] * 1000:.0f} ms "
        f"| {middle['scan'] * 1000:.0f} ms |",
        f"| bare walk reading each tail | {best['walk'] * 1000:.0f} ms | {middle['walk'] * 1000:.0f} ms |",
        f"| ratio | {ratio:.2f} | {middle['scan'] / middle['walk']:.2f} |",
    ]) + f"\n\n{args.turns} turns of each, taken in alternation"
    return blackbox.report("Scan against a bare walk", table, goals, load_before)


if __name__ == "__main__":
    sys.exit(main())
