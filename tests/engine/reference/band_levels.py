#!/usr/bin/env python3
"""Reference levels of the four band voicings, written out from the band
formulas (cookbook peaking and shelving sections, the per-band widths, gains
and auxiliary sections, the +-4 dB correction and the contour trim) without
any of the plug-in's code. Prints band_levels.inc, the table that
BandReferenceTest.cpp checks the engine's band designs and response model
against:

    python3 band_levels.py > band_levels.inc
"""

import cmath
import math

# (kind, amount, boost, freq Hz, bandwidth, offset oct, sample rate)
LOW, CONTOUR, MID, HIGH = 0, 1, 2, 3
SETTINGS = [
    (LOW, 0.6, True, 58.0, 0.71, 0.0, 48000.0),
    (LOW, 1.0, False, 120.0, 0.3, 0.0, 48000.0),
    (LOW, 0.8, True, 40.0, 1.0, 1.0, 48000.0),
    (LOW, 0.5, False, 200.0, 0.55, -2.0, 44100.0),
    (CONTOUR, 1.0, True, 1200.0, 0.61, 0.0, 48000.0),
    (CONTOUR, 0.5, True, 300.0, 0.3, 0.0, 48000.0),
    (CONTOUR, 0.8, False, 2000.0, 1.0, 1.5, 96000.0),  # no cut: boost is ignored
    (MID, 1.0, True, 640.0, 0.5, 0.0, 48000.0),
    (MID, 0.7, False, 2500.0, 2.0, 0.0, 48000.0),
    (MID, 0.4, True, 300.0, 0.3, -1.0, 48000.0),
    (MID, 1.0, False, 5000.0, 1.2, 2.0, 44100.0),
    (HIGH, 1.0, True, 15000.0, 0.71, 0.0, 48000.0),
    (HIGH, 0.6, False, 8000.0, 0.3, 0.0, 48000.0),
    (HIGH, 1.0, False, 3000.0, 1.0, -1.0, 48000.0),
    (HIGH, 0.5, True, 22000.0, 0.5, 0.0, 44100.0),  # at the frequency guard
]
FREQUENCIES = [20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 16000.0, 20000.0]


def guard(hz, fs):
    if hz < 1.0:
        return 1.0
    if hz >= 0.45 * fs:
        return 0.45 * 0.999 * fs
    return hz


def identity():
    return (1.0, 0.0, 0.0, 0.0, 0.0)


def normalised(b0, b1, b2, a0, a1, a2):
    return (b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0)


def peak(hz, gain_db, q, fs):
    if abs(gain_db) < 1e-9:
        return identity()
    a = 10.0 ** (gain_db / 40.0)
    w = 2.0 * math.pi * guard(hz, fs) / fs
    alpha = math.sin(w) / (2.0 * q)
    return normalised(1 + alpha * a, -2 * math.cos(w), 1 - alpha * a, 1 + alpha / a, -2 * math.cos(w), 1 - alpha / a)


def fixed_peak(hz, gain_db, fs):
    return peak(hz, gain_db, 0.65, fs)


def shelf(hz, gain_db, fs, high):
    if abs(gain_db) < 1e-9:
        return identity()
    a = 10.0 ** (gain_db / 40.0)
    w = 2.0 * math.pi * guard(hz, fs) / fs
    c = math.cos(w)
    alpha = math.sin(w) / math.sqrt(2.0)
    r = 2.0 * math.sqrt(a) * alpha
    if not high:
        return normalised(a * ((a + 1) - (a - 1) * c + r), 2 * a * ((a - 1) - (a + 1) * c),
                          a * ((a + 1) - (a - 1) * c - r), (a + 1) + (a - 1) * c + r,
                          -2 * ((a - 1) + (a + 1) * c), (a + 1) + (a - 1) * c - r)
    return normalised(a * ((a + 1) + (a - 1) * c + r), -2 * a * ((a - 1) + (a + 1) * c),
                      a * ((a + 1) + (a - 1) * c - r), (a + 1) - (a - 1) * c + r,
                      2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - r)


