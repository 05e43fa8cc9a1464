"""The single-instance marker of BFDeskcast.exe under Wine: what a start does when the name
"Brightfold Deskcast" is already taken in the session."""

import unittest

from winsession import Session, WineTestCase, wait_until

ONLY_ONE = "Allow only one instance of a program at one time!"
MEMORY_ERROR = "Memory error!"
PLAIN_BOX = {"icon": "0", "buttons": "OK"}


class InstanceTest(WineTestCase):
    def assert_refused(self, session, text):
        """A start that shows `text` in a plain box captioned with the title and ends with 0."""
        process = session.start()
        self.assertEqual(session.dialog("Bfdeskcast"), {"text": text, **PLAIN_BOX})
        session.press("Bfdeskcast")
        self.assertEqual(session.wait_exit(process), 0)

    def test_second_instance_is_refused_and_the_first_runs_on(self):
        with Session() as session:
            first = session.start_with_tray_icon()
            self.assert_refused(session, ONLY_ONE)

            self.assertIsNone(first.poll())
            self.assertEqual(len(session.desktop.tray_icons()), 1)
            session.click_tray()
            session.wait_calls("libvlc_media_player_play")

    def test_name_held_by_another_program(self):
        # A file mapping of the name is a running instance; a mutex or an event of the same name
        # makes creating the mapping fail.
        for kind, text in [("mapping", ONLY_ONE), ("mutex", MEMORY_ERROR),
                           ("event", MEMORY_ERROR)]:
            with self.subTest(kind=kind), Session() as session, \
                    session.holding(kind, "Brightfold Deskcast"):
                self.assert_refused(session, text)
                self.assertEqual(session.desktop.tray_icons(), [])

    def test_start_after_the_first_instance_ended_is_accepted(self):
        with Session() as session:
            first = session.start_with_tray_icon()
            session.tray_menu("e")
            self.assertEqual(session.wait_exit(first), 0)
            wait_until(lambda: not session.desktop.tray_icons(), "the first icon to leave")

            session.start_with_tray_icon()


if __name__ == "__main__":
    unittest.main()
