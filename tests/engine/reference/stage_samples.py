#!/usr/bin/env python3
"""Reference output samples of the colouring stages that the response model
leaves out (transformer, drive with its focus shelves and level keeper, the
variation voicing), simulated sample by sample from the written-out stage
formulas without any of the plug-in's code. Every case engages one stage on
an otherwise neutral core at 48 kHz, so the listening trim (+0.1 dB, reached
with a 20 ms one-pole that lands within 1e-8) is the only other thing heard.
Prints stage_samples.inc, read by StageReferenceTest.cpp:

    python3 stage_samples.py > stage_samples.inc
"""

import math

FS = 48000.0
LENGTH = 9600
PINNED = [0, 1, 2, 5, 50, 480, 960, 1500, 2400, 3000, 4000, 4800, 6000, 7200, 8400, 9599]

# name, transformer %, drive %, focus %, variation %, channel, analog, a1, f1 Hz, a2, f2 Hz
CASES = [
    ("TransformerHalf", 50.0, 0.0, 0.0, 0.0, 1, True, 0.6, 110.0, 0.25, 2300.0),
    ("TransformerFull", 100.0, 0.0, 0.0, 0.0, 1, True, 0.6, 110.0, 0.25, 2300.0),
    ("DriveHalf", 0.0, 50.0, 0.0, 0.0, 1, True, 0.6, 110.0, 0.25, 2300.0),
    ("DriveFullFocusUp", 0.0, 100.0, 60.0, 0.0, 1, True, 0.6, 110.0, 0.25, 2300.0),
    ("DriveFullFocusDown", 0.0, 100.0, -100.0, 0.0, 1, True, 0.6, 110.0, 0.25, 2300.0),
    ("LevelKeeperAtItsLimit", 0.0, 100.0, 0.0, 0.0, 1, True, 4.0, 110.0, 1.0, 2300.0),
    ("VariationAnalogSeven", 0.0, 0.0, 0.0, 100.0, 7, True, 0.5, 150.0, 0.3, 7000.0),
    ("VariationDigitalTwenty", 0.0, 0.0, 0.0, 60.0, 20, False, 0.5, 150.0, 0.3, 7000.0),
    ("VariationAnalogTwenty", 0.0, 0.0, 0.0, 100.0, 20, True, 0.5, 150.0, 0.3, 7000.0),
]


class Section:
    """Second-order section, a0 normalised, transposed direct form II."""

    def __init__(self, b=(1.0, 0.0, 0.0), a=(0.0, 0.0)):
        self.b0, self.b1, self.b2 = b
        self.a1, self.a2 = a
        self.s1 = self.s2 = 0.0

    def run(self, x):
        y = self.b0 * x + self.s1
        self.s1 = self.b1 * x - self.a1 * y + self.s2
        self.s2 = self.b2 * x - self.a2 * y
        return y


def guard(hz):
    if hz < 1.0:
        return 1.0
    if hz >= 0.45 * FS:
        return 0.45 * 0.999 * FS
    return hz


