#!/usr/bin/env python3
"""The UI thread's cost with decks playing: the real program (BUILD/mixtrel) on a private
display and PulseAudio server (tests/e2e/mixtrel_e2e.Session), N decks each playing the
same 3-minute tone at pitch 0, then the UI thread's CPU (utime+stime) and wake-ups
(voluntary context switches) over SECONDS, with the whole process's CPU beside it.

    measure_deck_ui.py --build BUILD [--decks 1,2,4,8] [--seconds 40] [--rounds 1] [--env NAME=VALUE ...]

Prints one line per deck count and round, with the load average at the start."""
import argparse
import os
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent


def ticks(pid, tid=None):
    path = f"/proc/{pid}/task/{tid}/stat" if tid else f"/proc/{pid}/stat"
    fields = Path(path).read_text().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def switches(pid, tid):
    values = {}
    for line in Path(f"/proc/{pid}/task/{tid}/status").read_text().splitlines():
        key, _, value = line.partition(":")
        values[key] = value.strip()
    return int(values["voluntary_ctxt_switches"]), int(values["nonvoluntary_ctxt_switches"])


def measure(e2e, decks, seconds, song_seconds, env):
    with e2e.Session(f"measure_ui_{decks}") as s:
        song = s.make_mp3("tone.mp3", seconds=song_seconds, frequency=440)
        s.write_library([("Tester", "Tone", "Test", "2024", str(song))])
        s.write_ini(e2e.make_ini(sections={"Player": {"Count": str(decks)}}))
        p = s.start(**env)
        p.main_window()
        windows = []
        for n in range(decks):
            windows.append(p.wait_window(f"^Player {n:02d}$"))
        for window in windows:
            s.xdotool("windowfocus", "--sync", window, check=False)
            s.xdotool("type", "--delay", 30, "lp")
        time.sleep(3.0)
        load = os.getloadavg()
        hz = os.sysconf("SC_CLK_TCK")
        pid = p.pid
        t0, a0, (v0, n0), w0 = ticks(pid, pid), ticks(pid), switches(pid, pid), time.monotonic()
        time.sleep(seconds)
        t1, a1, (v1, n1), w1 = ticks(pid, pid), ticks(pid), switches(pid, pid), time.monotonic()
        wall = w1 - w0
        ui = 100.0 * (t1 - t0) / hz / wall
        whole = 100.0 * (a1 - a0) / hz / wall
        print(f"decks {decks}: UI thread {ui:.2f} % of a core, {(v1 - v0) / wall:.1f} wake-ups/s "
              f"({(n1 - n0) / wall:.1f} preempted/s); whole program {whole:.2f} %; "
              f"load {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}; {wall:.0f} s", flush=True)
        p.terminate()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--decks", default="1,2,4,8")
    parser.add_argument("--seconds", type=float, default=40.0)
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--env", action="append", default=[], help="NAME=VALUE for the program's environment")
    args = parser.parse_args()
    os.environ["MIXTREL_BUILD_DIR"] = str(Path(args.build).resolve())
    sys.path.insert(0, str(HERE.parent / "tests" / "e2e"))
    import mixtrel_e2e as e2e
    env = dict(item.split("=", 1) for item in args.env)
    for _ in range(args.rounds):
        for decks in (int(n) for n in args.decks.split(",")):
            measure(e2e, decks, args.seconds, args.seconds + 60, env)


if __name__ == "__main__":
    main()
