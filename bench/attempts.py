#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""attempts.py [--attempts N] -- COMMAND...: runs a benchmark until it has met its goals.

A benchmark prints a line per goal, "goal: WHAT: FIGURE (goal <= LIMIT): met" or
"...: MISSED" (bench/support/BenchGoals.h, bench/program/blackbox.py), and exits 1 when a
goal was missed. On a shared, loaded machine one run can miss a goal that is met, so the
command is run again, up to N times (default 3): it passes once every goal it names has
been met in at least one attempt (each figure best-of its attempts), or an attempt exits
0. A real miss misses in every attempt and fails with 1. Any other failure (a crash, an
exit code of 2 and up, a signal) ends it at once with that code: no figure to retry.
Each attempt's output is passed on as it comes.
"""

import argparse
import re
import subprocess
import sys

GOAL_MISSED = 1
FIGURE = re.compile(r"^(?P<name>.*): \S+ \(goal [^)]*\)$")


def parse_goal(line):
    """(name, met) of a goal line, None for any other line."""
    line = line.rstrip()
    if not line.startswith("goal: "):
        return None
    for state, met in ((": met", True), (": MISSED", False)):
        if line.endswith(state):
            body = line[len("goal: "):-len(state)]
            figure = FIGURE.match(body)
            return (figure.group("name") if figure else body), met
    return None


def run_once(command):
    """(exit code, {goal name: met}) of one run; the output is passed on line by line."""
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
    goals = {}
    for line in process.stdout:
        sys.stdout.write(line)
        sys.stdout.flush()
        goal = parse_goal(line)
        if goal:
            goals[goal[0]] = goals.get(goal[0], True) and goal[1]
    return process.wait(), goals


def run(command, attempts, runner=run_once, say=print):
    """The exit code after at most `attempts` runs of `command` (see the module's text)."""
    met = {}
    code = 0
    for attempt in range(1, attempts + 1):
        code, goals = runner(command)
        if code != GOAL_MISSED:
            return code
        for name, ok in goals.items():
            met[name] = met.get(name, False) or ok
        if met and all(met.values()):
            say(f"attempts.py: every goal met in one of {attempt} attempts", flush=True)
            return 0
        if attempt < attempts:
            missed = [name for name, ok in met.items() if not ok] or ["(no goal line)"]
            say(f"attempts.py: attempt {attempt} of {attempts}: not met so far: {'; '.join(missed)}; running again",
                flush=True)
    missed = [name for name, ok in met.items() if not ok] or ["(no goal line)"]
    say(f"attempts.py: missed in all {attempts} attempts: {'; '.join(missed)}", flush=True)
    return code


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--attempts", type=int, default=3)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args(argv)
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command or args.attempts < 1:
        parser.error("usage: attempts.py [--attempts N] -- COMMAND...")
    return run(command, args.attempts)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
