#!/usr/bin/env python3
"""Writes the game's sounds, synthesised from code, to assets/resources/Audio/.

Five effects (SFX01..SFX05), the robot's step ("Walk") and two music loops
("Commercial_Ambient" for the menus, "Children_Play" for the game scene). Only the standard
library is used, and the output is the same on every run.
"""
import math
import os
import random
import struct
import wave

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "resources", "Audio")
SFX_RATE = 22050
MUSIC_RATE = 16000


def note(name):
    """Frequency of a note such as "C5" or "F#4"."""
    names = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8, "A": 9, "A#": 10, "B": 11}
    pitch, octave = name[:-1], int(name[-1])
    return 440.0 * 2 ** ((names[pitch] + 12 * (octave + 1) - 69) / 12)


def env(t, length, attack=0.005, release=0.05):
    if t < 0 or t > length:
        return 0.0
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (length - t) / release) if release > 0 else 1.0
    return a * r


def tone(buf, rate, start, length, freq, volume, shape="sine", attack=0.005, release=0.05, decay=0.0, vibrato=0.0):
    first = int(start * rate)
    for i in range(int((length + release) * rate)):
        t = i / rate
        e = env(t, length + release, attack, release)
        if decay > 0:
            e *= math.exp(-t / decay)
        f = freq * (1 + vibrato * math.sin(2 * math.pi * 5.5 * t))
        ph = 2 * math.pi * f * t
        if shape == "sine":
            x = math.sin(ph)
        elif shape == "bell":
            x = math.sin(ph) + 0.35 * math.sin(2.76 * ph) * math.exp(-t / 0.08)
        elif shape == "soft_square":
            x = math.sin(ph) + math.sin(3 * ph) / 3 + math.sin(5 * ph) / 5
        elif shape == "triangle":
            x = 2 / math.pi * math.asin(math.sin(ph))
        elif shape == "pad":
            x = math.sin(ph) + 0.5 * math.sin(2 * ph + 0.3) + 0.25 * math.sin(3 * ph + 0.7)
        else:
            raise ValueError(shape)
        k = first + i
        if 0 <= k < len(buf):
            buf[k] += volume * e * x


def sweep(buf, rate, start, length, f0, f1, volume, decay):
    first = int(start * rate)
    phase = 0.0
    for i in range(int(length * rate)):
        t = i / rate
        f = f0 + (f1 - f0) * t / length
        phase += 2 * math.pi * f / rate
        k = first + i
        if k < len(buf):
            buf[k] += volume * math.sin(phase) * math.exp(-t / decay) * env(t, length, 0.002, 0.01)


def noise(buf, rate, start, length, volume, decay, rng, smooth=0.6):
    first = int(start * rate)
    last = 0.0
    for i in range(int(length * rate)):
        t = i / rate
        last = smooth * last + (1 - smooth) * rng.uniform(-1, 1)
        k = first + i
        if k < len(buf):
            buf[k] += volume * last * math.exp(-t / decay)


def write(name, buf, rate, peak=0.8):
    top = max(1e-9, max(abs(x) for x in buf))
    scale = peak / top
    frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, x * scale)) * 32767)) for x in buf)
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)
    print("wrote", os.path.relpath(path), f"{len(buf) / rate:.2f} s")


def loop(length, rate, render):
    """Renders a piece of `length` seconds whose tails wrap round to its start, so it loops."""
    buf = [0.0] * int((length + 2.0) * rate)
    render(buf)
    n = int(length * rate)
    out = buf[:n]
    for i, x in enumerate(buf[n:]):
        out[i % n] += x
    return out


