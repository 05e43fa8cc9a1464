#!/usr/bin/python3
"""The program's tray pictures on the screen of $DISPLAY, or of the Wayland desktop
$WAYLAND_DISPLAY where there is no X display (through grim), as a tray host draws them: scaled
smoothly to the host's size, over the host's background. One process and one look at the screen
for each question, instead of a chain of ImageMagick runs.

    tray_picture.py find X Y WIDTH HEIGHT RES CACHE SIZE...
        Looks in that part of the screen for tray0.png, tray1.png or tray2.png of the folder RES,
        scaled to each SIZE in turn, and prints "X Y SIZE SIZE" of the best match in screen
        coordinates; exits with 1 when nothing matches well, or when it is shown in two places. Only the pictures' opaque pixels are
        compared, so the panel's colour and a highlight behind the picture do not matter.

    tray_picture.py which X Y WIDTH HEIGHT RES CACHE
        Prints which picture (0, 1 or 2) that part of the screen shows, each laid over the
        background of the part's corner, or "unknown" when it is none of them.

Scaled pictures are kept in the folder CACHE. Needs Debian's python3-xlib and python3-numpy (hence
/usr/bin/python3).
"""
import os
import re
import subprocess
import sys

import numpy as np
from Xlib import X

from own_display import open_display

# How far a colour may stray and still count as the same.
TOLERANCE = 26
# find: of the opaque pixels, the share that must match.
GOOD_ENOUGH = 0.9
CERTAIN = 0.97
# which: of a picture's pixels, the share in which the right picture may differ, and the share
# more in which the next best must (play and pause differ in 60 of their 256 pixels).
RIGHT_DIFFERS_AT_MOST = 40 / 256
NEXT_DIFFERS_MORE = 30 / 256


def screen(x, y, width, height):
    if not os.environ.get("DISPLAY") and os.environ.get("WAYLAND_DISPLAY"):
        ppm = subprocess.run(["grim", "-t", "ppm", "-g", f"{x},{y} {width}x{height}", "-"],
                             check=True, capture_output=True).stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
        return np.frombuffer(ppm, np.uint8, width * height * 3, header.end()).reshape(
            height, width, 3).astype(np.int16)
    raw = open_display().screen().root.get_image(x, y, width, height, X.ZPixmap,
                                                   0xFFFFFFFF).data
    return np.frombuffer(raw, np.uint8).reshape(height, width, 4)[:, :, 2::-1].astype(np.int16)


def picture(res, cache, k, width, height):
    """Picture k scaled to width x height, as RGBA."""
    path = f"{cache}/tray{k}-{width}x{height}.rgba"
    if not os.path.exists(path):
        os.makedirs(cache, exist_ok=True)
        subprocess.run(["convert", f"{res}/tray{k}.png", "-filter", "Triangle", "-resize",
                        f"{width}x{height}!", f"rgba:{path}.new"], check=True)
        os.rename(path + ".new", path)
    return np.fromfile(path, np.uint8).reshape(height, width, 4).astype(np.int16)


def find(x, y, w, h, res, cache, sizes):
    shot = screen(x, y, w, h)
    matches = []  # (share of opaque pixels that match, x, y, size)
    for size in (s for s in sizes if s <= min(w, h)):
        for k in range(3):
            ref = picture(res, cache, k, size, size)
            ys, xs = np.nonzero(ref[:, :, 3] >= 250)
            colours = ref[ys, xs, :3]
            # Only where the first opaque pixel matches can the picture begin.
            first = shot[ys[0]:ys[0] + h - size + 1, xs[0]:xs[0] + w - size + 1]
            starts = np.argwhere(np.abs(first - colours[0]).max(axis=2) <= TOLERANCE)
            for chunk in np.array_split(starts, len(starts) // 512 + 1):
                if not len(chunk):
                    continue
                part = shot[chunk[:, :1] + ys, chunk[:, 1:] + xs]
                shares = (np.abs(part - colours).max(axis=2) <= TOLERANCE).sum(axis=1) / len(ys)
                for at in np.nonzero(shares >= GOOD_ENOUGH)[0]:
                    matches.append((shares[at], x + chunk[at][1], y + chunk[at][0], size))
        if any(share >= CERTAIN for share, *_ in matches):
            break
    if not matches:
        print("no match", file=sys.stderr)
        return 1
    share, bx, by, size = max(matches)
    print(f"best match {share:.3f} at {bx} {by} {size}", file=sys.stderr)
    # A host that lays its bar out again as items come may show the icon twice for a moment: a
    # click on the copy that is about to go is lost.
    elsewhere = [m for m in matches if abs(m[1] - bx) >= size or abs(m[2] - by) >= size]
    if elsewhere:
        print(f"also at {elsewhere[0][1]} {elsewhere[0][2]}", file=sys.stderr)
        return 1
    print(f"{bx} {by} {size} {size}")
    return 0


def which(x, y, w, h, res, cache):
    shot = screen(x, y, w, h)
    background = shot[0, 0]
    differences = []
    for k in range(3):
        ref = picture(res, cache, k, w, h)
        alpha = ref[:, :, 3:] / 255
        over = ref[:, :, :3] * alpha + background * (1 - alpha)
        differences.append(int((np.abs(shot - over).max(axis=2) > TOLERANCE).sum()))
    ranked = sorted(range(3), key=differences.__getitem__)
    best, runner_up = differences[ranked[0]], differences[ranked[1]]
    print(f"differences {differences}", file=sys.stderr)
    area = w * h
    if best <= RIGHT_DIFFERS_AT_MOST * area and runner_up - best >= NEXT_DIFFERS_MORE * area:
        print(ranked[0])
    else:
        print("unknown")
    return 0


def main():
    command, numbers, res, cache = sys.argv[1], map(int, sys.argv[2:6]), sys.argv[6], sys.argv[7]
    if command == "find":
        return find(*numbers, res, cache, [int(s) for s in sys.argv[8:]])
    return which(*numbers, res, cache)


if __name__ == "__main__":
    sys.exit(main())
