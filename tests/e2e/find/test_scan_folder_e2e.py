# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""The scan dialog's "Add folder..." in each of the five packs, keyboard only: a folder
outside home and Music is chosen in Qt's folder dialog, the scan walks it alone, mxl.ini
keeps it, and the next scan lists it again (type-ahead finds it, a new song in it is
added)."""
import shutil
import struct
import subprocess
import tempfile
import unittest
from pathlib import Path

from mixtrel_e2e import E2ETestCase, Session, make_ini, wait_until
from packtexts import PACKS, mnemonic, pack_texts


def make_tagged_mp3(path, artist):
    path.parent.mkdir(parents=True, exist_ok=True)
    wav = path.with_suffix(".wav")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "1", "-b", "16", str(wav), "synth", "0.2", "sine", "440"],
                   check=True)
    subprocess.run(["lame", "--quiet", "-b", "64", "--id3v1-only", "--ta", artist, "--tt", "Song", str(wav), str(path)],
                   check=True)
    wav.unlink()


def library_paths(session):
    data = session.path("Data", "Data.sdb").read_bytes()
    count = struct.unpack_from("<i", data, 4)[0]
    return [data[8 + n * 360 + 84:8 + n * 360 + 344].split(b"\0")[0].decode() for n in range(count)]


class AddedFolderInEveryPack(E2ETestCase):
    def setUp(self):
        self.songs = Path(tempfile.mkdtemp(prefix="mixtrel-e2e-songs-"))
        self.addCleanup(shutil.rmtree, self.songs, True)
        make_tagged_mp3(self.songs / "one.mp3", "Outside One")
        make_tagged_mp3(self.songs / "two.mp3", "Outside Two")

    def test_added_folder_is_scanned_and_kept(self):
        for pack in PACKS:
            with self.subTest(pack=pack):
                name = f"{self.id().split('.', 1)[-1]}-{PACKS[pack]}"
                with Session(name, sound=False) as s:
                    self.check_pack(s, pack)

    def check_pack(self, s, pack):
        texts = pack_texts(pack)
        # A folder outside home and Music ("/srv/music" on a data partition), and songs at
        # home that the scan must leave alone.
        outside = Path(tempfile.mkdtemp(prefix="mixtrel-e2e-srv-"))
        self.addCleanup(shutil.rmtree, outside, True)
        for song in ("one.mp3", "two.mp3"):
            shutil.copy(self.songs / song, outside / song)
        shutil.copy(self.songs / "one.mp3", s.root / "home-song.mp3")
        (s.root / "Music").mkdir(exist_ok=True)
        shutil.copy(self.songs / "two.mp3", s.root / "Music" / "music-song.mp3")
        s.write_ini(make_ini(language=pack, sections={"Player": {"Count": 1}}))

        p = s.start()  # the empty library opens the scan dialog
        scan_title = f"^{texts['scan.title']}$"
        dialog = p.wait_window(scan_title)
        s.key(dialog, f"alt+{mnemonic(texts['scan.705'])}")
        chooser = p.wait_window(f"^{texts['3403']}$")
        s.screenshot("folder-chooser")
        s.key(chooser, "ctrl+a")
        s.xdotool("type", "--delay", "20", str(outside))
        s.xdotool("key", "Return")
        wait_until(lambda: not p.windows(f"^{texts['3403']}$"), 10, what="the folder chooser to close")
        s.screenshot("scan-dialog-with-the-folder")
        s.key(dialog, f"alt+{mnemonic(texts['scan.701'])}")
        wait_until(lambda: not p.windows(scan_title), 30, what="the scan to end")
        main = p.main_window()
        wait_until(lambda: s.window_name(main).endswith(f" 2{texts['3100']}"), 10, what="two songs in the title")
        self.assertEqual(library_paths(s), [str(outside / "one.mp3"), str(outside / "two.mp3")])
        self.assertEqual(s.ini_value("Scan", "Folder1"), str(outside))

        # The next scan lists the folder again: type-ahead finds it; a new song there is added.
        shutil.copy(self.songs / "one.mp3", outside / "three.mp3")
        s.key(main, "ctrl+l")
        dialog = p.wait_window(scan_title)
        s.focus(dialog)
        s.xdotool("type", "--delay", "30", str(outside))
        s.xdotool("key", "space")
        s.screenshot("second-scan")
        s.key(dialog, f"alt+{mnemonic(texts['scan.701'])}")
        wait_until(lambda: not p.windows(scan_title), 30, what="the second scan to end")
        wait_until(lambda: s.window_name(main).endswith(f" 3{texts['3100']}"), 10, what="three songs in the title")

        # Escape cancels a showing.
        s.key(main, "ctrl+l")
        dialog = p.wait_window(scan_title)
        s.key(dialog, "Escape")
        wait_until(lambda: not p.windows(scan_title), 10, what="Escape to close the dialog")
        self.assertEqual(len(library_paths(s)), 3)
        self.assertEqual(p.terminate(), 0)


if __name__ == "__main__":
    unittest.main()