def effects(rng):
    # 1: a crystal collected: a quick sparkling arpeggio.
    b = [0.0] * int(0.8 * SFX_RATE)
    for i, n in enumerate(["C6", "E6", "G6", "C7"]):
        tone(b, SFX_RATE, i * 0.06, 0.12, note(n), 0.5, "bell", release=0.3, decay=0.25)
    tone(b, SFX_RATE, 0.24, 0.2, note("E7"), 0.2, "sine", release=0.25, decay=0.2)
    write("SFX01", b, SFX_RATE)
    # 2: the stage is won: a little fanfare.
    b = [0.0] * int(1.9 * SFX_RATE)
    for i, n in enumerate(["G5", "C6", "E6"]):
        tone(b, SFX_RATE, i * 0.12, 0.1, note(n), 0.45, "soft_square", release=0.06)
        tone(b, SFX_RATE, i * 0.12, 0.1, note(n) / 2, 0.25, "triangle", release=0.06)
    tone(b, SFX_RATE, 0.4, 0.9, note("G6"), 0.4, "soft_square", attack=0.02, release=0.4, vibrato=0.006)
    tone(b, SFX_RATE, 0.4, 0.9, note("C6"), 0.3, "triangle", attack=0.02, release=0.4)
    tone(b, SFX_RATE, 0.4, 0.9, note("E5"), 0.25, "triangle", attack=0.02, release=0.4)
    write("SFX02", b, SFX_RATE)
    # 3: ready, ready, go!
    b = [0.0] * int(1.5 * SFX_RATE)
    tone(b, SFX_RATE, 0.0, 0.14, note("A5"), 0.5, "soft_square", release=0.05)
    tone(b, SFX_RATE, 0.4, 0.14, note("A5"), 0.5, "soft_square", release=0.05)
    tone(b, SFX_RATE, 0.8, 0.4, note("A6"), 0.55, "soft_square", release=0.2)
    tone(b, SFX_RATE, 0.8, 0.4, note("E6"), 0.3, "triangle", release=0.2)
    write("SFX03", b, SFX_RATE)
    # 4: a block picked up: a short bright pop.
    b = [0.0] * int(0.12 * SFX_RATE)
    sweep(b, SFX_RATE, 0.0, 0.1, 950, 520, 0.8, 0.03)
    write("SFX04", b, SFX_RATE, peak=0.7)
    # 5: a block let go: a soft low thunk.
    b = [0.0] * int(0.16 * SFX_RATE)
    sweep(b, SFX_RATE, 0.0, 0.14, 420, 200, 0.8, 0.05)
    noise(b, SFX_RATE, 0.0, 0.03, 0.15, 0.01, rng)
    write("SFX05", b, SFX_RATE, peak=0.7)
    # The robot's step.
    b = [0.0] * int(0.12 * SFX_RATE)
    sweep(b, SFX_RATE, 0.0, 0.1, 160, 90, 0.7, 0.03)
    noise(b, SFX_RATE, 0.0, 0.06, 0.3, 0.015, rng, smooth=0.8)
    write("Walk", b, SFX_RATE, peak=0.5)


def menu_music():
    # Calm pads and plucks: Cmaj7, Am7, Fmaj7, G6, two seconds each.
    chords = [["C4", "E4", "G4", "B4"], ["A3", "C4", "E4", "G4"], ["F3", "A3", "C4", "E4"], ["G3", "B3", "D4", "E4"]]
    def render(b):
        for c, chord in enumerate(chords):
            t0 = c * 2.0
            for n in chord:
                tone(b, MUSIC_RATE, t0, 2.0, note(n), 0.12, "pad", attack=0.6, release=0.9)
            tone(b, MUSIC_RATE, t0, 2.0, note(chord[0]) / 2, 0.18, "sine", attack=0.3, release=0.8)
            for k, n in enumerate([chord[0], chord[2], chord[3], chord[1]]):
                f = note(n) * 2
                tone(b, MUSIC_RATE, t0 + k * 0.5, 0.05, f, 0.14, "bell", release=0.6, decay=0.4)
    write("Commercial_Ambient", loop(8.0, MUSIC_RATE, render), MUSIC_RATE, peak=0.7)


def game_music(rng):
    # Bouncy and playful at 120 beats a minute: four bars of C, F, G, C.
    beat = 0.5
    roots = ["C3", "F3", "G3", "C3"]
    melody = [("E5", 0, 1), ("G5", 1, 1), ("A5", 2, 0.5), ("G5", 2.5, 0.5), ("E5", 3, 1),
              ("F5", 4, 1), ("A5", 5, 1), ("C6", 6, 1), ("A5", 7, 1),
              ("G5", 8, 0.5), ("A5", 8.5, 0.5), ("G5", 9, 0.5), ("E5", 9.5, 0.5), ("D5", 10, 1), ("G5", 11, 1),
              ("E5", 12, 1), ("D5", 13, 0.5), ("E5", 13.5, 0.5), ("C5", 14, 2)]
    def render(b):
        for bar, root in enumerate(roots):
            for k in range(4):
                t = (bar * 4 + k) * beat
                f = note(root) * (1.5 if k % 2 else 1.0)
                tone(b, MUSIC_RATE, t, 0.3, f, 0.3, "triangle", release=0.08)
                if k % 2 == 0:
                    sweep(b, MUSIC_RATE, t, 0.12, 130, 50, 0.45, 0.05)  # kick
                noise(b, MUSIC_RATE, t + beat / 2, 0.05, 0.1, 0.012, rng, smooth=0.2)  # hat
        for n, at, length in melody:
            tone(b, MUSIC_RATE, at * beat, length * beat * 0.8, note(n), 0.22, "soft_square", release=0.08)
            tone(b, MUSIC_RATE, at * beat, length * beat * 0.8, note(n) * 2, 0.05, "sine", release=0.1)
    write("Children_Play", loop(16 * beat, MUSIC_RATE, render), MUSIC_RATE, peak=0.7)


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = random.Random(7)
    effects(rng)
    menu_music()
    game_music(rng)


if __name__ == "__main__":
    main()
