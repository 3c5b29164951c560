#!/usr/bin/env python3
"""Writes fixture_daily.csv: twelve years of made-up but plausible daily bars.

The file is the shared bar fixture of the indicator tests. It is committed;
rerunning this script with the same seed reproduces it byte for byte.

What it holds, on purpose:
- a random walk of log returns whose volatility comes in clusters
  (a GARCH(1,1)-like variance recursion);
- weekends and holidays left out, plus a few gaps of several trading days;
- one Saturday bar;
- missing prices (empty fields): a close, a high, a low, an open, and one bar
  with no price at all;
- days with zero volume;
- a stretch of ten bars with open = high = low = close;
- short positions that start being reported only in the second year
  (empty before), and some zero short days.

Columns: date (YYYY-MM-DD), open, high, low, close, volume, shorts.
"""

import csv
import datetime as dt
import math
import os
import random
import sys

SEED = 20140102
FIRST_DAY = dt.date(2013, 1, 2)
LAST_DAY = dt.date(2024, 12, 31)


def trading_days(rng):
    """Weekdays between the first and last day, less holidays and gaps."""
    days = []
    d = FIRST_DAY
    while d <= LAST_DAY:
        if d.weekday() < 5:
            days.append(d)
        d += dt.timedelta(days=1)
    # Fixed holidays: 1 January and 25/26 December when they fall on weekdays.
    days = [d for d in days if not ((d.month, d.day) in ((1, 1), (12, 25), (12, 26)))]
    # About eight random single-day holidays a year.
    days = [d for d in days if rng.random() > 8 / 250]
    # Gaps of several trading days (exchange closed, data lost).
    for start, length in ((dt.date(2015, 8, 10), 4), (dt.date(2018, 3, 5), 6),
                          (dt.date(2021, 11, 15), 3), (dt.date(2023, 6, 19), 8)):
        i = next(k for k, d in enumerate(days) if d >= start)
        del days[i:i + length]
    # One Saturday session.
    saturday = dt.date(2019, 5, 11)
    assert saturday.weekday() == 5
    days.append(saturday)
    days.sort()
    return days


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "fixture_daily.csv")
    rng = random.Random(SEED)
    days = trading_days(rng)

    price = 42.0
    var = 0.0001
    omega, alpha, beta = 0.000002, 0.09, 0.89
    ret = 0.0
    shorts = 0
    rows = []
    flat_start = next(k for k, d in enumerate(days) if d >= dt.date(2017, 2, 6))
    for k, day in enumerate(days):
        var = omega + alpha * ret * ret + beta * var
        sigma = math.sqrt(var)
        ret = rng.gauss(0.0002, sigma)
        prev_close = price
        if flat_start <= k < flat_start + 10:
            # Trading suspended at a fixed price: every price equal.
            o = h = lo = c = round(prev_close, 2)
            price = c
        else:
            price = max(1.0, prev_close * math.exp(ret))
            o = prev_close * math.exp(rng.gauss(0.0, sigma * 0.4))
            c = price
            span = abs(rng.gauss(0.0, sigma)) * prev_close
            h = max(o, c) + span * rng.random()
            lo = min(o, c) - span * rng.random()
            lo = max(lo, 0.5)
            o, h, lo, c = (round(x, 2) for x in (o, h, lo, c))
            h = max(h, o, c)
            lo = min(lo, o, c)
            price = c
        volume = int(rng.lognormvariate(13.0, 0.5) * (1.0 + 40.0 * abs(ret)))
        if rng.random() < 0.01:
            volume = 0
        if day >= dt.date(2014, 1, 1):
            shorts = max(0, int(shorts * 0.97 + volume * rng.uniform(0.0, 0.08)))
            if rng.random() < 0.01:
                shorts = 0
            s = str(shorts)
        else:
            s = ""
        rows.append([day.isoformat(), "%.2f" % o, "%.2f" % h, "%.2f" % lo, "%.2f" % c,
                     str(volume), s])

    def blank(date, *columns):
        row = next(r for r in rows if r[0] >= date)
        for col in columns:
            row[col] = ""

    # Missing prices: 1 open, 2 high, 3 low, 4 close.
    blank("2014-04-15", 4)
    blank("2016-09-21", 2)
    blank("2016-09-22", 3)
    blank("2019-01-09", 1)
    blank("2020-07-14", 1, 2, 3, 4)
    blank("2022-03-03", 2, 3)
    blank("2024-10-08", 4)
    # A Saturday bar with a small volume.
    sat = next(r for r in rows if r[0] == "2019-05-11")
    sat[5] = "1200"

    with open(out, "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["date", "open", "high", "low", "close", "volume", "shorts"])
        w.writerows(rows)


if __name__ == "__main__":
    main()
