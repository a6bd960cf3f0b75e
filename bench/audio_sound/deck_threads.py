#!/usr/bin/env python3
"""CPU of the real program's threads and of the sound server while N decks play.

Starts build/mixtrel on its own Xvfb display and private PulseAudio server (the e2e
harness, tests/e2e/mixtrel_e2e.py), with N decks in mxl.ini; loads the one song on every
deck ("l", "p" typed into each deck window), optionally moves each pitch bar to +20 %, and
after 3 s reads /proc for SECONDS: % of one core of the program, of each of its threads
(by name: "threaded-ml" are the audio threads, "mixtrel" the UI thread and the deck
timers), of the server, and their context switches a second. --who mpg123 plays the same
song with N `mpg123 -o pulse` processes on the same kind of server instead. One line of
JSON on standard output.

  bench/audio_sound/deck_threads.py --build build --decks 8 --pitch 20 --seconds 60
  bench/audio_sound/deck_threads.py --build build --decks 8 --who mpg123
"""
import argparse
import array
import json
import math
import os
import subprocess
import sys
import time
import wave
from pathlib import Path

HERE = Path(__file__).resolve().parent
TICK = os.sysconf("SC_CLK_TCK")
PITCH_BAR = (226, 10)   # a deck's pitch bar (client coordinates); End moves it to +20 %


def task_times(pid):
    """{thread id: (name, CPU ticks, context switches)} of a process."""
    found = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            stat = open(f"/proc/{pid}/task/{tid}/stat").read()
            fields = stat.rsplit(")", 1)[1].split()
            switches = sum(int(line.split()[1]) for line in open(f"/proc/{pid}/task/{tid}/status")
                           if "ctxt_switches" in line)
            found[int(tid)] = (stat[stat.index("(") + 1:stat.rindex(")")], int(fields[11]) + int(fields[12]), switches)
        except OSError:
            pass
    return found


def totals(pids):
    """(CPU ticks, context switches) of processes, all threads."""
    ticks = switches = 0
    for pid in pids:
        for _, t, s in task_times(pid).values():
            ticks += t
            switches += s
    return ticks, switches


def heard(session, sinks):
    """(rms, frequency from zero crossings) of a second of the default sink's monitor."""
    path = session.root / "check.wav"
    with session.record(sinks[0], path):
        time.sleep(1.0)
    with wave.open(str(path)) as w:
        samples = array.array("h", w.readframes(w.getnframes()))
    left = samples[int(0.3 * 44100) * 2::2]
    if not left:
        return 0, 0
    rms = math.sqrt(sum(x * x for x in left) / len(left))
    crossings = sum(1 for x, y in zip(left, left[1:]) if x < 0 <= y)
    return round(rms), round(crossings * 44100 / len(left))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=str(HERE.parent.parent / "build"))
    parser.add_argument("--decks", type=int, default=1)
    parser.add_argument("--pitch", type=int, choices=(0, 20), default=0)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--who", choices=("mixtrel", "mpg123"), default="mixtrel")
    parser.add_argument("--env", action="append", default=[], help="NAME=VALUE for the program")
    args = parser.parse_args()

    os.environ["MIXTREL_BUILD_DIR"] = str(Path(args.build).resolve())
    sys.path.insert(0, str(HERE.parent.parent / "tests" / "e2e"))
    import mixtrel_e2e as e2e

    with e2e.Session("deck-threads") as s:
        server = s._processes[-1].pid
        song = s.make_mp3("song.mp3", seconds=args.seconds + 60, frequency=440)
        players = []
        if args.who == "mixtrel":
            s.write_library([("Tester", "Tone", "Test", "2024", str(song))])
            s.write_ini(e2e.make_ini(sections={"Player": {"Count": str(args.decks)}}))
            program = s.start(**dict(e.split("=", 1) for e in args.env))
            program.main_window()
            pids = [program.pid]
            for k in range(args.decks):
                window = program.wait_window(f"^Player {k:02d}$")
                s.xdotool("windowactivate", "--sync", window, check=False)
                s.xdotool("windowraise", window, check=False)
                s.focus(window)
                s.xdotool("type", "--delay", 30, "lp")
                if args.pitch:
                    time.sleep(0.3)
                    s.click(window, *PITCH_BAR)
                    s.xdotool("key", "End")
                time.sleep(0.3)
        else:
            extra = ["--pitch", str(args.pitch / 100)] if args.pitch else []
            players = [subprocess.Popen(["mpg123", "-q", "-o", "pulse", *extra, str(song)], env=s._base_env(),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                       for _ in range(args.decks)]
            pids = [p.pid for p in players]
        time.sleep(3)
        rms, frequency = heard(s, e2e.SINKS)
        start = time.monotonic()
        program0, server0 = totals(pids), totals([server])
        threads0 = task_times(pids[0]) if args.who == "mixtrel" else {}
        time.sleep(args.seconds)
        program1, server1 = totals(pids), totals([server])
        threads1 = task_times(pids[0]) if args.who == "mixtrel" else {}
        elapsed = time.monotonic() - start
        share = lambda ticks: round(100.0 * ticks / TICK / elapsed, 2)
        threads = {}
        for tid, (name, ticks, switches) in threads1.items():
            if tid in threads0:
                threads.setdefault(name, []).append(
                    [share(ticks - threads0[tid][1]), round((switches - threads0[tid][2]) / elapsed)])
        result = {
            "who": args.who, "decks": args.decks, "pitch": args.pitch, "seconds": round(elapsed, 1),
            "program": share(program1[0] - program0[0]), "server": share(server1[0] - server0[0]),
            "server_switches": round((server1[1] - server0[1]) / elapsed), "threads": threads,
            "loadavg": open("/proc/loadavg").read().split()[:3], "heard_rms": rms, "heard_hz": frequency,
        }
        if args.who == "mixtrel":
            result["said"] = [line for line in program.log().splitlines() if line.startswith("mixtrel:")]
        print(json.dumps(result))
        for p in players:
            p.terminate()


if __name__ == "__main__":
    main()
