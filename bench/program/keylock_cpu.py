#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""CPU of the real program's decks with key lock against the same decks without it.

One private session (Xvfb display, PulseAudio server with null sinks, from
tests/e2e/mixtrel_e2e.py) takes turns: the program with --decks decks playing at --pitch
percent without key lock, then the same with key lock ([Player NN] "Keylock"=1), and so on.
Each deck loads its own tone with "l", plays with "p"; the pitch bar goes to +20 % (End)
and back in pages of 1 % (Prior). After the sound has settled each turn measures utime +
stime of the program from /proc over --seconds, and its audio threads (libpulse's
"threaded-ml") apart. Reported: medians over the turns in % of one core, per deck.
Goals: a deck with key lock at most 3 times the deck without it (the program's whole
CPU), and at most 8 % of one core (its share of the audio threads' CPU). Exits 1 when a
goal is missed.
"""

import sys
import time

import blackbox
import deck_cpu


def keylock_ini(e2e, decks, keylock):
    text = deck_cpu.deck_ini(e2e, decks)
    for k in range(decks):
        text = text.replace(f"[Player {k:02d}]\n", f"[Player {k:02d}]\nKeylock={1 if keylock else 0}\n")
    return text


def set_pitch(session, window, percent):
    session.click(window, *deck_cpu.PITCH_BAR)
    session.xdotool("key", "End" if percent > 0 else "Home")
    for _ in range(20 - abs(percent)):
        session.xdotool("key", "Prior" if percent > 0 else "Next")


def turn(e2e, session, args, keylock):
    session.write_ini(keylock_ini(e2e, args.decks, keylock))
    program = session.start()
    main = program.main_window(60)
    windows = [program.wait_window(f"^Player {k:02d}$", 60) for k in range(args.decks)]
    for k, window in enumerate(windows):
        deck_cpu.select_song(session, main, k)
        session.xdotool("windowactivate", "--sync", window, check=False)
        session.focus(window)
        session.xdotool("type", "--delay", 30, "lp")
        e2e.wait_until(lambda: deck_cpu.looks_pushed(session, window, deck_cpu.PLAY), 30, what=f"deck {k} playing")
        set_pitch(session, window, args.pitch if k % 2 == 0 else -args.pitch)
    time.sleep(deck_cpu.SETTLE)
    meter = blackbox.CpuMeter({"program": [program.pid]})
    threads = blackbox.ThreadMeter(program.pid, deck_cpu.program_thread)
    time.sleep(args.seconds)
    figures = meter.percent()
    figures["audio"] = threads.figures().get("audio", {"cpu": 0.0})["cpu"]
    if not program.running():
        raise RuntimeError(f"mixtrel ended during the turn:\n{program.log()}")
    program.terminate(30)
    return figures


def main():
    parser = blackbox.new_parser(__doc__.split("\n\n")[0])
    parser.add_argument("--seconds", type=float, default=30.0, help="length of each measured turn")
    parser.add_argument("--turns", type=int, default=3, help="turns of each side")
    parser.add_argument("--decks", type=int, default=4, help="decks playing, at +pitch and -pitch in turn")
    parser.add_argument("--pitch", type=int, default=8, help="percent (whole)")
    args = blackbox.setup(parser)
    e2e = blackbox.harness()
    load_before = blackbox.load_average()
    songs = deck_cpu.song_paths(args, args.decks)
    with e2e.Session("bench-keylock") as session:
        session.write_library([("Bench", f"Tone {k}", "Bench", "2024", str(song)) for k, song in enumerate(songs)])
        turns = blackbox.in_turns(args.turns, [("plain", lambda: turn(e2e, session, args, False)),
                                               ("keylock", lambda: turn(e2e, session, args, True))])
    mid = {side: {key: blackbox.median([t[key] for t in results]) / args.decks for key in results[0]}
           for side, results in turns.items()}
    plain, locked = mid["plain"], mid["keylock"]
    ratio = locked["program"] / plain["program"] if plain["program"] > 0 else float("inf")
    goals = blackbox.Goals()
    goals.check("a deck with key lock / without, the program's CPU", ratio, 3.0)
    goals.check("a deck with key lock, its audio threads' CPU, % of one core", locked["audio"], 8.0, " %")
    table = ("| per deck | program | audio threads |\n|---|---|---|\n"
             f"| without key lock | {plain['program']:.2f} % | {plain['audio']:.2f} % |\n"
             f"| with key lock | {locked['program']:.2f} % | {locked['audio']:.2f} % |\n\n"
             f"{args.decks} decks at +-{args.pitch} %, medians of {args.turns} turns of {args.seconds:g} s, "
             "% of one core divided by the decks")
    return blackbox.report("Key lock CPU per deck", table, goals, load_before)


if __name__ == "__main__":
    sys.exit(main())