def response(sections, w):
    z = cmath.exp(-1j * w)
    h = 1.0 + 0j
    for b0, b1, b2, a1, a2 in sections:
        h *= (b0 + b1 * z + b2 * z * z) / (1.0 + a1 * z + a2 * z * z)
    return h


def design(kind, amount, boost, hz, bandwidth, offset, fs, upper):
    """The band's three sections and its trim."""
    fc = hz * 2.0 ** ((0.5 if upper else -0.5) * offset)
    p = min(max((bandwidth - 0.3) / (1.7 if kind == MID else 0.7), 0.0), 1.0)
    if kind == LOW:
        base = 0.35 * (25.0 / 7.0) ** p * 0.85
    elif kind == HIGH:
        base = 0.35 * (25.0 / 7.0) ** p * (1.0 if boost else 0.5)
    elif kind == MID:
        base = 0.3 * (25.0 / 3.0) ** p
    else:
        base = 0.3 * (10.0 / 3.0) ** p
    a = min(amount, 1.0)
    if kind == CONTOUR or boost:
        level, q = 12.0 * a, base
    else:
        level, q = -15.0 * a, base * (1.0 + 0.6 * a)
    q = max(q, 0.05)

    if kind == LOW:
        aux = [shelf(fc / 2, 0.35 * level, fs, False), fixed_peak(2 * fc, -0.03 * level, fs)]
    elif kind == MID:
        aux = [fixed_peak(fc / 2, -0.08 * level, fs), fixed_peak(2 * fc, -0.08 * level, fs)]
    elif kind == HIGH:
        aux = [shelf(1.5 * fc, 0.25 * level, fs, True), fixed_peak(fc / 2, -0.1 * level, fs)]
    else:
        aux = [peak(fc / 2, 0.35 * level, max(0.75 * base, 0.05), fs),
               peak(2 * fc, 0.35 * level, max(0.75 * base, 0.05), fs)]

    if kind == CONTOUR:
        main = peak(fc, -level, q, fs)
    else:
        shift = abs(response(aux, 2.0 * math.pi * guard(fc, fs) / fs))
        d = min(max(20.0 * math.log10(max(1e-6, shift)), -4.0), 4.0)
        main = peak(fc, level - d, q, fs)
    sections = [main] + aux

    trim = 1.0
    if kind == CONTOUR:
        top = min(0.45 * fs, 20000.0)
        freqs = [20.0 * (top / 20.0) ** (j / 64.0) for j in range(65)]
        power = sum(abs(response(sections, 2 * math.pi * freqs[j] / fs)) ** 2 * (freqs[j] - freqs[j - 1]) / freqs[j]
                    for j in range(1, 65))
        weight = sum((freqs[j] - freqs[j - 1]) / freqs[j] for j in range(1, 65))
        if power > 0 and weight > 0:
            r = 20.0 * math.log10(math.sqrt(weight / power))
            trim = 10.0 ** (-1.5 / 20.0) if r < -1.5 else 10.0 ** (min(r, 1.5) / 20.0)
    return sections, trim


def main():
    print("// Generated by band_levels.py from the written-out band formulas; do not edit.")
    print("// kind, amount, boost, freq Hz, bandwidth, offset oct, rate, side version, probe Hz, level dB")
    for kind, amount, boost, hz, bandwidth, offset, fs in SETTINGS:
        for upper in (False, True):
            sections, trim = design(kind, amount, boost, hz, bandwidth, offset, fs, upper)
            for f in FREQUENCIES:
                if f >= 0.5 * fs:
                    continue
                level = 20.0 * math.log10(abs(response(sections, 2.0 * math.pi * f / fs) * trim))
                print("{ %d, %r, %s, %r, %r, %r, %r, %s, %r, %.12f }," % (
                    kind, amount, "true" if boost else "false", hz, bandwidth, offset, fs,
                    "true" if upper else "false", f, level))


if __name__ == "__main__":
    main()
