"""How BFDeskcast.exe ends under Wine: the teardown it runs and its exit code."""

import subprocess
import unittest

from winsession import DEADLINE, SC_CLOSE, Session, WineTestCase, torn_down, wait_until

APPLICATION_CLASS = "BFDeskcastApplication"
TRAY_CLASS = "BFDeskcastTrayIcon"

class ExitTest(WineTestCase):
    def started(self, session):
        process = session.start_with_tray_icon()
        session.click_tray()
        return process, len(session.wait_calls("libvlc_media_player_play"))

    def test_exit_stops_the_broadcast_and_releases_libvlc_in_order(self):
        # Exit from the tray menu; a close from the application's taskbar button or from another
        # program ends the program the same way.
        requests = [
            ("Exit", lambda session: session.tray_menu("e")),
            ("close from the taskbar",
             lambda session: session.probe("syscommand", APPLICATION_CLASS, str(SC_CLOSE))),
            ("WM_CLOSE to the application", lambda session: session.probe("close",
                                                                          APPLICATION_CLASS)),
        ]
        for name, request in requests:
            with self.subTest(name), Session() as session:
                process, played = self.started(session)
                request(session)
                self.assertEqual(session.wait_exit(process), 0)
                after = session.calls()[played:]
                self.assertTrue(torn_down(after), after)
                wait_until(lambda: not session.desktop.tray_icons(), "the tray icon to leave")

    def test_exit_without_a_broadcast_calls_no_libvlc(self):
        with Session() as session:
            process = session.start_with_tray_icon()
            session.tray_menu("e")
            self.assertEqual(session.wait_exit(process), 0)
            self.assertEqual(session.calls(), [])

    def test_close_box_ends_without_saving(self):
        with Session() as session:
            process, played = self.started(session)
            session.configure()
            session.append_to_editor("unsaved")
            session.syscommand(SC_CLOSE)
            self.assertEqual(session.wait_exit(process), 0)
            after = session.calls()[played:]
            self.assertTrue(torn_down(after), after)
            self.assertFalse((session.folder / "cfg.ini").exists())

    def test_close_request_to_the_tray_window_leaves_the_menu_working(self):
        with Session() as session:
            process = session.start_with_tray_icon()
            session.probe("close", TRAY_CLASS)
            session.configure()
            session.tray_menu("e")
            self.assertEqual(session.wait_exit(process), 0)

    def test_end_of_the_windows_session_runs_the_teardown(self):
        with Session() as session:
            process, played = self.started(session)
            subprocess.run(["wine", "wineboot", "--end-session"], env=session.env,
                           timeout=DEADLINE, check=True)
            self.assertEqual(session.wait_exit(process), 0)
            after = session.calls()[played:]
            self.assertTrue(torn_down(after), after)


if __name__ == "__main__":
    unittest.main()
