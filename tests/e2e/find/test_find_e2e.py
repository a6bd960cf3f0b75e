# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""The find box in each of the five packs: a 200-song library with accented names is
filtered by real key presses (Ctrl+F, typing in the song list) to the songs that hold every
word, case and accents aside; the title counts them in the pack's words, a miss counts 0
and Escape shows every song again."""
import unicodedata
import unittest

from mixtrel_e2e import E2ETestCase, Session, make_ini, wait_until
from packtexts import PACKS, pack_texts


def fixture():
    """200 songs: a few artists with accents, the rest plain."""
    songs = []
    songs += [("Motörhead", f"Ace of Spades {n}", "Metal", "1980") for n in range(1, 13)]
    songs += [("Beyoncé", f"Halo {n}", "Pop", "2008") for n in range(1, 8)]
    songs += [("Sigur Rós", f"Hoppípolla {n}", "Post-rock", "2005") for n in range(1, 6)]
    songs += [("Die Ärzte", name, "Punk", "1993") for name in ("Schrei nach Liebe", "Westerland", "Junge")]
    songs += [(f"Band {n:03}", f"Tune {n:03}", ("Jazz", "Funk", "Soul")[n % 3], str(1960 + n % 20))
              for n in range(1, 174)]
    assert len(songs) == 200
    return [(artist, name, genre, year, f"/music/{i:03}.mp3") for i, (artist, name, genre, year) in enumerate(songs)]


def folded(text):
    """Lower case without accents: the reference the program's rows are checked against."""
    return "".join(c for c in unicodedata.normalize("NFKD", text.lower()) if not unicodedata.combining(c))


def expected_count(songs, query):
    words = folded(query).split()
    return sum(all(any(word in folded(field) for field in song[:4]) for word in words) for song in songs)


# Typed queries: accents left out or typed, capitals, several words, a word of the year, a miss.
QUERIES = ["motorhead", "MOTÖRHEAD", "beyonce halo", "sigur ros", "arzte liebe", "band 17", "1980", "desench"]


class FindBoxInEveryPack(E2ETestCase):
    def test_find_box_filters_in_each_pack(self):
        songs = fixture()
        counts = {query: expected_count(songs, query) for query in QUERIES}
        self.assertEqual([counts[q] for q in QUERIES], [12, 12, 7, 5, 1, 6, 12, 0])
        for pack in PACKS:
            with self.subTest(pack=pack):
                self.check_pack(pack, songs, counts)

    def check_pack(self, pack, songs, counts):
        texts = pack_texts(pack)
        title = texts["900"]
        everything = f"{title}{len(songs)}{texts['3100']}"
        with Session(f"{self.id().split('.', 1)[-1]}-{PACKS[pack]}", sound=False) as s:
            self.check_session(s, pack, songs, counts, texts)

    def check_session(self, s, pack, songs, counts, texts):
        title = texts["900"]
        everything = f"{title}{len(songs)}{texts['3100']}"
        s.write_ini(make_ini(language=pack, sections={"Player": {"Count": 1}}))
        s.write_library(songs)
        p = s.start()
        main = p.main_window()
        wait_until(lambda: s.window_name(main) == everything, 10, what="the whole library in the title")
        for query in QUERIES:
            s.key(main, "ctrl+f")
            s.xdotool("type", "--delay", "20", query)
            shown = title + texts["3400"].replace("%1", str(counts[query])).replace("%2", str(len(songs)))
            wait_until(lambda: s.window_name(main) == shown, 10, what=f"{shown!r} after typing {query!r}")
            if query in ("sigur ros", "desench"):
                s.screenshot(f"find-{query.replace(' ', '-')}", window=main)
            s.xdotool("key", "Escape")
            wait_until(lambda: s.window_name(main) == everything, 10, what=f"Escape to clear {query!r}")

        # Typing in the song list goes to the find box; Down moves back into the list.
        s.key(main, "ctrl+f", "Down")
        s.xdotool("type", "--delay", "20", "beyonce")
        shown = title + texts["3400"].replace("%1", "7").replace("%2", str(len(songs)))
        wait_until(lambda: s.window_name(main) == shown, 10, what="typing in the list to filter")
        s.xdotool("key", "Down", "Escape")
        wait_until(lambda: s.window_name(main) == everything, 10, what="Escape in the list to clear")
        self.assertEqual(p.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
