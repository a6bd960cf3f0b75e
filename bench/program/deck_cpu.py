#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""CPU of the real program playing decks, against mpg123 playing the same songs to the same
sound server.

For each deck count (and eight decks at +20 % pitch) one private session (Xvfb display,
PulseAudio server with null sinks, from tests/e2e/mixtrel_e2e.py) takes turns: the
program with that many decks playing (each deck loads with "l" and plays with "p" typed
into its window; the pitch bar is clicked and sent End for +20 %), then as many
`mpg123 -o pulse` processes (`--pitch 0.2` for +20 %), then the same mpg123 processes at
the program's own latency (PULSE_LATENCY_MSEC set to the sound layer's starting queue
target, QueueTarget::kStartMs in src/audio/sound/QueueTarget.h, read from there), then
the program again, and so on. After the sound has settled, each turn measures utime+stime
from /proc of the player's processes and of the server over --seconds, and in the
program's turns also each thread's (/proc/PID/task): the UI thread (the main thread),
the audio threads (PulseAudio's "threaded-ml", one per device), the deck timers (the other
threads named "mixtrel": one per deck, plus the sound device's watcher, asleep between
the server's notices), Qt's and the libraries' other threads, and the voluntary context
switches (wake-ups) of the UI thread and of all the server's threads. Reported: medians
over the turns in % of one core in two tables (processes; threads and wake-ups), the load
average. Goals: the program plus the server at most 1.5 times mpg123 plus the server at
every deck count at pitch 0; eight decks at +20 % under 10 % of one core for the program.
mpg123 at the program's latency is shown beside them, without a goal. Exits 1 when a goal
is missed.
"""

import re
import subprocess
import sys
import time

import blackbox

SETTLE = 3.0          # seconds between "all playing" and the start of a measurement
PITCH_BAR = (226, 10)  # client coordinates of a deck's pitch bar (no window manager, no frame)
PLAY = (168, 114, 40, 40)
DECK_WIDTH, DECK_HEIGHT = 250, 300
DECKS_PER_ROW = 5
SONG_LIST_ROW = 50     # a row of the main window's song list (below its header)
QUEUE_TARGET = blackbox.ROOT / "src" / "audio" / "sound" / "QueueTarget.h"
THREAD_GROUPS = ("ui", "audio", "timers", "other")


def queue_target_ms():
    """The sound layer's starting queue target in ms (QueueTarget::kStartMs)."""
    found = re.search(r"kStartMs\s*=\s*(\d+)", QUEUE_TARGET.read_text())
    if not found:
        raise RuntimeError(f"no kStartMs in {QUEUE_TARGET}")
    return int(found.group(1))


def program_thread(pid, tid, name):
    """The group of one of the program's threads (see the module's text)."""
    if tid == pid:
        return "ui"
    if name == "threaded-ml":
        return "audio"
    if name == "mixtrel":
        return "timers"
    return "other"


def server_threads(session):
    return blackbox.ThreadMeter(blackbox.server_pid(session), lambda pid, tid, name: "server")


def turn_figures(meter, server, program=None):
    """The figures of one turn: % of one core of "player" and "server", the server's
    wake-ups a second, and for the program each thread group's share, its thread count
    and the UI thread's wake-ups."""
    figures = meter.percent()
    figures["server_wakeups"] = server.figures()["server"]["wakeups"]
    if program:
        groups = program.figures()
        for group in THREAD_GROUPS:
            figure = groups.get(group, {"cpu": 0.0, "wakeups": 0.0, "threads": 0})
            figures[group] = figure["cpu"]
            figures[f"{group}_threads"] = figure["threads"]
        figures["ui_wakeups"] = groups["ui"]["wakeups"]
    return figures


def song_paths(args, count):
    """`count` sine songs (different tones), long enough that none ends during a turn."""
    seconds = max(360, int(args.seconds * 1.5 + 60))
    folder = args.cache / "songs"
    folder.mkdir(exist_ok=True)
    paths = []
    for k in range(count):
        def make(path, k=k):
            wav = path.with_suffix(".wav")
            subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "-t", "wav", str(wav),
                            "synth", str(seconds), "sine", str(330 + 55 * k), "vol", "0.5"], check=True)
            subprocess.run(["lame", "--quiet", "-b", "128", str(wav), str(path)], check=True)
            wav.unlink()
        paths.append(blackbox.cached(folder / f"tone-{k}-{seconds}s.mp3", make))
    return paths


