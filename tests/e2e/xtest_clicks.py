#!/usr/bin/python3
"""Sends pointer input to the X server in $DISPLAY through the XTEST extension, one command a
line read from standard input, all from one process and one connection, so that clicks can follow
each other faster than a process could start.

    move X Y           moves the pointer to X Y on the screen
    press BUTTON       presses a button (1 left, 2 middle, 3 right)
    release BUTTON     releases it
    click BUTTON X Y   moves there, presses and releases, all in one request batch: the server
                       sees press and release back to back
    sleep MS           waits MS milliseconds

After each press, release and click the server is waited for (XSync), and then one line is
printed and flushed: the command as given and CLOCK_MONOTONIC in nanoseconds taken right after
XSync returned, e.g. "click 1 1000 12 81234567890123". move and sleep print nothing. Blank lines are
ignored; a line that is not a command ends the program with status 2 and a reason on stderr.

Needs Debian's python3-xlib (hence /usr/bin/python3, not another Python on the PATH).
"""
import sys
import time

from Xlib import X

from own_display import open_display


def fail(reason):
    print(f"xtest_clicks: {reason}", file=sys.stderr)
    sys.exit(2)


def main():
    try:
        server = open_display()
    except Exception as error:  # the library raises several kinds for one cause
        fail(f"cannot open display: {error}")
    if not server.has_extension("XTEST"):
        fail("the X server has no XTEST extension")

    def move(x, y):
        server.xtest_fake_input(X.MotionNotify, x=x, y=y)

    def done(line):
        server.sync()
        print(f"{line} {time.clock_gettime_ns(time.CLOCK_MONOTONIC)}", flush=True)

    while True:
        line = sys.stdin.readline()
        if not line:
            return
        line = line.strip()
        words = line.split()
        if not words:
            continue
        try:
            command, numbers = words[0], [int(word) for word in words[1:]]
        except ValueError:
            fail(f"not a number in: {line}")
        if command == "move" and len(numbers) == 2:
            move(*numbers)
            server.flush()
        elif command == "press" and len(numbers) == 1:
            server.xtest_fake_input(X.ButtonPress, numbers[0])
            done(line)
        elif command == "release" and len(numbers) == 1:
            server.xtest_fake_input(X.ButtonRelease, numbers[0])
            done(line)
        elif command == "click" and len(numbers) == 3:
            move(numbers[1], numbers[2])
            server.xtest_fake_input(X.ButtonPress, numbers[0])
            server.xtest_fake_input(X.ButtonRelease, numbers[0])
            done(line)
        elif command == "sleep" and len(numbers) == 1 and numbers[0] >= 0:
            time.sleep(numbers[0] / 1000)
        else:
            fail(f"not a command: {line}")


if __name__ == "__main__":
    main()
