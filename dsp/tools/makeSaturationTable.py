#!/usr/bin/env python3
"""Writes dsp/saturationTable.cpp: the 512-point transfer curve of the mic preamp.

The curve is pinned by measured points (every 32nd entry plus the region around the zero
crossing). Between them it follows a monotone cubic through those points, laid out the way the
original curve was drawn: straight runs of three to five steps over most of the range, with the
step changing from entry to entry near both ends. All values are whole micro-units, so every
entry is a six-decimal number.

Run from the repository root:  python3 dsp/tools/makeSaturationTable.py > dsp/saturationTable.cpp
"""
import itertools
import sys

# Measured points, in micro-units (1e-6).
NEG_POINTS = [(0, -987793), (32, -937959), (64, -874607), (96, -797305), (128, -701847),
              (160, -581346), (192, -426287), (224, -224014), (253, -3420)]
POS_POINTS = [(258, 10531), (288, 243886), (320, 454588), (352, 610722), (384, 726160),
              (416, 814780), (448, 884874), (480, 941660), (509, 980730)]
ZERO_STEP = {254: 0, 255: 1333, 256: 2665, 257: 3998}  # the flat step just above zero
END_RUN = 20        # entries at the bottom end where the step changes every entry
RUN_STEPS = (3, 4, 5)
SIZE = 512          # saturationTableSize in dsp/saturationTable.h


def pchip(points, end_slope=None):
    """Monotone cubic (Fritsch-Carlson) through points; returns f(x)."""
    xs = [p[0] for p in points]
    ys = [float(p[1]) for p in points]
    n = len(xs)
    h = [xs[i + 1] - xs[i] for i in range(n - 1)]
    d = [(ys[i + 1] - ys[i]) / h[i] for i in range(n - 1)]
    m = [0.0] * n
    m[0], m[-1] = d[0], d[-1]
    for i in range(1, n - 1):
        if d[i - 1] * d[i] <= 0:
            m[i] = 0.0
        else:
            w1, w2 = 2 * h[i] + h[i - 1], h[i] + 2 * h[i - 1]
            m[i] = (w1 + w2) / (w1 / d[i - 1] + w2 / d[i])
    if end_slope is not None:
        m[-1] = end_slope

    def f(x):
        for i in range(n - 1):
            if xs[i] <= x <= xs[i + 1]:
                t = (x - xs[i]) / h[i]
                h00 = 2 * t**3 - 3 * t**2 + 1
                h10 = t**3 - 2 * t**2 + t
                h01 = -2 * t**3 + 3 * t**2
                h11 = t**3 - t**2
                return h00 * ys[i] + h10 * h[i] * m[i] + h01 * ys[i + 1] + h11 * h[i] * m[i + 1]
        raise ValueError(x)
    return f


def compositions(total):
    """All ways to split total steps into runs of RUN_STEPS lengths."""
    if total == 0:
        yield ()
        return
    for part in RUN_STEPS:
        if part <= total:
            for rest in compositions(total - part):
                yield (part,) + rest


def runs_between(curve, a, va, b, vb, prev_step, rising_slope):
    """Straight runs from entry a (value va) to entry b (value vb) following curve.

    rising_slope: True where the step grows with the index (negative half), False where it shrinks.
    Returns the list of values for entries a..b, or None.
    """
    best = None
    for comp in compositions(b - a):
        values = [va]
        steps = []
        pos, val = a, va
        ok = True
        bends = 0
        for j, run in enumerate(comp):
            end = pos + run
            if j == len(comp) - 1:
                if (vb - val) % run:
                    ok = False
                    break
                step = (vb - val) // run
            else:
                step = round((curve(end) - val) / run)
            last = steps[-1] if steps else prev_step
            if step <= 0 or (last is not None and step == last):
                ok = False
                break
            if last is not None and ((step < last) if rising_slope else (step > last)):
                bends += 1
            steps.append(step)
            for _ in range(run):
                val += step
                values.append(val)
            pos = end
        if not ok:
            continue
        err = max(abs(v - curve(a + i)) for i, v in enumerate(values))
        fours = sum(1 for r in comp if r != 4)
        cost = err + 5 * fours + 200 * bends
        if best is None or cost < best[0]:
            best = (cost, values, steps[-1])
    if best is None:
        return None, None
    return best[1], best[2]


def entry_ramp(table, a, b, edge_step, shape, first_is_start=False):
    """Fills entries a+1..b-1 between the fixed values table[a] and table[b] so that the step
    changes at every entry: a straight ramp of steps plus the shape term, scaled so the steps add
    up exactly. edge_step is the step wanted next to the runs (at b for the bottom end, at a for
    the top end)."""
    n = b - a
    total = table[b] - table[a]
    idx = range(n)
    if first_is_start:
        # steps s(i) = edge - 5 i + C * shape(i, n)
        base = [edge_step - 5 * i for i in idx]
    else:
        # steps s(i) = edge - 3.3 (n - 1 - i) + C * shape(i, n)
        base = [edge_step - 3.3 * (n - 1 - i) for i in idx]
    extra = [shape(i, n) for i in idx]
    scale = (total - sum(base)) / sum(extra)
    steps = [base[i] + scale * extra[i] for i in idx]
    acc = float(table[a])
    for i in range(1, n):
        acc += steps[i - 1]
        table[a + i] = round(acc)


def build():
    table = [None] * SIZE
    neg = pchip(NEG_POINTS)
    pos = pchip(POS_POINTS, end_slope=0.0)

    # Negative half: per-entry steps at the bottom end, then straight runs up to entry 253.
    for i, v in NEG_POINTS:
        table[i] = v
    table[END_RUN] = round(neg(END_RUN))
    entry_ramp(table, 0, END_RUN, neg(END_RUN + 1) - neg(END_RUN) - 20, lambda i, n: i / n)
    bounds = [END_RUN] + [p for p, _ in NEG_POINTS if p > END_RUN]
    prev = table[END_RUN] - table[END_RUN - 1]
    for a, b in zip(bounds, bounds[1:]):
        values, prev = runs_between(neg, a, table[a], b, table[b], prev, True)
        if values is None:
            sys.exit(f"no runs between {a} and {b}")
        table[a:b + 1] = values

    for i, v in ZERO_STEP.items():
        table[i] = v

    # Positive half: straight runs from entry 258, then per-entry steps up to the flat top.
    top_start = POS_POINTS[-2][0]
    bounds = [p for p, _ in POS_POINTS if p <= top_start]
    for i, v in POS_POINTS:
        table[i] = v
    prev = None
    for a, b in zip(bounds, bounds[1:]):
        values, prev = runs_between(pos, a, table[a], b, table[b], prev, False)
        if values is None:
            sys.exit(f"no runs between {a} and {b}")
        table[a:b + 1] = values
    entry_ramp(table, top_start, 509, prev - 5, lambda i, n: -(i / n) ** 8, first_is_start=True)
    table[509] = table[510] = 980730
    table[SIZE - 1] = 0
    return table


def main():
    table = build()
    out = sys.stdout
    out.write("// Generated by dsp/tools/makeSaturationTable.py; edit the generator, not this file.\n")
    out.write("#include \"dsp/saturationTable.h\"\n\n")
    out.write("const float saturationTable[saturationTableSize] = {\n")
    for row in range(0, SIZE, 8):
        cells = []
        for v in table[row:row + 8]:
            text = f"{v / 1e6:.6f}"
            cells.append(f"{text}f")
        out.write("    " + ", ".join(cells) + ",\n")
    out.write("};\n")


if __name__ == "__main__":
    main()