def deck_ini(e2e, decks):
    sections = {"MainWnd": {"Left": 0, "Top": 2 * (DECK_HEIGHT + 10), "Width": 500, "Height": 155},
                "Player": {"Count": decks}}
    for k in range(decks):
        sections[f"Player {k:02d}"] = {"Left": (k % DECKS_PER_ROW) * (DECK_WIDTH + 5),
                                       "Top": (k // DECKS_PER_ROW) * (DECK_HEIGHT + 5)}
    return e2e.make_ini(sections=sections)


def looks_pushed(session, window, rect):
    x, y, w, h = rect
    strip = session.capture(window, (x, y, 3, h))
    row = h // 2
    return strip[row * 9:row * 9 + 3] == b"\x00\x00\x00"


def select_song(session, main, index):
    """Makes the song list's row `index` the current record: a click into the list gives
    it the focus, Home goes to the first row, Down to the wanted one."""
    session.click(main, 100, SONG_LIST_ROW)
    session.xdotool("key", "Home")
    if index:
        session.xdotool("key", "--delay", 20, *(["Down"] * index))


def program_turn(e2e, session, args, decks, pitched):
    """One turn of the program: start, load and play every deck, measure, quit."""
    program = session.start(**args.program_env)
    main = program.main_window(60)
    windows = [program.wait_window(f"^Player {k:02d}$", 60) for k in range(decks)]
    for k, window in enumerate(windows):
        select_song(session, main, k)
        session.xdotool("windowactivate", "--sync", window, check=False)
        session.focus(window)
        session.xdotool("type", "--delay", 30, "lp")
        e2e.wait_until(lambda: looks_pushed(session, window, PLAY), 30, what=f"deck {k} playing")
        if pitched:
            session.click(window, *PITCH_BAR)
            session.xdotool("key", "End")
    time.sleep(SETTLE)
    session.screenshot("playing")  # what the last turn showed, in the build's bench-artifacts/
    meter = blackbox.CpuMeter({"player": [program.pid], "server": [blackbox.server_pid(session)]})
    server, threads = server_threads(session), blackbox.ThreadMeter(program.pid, program_thread)
    time.sleep(args.seconds)
    figures = turn_figures(meter, server, threads)
    if not program.running():
        raise RuntimeError(f"mixtrel ended during the turn:\n{program.log()}")
    program.terminate(30)
    return figures


def sink_inputs(session):
    return len(session.pactl("list", "short", "sink-inputs").stdout.splitlines())


def peer_turn(e2e, session, args, songs, pitched, latency_ms=None):
    """One turn of mpg123: one process per deck, each playing its song to the server;
    with `latency_ms` libpulse asks the server for that latency (PULSE_LATENCY_MSEC; the
    harness drops PULSE_* of our own environment, so it goes in through session.env)."""
    command = ["mpg123", "-q", "-o", "pulse"] + (["--pitch", "0.2"] if pitched else [])
    env = session.env(**({"PULSE_LATENCY_MSEC": str(latency_ms)} if latency_ms else {}))
    players = [subprocess.Popen(command + [str(song)], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for song in songs]
    try:
        e2e.wait_until(lambda: sink_inputs(session) >= len(songs), 30, what="mpg123's streams")
        time.sleep(SETTLE)
        meter = blackbox.CpuMeter({"player": [p.pid for p in players], "server": [blackbox.server_pid(session)]})
        server = server_threads(session)
        time.sleep(args.seconds)
        figures = turn_figures(meter, server)
        if any(p.poll() is not None for p in players):
            raise RuntimeError("an mpg123 process ended during the turn")
    finally:
        for p in players:
            p.terminate()
        for p in players:
            p.wait(10)
    e2e.wait_until(lambda: sink_inputs(session) == 0, 10, what="mpg123's streams gone")
    return figures


def measure(e2e, args, decks, pitched, latency_ms):
    songs = song_paths(args, decks)
    with e2e.Session(f"bench-decks-{decks}{'-pitched' if pitched else ''}") as session:
        session.write_library([("Bench", f"Tone {k}", "Bench", "2024", str(song)) for k, song in enumerate(songs)])
        session.write_ini(deck_ini(e2e, decks))
        return blackbox.in_turns(args.turns, [
            ("mixtrel", lambda: program_turn(e2e, session, args, decks, pitched)),
            ("mpg123", lambda: peer_turn(e2e, session, args, songs, pitched)),
            ("mpg123 at latency", lambda: peer_turn(e2e, session, args, songs, pitched, latency_ms)),
        ])


def ratio_of(ours, peer):
    return ours / peer if peer > 0 else float("inf")


def main():
    parser = blackbox.new_parser(__doc__.split("\n\n")[0])
    parser.add_argument("--seconds", type=float, default=60.0, help="length of each measured turn")
    parser.add_argument("--turns", type=int, default=3, help="turns of each side (program, mpg123, ...)")
    parser.add_argument("--decks", default="1,2,4,8", help="deck counts at pitch 0, comma separated")
    parser.add_argument("--no-pitched", action="store_true", help="leave out eight decks at +20 %% pitch")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="a variable of the program's environment (mpg123's stays as it is); repeatable")
    args = blackbox.setup(parser)
    if any("=" not in item for item in args.env):
        parser.error("--env takes NAME=VALUE")
    args.program_env = dict(item.split("=", 1) for item in args.env)
    e2e = blackbox.harness()
    load_before = blackbox.load_average()
    runs = [(int(n), False) for n in args.decks.split(",") if n.strip()]
    if not args.no_pitched:
        runs.append((8, True))
    latency_ms = queue_target_ms()
    at_latency = f"mpg123 at {latency_ms} ms"
    goals = blackbox.Goals()
    lines = [f"| figure | Mixtrel | server | mpg123 | server | ratio | {at_latency} | server | ratio to it |",
             "|---|---|---|---|---|---|---|---|---|"]
    thread_lines = ["| figure | UI thread | UI wake-ups/s | audio threads | deck timers | other threads "
                    f"| server wake-ups/s: Mixtrel | mpg123 | {at_latency} |", "|---|---|---|---|---|---|---|---|---|"]
    for decks, pitched in runs:
        turns = measure(e2e, args, decks, pitched, latency_ms)
        mid = {side: {key: blackbox.median([t[key] for t in results]) for key in results[0]}
               for side, results in turns.items()}
        totals = {side: blackbox.median([t["player"] + t["server"] for t in results]) for side, results in turns.items()}
        ratio = ratio_of(totals["mixtrel"], totals["mpg123"])
        ratio_at_latency = ratio_of(totals["mixtrel"], totals["mpg123 at latency"])
        ours, peer, near = mid["mixtrel"], mid["mpg123"], mid["mpg123 at latency"]
        name = f"{decks} deck{'s' if decks > 1 else ''}, {'+20 %' if pitched else 'pitch 0'}"
        lines.append(f"| {name} | {ours['player']:.2f} % | {ours['server']:.2f} % | {peer['player']:.2f} % "
                     f"| {peer['server']:.2f} % | {ratio:.2f} | {near['player']:.2f} % | {near['server']:.2f} % "
                     f"| {ratio_at_latency:.2f} |")
        groups = " | ".join(f"{ours[g]:.2f} % ({ours[g + '_threads']:g})" for g in ("audio", "timers", "other"))
        thread_lines.append(f"| {name} | {ours['ui']:.2f} % | {ours['ui_wakeups']:.0f} | {groups} "
                            f"| {ours['server_wakeups']:.0f} | {peer['server_wakeups']:.0f} "
                            f"| {near['server_wakeups']:.0f} |")
        if pitched:
            goals.check(f"{name}: program, % of one core", ours["player"], 10.0, " %")
        else:
            goals.check(f"{name}: (program + server) / (mpg123 + server)", ratio, 1.5)
        print(lines[-1], file=sys.stderr, flush=True)  # progress
        print(thread_lines[-1], file=sys.stderr, flush=True)
    table = ("\n".join(lines) + "\n\n" + "\n".join(thread_lines) +
             f"\n\nmedians of {args.turns} turns of {args.seconds:g} s each, % of one core; threads in brackets; "
             f"{at_latency}: PULSE_LATENCY_MSEC={latency_ms}, the program's starting queue target, no goal")
    return blackbox.report("Deck CPU against mpg123", table, goals, load_before)


if __name__ == "__main__":
    sys.exit(main())
