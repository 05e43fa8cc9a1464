#!/usr/bin/python3
"""Finds one of the program's tray pictures on the screen of $DISPLAY, as a tray host draws it.

    find_icon.py X Y WIDTH HEIGHT RES_FOLDER CACHE_FOLDER SIZE...

Looks in the part of the screen given for tray0.png, tray1.png or tray2.png of RES_FOLDER, scaled
(smoothly, as the hosts do) to each SIZE in turn, and prints "X Y SIZE SIZE" of the best match in
screen coordinates; exits with 1 when nothing matches well. Only the pictures' opaque pixels are
compared, so the panel's colour and a highlight behind the picture do not matter. The scaled
pictures are kept in CACHE_FOLDER.

Needs Debian's python3-xlib and python3-numpy (hence /usr/bin/python3).
"""
import os
import socket
import subprocess
import sys

import numpy as np
from Xlib import X, display
from Xlib.support import unix_connect

# Of the opaque pixels, the share that must match, and how far a colour may stray.
GOOD_ENOUGH = 0.9
CERTAIN = 0.97
TOLERANCE = 26


def own_server(_name, _protocol, _host, number):
    """The abstract socket, as libxcb takes it: the socket file in /tmp may lead to the server of
    another test's network namespace."""
    connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    connection.connect(f"\0/tmp/.X11-unix/X{number}")
    return connection


def picture(res, cache, k, size):
    path = f"{cache}/tray{k}-{size}.rgba"
    if not os.path.exists(path):
        subprocess.run(["convert", f"{res}/tray{k}.png", "-filter", "Triangle", "-resize",
                        f"{size}x{size}!", f"rgba:{path}.new"], check=True)
        os.rename(path + ".new", path)
    return np.fromfile(path, np.uint8).reshape(size, size, 4).astype(np.int16)


def main():
    x, y, w, h = map(int, sys.argv[1:5])
    res, cache, sizes = sys.argv[5], sys.argv[6], [int(s) for s in sys.argv[7:]]
    unix_connect.get_socket = own_server
    raw = display.Display().screen().root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data
    shot = np.frombuffer(raw, np.uint8).reshape(h, w, 4)[:, :, 2::-1].astype(np.int16)
    best = (0.0, None)
    for size in (s for s in sizes if s <= min(w, h)):
        for k in range(3):
            ref = picture(res, cache, k, size)
            ys, xs = np.nonzero(ref[:, :, 3] >= 250)
            colours = ref[ys, xs, :3]
            # Only where the first opaque pixel matches can the picture begin.
            first = shot[ys[0]:ys[0] + h - size + 1, xs[0]:xs[0] + w - size + 1]
            starts = np.argwhere(np.abs(first - colours[0]).max(axis=2) <= TOLERANCE)
            for chunk in np.array_split(starts, len(starts) // 512 + 1):
                if not len(chunk):
                    continue
                part = shot[chunk[:, :1] + ys, chunk[:, 1:] + xs]
                hits = (np.abs(part - colours).max(axis=2) <= TOLERANCE).sum(axis=1)
                at = hits.argmax()
                if hits[at] / len(ys) > best[0]:
                    at_y, at_x = chunk[at]
                    best = (hits[at] / len(ys), f"{x + at_x} {y + at_y} {size} {size}")
        if best[0] >= CERTAIN:
            break
    print(f"best match {best[0]:.3f} at {best[1]}", file=sys.stderr)
    if best[0] < GOOD_ENOUGH:
        sys.exit(1)
    print(best[1])


if __name__ == "__main__":
    main()
