"""The tray icon of BFDeskcast.exe under Wine: what clicks do to libvlc, its picture and its
hint."""

import unittest

from winsession import PLAY, STOP, Session, WineTestCase, media_options, wait_until

class TrayIconTest(WineTestCase):
    def test_first_click_starts_the_broadcast_and_shows_pause(self):
        with Session() as session:
            session.start_with_tray_icon()
            session.wait_tray_picture(0)
            session.wait_tooltip("BFDeskcast")

            session.click_tray()
            calls = session.wait_calls(PLAY)
            self.assertEqual(calls.count(PLAY), 1)
            # Without cfg.ini beside the program, the default lines.
            defaults = session.default_lines().decode().splitlines()
            self.assertEqual([o for o in media_options(calls) if o in defaults], defaults)
            session.wait_tray_picture(2)
            session.wait_tooltip("Stop BFDeskcast")

    def test_second_click_stops_whatever_libvlc_reports(self):
        # 3 is "playing"; 1 is "opening": libvlc reports playing only a while after a start, and
        # all that time the icon offers "Stop".
        for state in (3, 1):
            with self.subTest(state=state), Session(state_after_play=state) as session:
                session.start_with_tray_icon()
                session.click_tray()
                first = len(session.wait_calls("libvlc_media_player_play"))
                session.wait_tray_picture(2)

                session.click_tray()
                calls = session.wait_calls("libvlc_media_player_stop")
                # While libvlc is not playing, the watch asks for its state once a second.
                after = [call for call in calls[first:] if call != "libvlc_media_player_get_state"]
                self.assertEqual(after, ["libvlc_media_player_stop"])
                session.wait_tray_picture(1)
                session.wait_tooltip("Play BFDeskcast")

    def test_double_click_toggles_once(self):
        with Session() as session:
            session.start_with_tray_icon()
            session.click_tray(repeat=2)
            session.wait_tray_picture(2)
            # The menu opens only once the program has handled the clicks before it.
            session.click_tray(button=3)
            wait_until(session.menu_open, "the tray menu")
            calls = session.calls()
            self.assertEqual((calls.count(PLAY), calls.count(STOP)), (1, 0))

    def test_right_click_opens_the_menu_without_toggling(self):
        with Session() as session:
            session.start_with_tray_icon()
            session.click_tray(button=3)
            wait_until(session.menu_open, "the tray menu")
            session.desktop.x("xdotool", "key", "Escape")
            wait_until(lambda: not session.menu_open(), "the tray menu to close")
            self.assertEqual(session.calls(), [])
            self.assertEqual(session.tray_picture()[0], 0)

    def test_icon_comes_back_when_the_taskbar_is_created_again(self):
        with Session() as session:
            session.start_with_tray_icon()
            session.click_tray()
            session.wait_tray_picture(2)

            session.probe("untray")
            wait_until(lambda: not session.desktop.tray_icons(), "the icon to leave")
            session.probe("taskbar-created")
            session.wait_tray_picture(2)
            session.wait_tooltip("Stop BFDeskcast")


if __name__ == "__main__":
    unittest.main()
