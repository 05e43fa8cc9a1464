"""The tray icon of BFDeskcast.exe under Wine: what clicks do to libvlc, its picture and its
hint."""

import unittest

from winsession import Session, WineTestCase, wait_until

# What the first start asks of libvlc with no cfg.ini: the instance, the media player with its
# settings and event subscriptions, then the media with the player's and the default options.
FIRST_START = (
    ["libvlc_new 0", "libvlc_log_set", "libvlc_media_player_new", "libvlc_video_set_mouse_input 1",
     "libvlc_video_set_key_input 1", "libvlc_media_player_event_manager"]
    + [f"libvlc_event_attach {event}" for event in range(256, 274)]
    + ["libvlc_audio_set_mute 0", "libvlc_audio_set_volume 50",
       "libvlc_media_new_location screen://",
       "libvlc_media_add_option no-video-title-show",
       "libvlc_media_add_option no-video-on-top",
       "libvlc_media_add_option overlay",
       "libvlc_media_add_option :screen-fps=6",
       "libvlc_media_add_option :screen-caching=100",
       "libvlc_media_add_option sout=#transcode{vcodec=mp2v,vb=5000,width=720,height=576,fps=25,"
       "high-priority,acodec=mpga}:std{access=udp{ttl=5},mux=ts,dst=225.10.10.5:5000}",
       "libvlc_media_add_option deinterlace=0",
       "libvlc_media_add_option deinterlace-mode=discard",
       "libvlc_media_player_set_media", "libvlc_media_release",
       "libvlc_media_player_set_hwnd", "libvlc_clearerr", "libvlc_media_player_play"])


class TrayIconTest(WineTestCase):
    def test_first_click_starts_the_broadcast_and_shows_pause(self):
        with Session() as session:
            session.start_with_tray_icon()
            session.wait_tray_picture(0)
            session.wait_tooltip("BFDeskcast")

            session.click_tray()
            self.assertEqual(session.wait_calls("libvlc_media_player_play"), FIRST_START)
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
            self.assertEqual(session.calls(), FIRST_START)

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
