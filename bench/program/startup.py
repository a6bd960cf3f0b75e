#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""Start-up of the real program with 100,000 and 1,000,000 songs, against `cat` of the same
five library files and against the empty start.

One private session (Xvfb display, PulseAudio server; tests/e2e/mixtrel_e2e.py) takes
turns: the empty start (no library), then for each size the program with that library and
`cat` of its five files to /dev/null (page cache warm: the files were read before), and
again. The program's time runs from just before the exec to the main window's MapNotify
on the display's root window (reported by `xev`, read as it arrives); its resident memory
(VmRSS) is read at that moment. `cat`'s time runs from the exec to its exit. Reported:
best of --turns for times, the median for memory, the load average. Goals: at 1,000,000
songs the time beyond the empty start at most 3 times cat and the resident memory at most
1.2 times the five files' size; at 100,000 songs the time at most the empty start plus 2
times cat. Exits 1 when a goal is missed.
"""

import os
import re
import subprocess
import sys
import time

import blackbox

FILES = ("Data.sdb", "a.sdx", "s.sdx", "g.sdx", "y.sdx")
GENRES = ("House", "Techno", "Trance", "Pop", "Rock", "Jazz", "Soul", "Funk", "Disco", "Drum & Bass",
          "Hip-Hop", "Ambient", "Schlager", "Latin", "Reggae", "Classical")
SYLLABLES = ("ka", "lo", "mi", "ra", "ne", "so", "tu", "vi", "be", "da", "ch", "qu")


def word(number, length):
    text = ""
    while len(text) < length:
        text += SYLLABLES[number % len(SYLLABLES)]
        number //= len(SYLLABLES)
        number += 7
    return text.capitalize()


def song_lines(count):
    """Library rows like a DJ's: a few thousand artists, albums in folders, shared path
    prefixes, deterministic (the same library on every machine)."""
    artists = max(50, count // 200)
    for n in range(count):
        a = (n * 7919) % artists
        artist = f"{word(a, 6)} {word(a * 31 + 5, 7)}"
        song = f"{word(n * 13 + 1, 5)} {word(n * 17 + 3, 8)} {n}"
        genre = GENRES[(n * 2654435761) % len(GENRES)]
        year = 1960 + (n * 37) % 64
        path = f"/music/{artist}/Album {n % 23:02d}/{n:07d} {song}.mp3"
        yield f"{artist}\t{song}\t{genre}\t{year}\t{path}\n"


def library(args, e2e, count):
    """The cache's Data/ folder of a library of `count` songs, written once by the build's
    library tool (the program's own database code, so the files are the real format)."""
    def make(folder):
        tool = subprocess.Popen([str(e2e.LIBRARY_TOOL), str(folder)], stdin=subprocess.PIPE)
        for line in song_lines(count):
            tool.stdin.write(line.encode("utf-8"))
        tool.stdin.close()
        if tool.wait() != 0:
            raise RuntimeError("the library tool failed")
    return blackbox.cached(args.cache / f"library-{count}", make)


def link_library(source, home):
    """Data/ in the program's home as hard links to the cache (copies across file systems):
    the program replaces library files by renaming, which leaves the cache as it was."""
    target = home / "Data"
    if target.exists():
        return
    target.mkdir()
    for name in FILES:
        try:
            os.link(source / name, target / name)
        except OSError:
            subprocess.run(["cp", str(source / name), str(target / name)], check=True)


MAIN_TITLE = re.compile(r"^Mixtrel \(Alpha 4\) [0-9]+ ")


def program_turn(e2e, session, watcher, home):
    """(seconds from exec to the main window mapped, VmRSS in KiB then)."""
    session.workdir = home
    watcher.drain()
    start = time.monotonic()
    program = session.start()

    def is_main(window):
        # The main window: its title (set before it is mapped) names the program and the count.
        try:
            return bool(MAIN_TITLE.match(session.window_name(window)))
        except RuntimeError:
            return False

    when, _ = watcher.wait_for("MapNotify", is_main, 120)
    rss = blackbox.resident_kib(program.pid)
    program.terminate(60)
    return when - start, rss


def cat_turn(folder):
    start = time.monotonic()
    subprocess.run(["cat", *[str(folder / name) for name in FILES]], stdout=subprocess.DEVNULL, check=True)
    return time.monotonic() - start, 0


def main():
    parser = blackbox.new_parser(__doc__.split("\n\n")[0])
    parser.add_argument("--turns", type=int, default=5, help="turns of each side")
    parser.add_argument("--songs", default="100000,1000000", help="library sizes, comma separated")
    args = blackbox.setup(parser)
    e2e = blackbox.harness()
    sizes = [int(n) for n in args.songs.split(",") if n.strip()]
    libraries = {n: library(args, e2e, n) for n in sizes}
    load_before = blackbox.load_average()
    with e2e.Session("bench-startup") as session:
        homes = {}
        for n in [0] + sizes:
            homes[n] = session.root / f"home-{n}"
            homes[n].mkdir()
            (homes[n] / "mxl.ini").write_text(e2e.DEVICES_INI, encoding="utf-8")
            if n:
                link_library(libraries[n], homes[n])
        for n in sizes:
            cat_turn(libraries[n])  # page cache warm
        watcher = blackbox.WindowEvents(session)
        try:
            sides = [("empty", lambda: program_turn(e2e, session, watcher, homes[0]))]
            for n in sizes:
                sides.append((f"program {n}", lambda n=n: program_turn(e2e, session, watcher, homes[n])))
                sides.append((f"cat {n}", lambda n=n: cat_turn(libraries[n])))
            turns = blackbox.in_turns(args.turns, sides)
        finally:
            watcher.close()

    best = {name: min(t for t, _ in values) for name, values in turns.items()}
    rss = {name: blackbox.median([r for _, r in values]) / 1024 for name, values in turns.items()}
    goals = blackbox.Goals()
    lines = ["| figure | Mixtrel | resident | cat of the five files | files | beyond the empty start / cat |",
             "|---|---|---|---|---|---|",
             f"| empty start | {best['empty'] * 1000:.1f} ms | {rss['empty']:.0f} MB | | | |"]
    for n in sizes:
        size_mb = sum((libraries[n] / name).stat().st_size for name in FILES) / 2 ** 20
        beyond = best[f"program {n}"] - best["empty"]
        cat = best[f"cat {n}"]
        ratio = beyond / cat if cat > 0 else float("inf")
        lines.append(f"| {n:,} songs | {best[f'program {n}'] * 1000:.1f} ms | {rss[f'program {n}']:.0f} MB "
                     f"| {cat * 1000:.1f} ms | {size_mb:.0f} MB | {ratio:.2f} |")
        if n >= 1000000:
            goals.check(f"{n:,} songs: time beyond the empty start / cat", ratio, 3.0)
            goals.check(f"{n:,} songs: resident memory / files' size", rss[f"program {n}"] / size_mb, 1.2)
        else:
            goals.check(f"{n:,} songs: time beyond the empty start / cat", ratio, 2.0)
    table = "\n".join(lines) + (f"\n\ntimes: best of {args.turns} turns (exec to the main window mapped); "
                                "resident memory (VmRSS at that moment): median")
    return blackbox.report("Start-up against cat", table, goals, load_before)


if __name__ == "__main__":
    sys.exit(main())
