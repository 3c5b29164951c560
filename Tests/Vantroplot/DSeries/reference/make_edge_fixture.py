#!/usr/bin/env python3
"""Writes fixture_units_edge.csv: a small per-unit bar file for the overlays'
edge cases, in the layout of fixture_units.csv (unit,date,open,high,low,
close,volume,shorts), each unit its own deterministic price path (the units
are not aggregated from each other; feed them unit by unit).

Every unit runs through the same stretches, scaled to its bar count:
  a steady rise 2 -> 3 (a long monotone run),
  a flat stretch at 3 with open = high = low = close (no range, no change),
  a geometric fall 3 -> 0.2 (closes below 1; one bar without a close),
  a flat stretch at 0.2 with one bar whose prices are all 0,
  a geometric rise 0.2 -> 5.
Rerunning reproduces the file byte for byte.
"""

import datetime as dt
import os

HERE = os.path.dirname(os.path.abspath(__file__))
COUNTS = {1: 30, 2: 60, 3: 90, 4: 120, 5: 150}
STARTS = {1: dt.date(1990, 1, 1), 2: dt.date(2000, 1, 1), 3: dt.date(2005, 1, 1),
          4: dt.date(2010, 1, 4), 5: dt.date(2015, 1, 1)}


def add_months(d, months):
    y, m = divmod(d.month - 1 + months, 12)
    return dt.date(d.year + y, m + 1, 1)


def dates(unit, n):
    d = STARTS[unit]
    out = []
    while len(out) < n:
        if unit == 5 and d.weekday() >= 5:
            d += dt.timedelta(days=1)
            continue
        out.append(d)
        if unit == 1:
            d = dt.date(d.year + 1, 1, 1)
        elif unit == 2:
            d = add_months(d, 3)
        elif unit == 3:
            d = add_months(d, 1)
        elif unit == 4:
            d += dt.timedelta(weeks=1)
        else:
            d += dt.timedelta(days=1)
    return out


def path(n):
    """Closes and a kind per bar: 'flat' bars have no range."""
    a = max(2, n * 20 // 100)
    b = max(2, n * 15 // 100)
    c = max(3, n * 30 // 100)
    d = max(2, n * 10 // 100)
    e = n - a - b - c - d
    out = []
    for k in range(a):
        out.append((round(2.0 + k / (a - 1), 4), "move"))
    out += [(3.0, "flat")] * b
    for k in range(1, c + 1):
        out.append((round(3.0 * (0.2 / 3.0) ** (k / c), 4), "move"))
    out += [(0.2, "flat")] * d
    for k in range(1, e + 1):
        out.append((round(0.2 * 25.0 ** (k / e), 4), "move"))
    return out


def rows(unit):
    n = COUNTS[unit]
    out = []
    prev = None
    for k, (d, (c, kind)) in enumerate(zip(dates(unit, n), path(n))):
        o = c if prev is None else prev
        if kind == "flat":
            h = l = o = c
        else:
            h = round(max(o, c) * (1 + 0.01 * (k % 3)), 4)
            l = round(min(o, c) * (1 - 0.01 * ((k + 1) % 3)), 4)
        v = 1000 + 37 * k
        s = 500 + (k * 53) % 211
        row = [unit, d.isoformat(), o, h, l, c, v, s]
        out.append(row)
        prev = c
    a, b, c3 = n * 20 // 100, n * 15 // 100, n * 30 // 100
    # one bar without a close in the fall, one bar of zeros in the low flat
    miss = a + b + c3 // 2
    out[miss][5] = ""
    zero = a + b + c3 + 1
    out[zero][2:6] = [0.0, 0.0, 0.0, 0.0]
    return out


def main():
    with open(os.path.join(HERE, "fixture_units_edge.csv"), "w", newline="") as f:
        f.write("unit,date,open,high,low,close,volume,shorts\n")
        for unit in (1, 2, 3, 4, 5):
            for r in rows(unit):
                f.write(",".join("" if x == "" else (repr(x) if isinstance(x, float) else str(x))
                                 for x in r) + "\n")


if __name__ == "__main__":
    main()
