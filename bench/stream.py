"""What the receiver recorded: datagrams with their arrival times, the MPEG-TS inside them, and
the flip row decoded from the pictures."""
import os
import struct
import subprocess
import threading

from processes import now_ns

TS_PACKET = 188
# The flip row as screen_motion and wayland_motion draw it on the 1024x768 screen: eight squares of 112 pixels at
# x 64, y 600. Cropped in proportion, so any picture size the sender scales to will do.
FLIP_ROW_FILTER = ("crop=iw*896/1024:ih*112/768:iw*64/1024:ih*600/768,"
                   "scale=8:1:flags=area,format=gray")
# A decoder that keeps its own buffering low: what the README recommends to watch with.
LOW_DELAY_INPUT = ["-flags", "low_delay", "-probesize", "32", "-analyzeduration", "0"]


def row_code(pixels):
    """The flip row's code from its eight squares' brightness."""
    return sum(1 << i for i, level in enumerate(pixels) if level >= 128)


class Record:
    """Reads the receiver's record file as it grows: [(arrival ns, payload)]."""

    def __init__(self, path):
        self.path = path
        self.datagrams = []
        self._offset = 0

    def refresh(self):
        try:
            with open(self.path, "rb") as record:
                record.seek(self._offset)
                data = record.read()
        except FileNotFoundError:
            return self.datagrams
        at = 0
        while at + 12 <= len(data):
            arrival, size = struct.unpack_from("<qI", data, at)
            if at + 12 + size > len(data):
                break
            self.datagrams.append((arrival, data[at + 12:at + 12 + size]))
            at += 12 + size
        self._offset += at
        return self.datagrams

    def first_after(self, moment):
        for arrival, _ in self.refresh():
            if arrival >= moment:
                return arrival
        return None

    def last_arrival(self):
        datagrams = self.refresh()
        return datagrams[-1][0] if datagrams else None


class LiveDecoder:
    """Decodes what the receiver forwards as it arrives and stamps each picture twice: when the
    decoder hands it on (its timestamp, from showinfo, the first filter) and when its flip row
    leaves the command (what a low-delay player could show, less the display; ffmpeg's output
    stage holds one more picture). `input_flags` are the ones ffplay would be given."""

    def __init__(self, processes, receiver_output, input_flags=LOW_DELAY_INPUT):
        self.pictures = []
        # [(ns, pts)]: the decoder's own moment for each picture.
        self.decoded = []
        self.processes = processes
        self.process = processes.start("live_decoder", self.command(input_flags),
                                       stdin=receiver_output, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE)
        self._threads = [threading.Thread(target=reader, daemon=True)
                         for reader in (self._read, self._read_decoded)]
        for thread in self._threads:
            thread.start()

    @staticmethod
    def command(input_flags=LOW_DELAY_INPUT):
        return ["ffmpeg", "-hide_banner", "-loglevel", "info", *input_flags, "-threads", "1",
                "-copyts", "-f", "mpegts", "-i", "pipe:0", "-an",
                "-vf", "showinfo," + FLIP_ROW_FILTER, "-fps_mode", "passthrough",
                "-f", "rawvideo", "-flush_packets", "1", "pipe:1"]

    def _read(self):
        while True:
            row = self.process.stdout.read(8)
            if len(row) < 8:
                return
            self.pictures.append((now_ns(), row_code(row)))

    def _read_decoded(self):
        for line in self.process.stderr:
            pts = showinfo_pts(line)
            if pts is not None:
                self.decoded.append((now_ns(), pts))

    def finish(self, seconds=10):
        """Once the receiver has ended: the pictures as the command gave them, and as the
        decoder did."""
        for thread in self._threads:
            thread.join(seconds)
        self.processes.stop(self.process)
        return self.pictures, self.decoded


class VlcWatcher:
    """VLC as a receiver (the benchmark's vlc_watcher): joins the group itself and stamps each
    picture at the moment VLC's clock would show it. It has no decoder's moment of its own."""

    def __init__(self, processes, tools, url, network_caching_ms):
        self.pictures = []
        self.processes = processes
        self.process = processes.start(
            "vlc_watcher", [os.path.join(tools, "vlc_watcher"), url, str(network_caching_ms)],
            stdout=subprocess.PIPE)
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self):
        for line in self.process.stdout:
            moment, code = line.split()
            self.pictures.append((int(moment), int(code)))

    def finish(self, seconds=10):
        self.processes.stop(self.process)
        self._thread.join(seconds)
        return self.pictures, []


class DatagramReceiver:
    """The receiver that takes each datagram alone (the tests' datagram_receiver), listening beside
    the recording one: how much of the stream a set-top box would lose."""

    def __init__(self, processes, path, folder, port, group):
        self.processes = processes
        self.log = os.path.join(folder, "datagram_receiver.log")
        with open(self.log, "wb") as log:
            self.process = processes.start("datagram_receiver", [path, str(port), group, "0"],
                                           stderr=log)

    def finish(self):
        """{figure: number} of what it took, once it has ended."""
        self.processes.stop(self.process)
        with open(self.log) as log:
            tally = [line for line in log if line.startswith("datagrams=")]
        if not tally:
            return {}
        return {key: float(value) for key, value in
                (pair.split("=") for pair in tally[-1].split())}


