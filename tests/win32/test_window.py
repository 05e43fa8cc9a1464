"""The configuration window of BFDeskcast.exe under Wine: showing it, saving from it, hiding it."""

import os
import re
import unittest
from pathlib import Path

from winsession import SC_MINIMIZE, Session, WineTestCase, wait_until, windows_path

SW_SHOWMAXIMIZED = 3
SW_SHOWMINNOACTIVE = 7


def designed_client_size(session, dpi):
    """The window was laid out for Tahoma with 13 pixels of text height; it scales with the text
    height the font really has at the screen's scaling, rounded to the nearest pixel."""
    height = int(session.probe_values("font-height", str(dpi))["font_height"])
    return "x".join(str((2 * size * height + 13) // 26) for size in (807, 234))


class WindowTest(WineTestCase):
    def test_configure_shows_the_window_as_declared(self):
        with Session() as session:
            session.start_with_tray_icon()
            window = session.configure()
            self.assertEqual(window["client"], designed_client_size(session, 96))
            self.assertEqual(window["editor"], "0,0 " + window["client"])
            self.assertEqual(window["foreground"], "1")
            # The taskbar button belongs to the application's window, titled like the boxes.
            self.assertEqual((window["owner_visible"], window["owner_title"]), ("1", "Bfdeskcast"))
            self.assertEqual(session.editor_text().encode(), session.default_lines())

    def test_window_scales_with_the_screen(self):
        # At 150 % the window is laid out for the larger font, and the editor fills it.
        with Session(dpi=144) as session:
            session.start_with_tray_icon()
            window = session.configure()
            self.assertEqual(window["client"], designed_client_size(session, 144))
            self.assertEqual(window["editor"], "0,0 " + window["client"])
            folder = os.environ.get("BFDESKCAST_SCREENSHOTS")
            if folder:
                session.desktop.screenshot(Path(folder) / "window-at-150-percent.png")

    def test_save_writes_the_ansi_code_page(self):
        with Session() as session:
            session.start_with_tray_icon()
            session.configure()
            # U+0100 has no place in Windows-1252 and becomes its best fit, "A".
            session.append_to_editor("é€\u0100\r")
            session.press_keys("alt+f", "s")
            saved = session.folder / "cfg.ini"
            wait_until(saved.exists, "cfg.ini")
            self.assertEqual(saved.read_bytes(), session.default_lines() + b"\xe9\x80A\r\n")

    def test_save_refused_for_a_read_only_file(self):
        with Session(cfg_ini=b":screen-fps=1\r\n") as session:
            saved = session.folder / "cfg.ini"
            saved.chmod(0o444)
            session.start_with_tray_icon()
            session.configure()
            session.press_keys("alt+f", "s")
            box = session.dialog("Bfdeskcast")
            self.assertEqual((box["icon"], box["buttons"]), ("1", "OK"))
            # The system's reason without its own final period, then the box's.
            self.assertRegex(box["text"], "^Cannot create file \"" +
                             re.escape(windows_path(saved)) + r"\"\. [^.]+\.$")
            session.press("Bfdeskcast")
            self.assertEqual(saved.read_bytes(), b":screen-fps=1\r\n")

    def test_minimise_command_hides_or_minimises(self):
        # The whole value SC_MINIMIZE hides the window and its taskbar button; with a low bit set
        # the command minimises the application, whose button stays.
        for command, owner_state in [(SC_MINIMIZE, ("0", "0")), (SC_MINIMIZE | 1, ("1", "1"))]:
            with self.subTest(command=hex(command)), Session() as session:
                session.start_with_tray_icon()
                session.configure()
                session.append_to_editor("unsaved")
                session.syscommand(command)
                window = wait_until(lambda: (w := session.window())["visible"] == "0" and w,
                                    "the window to leave the screen")
                self.assertEqual((window["owner_visible"], window["owner_iconic"]), owner_state)

                # The broadcast does not depend on the window.
                session.click_tray()
                session.wait_calls("libvlc_media_player_play")

                window = session.configure()
                self.assertEqual((window["iconic"], window["owner_iconic"]), ("0", "0"))
                self.assertTrue(session.editor_text().endswith("unsaved"))

    def test_start_request_decides_the_first_showing(self):
        for show, state in [(SW_SHOWMAXIMIZED, ("1", "0")), (SW_SHOWMINNOACTIVE, ("0", "1"))]:
            with self.subTest(show=show), Session() as session:
                session.start(show)
                session.tray_icon()
                window = session.configure()
                self.assertEqual((window["zoomed"], window["iconic"]), state)

    def test_special_file_as_cfg_ini_gives_the_default_lines(self):
        # A FIFO without a writer must not hold the start, nor an endless device fill the memory.
        makers = [("FIFO", os.mkfifo),
                  ("link to /dev/zero", lambda path: os.symlink("/dev/zero", path))]
        for kind, make in makers:
            with self.subTest(kind), Session() as session:
                make(session.folder / "cfg.ini")
                session.start_with_tray_icon()
                session.configure()
                self.assertEqual(session.editor_text().encode(), session.default_lines())


if __name__ == "__main__":
    unittest.main()
