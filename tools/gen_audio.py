#!/usr/bin/env python3
"""Writes the game's sounds: short effects and one music loop, as small mono WAV files in
content/audio/. Everything is synthesised here (no samples from anywhere else).

Run from the repository root: python3 tools/gen_audio.py
"""
import math
import os
import random
import struct
import wave

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "audio")
RATE = 22050


def write(name, samples, rate=RATE):
    os.makedirs(OUT, exist_ok=True)
    with wave.open(os.path.join(OUT, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))


def click():
    rnd = random.Random(1)
    n = int(RATE * 0.035)
    return [(rnd.uniform(-1, 1) * 0.5 + 0.5 * math.sin(2 * math.pi * 1800 * i / RATE)) * math.exp(-i / (RATE * 0.006))
            for i in range(n)]


def chime(f1, f2):
    n = int(RATE * 0.22)
    out = []
    for i in range(n):
        t = i / RATE
        f = f1 if t < 0.07 else f2
        out.append(0.45 * math.sin(2 * math.pi * f * t) * math.exp(-t / 0.08))
    return out


def music():
    """Eight bars of a calm loop at 100 beats a minute: a triangle-wave tune over a soft bass."""
    rate = 11025
    beat = 60 / 100
    tune = [0, 4, 7, 4, 9, 7, 4, 2, 0, 4, 7, 12, 11, 7, 4, 2, 5, 9, 12, 9, 7, 4, 2, -1, 0, 4, 7, 4, 2, -1, 0, 0]
    bass = [0, 0, -3, -3, -7, -7, -5, -5]
    length = int(rate * beat * len(tune))
    out = [0.0] * length

    def tri(x):
        return 2 * abs(2 * (x - math.floor(x + 0.5))) - 1

    for k, step in enumerate(tune):
        f = 440 * 2 ** ((step + 3) / 12)
        start = int(k * beat * rate)
        for i in range(int(beat * rate)):
            t = i / rate
            out[start + i] += 0.22 * tri(f * t) * min(1, t / 0.01) * math.exp(-t / 0.35)
    for k, step in enumerate(bass):
        f = 110 * 2 ** ((step + 3) / 12)
        start = int(k * 4 * beat * rate)
        for i in range(int(4 * beat * rate)):
            if start + i >= length:
                break
            t = i / rate
            out[start + i] += 0.18 * math.sin(2 * math.pi * f * t) * (0.6 + 0.4 * math.exp(-t / 0.5))
    return out, rate


def main():
    write("click_1", click())
    write("coin_1", chime(1318.5, 1760.0))
    write("coin_2", chime(1174.7, 1568.0))
    samples, rate = music()
    write("music_loop", samples, rate)


if __name__ == "__main__":
    main()