def showinfo_pts(line):
    if b"Parsed_showinfo" not in line or b" pts:" not in line:
        return None
    return int(line.split(b" pts:", 1)[1].split()[0])


class TransportStream:
    """The MPEG-TS of a run of datagrams, read as a stream as receivers read it: continuity
    errors, the datagrams that cut a TS packet (receivers that take each datagram on its own
    lose those packets), and the video's PES packets."""

    def __init__(self, datagrams):
        self.continuity_errors = 0
        self.cut_datagrams = 0
        # [pts, first arrival, last arrival] per video PES packet, in stream order; a packet
        # arrives with the datagram that completes it.
        self.video_pes = []
        self.video_pid = None
        self.bytes = sum(len(payload) for _, payload in datagrams)
        last_counter = {}
        pending = b""
        for arrival, payload in datagrams:
            if len(payload) % TS_PACKET or payload[:1] != b"\x47":
                self.cut_datagrams += 1
            data = pending + payload
            at = 0
            while at + TS_PACKET <= len(data):
                if data[at] != 0x47:
                    self.continuity_errors += 1  # lost sync: on to the next sync byte
                    found = data.find(b"\x47", at + 1)
                    at = found if found >= 0 else len(data)
                    continue
                self._packet(data[at:at + TS_PACKET], arrival, last_counter)
                at += TS_PACKET
            pending = data[at:]

    def _packet(self, packet, arrival, last_counter):
        pid = ((packet[1] & 0x1F) << 8) | packet[2]
        if pid == 0x1FFF:
            return
        unit_start = packet[1] & 0x40
        adaptation = (packet[3] >> 4) & 3
        counter = packet[3] & 0x0F
        discontinuity = adaptation & 2 and packet[4] > 0 and packet[5] & 0x80
        if adaptation & 1:
            previous = last_counter.get(pid)
            # The same counter twice is an allowed duplicate; a marked discontinuity restarts.
            if (previous is not None and not discontinuity
                    and counter not in ((previous + 1) & 0x0F, previous)):
                self.continuity_errors += 1
            last_counter[pid] = counter
        payload_start = 4 + (1 + packet[4] if adaptation & 2 else 0)
        if not adaptation & 1 or payload_start >= TS_PACKET:
            return
        payload = packet[payload_start:]
        if unit_start and payload[:3] == b"\x00\x00\x01" and 0xE0 <= payload[3] <= 0xEF:
            if self.video_pid is None:
                self.video_pid = pid
            if pid == self.video_pid:
                self.video_pes.append([pes_pts(payload), arrival, arrival])
                return
        if pid == self.video_pid and self.video_pes:
            self.video_pes[-1][2] = arrival


def pes_pts(pes):
    if len(pes) < 14 or not pes[7] & 0x80:
        return None
    b = pes[9:14]
    return (((b[0] >> 1) & 7) << 30) | (b[1] << 22) | ((b[2] >> 1) << 15) | (b[3] << 7) | (
        b[4] >> 1)


def decoded_rows(folder, datagrams):
    """{pts: code} of every picture in the datagrams, decoded after the fact."""
    ts_path = os.path.join(folder, "segment.ts")
    with open(ts_path, "wb") as ts:
        for _, payload in datagrams:
            ts.write(payload)
    result = subprocess.run(
        ["ffmpeg", "-hide_banner", "-loglevel", "info", "-copyts", "-f", "mpegts", "-i", ts_path,
         "-an", "-vf", FLIP_ROW_FILTER + ",showinfo", "-fps_mode", "passthrough",
         "-f", "rawvideo", "pipe:1"], capture_output=True, timeout=300)
    os.remove(ts_path)
    stamps = [pts for pts in map(showinfo_pts, result.stderr.splitlines()) if pts is not None]
    rows = result.stdout
    return {pts: row_code(rows[8 * i:8 * i + 8]) for i, pts in enumerate(stamps)
            if 8 * i + 8 <= len(rows)}


def read_flips(path):
    """[(code, CLOCK_MONOTONIC ns)] of every flip a drawer has logged so far."""
    with open(path) as log:
        return [tuple(int(word) for word in line.split()) for line in log
                if len(line.split()) == 2]


def flip_latencies(flips, sightings):
    """Milliseconds from each flip to the first sighting of its code, for the sightings
    [(ns, code)] in order that show a code other than the one before."""
    latencies = []
    previous = None
    for seen, code in sightings:
        if previous is not None and code != previous:
            shown = [moment for flip_code, moment in flips if flip_code == code and moment <= seen]
            if shown:
                latencies.append((seen - shown[-1]) / 1e6)
        previous = code
    return latencies
