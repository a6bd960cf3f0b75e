# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""Shared pieces of the black-box figures: the real mixtrel of a build folder, started by
the end-to-end harness (tests/e2e/mixtrel_e2e.py: private Xvfb display, private PulseAudio
server, its own working directory), CPU times and wake-ups from /proc (per process and per
thread), medians of turns taken in
alternation with a baseline, the load average, a cache folder for generated inputs, and
the goal check that sets the exit code.

A tool calls `setup(parser)` before anything else: it adds --build and --cache, parses the
command line and points the harness at the chosen build folder (the harness reads it when
it is imported, so `harness()` imports it afterwards).
"""

import argparse
import os
import queue
import re
import subprocess
import threading
import statistics
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
E2E = ROOT / "tests" / "e2e"
TICKS = os.sysconf("SC_CLK_TCK")


def setup(parser):
    """Adds --build and --cache to `parser`, parses sys.argv and prepares the harness for
    that build. Returns the parsed arguments (args.build and args.cache are Paths)."""
    parser.add_argument("--build", type=Path, default=ROOT / "build",
                        help="build folder holding mixtrel and tests/e2e/mixtrel_e2e_library (default: build/)")
    parser.add_argument("--cache", type=Path,
                        default=Path(os.environ.get("XDG_CACHE_HOME", Path.home() / ".cache")) / "mixtrel-bench",
                        help="folder for generated songs and libraries, made once (default: ~/.cache/mixtrel-bench)")
    args = parser.parse_args()
    args.build = args.build.resolve()
    if not (args.build / "mixtrel").is_file():
        parser.error(f"{args.build / 'mixtrel'} not found: build first or pass --build")
    args.cache.mkdir(parents=True, exist_ok=True)
    os.environ["MIXTREL_BUILD_DIR"] = str(args.build)
    os.environ.setdefault("MIXTREL_E2E_ARTIFACTS", str(args.build / "bench-artifacts"))
    if str(E2E) not in sys.path:
        sys.path.insert(0, str(E2E))
    return args


def harness():
    """The end-to-end harness module (after setup())."""
    import mixtrel_e2e
    return mixtrel_e2e


def cpu_seconds(pid):
    """utime + stime of a process in seconds (its threads included, children not)."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # fields 14 and 15 of proc(5)


def resident_kib(pid):
    """VmRSS of a process in KiB."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


class CpuMeter:
    """% of one core of groups of processes over one interval:
        meter = CpuMeter({"program": [pid], "server": [pid]}); time.sleep(s); meter.percent()"""

    def __init__(self, groups):
        self.groups = groups
        self.start_time = time.monotonic()
        self.start = {name: sum(cpu_seconds(p) for p in pids) for name, pids in groups.items()}

    def percent(self):
        elapsed = time.monotonic() - self.start_time
        return {name: 100.0 * (sum(cpu_seconds(p) for p in pids) - self.start[name]) / elapsed
                for name, pids in self.groups.items()}


def thread_times(pid):
    """{thread id: (name, CPU seconds, voluntary context switches)} of a process's threads
    (from /proc/PID/task); a thread that ends while it is read is left out."""
    found = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as stat:
                text = stat.read()
            with open(f"/proc/{pid}/task/{tid}/status") as status:
                switches = next(int(line.split()[1]) for line in status if line.startswith("voluntary_ctxt_switches:"))
        except (OSError, StopIteration):
            continue
        fields = text.rsplit(")", 1)[1].split()
        name = text[text.index("(") + 1:text.rindex(")")]
        found[int(tid)] = (name, (int(fields[11]) + int(fields[12])) / TICKS, switches)
    return found


class ThreadMeter:
    """Per group of threads of one process over one interval: % of one core, voluntary
    context switches (wake-ups) a second and the number of threads. `classify(pid, tid,
    name)` names a thread's group (None leaves it out); only threads alive at both ends
    count:  meter = ThreadMeter(pid, classify); time.sleep(s); meter.figures()
    gives {group: {"cpu": %, "wakeups": per s, "threads": n}}."""

    def __init__(self, pid, classify):
        self.pid = pid
        self.classify = classify
        self.start_time = time.monotonic()
        self.start = thread_times(pid)

    def figures(self):
        end = thread_times(self.pid)
        elapsed = time.monotonic() - self.start_time
        groups = {}
        for tid, (name, seconds, switches) in end.items():
            group = self.classify(self.pid, tid, name)
            if group is None or tid not in self.start:
                continue
            figure = groups.setdefault(group, {"cpu": 0.0, "wakeups": 0.0, "threads": 0})
            figure["cpu"] += 100.0 * (seconds - self.start[tid][1]) / elapsed
            figure["wakeups"] += (switches - self.start[tid][2]) / elapsed
            figure["threads"] += 1
        return groups


def server_pid(session):
    """The pid of the session's private PulseAudio server."""
    for process in session._processes:
        if Path(str(process.args[0])).name == "pulseaudio":
            return process.pid
    raise RuntimeError("the session has no sound server")


