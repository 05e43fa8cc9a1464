"""The receiving end of the default broadcast, 225.10.10.5:5000, inside the test's own network
namespace, where the group is routed over loopback and nothing leaves the machine."""

import socket
import subprocess
import time

from winsession import DEADLINE, wait_until

GROUP = "225.10.10.5"
PORT = 5000
DEFAULT_STREAM = "mpeg2video 720 576 25/1"


def route_over_loopback():
    """Only inside a network namespace of the test's own (unshare -rn)."""
    for command in (["ip", "link", "set", "lo", "up"],
                    ["ip", "link", "set", "lo", "multicast", "on"],
                    ["ip", "route", "replace", "224.0.0.0/4", "dev", "lo"]):
        subprocess.run(command, check=True, timeout=DEADLINE)


def joined():
    """A socket that has joined the group on loopback."""
    receiver = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    receiver.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    receiver.bind((GROUP, PORT))
    receiver.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                        socket.inet_aton(GROUP) + socket.inet_aton("127.0.0.1"))
    return receiver


def bytes_within(seconds):
    """How many bytes arrive at the group within `seconds`."""
    total = 0
    with joined() as receiver:
        end = time.monotonic() + seconds
        while (left := end - time.monotonic()) > 0:
            receiver.settimeout(left)
            try:
                total += len(receiver.recv(65536))
            except socket.timeout:
                break
    return total


def expect_flowing(what):
    wait_until(lambda: bytes_within(2) > 0, f"{what}: datagrams at {GROUP}:{PORT}", 60)


def expect_quiet(what):
    """Gives the sender time to settle, then asks for a further stretch of silence."""
    wait_until(lambda: bytes_within(2) == 0, f"{what}: silence at {GROUP}:{PORT}", 30)
    arrived = bytes_within(3)
    if arrived:
        raise AssertionError(f"{what}: {arrived} bytes arrived after the stream had stopped")


def probe_stream():
    """"codec width height rate" of the first video stream ffprobe finds at the group."""
    def probe():
        run = subprocess.run(
            ["ffprobe", "-v", "error", "-probesize", "1000000", "-analyzeduration", "2000000",
             "-show_entries", "stream=codec_type,codec_name,width,height,r_frame_rate",
             "-of", "compact=p=0:nk=0",
             "-i", f"udp://{GROUP}:{PORT}?localaddr=127.0.0.1&timeout=10000000"],
            capture_output=True, text=True, timeout=40)
        for line in run.stdout.splitlines():
            fields = dict(field.partition("=")[::2] for field in line.split("|"))
            if fields.get("codec_type") == "video":
                return " ".join(fields[key] for key in
                                ("codec_name", "width", "height", "r_frame_rate"))
        return None

    return wait_until(probe, "ffprobe to find a video stream at the group", 90)
