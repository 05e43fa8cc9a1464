"""The option sets the benchmark measures: the program's default lines and the README's recipes.
Every recipe sends to the default group, but for the unicast one, to the one receiver here."""

TRANSCODE = "#transcode{vcodec=mp2v,vb=5000,width=720,height=576,fps=25,high-priority,acodec=mpga}"
H264 = ("#transcode{vcodec=h264,venc=x264{preset=veryfast,tune=zerolatency,keyint=25},vb=1000,"
        "width=720,height=576,fps=25,high-priority,acodec=mpga}")
LOW_DELAY_OUTPUT = "std{access=udp{ttl=5,caching=0},mux=ts{shaping=30,pcr=20},dst=%s}"
GROUP = "225.10.10.5:5000"

DEFAULT = [
    ":screen-fps=6",
    ":screen-caching=100",
    "sout=" + TRANSCODE + ":std{access=udp{ttl=5},mux=ts,dst=" + GROUP + "}",
]


def low_delay(fps, transcode=TRANSCODE, destination=GROUP):
    return [f":screen-fps={fps}", ":live-caching=0",
            "sout=" + transcode + ":" + LOW_DELAY_OUTPUT % destination]


# Name, what it is for, its lines.
RECIPES = [
    ("low-latency", "default lines with libvlc's buffers cut", low_delay(6)),
    ("12 fps", "low-latency, 12 pictures a second", low_delay(12)),
    ("25 fps", "low-latency, 25 pictures a second", low_delay(25)),
    ("H.264 1 Mbit/s", "low-latency, 12 pictures a second, H.264 (x264) at 1000 kbit/s",
     low_delay(12, H264)),
    ("unicast", "low-latency, to one receiver's address", low_delay(6, destination="127.0.0.1:5000")),
]


def padded(lines, count):
    """The lines followed by comment lines, `count` lines in all."""
    return lines + [f"// padding line {n} of a long option list" for n in range(count - len(lines))]
