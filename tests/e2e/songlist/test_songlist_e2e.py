# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""The library from an empty start: the scan dialog opens by itself, a music folder is
scanned, the title counts the songs and the song list shows them."""
import struct
import subprocess
import unittest

from mixtrel_e2e import E2ETestCase, make_ini, wait_until

SONGS = [  # file, artist, title, genre (the tag's comment), year
    ("Rock/queen.mp3", "Queen", "Innuendo", "Rock", "1991"),
    ("Rock/abba.mp3", "ABBA", "Waterloo", "Pop", "1974"),
    ("Jazz/.hidden/davis.MP3", "Miles Davis", "So What", "Jazz", "1959"),
    ("Jazz/coltrane.mp3", "John Coltrane", "Naima", "Jazz", "1960"),
]


def make_tagged_mp3(session, path, artist, title, genre, year):
    """A short sine MP3 with an ID3v1 tag (the genre text in the comment, as the library
    keeps it)."""
    path.parent.mkdir(parents=True, exist_ok=True)
    wav = path.with_suffix(".wav")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", str(wav), "synth", "0.5", "sine", "440"],
                   check=True)
    subprocess.run(["lame", "--quiet", "-b", "128", "--id3v1-only", "--ta", artist, "--tt", title, "--tc", genre,
                    "--ty", year, str(wav), str(path)], check=True)
    wav.unlink()


class LibraryFromEmptyStart(E2ETestCase):
    def test_scan_fills_the_song_list(self):
        s = self.session(sound=False)
        s.write_ini(make_ini())
        music = s.root / "Music"
        for file, artist, title, genre, year in SONGS:
            make_tagged_mp3(s, music / file, artist, title, genre, year)
        (music / "notes.mp3.txt").write_text("not a song")

        p = s.start()
        wait_until(lambda: s.find_windows(name="^Scan library$"), 20, what="the scan dialog")
        dialog = s.find_windows(name="^Scan library$")[0]
        main = s.find_windows(name=" Songs$")[0]
        self.assertRegex(s.window_name(main), r" 0 Songs$")
        s.screenshot("scan-dialog")

        # The list of roots has the focus: choose the music folder (type-ahead, Space selects)
        # and scan (Return presses the default button).
        s.xdotool("windowfocus", "--sync", dialog, check=False)
        s.xdotool("type", "--delay", "30", str(music))
        s.xdotool("key", "space")
        s.screenshot("scan-dialog-selected")
        s.xdotool("key", "Return")

        wait_until(lambda: not s.find_windows(name="^Scan library$"), 30, what="the scan to end")
        wait_until(lambda: s.window_name(main).endswith(" 4 Songs"), 10, what="the title to count the songs")
        self.assertEqual(s.window_name(main), "Mixtrel (Alpha 4) 4 Songs")

        data = s.path("Data", "Data.sdb").read_bytes()
        self.assertEqual(struct.unpack_from("<ii", data, 0), (1, 4))
        paths = [data[8 + n * 360 + 84:8 + n * 360 + 344].split(b"\0")[0].decode() for n in range(4)]
        self.assertEqual(paths, sorted((str(music / f[0]) for f in SONGS), key=str.upper))
        artists = sorted(data[8 + n * 360:8 + n * 360 + 31].split(b"\0")[0].decode() for n in range(4))
        self.assertEqual(artists, sorted(song[1] for song in SONGS))

        s.xdotool("windowsize", main, 520, 200, check=False)
        wait_until(lambda: s.window_geometry(main)[2:] == (520, 200), 5, what="the window size")
        s.screenshot("song-list", window=main)

        # A double-click on a row sends its song to the two idle decks.
        decks = s.find_windows(name="^Player [0-9][0-9]$")
        self.assertEqual(len(decks), 2)
        before = [s.capture(deck) for deck in decks]
        s.xdotool("mousemove", "--window", main, 60, 67, "click", "--repeat", "2", "--delay", "60", "1")
        wait_until(lambda: all(s.capture(d) != b for d, b in zip(decks, before)), 10, what="both decks to load")
        s.screenshot("song-sent")
        self.assertEqual(p.terminate(), 0)


class SendingAndEditing(E2ETestCase):
    def test_playlist_takes_the_song_and_tag_editor_opens(self):
        s = self.session(sound=False)
        s.write_ini(make_ini())
        songs = []
        for file, artist, title, genre, year in SONGS[:2]:
            path = s.path("music", file)
            make_tagged_mp3(s, path, artist, title, genre, year)
            songs.append((artist, title, genre, year, str(path)))
        s.write_library(songs)
        p = s.start()
        wait_until(lambda: s.find_windows(name=" 2 Songs$"), 20, what="the main window")
        main = s.find_windows(name=" 2 Songs$")[0]
        decks = s.find_windows(name="^Player [0-9][0-9]$")
        before = [s.capture(deck) for deck in decks]

        # With the playlist window open, the current song goes to the playlist, not the decks.
        s.xdotool("windowfocus", "--sync", main, check=False)
        s.xdotool("key", "ctrl+p")
        wait_until(lambda: s.find_windows(name="^Playlist$"), 10, what="the playlist window")
        playlist = s.find_windows(name="^Playlist$")[0]
        s.xdotool("windowmove", "--sync", playlist, 600, 0, check=False)  # beside the decks
        empty = s.capture(playlist)
        s.xdotool("mousemove", "--window", main, 60, 67, "click", "1")  # the first row: ABBA
        s.xdotool("key", "ctrl+Return")
        wait_until(lambda: s.capture(playlist) != empty, 10, what="the playlist to show the song")
        self.assertEqual([s.capture(deck) for deck in decks], before)
        s.screenshot("sent-to-playlist")

        # The tag editor opens over the library.
        s.xdotool("windowfocus", "--sync", main, check=False)
        s.xdotool("key", "ctrl+t")
        wait_until(lambda: s.find_windows(name="^Id3Editor$"), 10, what="the tag editor")
        editor = s.find_windows(name="^Id3Editor$")[0]
        self.assertEqual(s.window_geometry(editor)[2:], (500, 300))
        s.xdotool("mousemove", "--window", editor, 220, 30, "click", "1")  # the song name of row 0
        s.screenshot("tag-editor")
        self.assertEqual(p.terminate(), 0)


CAPTION = "^Mixtrel$"  # the caption of the program's messages (text 902)


class TagEditsKeepTheSong(E2ETestCase):
    def test_a_damaged_id3v2_tag_is_left_and_the_editor_says_so(self):
        s = self.session(sound=False)
        s.write_ini(make_ini())
        good = s.make_mp3("music/good.mp3", seconds=1)
        audio = good.read_bytes()
        # An ID3v2 tag declaring 256 MB before a few frames and the song: the audio must stay.
        frames = b"TIT2" + bytes([0, 0, 0, 7, 0, 0]) + b"\0Beyond" + b"TPE1" + bytes([0, 0, 0, 7, 0, 0]) + b"\0Damaged"
        damaged = s.path("music", "damaged.mp3")
        damaged.write_bytes(b"ID3\x04\x00\x00\x7f\x7f\x7f\x7f" + frames + b"\0" * 2000 + audio)
        before = damaged.read_bytes()
        s.write_library([("Damaged", "Beyond", "", "", str(damaged))])
        p = s.start()
        main = p.main_window()
        s.key(main, "ctrl+t")
        wait_until(lambda: s.find_windows(name="^Id3Editor$"), 10, what="the tag editor")
        editor = s.find_windows(name="^Id3Editor$")[0]
        s.click(editor, 60, 30)  # the artist of row 0
        s.type_text(editor, "Mended")
        s.key(editor, "Tab")
        notice = wait_until(lambda: s.find_windows(name=CAPTION), 10, what="the notice")
        s.screenshot("tag-id3v1-only")
        after = damaged.read_bytes()
        # Every byte stays; an ID3v1 tag with the new artist follows.
        self.assertEqual(after[:len(before)], before)
        self.assertEqual(len(after), len(before) + 128)
        self.assertEqual(after[-128:-125], b"TAG")
        self.assertEqual(after[-95:-89], b"Mended")
        self.assertTrue(notice)
        self.assertEqual(p.terminate(), 0)


ROW_Y, ROW_HEIGHT = 67, 15  # the middle of the list's first row in the main window; row pitch
YEAR_X = 2 + 180 + 181 + 72 + 18  # inside the year column, which is empty here


class HighlightFollowsTheCurrentSong(E2ETestCase):
    def highlighted_row(self, s, main, rows):
        """The one row whose (empty) year cell has another colour than the others, or None."""
        height = ROW_Y - 40 + ROW_HEIGHT * rows
        strip = s.capture(main, (YEAR_X, 40, 1, height))
        size = len(strip) // height  # bytes per pixel: 3, or 6 at 16 bits a channel
        colours = [strip[size * (ROW_Y - 40 + ROW_HEIGHT * r):][:size] for r in range(rows)]
        odd = [r for r, c in enumerate(colours) if colours.count(c) == 1]
        return odd[0] if len(odd) == 1 else None

    def test_opening_a_playlist_highlights_the_current_song(self):
        s = self.session(sound=False)
        s.write_ini(make_ini())
        # Artist order Bjork, Kraftwerk, Moby; path order Kraftwerk, Bjork, Moby.
        songs = [("Kraftwerk", "Computerliebe", "Electro", "", str(s.make_mp3("music/1.mp3", seconds=1))),
                 ("Bjork", "Joga", "Pop", "", str(s.make_mp3("music/2.mp3", seconds=1))),
                 ("Moby", "Porcelain", "Pop", "", str(s.make_mp3("music/3.mp3", seconds=1)))]
        s.write_library(songs)
        s.path("Playlist").mkdir(exist_ok=True)
        s.path("Playlist", "meine.mxp").write_bytes(songs[1][4].encode() + b"\r\n" + songs[2][4].encode() + b"\r\n")
        p = s.start()
        main = p.main_window()

        s.click(main, 100, ROW_Y + ROW_HEIGHT)  # Kraftwerk, the second row in artist order
        wait_until(lambda: self.highlighted_row(s, main, 3) == 1, 10, what="Kraftwerk highlighted")
        s.key(main, "ctrl+o")
        wait_until(lambda: s.find_windows(name="^Open$"), 10, what="the file dialog")
        dialog = s.find_windows(name="^Open$")[0]
        s.type_text(dialog, str(s.path("Playlist", "meine.mxp")))
        s.key(dialog, "Return")
        wait_until(lambda: s.find_windows(name="^Playlist$"), 10, what="the playlist window")
        # Path order now; the last song the playlist looked up (Porcelain) is current and
        # highlighted, so F2 loads the song the list shows.
        wait_until(lambda: self.highlighted_row(s, main, 3) == 2, 10, what="Porcelain highlighted")
        s.screenshot("playlist-opened", window=main)
        self.assertEqual(p.terminate(), 0)


if __name__ == "__main__":
    unittest.main()


HEADER_STRIP = (2 + 180 + 181 + 72, 40, 200, 22)  # the song list's header from the Year column on


class ColumnsOfTheAnalysisStore(E2ETestCase):
    def test_the_view_menu_shows_a_column_and_save_settings_keeps_it(self):
        s = self.session(sound=False)
        s.write_ini(make_ini())
        s.write_library([("ABBA", "Waterloo", "Pop", "1974", str(s.make_mp3("music/1.mp3", seconds=1)))])
        p = s.start()
        wait_until(lambda: s.find_windows(name=" 1 Songs$"), 20, what="the main window")
        main = s.find_windows(name=" 1 Songs$")[0]
        s.xdotool("windowsize", main, 700, 200, check=False)
        wait_until(lambda: s.window_geometry(main)[2:] == (700, 200), 5, what="the window size")
        hidden = s.capture(main, HEADER_STRIP)
        self.assertIsNone(s.ini_value("SongList", "Length"))  # off by default, nothing written

        # View > Length: the column shows (its header beside Year); Save settings keeps it.
        s.key(main, "alt+v")
        s.xdotool("key", "l")
        wait_until(lambda: s.capture(main, HEADER_STRIP) != hidden, 10, what="the column to show")
        shown = s.capture(main, HEADER_STRIP)
        self.assertIsNone(s.ini_value("SongList", "Length"))  # written by Save settings alone
        s.key(main, "ctrl+s")
        wait_until(lambda: s.ini_value("SongList", "Length") == "1", 10, what="mxl.ini to keep the column")
        self.assertEqual(s.ini_value("SongList", "Loudness"), "0")
        s.screenshot("length-column", window=main)
        self.assertEqual(p.terminate(), 0)

        # The next start shows it as it was left.
        p = s.start()
        wait_until(lambda: s.find_windows(name=" 1 Songs$"), 20, what="the main window again")
        main = s.find_windows(name=" 1 Songs$")[0]
        s.xdotool("windowsize", main, 700, 200, check=False)
        wait_until(lambda: s.window_geometry(main)[2:] == (700, 200), 5, what="the window size")
        self.assertEqual(s.capture(main, HEADER_STRIP), shown)

        # View > Length again hides it; saved, the next start shows it hidden.
        s.key(main, "alt+v")
        s.xdotool("key", "l")
        wait_until(lambda: s.capture(main, HEADER_STRIP) == hidden, 5, what="the column to go")
        s.key(main, "ctrl+s")
        wait_until(lambda: s.ini_value("SongList", "Length") == "0", 10, what="mxl.ini to drop the column")
        self.assertEqual(p.terminate(), 0)
