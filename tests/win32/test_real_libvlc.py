"""BFDeskcast.exe under Wine on the host's real libvlc 3.0, through the bridge (bridge/): the
broadcast a receiver sees, libvlc's events and log on libvlc's own threads, the watch, stop and
exit. libvlc captures the Xvfb display the Wine session runs on.

BFDESKCAST_PROGRAM_FOLDER may name the folder of the program to run, such as an unpacked release.
"""

import time
import unittest

import multicast
from winsession import Session, WineTestCase, torn_down

CAPTION = "Bfdeskcast"
# Asked for all the time, and not part of any order.
POLLING = ("libvlc_media_player_get_state", "libvlc_log_get_context")


def setUpModule():
    multicast.route_over_loopback()


def made_calls(calls):
    return [call for call in calls if call not in POLLING and not call.startswith("delivered")]


class RealLibVlcTest(WineTestCase):
    WATCHDOG = 240

    def test_clicks_broadcast_stop_and_broadcast_again_and_exit_lets_libvlc_go_in_order(self):
        with Session(libvlc="bridge") as session:
            process = session.start_with_tray_icon()
            session.click_tray()
            session.wait_tray_picture(2)
            self.assertEqual(multicast.probe_stream(), multicast.DEFAULT_STREAM)
            session.wait_tooltip("Stop BFDeskcast")

            session.click_tray()
            session.wait_tray_picture(1)
            multicast.expect_quiet("second click")

            session.click_tray()
            session.wait_tray_picture(2)
            multicast.expect_flowing("third click")
            calls = session.calls()
            self.assertIn("delivered log", calls)
            self.assertIn("delivered event 260", calls)  # playing
            played = len(calls) - calls[::-1].index("libvlc_media_player_play")

            session.tray_menu("e")
            self.assertEqual(session.wait_exit(process), 0)
            calls = session.calls()
            self.assertTrue(torn_down(made_calls(calls[played:])), made_calls(calls[played:]))
            # Nothing reaches the program once it has let go.
            last_detach = len(calls) - calls[::-1].index("libvlc_event_detach 273")
            self.assertNotIn("delivered event", " ".join(calls[last_detach:]))
            self.assertNotIn("delivered", " ".join(calls[calls.index("libvlc_log_unset"):]))
            multicast.expect_quiet("exit")

    def test_line_libvlc_cannot_run_shows_its_reason_and_the_play_picture(self):
        cases = [
            ("unknown encoder",
             "sout=#transcode{vcodec=nosuchcodec}:std{access=udp,mux=ts,dst=127.0.0.1:47001}",
             "libvlc cannot send what it captures.",
             "stream_out_transcode: cannot find video encoder"),
            ("unknown output", "sout=#nosuchmodule{}", "libvlc ended it.",
             "main: stream chain failed for `nosuchmodule{}'"),
        ]
        for what, line, headline, reason in cases:
            with self.subTest(what), Session(libvlc="bridge") as session:
                (session.folder / "cfg.ini").write_bytes(
                    session.default_lines() + line.encode() + b"\r\n")
                session.start_with_tray_icon()
                session.click_tray()
                text = session.probe("dialog", CAPTION).decode(errors="replace")
                self.assertIn(f"text=The broadcast has stopped: {headline}\n\nlibvlc said:\n",
                              text)
                self.assertIn(f"\n{reason}", text)
                session.wait_tray_picture(1)
                session.press(CAPTION)

    def test_click_storm_ends_as_the_count_says(self):
        with Session(libvlc="bridge") as session:
            process = session.start_with_tray_icon()
            x, y, width, height = session.tray_icon()
            # Two spots further apart than a double click may stray, so every click counts.
            spots = [x + width // 2 - 5, x + width // 2 + 5]
            clicks = 31
            # Starts and stops cut short at every stage, from at once to a second in.
            gaps = [0, 0.05, 0.2, 0.5, 1]
            for i in range(clicks):
                session.desktop.x("xdotool", "mousemove", str(spots[i % 2]),
                                  str(y + height // 2), "click", "1")
                time.sleep(gaps[i % len(gaps)])
            session.wait_tray_picture(2)
            multicast.expect_flowing(f"after {clicks} clicks")

            session.click_tray()
            session.wait_tray_picture(1)
            multicast.expect_quiet(f"after {clicks + 1} clicks")
            session.tray_menu("e")
            self.assertEqual(session.wait_exit(process), 0)


if __name__ == "__main__":
    unittest.main()
