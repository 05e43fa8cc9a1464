"""A broadcast that libvlc cannot run, under Wine: BFDeskcast.exe reports it and puts the tray
icon back, through the same core as on Linux. The recording double fails as it is told."""

import unittest

from winsession import Session, WineTestCase, wait_until

CAPTION = "Bfdeskcast"


class BroadcastFailureTest(WineTestCase):
    def box_text(self, session):
        # The text spans several lines, so it is read whole rather than as key=value pairs.
        output = session.probe("dialog", CAPTION).decode(errors="replace")
        self.assertIn("icon=1", output)
        return output

    def test_play_that_libvlc_refuses_shows_its_reason_and_the_next_click_tries_again(self):
        with Session(double_settings={"RECORDING_LIBVLC_PLAY_FAILS": "No active input"}) as session:
            session.start_with_tray_icon()
            for attempt in (1, 2):
                session.click_tray()
                self.assertIn("text=libvlc cannot start the broadcast: No active input.",
                              self.box_text(session))
                session.press(CAPTION)
                self.assertEqual(session.calls().count("libvlc_media_player_play"), attempt)
                self.assertEqual(session.tray_picture()[0], 0)

    def test_error_after_the_start_stops_the_player_and_restores_the_play_picture(self):
        settings = {"RECORDING_LIBVLC_ERROR_AFTER_PLAY": "cannot open the capture"}
        with Session(double_settings=settings) as session:
            session.start_with_tray_icon()
            session.click_tray()
            text = self.box_text(session)
            self.assertIn("text=The broadcast has stopped: libvlc reported an error.", text)
            self.assertIn("recording: cannot open the capture", text)
            session.wait_tray_picture(1)
            session.wait_tooltip("Play BFDeskcast")
            self.assertEqual(session.calls()[-2:],
                             ["libvlc_media_player_get_state", "libvlc_media_player_stop"])
            session.press(CAPTION)

            # The next click starts again, and fails again with a box of its own.
            session.click_tray()
            self.assertIn("recording: cannot open the capture", self.box_text(session))
            session.press(CAPTION)
            wait_until(lambda: session.calls().count("libvlc_media_player_stop") == 2,
                       "the second stop")

    def test_tray_and_menu_act_at_once_while_a_box_is_open(self):
        with Session(double_settings={"RECORDING_LIBVLC_PLAY_FAILS": "No active input"}) as session:
            session.start_with_tray_icon()
            session.click_tray()
            self.box_text(session)
            # A click starts again at once; its failure's box takes the place of the open one.
            session.click_tray()
            session.wait_calls("libvlc_media_player_play", 2)
            session.configure()
            self.box_text(session)
            session.press(CAPTION)

    def warning_box(self, session):
        """The warning box's text, and whether it alone is open and all of it on the screen."""
        text = session.probe("dialog", CAPTION).decode(errors="replace")
        place = session.probe_values("place", CAPTION)
        left, top, right, bottom = (int(v) for v in place["rect"].split(","))
        width, height = (int(v) for v in place["screen"].split(","))
        return text, (place["boxes"] == "1" and left >= 0 and top >= 0 and right <= width
                      and bottom <= height)

    def test_warning_of_many_cut_lines_fits_the_screen_and_the_next_start_replaces_it(self):
        # Fifty lines of 5,000 characters: about as much as cfg.ini may hold.
        long_line = ":meta-title=" + "0" * 4988
        lines = [":screen-fps=6", "sout=#std{access=udp,mux=ts,dst=127.0.0.1:47001}"]
        cfg_ini = "".join(f"{line}\r\n" for line in lines + [long_line] * 50).encode()
        with Session(cfg_ini=cfg_ini) as session:
            session.start_with_tray_icon()
            session.click_tray()
            text, alone_on_screen = self.warning_box(session)
            self.assertIn("line 7: :meta-title=0000", text)
            self.assertIn("\nand 45 more lines.\nicon=1\nbuttons=OK\n", text)
            self.assertTrue(alone_on_screen, session.probe("dialog", CAPTION))

            # With the box open, the user stops, makes the first long line a comment and starts
            # again: the box on the screen tells of the new start.
            session.click_tray()
            session.wait_tray_picture(1)
            session.configure()
            session.press_keys("ctrl+Home", "Down", "Down", "slash", "slash")
            wait_until(lambda: "\r\n//:meta-title" in session.editor_text(), "the comment")
            session.click_tray()
            wait_until(lambda: (box := self.warning_box(session))[1] and
                       "and 44 more lines." in box[0], "one box on the screen for the new start")
            session.press(CAPTION)


if __name__ == "__main__":
    unittest.main()
