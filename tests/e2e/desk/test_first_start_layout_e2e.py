# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""A start without any window's place, in each of the five packs, on a 1366 by 768 and a
1600 by 1200 screen: the two decks, the mixer (at its first show, F9), the playlist window
(Ctrl+P) and the main window lie on the screen, none covers another, and the main window
shows a page of songs. The windows' geometry is checked (the labels inside each window are
checked by the widget tests); a screenshot of each screen is kept."""
import time
import unittest

from mixtrel_e2e import E2ETestCase, make_ini

PACKS = ("leng.dll", "lger.dll", "lfra.dll", "lita.dll", "lesp.dll")
SCREENS = ((1366, 768), (1600, 1200))


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


class FirstStartLayout(E2ETestCase):
    def test_windows_laid_out_without_overlap(self):
        for width, height in SCREENS:
            for pack in PACKS:
                with self.subTest(pack=pack, screen=f"{width}x{height}"):
                    self.check(pack, width, height)

    def check(self, pack, width, height):
        s = self.session(f"{pack}-{width}x{height}", sound=False, screen=f"{width}x{height}")
        song = s.make_mp3("song.mp3", seconds=2)
        s.write_library([(f"Artist {n}", f"Song {n}", "Test", "2024", str(song)) for n in range(40)])
        s.write_ini(make_ini(language=pack, sections={"Player": {"Count": "2"}}, places=None))
        program = s.start()
        main = program.main_window()
        decks = [program.wait_window(" 00$"), program.wait_window(" 01$")]
        s.key(main, "F9")
        mixer = program.wait_window("^(Mixer|Mixeur|Mezclador)$")
        s.key(main, "ctrl+p")
        playlist = program.wait_window("^(Playlist|Lista de reproducción)$")
        shown = {"main": main, "deck 0": decks[0], "deck 1": decks[1], "mixer": mixer, "playlist": playlist}
        time.sleep(1.0)  # painted
        s.screenshot("screen")
        places = {name: s.window_geometry(window) for name, window in shown.items()}
        for name, (x, y, w, h) in places.items():
            self.assertTrue(0 <= x and 0 <= y and x + w <= width and y + h <= height, (name, places[name]))
        names = list(places)
        for i, first in enumerate(names):
            for second in names[i + 1:]:
                self.assertFalse(overlap(places[first], places[second]), (first, second, places))
        self.assertGreaterEqual(places["main"][3], 240)   # a page of songs, not five
        self.assertEqual(places["deck 0"][1], places["deck 1"][1])  # side by side
        self.assertGreaterEqual(places["deck 0"][3], 300)
        self.assertEqual(program.terminate(), 0, program.log())


if __name__ == "__main__":
    unittest.main()
