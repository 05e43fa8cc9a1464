#!/usr/bin/python3
"""The tone in a recording, as a receiver decoded it: reads 48 kHz mono float samples (f32le) on
standard input and prints "FREQUENCY_HZ LEVEL_DBFS" of its last SECONDS: the peak of a spectrum
(Hann window) and the RMS level. Exits with 1 when the recording is shorter than that.

    ffmpeg ... -ac 1 -ar 48000 -f f32le - | tone_of.py SECONDS

Needs Debian's python3-numpy (hence /usr/bin/python3).
"""
import sys

import numpy as np

RATE = 48000


def main(seconds):
    samples = np.frombuffer(sys.stdin.buffer.read(), dtype="<f4")
    window = int(seconds * RATE)
    if len(samples) < window:
        print(f"only {len(samples) / RATE:.2f} s of sound", file=sys.stderr)
        return 1
    tail = samples[-window:].astype(np.float64)
    spectrum = np.abs(np.fft.rfft(tail * np.hanning(len(tail))))
    frequency = np.fft.rfftfreq(len(tail), 1 / RATE)[np.argmax(spectrum)]
    level = 20 * np.log10(np.sqrt(np.mean(tail ** 2)) + 1e-12)
    print(f"{frequency:.1f} {level:.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(float(sys.argv[1])))
