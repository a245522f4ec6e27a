#!/usr/bin/env python3
"""Synthesises the dog's bark, resources/bark-pixel.wav: one short, gruff "woof".

A harmonic voice whose pitch jumps up and falls away, shaped by two mouth resonances, with a
puff of breath at the start. Deterministic, so the committed file can be remade exactly:

    python3 tools/make_bark.py resources/bark-pixel.wav
"""

import math
import random
import struct
import sys
import wave

RATE = 22050          # samples per second
DURATION = 0.30       # seconds
PEAK = 0.8            # of full scale


def pitch(t):
    """Fundamental in Hz: a quick rise to 640 Hz, then a fall towards 360 Hz."""
    if t < 0.02:
        return 480 + 160 * t / 0.02
    return 360 + 280 * math.exp(-(t - 0.02) / 0.07)


def resonance(f):
    """Gain of the mouth at frequency f: formants near 800 Hz and 1700 Hz."""
    return (math.exp(-((f - 800) / 350) ** 2)
            + 0.6 * math.exp(-((f - 1700) / 500) ** 2)
            + 0.12)


def envelope(t):
    attack = min(1.0, t / 0.008)
    decay = math.exp(-max(0.0, t - 0.05) / 0.06)
    fade = min(1.0, (DURATION - t) / 0.02)
    return attack * decay * max(0.0, fade)


def samples():
    noise = random.Random(7)
    phase = 0.0
    breath = 0.0
    out = []
    for n in range(int(RATE * DURATION)):
        t = n / RATE
        f0 = pitch(t)
        phase += 2 * math.pi * f0 / RATE
        voice = 0.0
        k = 1
        while k * f0 < 5000:
            voice += resonance(k * f0) / k * math.sin(k * phase)
            k += 1
        breath = 0.7 * breath + 0.3 * noise.uniform(-1, 1)
        puff = 0.5 * breath * math.exp(-t / 0.025)
        out.append((voice + puff) * envelope(t))
    loudest = max(abs(s) for s in out) or 1.0
    return [s / loudest * PEAK for s in out]


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "bark-pixel.wav"
    frames = b"".join(struct.pack("<h", round(s * 32767)) for s in samples())
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


if __name__ == "__main__":
    main()