def low_pass(w):
    c, alpha = math.cos(w), math.sin(w) / 1.41421356
    a0 = 1.0 + alpha
    return Section(((1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0), (-2 * c / a0, (1 - alpha) / a0))


def shelf(hz, gain_db, high):
    if abs(gain_db) < 1e-9:
        return Section()
    a = 10.0 ** (gain_db / 40.0)
    w = 2.0 * math.pi * guard(hz) / FS
    c = math.cos(w)
    r = 2.0 * math.sqrt(a) * math.sin(w) / math.sqrt(2.0)
    if high:
        b = (a * ((a + 1) + (a - 1) * c + r), -2 * a * ((a - 1) + (a + 1) * c), a * ((a + 1) + (a - 1) * c - r))
        a0, a1, a2 = (a + 1) - (a - 1) * c + r, 2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - r
    else:
        b = (a * ((a + 1) - (a - 1) * c + r), 2 * a * ((a - 1) - (a + 1) * c), a * ((a + 1) - (a - 1) * c - r))
        a0, a1, a2 = (a + 1) + (a - 1) * c + r, -2 * ((a - 1) + (a + 1) * c), (a + 1) + (a - 1) * c - r
    return Section(tuple(v / a0 for v in b), (a1 / a0, a2 / a0))


def voicing(channel, amount):
    """The channel's low and high shelf, from its 32-bit hash."""
    x = (channel * 374761393) & 0xFFFFFFFF
    r = [0.0] * 5
    for k in range(1, 5):
        h = x ^ ((k * 668265263) & 0xFFFFFFFF)
        h ^= h >> 13
        h = (h * 1274126177) & 0xFFFFFFFF
        r[k] = (h >> 16) / 65535.0 * 2.0 - 1.0
    return (shelf(300.0 * (1.0 + r[3] * 0.015 * amount), r[1] * 0.08 * amount, False),
            shelf(5000.0 * (1.0 + r[4] * 0.015 * amount), r[2] * 0.08 * amount, True))


def simulate(transformer, drive, focus, variation, channel, analog, a1, f1, a2, f2):
    t = min(max(transformer / 100.0, 0.0), 1.0)
    k = 4.0 * t * t * 10.0 ** (9.0 * t / 20.0)
    transformer_low = [low_pass(1068.1415022205297 / FS) for _ in range(2)]

    u = min(max(drive / 100.0, 0.0), 1.0)
    amount = 3.0 * u * u
    g = -9.0 * min(max(focus / 100.0, -1.0), 1.0)
    emphasis = [shelf(700.0, g, False) for _ in range(2)]
    deemphasis = [shelf(700.0, -g, False) for _ in range(2)]
    split = [low_pass(2.0 * math.pi * min(0.45 * FS, 3500.0) / FS) for _ in range(2)]
    hold_coeff = 1.0 - math.exp(-1.0 / max(0.03 * FS, 1.0))
    holds = [[0.0, 0.0, 1.0] for _ in range(2)]  # power in, power out, gain

    v = min(max(variation / 100.0, 0.0), 1.0)
    left_channel = min(max(channel, 1), 20)
    right_channel = (left_channel + 1 if channel < 20 else 1) if analog else left_channel
    voices = [voicing(left_channel, v), voicing(right_channel, v)]

    trim, trim_target, ramp = 1.0, 10.0 ** (0.1 / 20.0), 1.0 / max(0.02 * FS, 1.0)
    out = []
    for n in range(LENGTH):
        nxt = trim + (trim_target - trim) * ramp
        trim = trim_target if abs(nxt - trim_target) <= 1e-8 else nxt

        xl = a1 * math.sin(2.0 * math.pi * f1 * n / FS) + a2 * math.sin(2.0 * math.pi * f2 * n / FS + 0.5)
        xr = a1 * 0.7 * math.sin(2.0 * math.pi * f1 * n / FS + 1.0) - a2 * math.sin(2.0 * math.pi * f2 * n / FS)
        e = [xl, xr]
        if k > 0.0:
            for ch in range(2):
                lo = transformer_low[ch].run(e[ch])
                e[ch] = math.tanh(k * lo) / k + (e[ch] - lo)
        mid, side = (e[0] + e[1]) / 2.0, (e[0] - e[1]) / 2.0
        e = [mid + side, mid - side]
        if amount > 0.0:
            for ch in range(2):
                x = e[ch]
                y1 = emphasis[ch].run(x)
                y2 = split[ch].run(y1)
                s = math.tanh(amount * y2) / amount + math.tanh(amount / 4.0 * (y1 - y2)) / (amount / 4.0)
                y3 = deemphasis[ch].run(s)
                hold = holds[ch]
                hold[0] += hold_coeff * (x * x - hold[0])
                hold[1] += hold_coeff * (y3 * y3 - hold[1])
                ratio = min(max(math.sqrt(hold[0] / hold[1]), 1.0), 4.0) if hold[0] > 1e-10 and hold[1] > 1e-12 else 1.0
                hold[2] += hold_coeff * (ratio - hold[2])
                e[ch] = y3 * hold[2]
        if v != 0.0:
            for ch in range(2):
                low, high = voices[ch]
                e[ch] = high.run(low.run(e[ch]))
        out.append((e[0] * trim, e[1] * trim))
    return out


def main():
    print("// Generated by stage_samples.py from the written-out stage formulas; do not edit.")
    print("// name, transformer %, drive %, focus %, variation %, channel, analog, a1, f1, a2, f2, then")
    print("// (sample index, left, right) at the pinned samples")
    for case in CASES:
        name, rest = case[0], case[1:]
        out = simulate(*rest)
        points = ", ".join("{ %d, %.15e, %.15e }" % (n, out[n][0], out[n][1]) for n in PINNED)
        print('{ "%s", %r, %r, %r, %r, %d, %s, %r, %r, %r, %r,\n  { { %s } } },' % (
            name, rest[0], rest[1], rest[2], rest[3], rest[4], "true" if rest[5] else "false",
            rest[6], rest[7], rest[8], rest[9], points))


if __name__ == "__main__":
    main()
