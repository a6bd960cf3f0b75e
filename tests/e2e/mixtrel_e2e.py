# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""End-to-end harness: the real build/mixtrel in a fresh working directory, on its own
Xvfb display, with its own PulseAudio server (two null sinks), driven with xdotool.

Every Session is private: a temporary working directory (the program's home: mxl.ini,
Data/, Playlist/), a private XDG_RUNTIME_DIR (so the single-instance lock and the sound
server never meet another test's), an X display chosen by Xvfb itself (-displayfd) and a
PulseAudio server on a socket inside that runtime folder. Screenshots land in
build/e2e-artifacts/<test name>/. See README.md in this folder for the API.

Only the Python standard library is used.
"""

import contextlib
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
BUILD_DIR = Path(os.environ.get("MIXTREL_BUILD_DIR", HERE.parent.parent / "build")).resolve()
ARTIFACTS = Path(os.environ.get("MIXTREL_E2E_ARTIFACTS", BUILD_DIR / "e2e-artifacts")).resolve()
PROGRAM = BUILD_DIR / "mixtrel"
LIBRARY_TOOL = BUILD_DIR / "tests" / "e2e" / "mixtrel_e2e_library"
PLAY_TOOL = BUILD_DIR / "mixtrel-play"  # the engine's command-line player: --list

# The two null sinks of every session, in this order; the first is the default output.
SINKS = ("mixtrel_sink_1", "mixtrel_sink_2")

# The sound device part of an mxl.ini that starts the program without the first-start
# device dialog: single device mode on the default output (an empty identity opens the
# default sink), the device count 2, so decks are created.
DEVICES = {
    "Devices": {"Mode": "0", "Count": "2", "Card_0": "Default output"},
    "present Devices": {"Default output": ""},
}


# Fixed places of the main window, the first four decks and the mixer: a test that
# clicks a deck's controls or reads a window's size finds them where it expects, whatever
# the screen. Without them (places=None) the program lays the windows out for the screen,
# as at a first start (tests/e2e/desk).
STANDARD_PLACES = {
    "MainWnd": {"Left": "0", "Top": "300", "Width": "500", "Height": "155"},
    "Player 00": {"Left": "0", "Top": "0", "Width": "250", "Height": "300"},
    "Player 01": {"Left": "250", "Top": "0", "Width": "250", "Height": "300"},
    "Player 02": {"Left": "20", "Top": "20", "Width": "250", "Height": "300"},
    "Player 03": {"Left": "30", "Top": "30", "Width": "250", "Height": "300"},
    "Mixer": {"Left": "0", "Top": "0"},
}


def make_ini(language="leng.dll", sections=None, places=STANDARD_PLACES):
    """mxl.ini text: [MainWnd] "Language" (left out when None), DEVICES, the windows'
    `places` (STANDARD_PLACES; None: none, the program plans them), then `sections`
    ({"Section": {"Key": "value"}}; a section named in both is merged, yours winning)."""
    merged = {"MainWnd": {} if language is None else {"Language": language}}
    for source in (DEVICES, places or {}, sections or {}):
        for section, keys in source.items():
            merged.setdefault(section, {}).update(keys)
    return "".join(f"[{section}]\n" + "".join(f"{key}={value}\n" for key, value in keys.items()) + "\n"
                   for section, keys in merged.items() if keys)


# The language and the devices alone: a test that adds the windows' places itself starts from it.
DEVICES_INI = make_ini(places=None)


def wait_until(predicate, timeout=10.0, interval=0.05, what="condition"):
    """Polls predicate() until it returns a true value, which is returned; raises
    TimeoutError after `timeout` seconds. Polling only waits for the program: pass/fail
    never depends on how fast it was."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


class Program:
    """One running mixtrel process of a Session."""

    def __init__(self, session, process, log_path):
        self.session = session
        self.process = process
        self.log_path = log_path

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.poll() is None

    def wait(self, timeout=15.0):
        """Exit code once the program has ended; raises TimeoutError if it does not."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired as error:
            raise TimeoutError(f"mixtrel did not end within {timeout:.0f} s") from error

    def signal(self, number):
        self.process.send_signal(number)

    def terminate(self, timeout=15.0):
        """SIGTERM, then the exit code."""
        self.signal(signal.SIGTERM)
        return self.wait(timeout)

    def kill(self):
        """SIGKILL, then wait for the process to be gone."""
        self.signal(signal.SIGKILL)
        return self.process.wait()

    def windows(self, name=None):
        """Ids of the visible top-level windows of this process (optionally whose title
        matches the regular expression `name`)."""
        return self.session.find_windows(pid=self.pid, name=name)

    def wait_window(self, name=None, timeout=20.0):
        """The id of the first visible window of this process whose title matches `name`
        (any window when None)."""
        def found():
            if not self.running():
                raise AssertionError(f"mixtrel ended early (exit {self.process.returncode}); log:\n{self.log()}")
            ids = self.windows(name)
            return ids[0] if ids else None
        return wait_until(found, timeout, what=f"a window titled {name!r}")

    def main_window(self, timeout=20.0):
        """The main window: its title holds the program's name and the record count, then the
        pack's word for songs (" Songs", " Titel", ...)."""
        return self.wait_window(r"Mixtrel \(Alpha 4\) [0-9]+ [^ ]", timeout)  # xdotool: POSIX regex

    def log(self):
        """Everything the program wrote to standard output and error so far."""
        try:
            return self.log_path.read_text(errors="replace")
        except OSError:
            return ""


class Session:
    """A private environment for one test. Use as a context manager:

        with Session("first_start") as s:
            s.write_ini(DEVICES_INI)
            p = s.start()
            win = p.main_window()
            s.screenshot("main")
            assert p.terminate() == 0
    """

    def __init__(self, name, sound=True, screen="1280x1024"):
        self.name = re.sub(r"[^A-Za-z0-9_.-]+", "_", name)
        self.sound = sound
        self.screen = screen
        self._processes = []
        self._programs = []
        self.display = None
        self.pulse_server = None

    # ---- set-up and tear-down -------------------------------------------------------
    def __enter__(self):
        self.root = Path(tempfile.mkdtemp(prefix="mixtrel-e2e-"))
        self.workdir = self.root / "home"
        self.runtime = self.root / "runtime"
        self.workdir.mkdir()
        self.runtime.mkdir(mode=0o700)
        self.artifacts = ARTIFACTS / self.name  # made by the first screenshot
        try:
            self._start_xvfb()
            if self.sound:
                self._start_pulse()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for program in self._programs:
            if program.running():
                program.kill()
        for process in reversed(self._processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.root, ignore_errors=True)
        return False

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        with open(self.root / "xvfb.log", "wb") as log:
            process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{self.screen}x24", "-nolisten", "tcp",
                 "-noreset"], pass_fds=(write_end,), stdout=log, stderr=subprocess.STDOUT)
        self._processes.append(process)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start: " + (self.root / "xvfb.log").read_text(errors="replace"))
        self.display = ":" + number

    def _start_pulse(self):
        socket = self.runtime / "pulse-native"
        env = self._base_env()
        command = ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                   "--disable-shm=yes", "--log-target=stderr",
                   f"--load=module-native-protocol-unix socket={socket} auth-anonymous=1"]
        for sink in SINKS:
            command.append(f"--load=module-null-sink sink_name={sink} sink_properties=device.description={sink}")
        with open(self.root / "pulse.log", "wb") as log:
            process = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT)
        self._processes.append(process)
        self.pulse_server = f"unix:{socket}"
        wait_until(lambda: self.pactl("info", check=False).returncode == 0, 15, what="the PulseAudio server")
        self.pactl("set-default-sink", SINKS[0])

    def _base_env(self):
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("LC_", "PULSE_", "XDG_", "QT_", "DBUS_", "WAYLAND_"))}
        env.update({
            "HOME": str(self.root),
            "XDG_RUNTIME_DIR": str(self.runtime),
            "XDG_CONFIG_HOME": str(self.root / "config"),
            "PULSE_RUNTIME_PATH": str(self.runtime / "pulse"),
            "PULSE_STATE_PATH": str(self.root / "pulse-state"),
            "LANG": "C.UTF-8",
        })
        if self.display:
            env["DISPLAY"] = self.display
        if self.pulse_server:
            env["PULSE_SERVER"] = self.pulse_server
        return env

    def env(self, **extra):
        """The environment mixtrel runs with: this session's display, sound server and
        runtime folder, LANG=C.UTF-8, QT_QPA_PLATFORM=xcb, MXL_SOUND=pulse (or null
        without sound); keyword arguments override or add (None removes)."""
        env = self._base_env()
        env["QT_QPA_PLATFORM"] = "xcb"
        env["MXL_SOUND"] = "pulse" if self.sound else "null"
        for key, value in extra.items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        return env

    # ---- the program ------------------------------------------------------------------
    def start(self, **env):
        """Starts build/mixtrel in the working directory; returns a Program."""
        log_path = self.root / f"mixtrel-{len(self._programs)}.log"
        with open(log_path, "wb") as log:
            process = subprocess.Popen([str(PROGRAM)], cwd=self.workdir, env=self.env(**env),
                                       stdout=log, stderr=subprocess.STDOUT)
        program = Program(self, process, log_path)
        self._programs.append(program)
        return program

    # ---- files of the working directory ------------------------------------------------
    def path(self, *parts):
        return self.workdir.joinpath(*parts)

    def write_ini(self, text):
        self.path("mxl.ini").write_text(text, encoding="utf-8")

    def ini_text(self):
        """mxl.ini as it is now ("" while missing)."""
        try:
            return self.path("mxl.ini").read_text(encoding="utf-8", errors="replace")
        except FileNotFoundError:
            return ""

    def ini_value(self, section, key):
        """[section] "key" of mxl.ini with the program's rules (no case, first wins);
        None when missing."""
        current = None
        for line in self.ini_text().splitlines():
            stripped = line.strip()
            if stripped.startswith("[") and "]" in stripped:
                current = stripped[1:stripped.index("]")].strip()
                continue
            if current is not None and current.lower() == section.lower() and "=" in stripped:
                name, value = stripped.split("=", 1)
                if name.strip().lower() == key.lower():
                    return value.strip()
        return None

    def write_library(self, songs):
        """Writes Data/ with the given songs: tuples (artist, song name, genre, year,
        path). A library with songs keeps the scan dialog from opening at start."""
        lines = "".join("\t".join(str(field) for field in song) + "\n" for song in songs)
        subprocess.run([str(LIBRARY_TOOL), str(self.path("Data"))], input=lines.encode("utf-8"), check=True)

    def make_mp3(self, name, seconds=3.0, frequency=440, rate=44100, channels=2, lead=0.0, trail=0.0):
        """A sine tone MP3 in the working directory (sox + lame), with `lead` and `trail`
        seconds of silence around the tone; returns its path."""
        wav = self.root / (Path(name).stem + ".wav")
        mp3 = self.path(name)
        mp3.parent.mkdir(parents=True, exist_ok=True)
        silence = ["pad", str(lead), str(trail)] if lead or trail else []
        subprocess.run(["sox", "-n", "-r", str(rate), "-c", str(channels), "-b", "16", str(wav),
                        "synth", str(seconds), "sine", str(frequency), "vol", "0.5", *silence], check=True)
        subprocess.run(["lame", "--quiet", "-b", "128", str(wav), str(mp3)], check=True)
        wav.unlink()
        return mp3

    # ---- the display --------------------------------------------------------------------
    def xdotool(self, *args, check=True):
        """Runs xdotool on this display; returns its standard output."""
        result = subprocess.run(["xdotool", *map(str, args)], env=self._base_env(),
                                capture_output=True, text=True)
        if check and result.returncode != 0:
            raise RuntimeError(f"xdotool {' '.join(map(str, args))}: {result.stderr.strip()}")
        return result.stdout

    def find_windows(self, pid=None, name=None):
        """Visible window ids, optionally of one process and/or with a title matching the
        regular expression `name`."""
        args = ["search", "--all", "--onlyvisible"]  # --all: every condition must hold
        if pid is not None:
            args += ["--pid", pid]
        args += ["--name", name if name is not None else "."]
        out = self.xdotool(*args, check=False)
        return [int(line) for line in out.split()]

    def window_name(self, window):
        return self.xdotool("getwindowname", window).rstrip("\n")

    def window_geometry(self, window):
        """(x, y, width, height) of a window."""
        out = self.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.split())
        return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))

    def click(self, window, x, y, button=1):
        """A mouse click at (x, y) inside `window`."""
        self.xdotool("mousemove", "--window", window, x, y, "click", button)

    def focus(self, window):
        """Gives `window` the keyboard focus (there is no window manager: input focus)."""
        self.xdotool("windowfocus", "--sync", window, check=False)

    def type_text(self, window, text):
        """Types `text` into `window` as real key presses (XTEST) after focusing it."""
        self.focus(window)
        self.xdotool("type", "--delay", 20, text)

    def key(self, window, *keys, check=True):
        """Presses keys (xdotool names: "ctrl+q", "F2", "Return") in `window`: focus, then
        real key presses (XTEST), so a key that closes the window is no error."""
        self.focus(window)
        self.xdotool("key", *keys, check=check)

    def capture(self, window, rect=None, timeout=10.0):
        """The pixels of `window` (optionally of rect = (x, y, width, height) inside it) as raw
        RGB bytes, for comparing what two runs showed: taken once the window is painted
        (not of one colour) and two captures in a row agree."""
        previous = [None]

        def settled():
            pixels = self._capture_once(window, rect)
            same = pixels == previous[0] and len(set(pixels[:30000:3])) > 1
            previous[0] = pixels
            return pixels if same else None
        return wait_until(settled, timeout, interval=0.1, what="a painted window")

    def _capture_once(self, window, rect):
        args = ["import", "-window", str(window)]
        if rect is not None:
            x, y, width, height = rect
            args += ["-crop", f"{width}x{height}+{x}+{y}", "+repage"]
        args.append("rgb:-")
        return subprocess.run(args, env=self._base_env(), check=True, capture_output=True).stdout

    def screenshot(self, name, window=None):
        """Saves the screen (or one window) as build/e2e-artifacts/<session>/<name>.png and
        returns the path."""
        self.artifacts.mkdir(parents=True, exist_ok=True)
        target = self.artifacts / f"{name}.png"
        subprocess.run(["import", "-window", "root" if window is None else str(window), str(target)],
                       env=self._base_env(), check=True, capture_output=True)
        return target

    # ---- sound --------------------------------------------------------------------------
    def pactl(self, *args, check=True):
        return subprocess.run(["pactl", *map(str, args)], env=self._base_env(), capture_output=True,
                              text=True, check=check)

    def devices(self):
        """The sound devices the program sees on this session's server, in enumeration
        order: a list of (identity, description), identity in the braced GUID form."""
        out = subprocess.run([str(PLAY_TOOL), "--list"], env=self.env(), capture_output=True, text=True,
                             check=True).stdout
        found = []
        for line in out.splitlines():
            match = re.match(r"^\d+ (\{[0-9A-Fa-f-]{36}\}) (.*) \(.*\)$", line)
            if match:
                found.append((match.group(1), match.group(2)))
        return found

    def device_sections(self, mode=0, cards=(0,)):
        """mxl.ini sections for make_ini(sections=...) that name real devices: [Devices]
        Mode, Count (all devices found) and Card_n = the description of device cards[n],
        [present Devices] every description with its identity. E.g. mode 1 with cards
        (0, 1): main output on the first sink, pre-listening on the second."""
        found = self.devices()
        devices = {"Mode": mode, "Count": len(found)}
        devices.update({f"Card_{n}": found[index][1] for n, index in enumerate(cards)})
        return {"Devices": devices, "present Devices": {description: identity for identity, description in found}}

    @contextlib.contextmanager
    def record(self, sink, path):
        """Records the monitor of `sink` (one of SINKS) into a WAV file while the block
        runs:  with s.record(SINKS[0], s.artifacts / "out.wav"): ..."""
        process = subprocess.Popen(["parec", "-d", f"{sink}.monitor", "--file-format=wav",
                                    "--format=s16le", "--rate=44100", "--channels=2", str(path)],
                                   env=self._base_env())
        try:
            yield path
        finally:
            process.terminate()
            process.wait(timeout=5)


class E2ETestCase(unittest.TestCase):
    """A unittest base class: self.session(name_suffix) opens a Session named after the
    test that is closed when the test ends."""

    def session(self, suffix="", **options):
        name = self.id().split(".", 1)[-1] + (("-" + suffix) if suffix else "")
        session = Session(name, **options)
        session.__enter__()
        self.addCleanup(session.__exit__, None, None, None)
        return session
