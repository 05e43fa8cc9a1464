#!/usr/bin/python3
"""The benchmark's own arithmetic on made-up input: reading MPEG-TS from datagrams however the
sender cut them, the latency floor with each session's distance to it, and the Wayland capture
path set against the X11 one."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import paths_report  # noqa: E402
import report  # noqa: E402
from stream import TS_PACKET, TransportStream  # noqa: E402

VIDEO_PID = 0x100
PACKETS_PER_PICTURE = 3
PICTURES = 10


def ts_packet(counter, pes_start=None):
    header = bytes([0x47, 0x40 if pes_start is not None else 0x00, VIDEO_PID & 0xFF,
                    0x10 | counter & 0x0F])
    payload = b""
    if pes_start is not None:
        pts = pes_start
        payload = b"\x00\x00\x01\xe0\x00\x00\x80\x80\x05" + bytes([
            0x21 | (pts >> 29) & 0x0E, (pts >> 22) & 0xFF, (pts >> 14) & 0xFE | 1,
            (pts >> 7) & 0xFF, (pts << 1) & 0xFE | 1])
    return header + payload.ljust(TS_PACKET - 4, b"\xff")


def stream_bytes(dropped=None):
    packets = []
    for n in range(PICTURES * PACKETS_PER_PICTURE):
        if n != dropped:
            first = n % PACKETS_PER_PICTURE == 0
            packets.append(ts_packet(n, 3600 * (n // PACKETS_PER_PICTURE) if first else None))
    return b"".join(packets)


def datagrams(data, size):
    return [(at, data[at:at + size]) for at in range(0, len(data), size)]


class TransportStreamTest(unittest.TestCase):
    def test_the_stream_reads_the_same_however_the_datagrams_cut_it(self):
        # (datagram size, packet dropped (never a picture's first), continuity errors, whether
        # datagrams cut packets)
        cases = [(7 * TS_PACKET, None, 0, False), (1400, None, 0, True),
                 (7 * TS_PACKET, 4, 1, False), (1400, 4, 1, True), (1000, 10, 1, True)]
        for size, dropped, errors, cut in cases:
            with self.subTest(size=size, dropped=dropped):
                stream = TransportStream(datagrams(stream_bytes(dropped), size))
                self.assertEqual(stream.continuity_errors, errors)
                self.assertEqual(stream.cut_datagrams > 0, cut)
                self.assertEqual([pts for pts, _, _ in stream.video_pes],
                                 [3600 * n for n in range(PICTURES)])

    def test_a_picture_arrives_with_the_datagram_that_completes_it(self):
        data = stream_bytes()
        stream = TransportStream(datagrams(data, 1400))
        picture = PACKETS_PER_PICTURE * TS_PACKET
        for n, (_, first, last) in enumerate(stream.video_pes[:-1]):
            self.assertEqual(first, (n * picture + TS_PACKET - 1) // 1400 * 1400)
            self.assertEqual(last, ((n + 1) * picture - 1) // 1400 * 1400)


class FloorTest(unittest.TestCase):
    def test_floor_takes_the_least_of_each_part_and_every_session_at_its_rate_gets_a_distance(self):
        def session(encode, send, decode, wire, decoded):
            return {"cpu_ms_per_picture": encode, "send_ms": send, "decode_ms": decode,
                    "wire_ms": wire, "glass_decoded_ms": decoded}
        results = {"rates": [6], "recipe_rates": {"quick": 6, "other rate": 12}, "runs": [{
            "program/default@6": session(18, 160, 165, 1100, 1300),
            "bare/default@6": session(20, 150, 170, 1100, 1300),
            "ffmpeg/default@6": session(6, 1, 330, 260, 600),
            "ffmpeg-tuned/default@6": session(7, 2, 160, 95, 300),
            "program/quick": session(17, 0, 170, 150, 350),
            "program/other rate": session(17, 0, 80, 60, 150),
        }]}
        report.add_floor_distances(results)
        floor = results["floors"][0]["6"]
        self.assertAlmostEqual(floor["wire_ms"], 500 / 6 + 6 + 1)
        self.assertAlmostEqual(floor["decoded_ms"], 500 / 6 + 6 + 1 + 160)
        run = results["runs"][0]
        self.assertAlmostEqual(run["program/quick"]["wire_above_floor_ms"], 150 - floor["wire_ms"])
        self.assertAlmostEqual(run["ffmpeg-tuned/default@6"]["decoded_above_floor_ms"],
                               300 - floor["decoded_ms"])
        self.assertNotIn("wire_above_floor_ms", run["program/other rate"])

    def test_no_floor_when_a_part_is_missing_at_every_contender(self):
        results = {"rates": [12], "recipe_rates": {}, "runs": [{
            "program/default@12": {"cpu_ms_per_picture": 18, "send_ms": None, "decode_ms": 80,
                                   "wire_ms": 200}}]}
        report.add_floor_distances(results)
        self.assertEqual(results["floors"], [{}])
        self.assertNotIn("wire_above_floor_ms", results["runs"][0]["program/default@12"])


class PathsTest(unittest.TestCase):
    def test_wayland_is_set_against_x11_of_the_same_run_and_a_failed_session_drops_its_run(self):
        def run(x11, wayland, x11_fast, wayland_fast, x11_buffered):
            sessions = {"x11/default@6": x11, "wayland/default@6": wayland,
                        "x11/fastest start 6": x11_fast, "wayland/fastest start 6": wayland_fast,
                        "x11/fastest start 6, buffered": x11_buffered}
            return {key: {"glass_decoded_ms": ms} if ms else {"error": "failed"}
                    for key, ms in sessions.items()}
        results = {"sets": ["default@6", "fastest start 6"], "paths": ["x11", "wayland"],
                   "buffered_set": "fastest start 6, buffered",
                   "runs": [run(1000, 1100, 600, 900, 800), run(1200, 1200, 700, 1000, 950),
                            run(400, None, 100, 200, 150)]}
        summary = paths_report.summarise(results)
        # (what, figures' summary, expected min, median, max)
        cases = [
            ("ratio", summary["ratios"]["default@6"]["glass_decoded_ms"], 1.0, 1.05, 1.1),
            ("difference", summary["differences"]["fastest start 6"]["glass_decoded_ms"],
             100, 300, 300),
            ("against X11 with the buffer", summary["against_buffered"]["glass_decoded_ms"],
             50, 50, 100),
            ("saving on X11", summary["buffer_saving_ms"]["x11"], 300, 400, 500),
            ("saving on Wayland", summary["buffer_saving_ms"]["wayland"], 200, 200, 200),
        ]
        for what, stats, low, median, high in cases:
            with self.subTest(what):
                self.assertAlmostEqual(stats["min"], low)
                self.assertAlmostEqual(stats["median"], median)
                self.assertAlmostEqual(stats["max"], high)
        self.assertTrue(paths_report._target_line(summary, *paths_report.TARGETS[2]).endswith(
            ": met."))
        self.assertIn("wayland/default@6 glass_decoded_ms", paths_report.missing_figures(
            {**results, "runs": results["runs"][2:]}))


if __name__ == "__main__":
    unittest.main()
