"""The option sets the benchmark measures: the program's default lines and the recipes of
docs/recipes.md. Every recipe sends to the default group, but for the unicast one, to the one
receiver here."""

TRANSCODE = "#transcode{vcodec=mp2v,vb=5000,width=720,height=576,fps=25,high-priority,acodec=mpga}"
GROUP = "225.10.10.5:5000"

DEFAULT = [
    ":screen-fps=6",
    ":screen-caching=100",
    "sout=" + TRANSCODE + ":std{access=udp{ttl=5},mux=ts,dst=" + GROUP + "}",
]


# The TS muxer waits for 1.5 s of pictures unless an output of the chain has said, before the muxer
# is made, that it cannot pace itself; a branch that gets no stream (the screen has no subtitles)
# says so first, and the muxer behind it starts at once.
PACED_TS_OUTPUT = ("duplicate{dst=bridge-out,select=spu,"
                   "dst=std{access=udp{ttl=5,caching=0},mux=ts{shaping=30,pcr=20},dst=%s}}")
# libavformat's TS muxer sends each picture whole as soon as it has it; VLC's own holds a picture
# until the next one comes. libvlc's UDP output would cut what that muxer writes into datagrams of
# the player's MTU (1,400 bytes), which option lines cannot reach, and so cut TS packets in two;
# through libavformat's tee, libvlc's output is a dummy and libavformat's own UDP output sends
# seven whole packets a datagram, and each picture's rest at once. The PES length lets a
# receiver's parser end a picture without waiting for the next one's start code.
WHOLE_PICTURE_OUTPUT = ("std{access=dummy,mux=avformat{mux=tee},dst='[f=mpegts:"
                        "omit_video_pes_length=0:flush_packets=1]udp://%s?pkt_size=1316&ttl=5'}")
SCREEN_SIZE = (1024, 768)


def key_interval(fps):
    """Pictures between key pictures: half a second, so a receiver joining mid-stream soon shows
    a picture."""
    return max(1, fps // 2)


def quick_key_transcode(fps, size=(720, 576)):
    # Without fps= in the transcode: libvlc's fps filter resets the timestamps at every picture
    # when the screen gives fewer pictures than it asks for.
    return (f"#transcode{{vcodec=mp2v,venc=avcodec{{keyint={key_interval(fps)},bframes=0}},"
            f"vb=5000,width={size[0]},height={size[1]},high-priority,acodec=mpga}}")


def h264_zero_latency_transcode(fps):
    return (f"#transcode{{vcodec=h264,venc=x264{{preset=veryfast,tune=zerolatency,"
            f"keyint={key_interval(fps)}}},vb=1000,width=720,height=576,high-priority,"
            "acodec=mpga}")


def quick(fps, output, transcode=None, destination=GROUP):
    # Without caching the input re-buffers when the machine is busy; with no clock jitter allowed
    # it resets its clock instead, which costs no stall.
    return [f":screen-fps={fps}", ":live-caching=0", ":clock-jitter=0",
            "sout=" + (transcode or quick_key_transcode(fps)) + ":" + output % destination]


def default_at(fps):
    """The default lines with the screen captured `fps` times a second."""
    return [f":screen-fps={fps}"] + DEFAULT[1:]


def rate_of(lines):
    """The pictures a second the lines capture the screen at."""
    return next(int(line.split("=", 1)[1]) for line in lines if line.startswith(":screen-fps="))


RATES = (6, 12, 25)


# Name, what it is for, its lines.
RECIPES = [(f"fastest start {fps}", f"VLC's TS muxer, paced, {fps} pictures a second, key "
            "pictures every half second", quick(fps, PACED_TS_OUTPUT)) for fps in RATES] + [
    (f"lowest latency {fps}", f"libavformat's TS muxer, {fps} pictures a second, key pictures "
     "every half second", quick(fps, WHOLE_PICTURE_OUTPUT)) for fps in RATES] + [
    ("H.264 zero latency 12", "lowest latency 12 with H.264 (x264, zero-latency tuning) at "
     "1000 kbit/s", quick(12, WHOLE_PICTURE_OUTPUT, h264_zero_latency_transcode(12))),
    ("MPEG-2 1024x768 12", "lowest latency 12 at the screen's own size: no scaling",
     quick(12, WHOLE_PICTURE_OUTPUT, quick_key_transcode(12, SCREEN_SIZE))),
    ("unicast 12", "fastest start 12 to one receiver's address",
     quick(12, PACED_TS_OUTPUT, destination="127.0.0.1:5000")),
]


def padded(lines, count):
    """The lines followed by comment lines, `count` lines in all."""
    return lines + [f"// padding line {n} of a long option list" for n in range(count - len(lines))]


def receiver_url(lines):
    """Where a receiver listens for the lines' stream: the group, or for a unicast set the port
    alone."""
    host, port = GROUP.split(":")
    return f"udp://@{host}:{port}" if any(GROUP in line for line in lines) else f"udp://@:{port}"


def every_set():
    """Name and lines of the default lines and of every recipe: the rows of the recipes' tests."""
    return [("default", DEFAULT)] + [(name, lines) for name, _, lines in RECIPES]


if __name__ == "__main__":
    # For the recipes' tests:  recipes.py names  |  recipes.py lines NAME  |  recipes.py url NAME
    import sys
    sets = dict(every_set())
    if sys.argv[1:] == ["names"]:
        print("\n".join(sets))
    elif len(sys.argv) == 3 and sys.argv[1] in ("lines", "url") and sys.argv[2] in sets:
        chosen = sets[sys.argv[2]]
        print("\n".join(chosen) if sys.argv[1] == "lines" else receiver_url(chosen))
    else:
        sys.exit("usage: recipes.py names | lines NAME | url NAME")
