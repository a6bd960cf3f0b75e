#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""Runs every figure of docs/PERFORMANCE.md's summary against one build and prints the
summary's markdown rows (goal, figure, met), with the load average, for pasting.

    python3 bench/program/run_all.py --build build            # the full runs (about 45 min)
    python3 bench/program/run_all.py --build build --quick    # short runs (about 10 min)

Each benchmark runs once (no attempts.py: the figures are printed as they came) and its
"goal:" lines are collected; its own output goes to --log (default: BUILD/bench-all.log).
Exits 1 when a goal was missed, 2 when a benchmark could not run.
"""

import argparse
import os
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
import attempts  # noqa: E402  (its parse_goal reads the goal lines)


def benchmarks(build, quick):
    """(name, command) of every benchmark with goals, the black-box tools first."""
    python = sys.executable
    program = [python, str(HERE / "deck_cpu.py"), "--build", str(build)]
    if quick:
        program += ["--seconds", "10", "--turns", "1"]
    song = build / "bench" / "audio_engine"
    rows = [
        ("decks (real program against mpg123)", program),
        ("start-up (real program against cat)", [python, str(HERE / "startup.py"), "--build", str(build)]
         + (["--turns", "3"] if quick else [])),
        ("scan (real program against a bare walk)", [python, str(HERE / "scan.py"), "--build", str(build)]
         + (["--turns", "2"] if quick else [])),
        ("song list: data(), type-ahead, 20,000-file scan", [str(build / "bench/songlist/songlist_bench")]),
        ("library: load, index rebuild, rewrite, find", [str(build / "bench/library/bench_library")]
         + (["100000"] if quick else ["100000", "1000000"])),
        ("deck soak", [str(build / "bench/deck/bench_deck"), "--seconds", "20" if quick else "300"]),
        ("waveforms on two decks", [str(build / "bench/deck/bench_deck_waveform")]
         + (["--seconds", "5", "--turns", "1"] if quick else ["--seconds", "30", "--turns", "3"])),
    ]
    # The engine and sound figures run as ctest runs them (it knows the songs CMake made),
    # without the attempts.
    tests = ["audio_engine_bench", "audio_engine_load_bench", "audio_sound_bench_mix", "audio_sound_bench_converters",
             "audio_sound_bench_latency"] + ([] if quick else ["sound_load_bench"])
    for test in tests:
        listed = subprocess.run(["ctest", "--test-dir", str(build), "-N", "-V", "-R", f"^{test}$"],
                                capture_output=True, text=True).stdout
        for line in listed.splitlines():
            if "Test command:" in line:
                words = [w.strip('"') for w in line.split("Test command:", 1)[1].split()]
                rows.append((test, words[words.index("--") + 1:] if "--" in words else words))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", type=Path, default=HERE.parents[1] / "build")
    parser.add_argument("--quick", action="store_true", help="short runs instead of the full ones")
    parser.add_argument("--log", type=Path)
    args = parser.parse_args()
    build = args.build.resolve()
    log_path = args.log or build / "bench-all.log"
    with open("/proc/loadavg") as f:
        load_before = " ".join(f.read().split()[:3])
    rows, worst = [], 0
    with open(log_path, "w") as log:
        for name, command in benchmarks(build, args.quick):
            print(f"running: {name}", file=sys.stderr, flush=True)
            log.write(f"\n===== {name}: {' '.join(command)}\n")
            log.flush()
            result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                    errors="replace", env={**os.environ, "QT_QPA_PLATFORM": "offscreen"})
            log.write(result.stdout)
            goals = [line for line in result.stdout.splitlines() if attempts.parse_goal(line)]
            for line in goals:
                goal, met = attempts.parse_goal(line)
                rest = line.rstrip()[len("goal: ") + len(goal):]  # ": FIGURE (goal ...): met" or ": met"
                figure = rest[2:].rsplit(": ", 1)[0] if rest.count(": ") > 1 else ""
                rows.append(f"| {goal} | {figure} | {'met' if met else 'MISSED'} |")
            if result.returncode not in (0, 1) or (result.returncode == 1 and not goals):
                rows.append(f"| {name} | did not run (exit {result.returncode}, see {log_path}) | |")
                worst = 2
            elif result.returncode == 1:
                worst = max(worst, 1)
    with open("/proc/loadavg") as f:
        load_after = " ".join(f.read().split()[:3])
    print(f"load average before: {load_before}; after: {load_after}\n")
    print("| goal | figure (goal) | result |\n|---|---|---|")
    print("\n".join(rows))
    return worst


if __name__ == "__main__":
    sys.exit(main())