def in_turns(turns, sides):
    """Runs each side (a list of (name, callable)) `turns` times in alternation (a, b, a,
    b, ...) and returns {name: [result of each turn]}."""
    results = {name: [] for name, _ in sides}
    for turn in range(turns):
        for name, run in sides:
            results[name].append(run())
    return results


def median(values):
    return statistics.median(values) if values else float("nan")


def cached(path, make):
    """`path` in the cache, made by make(temporary_path) once: the result is renamed into
    place, so a run that is stopped halfway or runs beside another leaves no half file."""
    if not path.exists():
        temporary = path.with_name(f".{path.name}.{os.getpid()}.tmp")
        make(temporary)
        try:
            os.replace(temporary, path)
        except OSError:
            if not path.exists():
                raise
            # Another run made it meanwhile (a folder cannot replace a full one): keep that.
            subprocess.run(["rm", "-rf", str(temporary)], check=True)
    return path


class Goals:
    """The goals of one run: check() records each; exit_code() is 1 when one was missed."""

    def __init__(self):
        self.rows = []

    def check(self, name, value, limit, unit=""):
        """A goal "value at most limit"; returns whether it was met. Prints the line
        bench/attempts.py reads: "goal: NAME: VALUE (goal <= LIMIT): met|MISSED"."""
        met = value <= limit
        self.rows.append((name, value, limit, unit, met))
        print(f"goal: {name}: {value:.4g} (goal <= {limit:.4g}): {'met' if met else 'MISSED'}", flush=True)
        return met

    def markdown(self):
        lines = ["| goal | figure | limit | met |", "|---|---|---|---|"]
        for name, value, limit, unit, met in self.rows:
            lines.append(f"| {name} | {value:.3g}{unit} | {limit:.3g}{unit} | {'yes' if met else 'NO'} |")
        return "\n".join(lines)

    def exit_code(self):
        return 0 if all(row[4] for row in self.rows) else 1


def report(title, table, goals, load_before):
    """Prints the figures' table, the goals and the load averages; returns the exit code."""
    print(f"## {title}\n")
    print(f"load average before: {load_before}; after: {load_average()}\n")
    print(table + "\n")
    print(goals.markdown())
    missed = [row[0] for row in goals.rows if not row[4]]
    if missed:
        print("\nMISSED: " + "; ".join(missed), file=sys.stderr)
    sys.stdout.flush()
    return goals.exit_code()


def new_parser(description):
    return argparse.ArgumentParser(description=description,
                                   formatter_class=argparse.ArgumentDefaultsHelpFormatter)


class WindowEvents:
    """Map and unmap events of top-level windows on a session's display (there is no window
    manager: they are the root window's children), each with the monotonic time its line
    of `xev` arrived:  events = WindowEvents(session); events.drain(); ...;
    when, window = events.wait_for("MapNotify", lambda window: ..., timeout)."""

    KINDS = ("MapNotify", "UnmapNotify")

    def __init__(self, session):
        self.events = queue.Queue()
        self.process = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"],
                                        env=session.env(), stdout=subprocess.PIPE, text=True)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        kind = None
        for line in self.process.stdout:
            now = time.monotonic()
            first = line.split(" ", 1)[0]
            if first in self.KINDS:
                kind = first  # the window follows on the next line: "event 0x.., window 0x.."
            elif kind and "window 0x" in line:
                self.events.put((now, kind, int(re.search(r"window (0x[0-9a-f]+)", line).group(1), 16)))
                kind = None

    def drain(self):
        """Forgets the events so far."""
        while not self.events.empty():
            self.events.get_nowait()

    def wait_for(self, kind, is_wanted, timeout):
        """(time, window) of the first event of `kind` whose window satisfies is_wanted."""
        deadline = time.monotonic() + timeout
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise TimeoutError(f"no {kind} of the wanted window within {timeout:.0f} s")
            try:
                when, event_kind, window = self.events.get(timeout=remaining)
            except queue.Empty:
                continue
            if event_kind == kind and is_wanted(window):
                return when, window

    def close(self):
        self.process.terminate()
        self.process.wait(5)
