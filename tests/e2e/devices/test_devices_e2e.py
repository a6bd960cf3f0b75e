# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 Mixtrel developers

"""The device dialog in the real program, with the two null sinks of the session's sound
server: the first start (no mxl.ini) shows the dialog before any other window, "One device
per deck" is chosen and confirmed, and the two decks then play on one sink each; from the
main window's menu the dialog opens again in that arrangement, Cancel leaves mxl.ini as it
was without a notice, and OK brings the restart notice."""
import re

from mixtrel_e2e import E2ETestCase, SINKS, wait_until

DIALOG = "^Sound devices$"   # the dialog's title in the English pack
NOTICE = "^Mixtrel$"         # the caption of the restart notice (string 902)
# A device identity on file: the braced 38-character GUID form.
IDENTITY = re.compile(r"^\{[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}\}$")

# Places in the dialog (client coordinates; there is no window manager, so no frame):
# the radio button "One device per deck" and the buttons below the last row.
PER_DECK_RADIO = (12, 45)
COUNT_TEXT = (5, 53, 235, 16)   # static 204: "Devices found:" and the number


def dialog_height(rows, open_devices=0):
    """Below the buttons, two lines of sound status for each device the program has open."""
    return 145 + 40 * rows + (6 + 28 * open_devices if open_devices else 0)


def button(rows, index):
    """The middle of button `index` (0 OK, 1 Cancel, 2 Help) below `rows` rows."""
    return 5 + 75 * index + 30, 85 + 40 * rows + 12


class DeviceDialogEndToEnd(E2ETestCase):
    def test_first_start_per_deck_then_cancel_and_ok_from_the_menu(self):
        s = self.session()
        # A library with a song, so that the scan dialog does not open after the first start.
        s.write_library([("Tester", "Tone", "Test", "2024", str(s.path("tone.mp3")))])
        found = s.devices()   # (identity, description) in the order the program finds them
        self.assertEqual(sorted(d for _, d in found), sorted(SINKS))
        p = s.start()

        # The first start: the dialog, laid out for one device (no "Mode" on file yet).
        first = p.wait_window(DIALOG)
        self.wait_height(s, first, dialog_height(1))
        count_text = s.capture(first, COUNT_TEXT)
        s.screenshot("first-start", first)
        self.assertEqual(p.windows(), [first], "the dialog comes before the main window")
        # The enumeration has put the devices on file already; nothing is chosen yet.
        self.assertEqual([s.ini_value("Devices", f"Card_{n}") for n in range(len(found))],
                         [description for _, description in found])
        self.assertEqual(s.ini_value("Devices", "Mode"), None)

        # One device per deck: one row per device found, the buttons below them.
        s.click(first, *PER_DECK_RADIO)
        self.wait_height(s, first, dialog_height(len(found)))
        s.capture(first)
        s.screenshot("first-start-per-deck", first)
        s.click(first, *button(len(found), 0))

        main = p.main_window()
        self.assertEqual(s.ini_value("Devices", "Mode"), "2")
        self.assertEqual(s.ini_value("Devices", "Count"), str(len(found)))
        for n, (identity, description) in enumerate(found):
            self.assertEqual(s.ini_value("Devices", f"Card_{n}"), description)
            stored = s.ini_value("present Devices", description)
            self.assertRegex(stored, IDENTITY)
            self.assertEqual(stored.upper(), identity.upper())

        # Each deck plays on its own device: two decks, one stream on each sink.
        p.wait_window("^Player 00$")
        p.wait_window("^Player 01$")
        wait_until(lambda: self.stream_sinks(s) == sorted(SINKS), 10, what="one stream on each sink")

        # From the menu: the dialog shows the stored arrangement; Cancel keeps every key.
        before = s.ini_text()
        again = self.open_from_menu(s, p, main)
        self.wait_height(s, again, dialog_height(len(found), len(found)))
        s.capture(again)
        s.screenshot("from-menu", again)
        self.assertEqual(s.capture(again, COUNT_TEXT), count_text, "the count is written once per showing")
        s.click(again, *button(len(found), 1))
        wait_until(lambda: again not in p.windows(DIALOG), 10, what="the dialog to close")
        self.assertEqual(s.ini_text(), before)

        # A notice would open as the dialog closes, before the main window takes the next
        # key (and would then keep the menu from opening): the dialog opening once more
        # with no notice on the screen proves that none did.
        third = self.open_from_menu(s, p, main, no_notice=True)

        # OK from the menu brings the notice that the choice takes effect at the next start.
        self.wait_height(s, third, dialog_height(len(found), len(found)))
        s.click(third, *button(len(found), 0))
        notice = p.wait_window(NOTICE, timeout=10)
        s.capture(notice)
        s.screenshot("notice", notice)
        s.key(notice, "Return")
        wait_until(lambda: not p.windows(NOTICE), 10, what="the notice to close")
        self.assertEqual(s.ini_value("Devices", "Mode"), "2")
        self.assertEqual(s.ini_value("Devices", "Count"), str(len(found)))
        self.assertEqual(p.terminate(), 0, p.log())

    # ---- helpers ---------------------------------------------------------------------
    @staticmethod
    def wait_height(s, window, height):
        wait_until(lambda: s.window_geometry(window)[3] == height, 10,
                   what=f"the dialog {height} pixels high")

    @staticmethod
    def open_from_menu(s, p, main, no_notice=False):
        """Options > Sound devices... by its mnemonics; the dialog's window id. With
        no_notice, a restart notice on the screen meanwhile fails the test."""
        def shown(what):
            if no_notice and p.windows(NOTICE):
                raise AssertionError("a notice appeared after Cancel")
            return what()
        before = set(p.windows(""))   # "": untitled windows too, such as a popup menu
        s.key(main, "alt+o")
        wait_until(lambda: shown(lambda: set(p.windows("")) - before), 10, what="the Options menu")
        s.xdotool("key", "d")
        return wait_until(lambda: shown(lambda: next(iter(p.windows(DIALOG)), None)), 10,
                          what="the device dialog from the menu")

    @staticmethod
    def stream_sinks(s):
        """The sink of each playback stream on the session's server, sorted."""
        def table(kind):
            return [line.split("\t") for line in s.pactl("list", kind, "short").stdout.splitlines()]
        names = {fields[0]: fields[1] for fields in table("sinks")}
        return sorted(names.get(fields[1], "?") for fields in table("sink-inputs"))
