# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""Makes docs/screenshot.png: the main window with five songs, two decks (the left one
playing) and the mixer, on a private Xvfb display with its own sound server.

    MIXTREL_BUILD_DIR=build python3 tests/e2e/readme_screenshot.py [OUTPUT.png]
"""

import signal
import subprocess
import sys
import time
from pathlib import Path

from mixtrel_e2e import Session, make_ini, wait_until

OUTPUT = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "docs" / "screenshot.png"
LAYOUT = {
    "MainWnd": {"Left": 0, "Top": 0, "Width": 800, "Height": 260},
    "Player 00": {"Left": 0, "Top": 270},
    "Player 01": {"Left": 255, "Top": 270},
    "Mixer": {"Visible": 8, "Left": 515, "Top": 270},
}
ROW_HEIGHT, FIRST_ROW = 16, 67  # song list rows, in main window pixels


def main():
    with Session("readme-screenshot") as s:
        songs = [
            ("Aretha Franklin", "Respect", "Soul", "1967", str(s.make_mp3("music/respect.mp3", 30, 440))),
            ("Daft Punk", "One More Time", "House", "2000", str(s.make_mp3("music/one_more_time.mp3", 30, 660))),
            ("Kraftwerk", "Das Model", "Electronic", "1978", "/music/das_model.mp3"),
            ("Nina Simone", "Feeling Good", "Jazz", "1965", "/music/feeling_good.mp3"),
            ("Stromae", "Alors on danse", "Pop", "2009", "/music/alors_on_danse.mp3"),
        ]
        s.write_library(songs)
        s.write_ini(make_ini(sections=LAYOUT))
        program = s.start()
        window = program.main_window()
        wait_until(lambda: program.windows("^Mixer$"), what="the mixer")
        s.capture(window)
        s.click(window, 60, FIRST_ROW)
        s.key(window, "F2")  # load the left deck
        s.click(window, 60, FIRST_ROW + ROW_HEIGHT)
        s.key(window, "F6")  # load the right deck
        s.key(window, "F3")  # play the left deck
        wait_until(lambda: program.running() and s.capture(window), what="the decks")
        time.sleep(2)  # let the time display run a little
        shot = s.screenshot("screen")
        subprocess.run(["convert", str(shot), "-crop", "810x590+0+0", "+repage", str(OUTPUT)], check=True)
        program.signal(signal.SIGTERM)
        program.wait()
    print(OUTPUT)


if __name__ == "__main__":
    main()
