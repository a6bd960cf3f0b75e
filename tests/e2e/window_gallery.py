#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""The window gallery: one PNG per window and state of the real program, to show that a
change of the code changed nothing a user sees. Not a test: run it before and after the
change and compare the two folders.

    window_gallery.py shoot --build BUILD_DIR --out OUT_DIR [--languages en,de,fr,it,es]
    window_gallery.py compare DIR_A DIR_B [--diff DIFF_DIR]

`shoot` starts BUILD_DIR/mixtrel (the packs and help files beside it) once per language
on a private display and sound server (mixtrel_e2e.Session), with a small fixed library,
fixed window places and the same home folder path every time, then opens the windows one
after another and saves <language>-<state>.png. A picture is taken once the screen has
stayed the same for longer than a caret blinks; one that never settles is saved as
<name>.unsettled.png (and `compare` passes it over). Only one `shoot` runs at a time on
a machine (the home folder path is fixed); a second one waits.

`compare` decodes the PNGs of both folders (Python standard library only), prints one
line per name (same / differs: N pixels, bounding box / missing), writes a picture of
each difference into DIFF_DIR (default DIR_B.diff) and exits with 1 when any image
differs or is missing on one side.
"""

import argparse
import fcntl
import os
import shutil
import struct
import subprocess
import sys
import time
import types
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent

# language tag -> pack
LANGUAGES = {"en": "leng.dll", "de": "lger.dll", "fr": "lfra.dll", "it": "lita.dll", "es": "lesp.dll"}
# language tag -> the word before the number in a deck's title (string 3015 of the pack)
DECK_TITLE_WORDS = {"en": "Player", "de": "Player", "fr": "Platine", "it": "Deck", "es": "Plato"}

# Every shoot uses this home (HOME, working directory, song paths): paths show in the
# scan dialog, the tag editor and the playlist.
FIXED_ROOT = Path("/tmp/mixtrel-window-gallery")
LOCK_FILE = Path("/tmp/mixtrel-window-gallery.lock")

# Window places without overlap (there is no window manager); dialogs open over them.
LAYOUT = {
    "MainWnd": {"Left": 0, "Top": 0, "Width": 640, "Height": 420},
    "Player": {"Count": 2},
    "Player 00": {"Left": 0, "Top": 440},
    "Player 01": {"Left": 270, "Top": 440},
    "Mixer": {"Visible": 8, "Left": 660, "Top": 0},
    "Playlist": {"Left": 660, "Top": 260, "Width": 500, "Height": 300},
}
PARK = (1279, 1023)             # the mouse waits in this corner, away from every window
MENU_TITLE = (12, 9)            # the first menu title of the main window (client coordinates)
MENUS = ("file", "decks", "view", "window", "options", "help")
FIRST_ROW = (60, 67)            # the song list's first row in the main window
DECK_POPUP_AT = (60, 40)        # a right click here opens the deck's popup menu
SETTLE_SECONDS = 1.3            # longer than a caret's blink (on and off)
SETTLE_TIMEOUT = 25.0


# ---- PNG, standard library only --------------------------------------------------------

def write_png(path, width, height, rgb):
    """An 8-bit RGB PNG without filters or time stamps: the same pixels give the same file."""
    stride = width * 3
    raw = b"".join(b"\0" + rgb[y * stride:(y + 1) * stride] for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                           + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def read_png(path):
    """(width, height, RGB bytes) of an 8-bit, non-interlaced PNG (grey, RGB, palette,
    with or without alpha; alpha is dropped)."""
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, palette, header = 8, [], None, None
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(colour)
    if depth != 8 or interlace or channels is None:
        raise ValueError(f"{path}: only 8-bit non-interlaced PNGs are read (depth {depth}, colour type {colour})")
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        unfilter(kind, line, previous, channels)
        rows.append(bytes(line))
        previous = line
    pixels = b"".join(rows)
    if colour == 2:
        return width, height, pixels
    if colour == 6:
        rgb = bytearray(width * height * 3)
        for n in range(3):
            rgb[n::3] = pixels[n::4]
        return width, height, bytes(rgb)
    grey = pixels[::channels]  # colour 0, 4 and 3 (palette indexes)
    if colour == 3:
        return width, height, b"".join(palette[3 * i:3 * i + 3] for i in grey)
    return width, height, bytes(v for g in grey for v in (g, g, g))


def unfilter(kind, line, previous, bpp):
    """Undoes a PNG row filter in place."""
    if kind == 0:
        return
    for i in range(len(line)):
        left = line[i - bpp] if i >= bpp else 0
        up = previous[i]
        if kind == 1:
            predictor = left
        elif kind == 2:
            predictor = up
        elif kind == 3:
            predictor = (left + up) // 2
        elif kind == 4:
            corner = previous[i - bpp] if i >= bpp else 0
            p = left + up - corner
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
            predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
        else:
            raise ValueError(f"unknown PNG filter {kind}")
        line[i] = (line[i] + predictor) & 0xFF


# ---- compare --------------------------------------------------------------------------

def compare_images(a, b):
    """(differing pixel count, bounding box (x0, y0, x1, y1) or None, diff RGB) of two
    (width, height, rgb) images of one size. The diff shows A faded, differences red,
    framed in magenta."""
    width, height, pa = a
    pb = b[2]
    stride = width * 3
    count, box = 0, None
    diff = bytearray(v // 3 + 140 for v in pa)
    for y in range(height):
        row_a, row_b = pa[y * stride:(y + 1) * stride], pb[y * stride:(y + 1) * stride]
        if row_a == row_b:
            continue
        for x in range(width):
            if row_a[3 * x:3 * x + 3] != row_b[3 * x:3 * x + 3]:
                count += 1
                diff[y * stride + 3 * x:y * stride + 3 * x + 3] = b"\xff\x00\x00"
                box = (x, y, x, y) if box is None else (min(box[0], x), min(box[1], y), max(box[2], x),
                                                       max(box[3], y))
    if box is not None:
        outline(diff, width, height, box, margin=4)
    return count, box, bytes(diff)


def outline(rgb, width, height, box, margin):
    """Draws a magenta frame `margin` pixels around `box`, so a small difference is found."""
    x0, y0 = max(box[0] - margin, 0), max(box[1] - margin, 0)
    x1, y1 = min(box[2] + margin, width - 1), min(box[3] + margin, height - 1)
    for x in range(x0, x1 + 1):
        for y in (y0, y1):
            rgb[3 * (y * width + x):3 * (y * width + x) + 3] = b"\xff\x00\xff"
    for y in range(y0, y1 + 1):
        for x in (x0, x1):
            rgb[3 * (y * width + x):3 * (y * width + x) + 3] = b"\xff\x00\xff"


def compare(dir_a, dir_b, diff_dir):
    dir_a, dir_b = Path(dir_a), Path(dir_b)
    diff_dir = Path(diff_dir) if diff_dir else dir_b.with_name(dir_b.name + ".diff")
    names = sorted({p.name for d in (dir_a, dir_b) for p in d.glob("*.png")})
    failed = 0
    for name in names:
        in_a, in_b = (dir_a / name).exists(), (dir_b / name).exists()
        if ".unsettled." in name:
            print(f"{name}: skipped (never settled when it was taken)")
            continue
        if not (in_a and in_b):
            print(f"{name}: missing in {dir_b if in_a else dir_a}")
            failed += 1
            continue
        a, b = read_png(dir_a / name), read_png(dir_b / name)
        if a[:2] != b[:2]:
            print(f"{name}: differs: size {a[0]}x{a[1]} against {b[0]}x{b[1]}")
            failed += 1
            continue
        count, box, diff = compare_images(a, b)
        if count == 0:
            print(f"{name}: same")
            continue
        failed += 1
        diff_dir.mkdir(parents=True, exist_ok=True)
        write_png(diff_dir / name, a[0], a[1], diff)
        x0, y0, x1, y1 = box
        print(f"{name}: differs: {count} pixels, box {x1 - x0 + 1}x{y1 - y0 + 1}+{x0}+{y0} (diff {diff_dir / name})")
    if not names:
        print("no PNG files in either folder")
        return 1
    print(f"{len(names)} images, {failed} differ or are missing")
    return 1 if failed else 0


# ---- shoot ----------------------------------------------------------------------------

def use_build(build, root=FIXED_ROOT):
    """Points the harness at `build` (it reads MIXTREL_BUILD_DIR when imported) and at the
    fixed home folder `root` (emptied for every session); returns the harness module."""
    os.environ["MIXTREL_BUILD_DIR"] = str(Path(build).resolve())
    sys.path.insert(0, str(HERE))
    import mixtrel_e2e
    if not mixtrel_e2e.LIBRARY_TOOL.exists():  # the library tool of another build layout
        found = sorted(Path(build).resolve().rglob("mixtrel_e2e_library"))
        if found:
            mixtrel_e2e.LIBRARY_TOOL = found[0]
    for needed in (mixtrel_e2e.PROGRAM, mixtrel_e2e.LIBRARY_TOOL):
        if not needed.exists():
            raise SystemExit(f"{needed} is missing: build first")

    def fixed_root(prefix=None):
        shutil.rmtree(root, ignore_errors=True)
        root.mkdir()
        return str(root)
    mixtrel_e2e.tempfile = types.SimpleNamespace(mkdtemp=fixed_root)
    return mixtrel_e2e


class Shooter:
    """One program run in one language: opens the windows in turn and saves each."""

    def __init__(self, harness, session, tag, out):
        self.e2e, self.s, self.tag, self.out = harness, session, tag, Path(out)
        self.program = None
        self.saved = []

    # -- the screen
    def grab(self, rect):
        x, y, w, h = rect
        ppm = subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8",
                              "ppm:-"], env=self.s.env(), check=True, capture_output=True).stdout
        fields, pos = [], 0
        while len(fields) < 4:  # P6, width, height, maximum
            while ppm[pos:pos + 1].isspace():
                pos += 1
            end = pos
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[pos:end])
            pos = end
        width, height = int(fields[1]), int(fields[2])
        return width, height, ppm[pos + 1:pos + 1 + width * height * 3]

    def settled(self, rect):
        """The pixels of `rect` once they stayed the same for SETTLE_SECONDS, or (pixels,
        False) when they did not within SETTLE_TIMEOUT."""
        deadline = time.monotonic() + SETTLE_TIMEOUT
        last, since = None, time.monotonic()
        while True:
            image = self.grab(rect)
            now = time.monotonic()
            if image != last:
                last, since = image, now
            elif now - since >= SETTLE_SECONDS and len(set(image[2][:30000:3])) > 1:
                return image, True
            if now > deadline:
                return image, False
            time.sleep(0.2)

    def rect_of(self, windows):
        boxes = [self.s.window_geometry(w) for w in windows]
        x0, y0 = min(b[0] for b in boxes), min(b[1] for b in boxes)
        x1, y1 = max(b[0] + b[2] for b in boxes), max(b[1] + b[3] for b in boxes)
        return x0, y0, x1 - x0, y1 - y0

    def save(self, name, windows):
        self.park()
        image, steady = self.settled(self.rect_of(windows))
        file = f"{self.tag}-{name}{'' if steady else '.unsettled'}.png"
        write_png(self.out / file, *image)
        self.saved.append(file)
        print(("" if steady else "NOT SETTLED: ") + file, flush=True)

    # -- input
    def park(self):
        self.s.xdotool("mousemove", *PARK)

    def key(self, window, *keys):
        self.s.key(window, *keys, check=False)

    def all_windows(self):
        return set(self.program.windows(""))  # "": untitled ones too, such as popup menus

    def opened_by(self, action, what, count=1):
        """Runs action() and returns the windows it opened (waits for `count` of them)."""
        before = self.all_windows()
        action()
        new = self.e2e.wait_until(lambda: (lambda n: n if len(n) >= count else None)(self.all_windows() - before),
                                  20, what=what)
        return sorted(new)

    def closed(self, windows, what):
        self.e2e.wait_until(lambda: not (set(windows) & self.all_windows()), 20, what=f"{what} to close")

    def menu_item(self, menu, downs):
        """Opens main menu number `menu` (0 = File) and runs the entry `downs` rows below
        the first one (the arrow keys step over separators)."""
        self.open_menu(menu)
        self.s.xdotool("key", *(["Down"] * downs), "Return")

    def open_menu(self, menu):
        self.s.click(self.main, *MENU_TITLE)
        for _ in range(menu):
            self.s.xdotool("key", "Right")

    # -- the windows
    def run(self):
        s, e2e = self.s, self.e2e
        music = [s.make_mp3(f"music/tone-{n}.mp3", seconds=seconds, frequency=frequency)
                 for n, (seconds, frequency) in enumerate(((95, 440), (184, 660), (241, 330)), 1)]
        s.write_library([
            ("Aretha Franklin", "Respect", "Soul", "1967", str(music[0])),
            ("Daft Punk", "One More Time", "House", "2000", str(music[1])),
            ("Kraftwerk", "Das Model", "Electronic", "1978", str(music[2])),
            ("Nina Simone", "Feeling Good", "Jazz", "1965", "/music/feeling_good.mp3"),
            ("Stromae", "Alors on danse", "Pop", "2009", "/music/alors_on_danse.mp3"),
        ])
        s.write_ini(e2e.make_ini(language=LANGUAGES[self.tag], sections=LAYOUT))
        p = self.program = s.start()
        self.main = p.main_window()
        word = DECK_TITLE_WORDS[self.tag]
        decks = [p.wait_window(f"^{word} 00$"), p.wait_window(f"^{word} 01$")]
        mixer = e2e.wait_until(lambda: self.all_windows() - {self.main, *decks}, 20, what="the mixer")
        mixer = sorted(mixer)
        self.save("main", [self.main])
        for number, name in enumerate(MENUS):
            popup = self.opened_by(lambda: self.open_menu(number), f"the {name} menu")
            self.save(f"menu-{number + 1}-{name}", [self.main, *popup])
            s.xdotool("key", "Escape", "Escape")
            self.closed(popup, f"the {name} menu")
        self.save("deck-empty", [decks[0]])
        self.save("mixer", mixer)

        # The first song into the left deck (F2), not playing.
        s.click(self.main, *FIRST_ROW)
        self.save("main-first-song-selected", [self.main])
        self.key(self.main, "F2")
        self.save("deck-loaded", [decks[0]])
        self.save("mixer-left-deck-loaded", mixer)
        popup = self.opened_by(lambda: s.click(decks[0], *DECK_POPUP_AT, button=3), "the deck's popup menu")
        self.save("deck-popup-menu", [decks[0], *popup])
        s.xdotool("key", "Escape")
        self.closed(popup, "the deck's popup menu")

        # The playlist window (ctrl+p) with three songs sent to it (ctrl+Return).
        playlist = self.opened_by(lambda: self.key(self.main, "ctrl+p"), "the playlist window")
        s.click(self.main, *FIRST_ROW)
        for n in range(3):
            if n:
                self.key(self.main, "Down")
            self.key(self.main, "ctrl+Return")
        self.save("playlist", playlist)

        for name, opener in (
                ("scan-dialog", lambda: self.key(self.main, "ctrl+l")),
                ("device-dialog", lambda: self.menu_item(MENUS.index("options"), 0)),
                ("language-dialog", lambda: self.menu_item(MENUS.index("options"), 1)),
                ("about-box", lambda: self.menu_item(MENUS.index("help"), 2))):
            dialog = self.opened_by(opener, f"the {name}")
            self.save(name, dialog)
            self.key(dialog[0], "Escape")
            self.closed(dialog, f"the {name}")

        viewer = self.opened_by(lambda: self.menu_item(MENUS.index("help"), 0), "the help viewer")
        self.save("help-contents", viewer)
        self.key(viewer[0], "shift+F1")
        self.key(viewer[0], "Tab")  # from the search box (its caret blinks) to the index list
        self.save("help-index", viewer)
        self.key(viewer[0], "Escape")
        self.closed(viewer, "the help viewer")

        # Last: the tag editor has no key that closes it and holds the main window.
        editor = self.opened_by(lambda: self.key(self.main, "ctrl+t"), "the tag editor")
        self.save("tag-editor", editor)
        code = p.terminate()
        if code != 0:
            print(f"warning: mixtrel ended with {code}; log:\n{p.log()}", file=sys.stderr)


def shoot(build, out, tags):
    harness = use_build(build)
    out = Path(out)
    out.mkdir(parents=True, exist_ok=True)
    for old in out.glob("*.png"):
        old.unlink()
    unsettled = []
    with open(LOCK_FILE, "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)  # the home folder path is shared by every shoot
        for tag in tags:
            # The null sound backend: with a sound server the device dialog shows the
            # measured latency and the underruns, which change from run to run.
            with harness.Session(f"window-gallery-{tag}", sound=False) as session:
                shooter = Shooter(harness, session, tag, out)
                shooter.run()
                unsettled += [name for name in shooter.saved if ".unsettled." in name]
    print(f"{len(list(out.glob('*.png')))} images in {out}")
    if unsettled:
        print("never settled: " + ", ".join(unsettled))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    shot = commands.add_parser("shoot", help="save one PNG per window and state")
    shot.add_argument("--build", required=True, help="the build folder (its mixtrel, packs and help files)")
    shot.add_argument("--out", required=True, help="the folder for the PNGs (its old PNGs are removed)")
    shot.add_argument("--languages", default=",".join(LANGUAGES),
                      help="comma-separated tags of " + ", ".join(f"{t} ({p})" for t, p in LANGUAGES.items()))
    diff = commands.add_parser("compare", help="compare two folders of PNGs pixel by pixel")
    diff.add_argument("dir_a")
    diff.add_argument("dir_b")
    diff.add_argument("--diff", help="where pictures of the differences go (default DIR_B.diff)")
    args = parser.parse_args()
    if args.command == "compare":
        return compare(args.dir_a, args.dir_b, args.diff)
    tags = [t for t in args.languages.split(",") if t]
    unknown = [t for t in tags if t not in LANGUAGES]
    if unknown:
        parser.error("unknown language tag: " + ", ".join(unknown))
    return shoot(args.build, args.out, tags)


if __name__ == "__main__":
    sys.exit(main())
