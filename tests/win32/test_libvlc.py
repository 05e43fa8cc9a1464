"""Where BFDeskcast.exe under Wine finds libvlc.dll, and what the user sees when it cannot."""

import subprocess
import unittest

from winsession import DEADLINE, PLAY, Session, WineTestCase

ERROR_BOX = {"icon": "1", "buttons": "OK"}
INCOMPLETE = 'Procedure "libvlc_media_player_get_state" not found!'


class LibVlcLocationTest(WineTestCase):
    def assert_error_box(self, session, text):
        self.assertEqual(session.dialog("Bfdeskcast"), {"text": text, **ERROR_BOX})
        session.press("Bfdeskcast")

    def test_missing_library_is_reported_until_it_is_installed(self):
        with Session(libvlc=None) as session:
            session.start_with_tray_icon()
            session.click_tray()
            # Wine has no libvlc.dll of its own: the system search fails with "module not found".
            self.assert_error_box(session, "Library not found libvlc.dll, GetLastError() = 126.")
            self.assertEqual(session.tray_picture()[0], 0)

            Session.install_libvlc("recording", session.folder)
            session.click_tray()
            calls = session.wait_calls(PLAY)
            self.assertEqual((calls[0], calls.count(PLAY)), ("libvlc_new 0", 1))
            session.wait_tray_picture(2)

    def test_library_lacking_a_function_is_refused_at_every_start(self):
        with Session(libvlc="incomplete") as session:
            session.start_with_tray_icon()
            for _ in range(2):
                session.click_tray()
                # The message ends in "!", so the box adds no period.
                self.assert_error_box(session, INCOMPLETE)
            self.assertEqual(session.tray_picture()[0], 0)

    def test_library_beside_the_program_comes_before_the_registered_installation(self):
        for beside, installed, refused in [(None, "recording", False),
                                           ("recording", "incomplete", False),
                                           (None, "incomplete", True)]:
            with self.subTest(beside=beside, installed=installed), \
                    Session(libvlc=beside) as session:
                vlc = session.prefix / "drive_c" / "VLC"
                vlc.mkdir()
                Session.install_libvlc(installed, vlc)
                subprocess.run(["wine", "reg", "add", r"HKLM\Software\VideoLAN\VLC", "/v",
                                "InstallDir", "/t", "REG_SZ", "/d", "C:\\VLC", "/f"],
                               env=session.env, check=True, timeout=DEADLINE,
                               stdout=subprocess.DEVNULL)
                session.start_with_tray_icon()
                session.click_tray()
                if refused:
                    self.assert_error_box(session, INCOMPLETE)
                else:
                    session.wait_calls("libvlc_media_player_play")


if __name__ == "__main__":
    unittest.main()
