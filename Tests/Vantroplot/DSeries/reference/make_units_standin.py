#!/usr/bin/env python3
"""Development stand-in for the per-unit bar file.

The real fixture_units.csv is written by the program side: the shared bar set
replays fixture_daily.csv into all five period units. Until that file exists,
this script builds a rough equivalent so that indicators_reference.py can be
run. Its aggregation is only a guess at the bar set's and must not be used to
produce committed expected values.

Output: fixture_units_standin.csv with the columns
unit, date, open, high, low, close, volume, shorts
and unit codes 1 Year, 2 Quarter, 3 Month, 4 Week, 5 Day.

Aggregation: a period's bar carries the date of its last daily bar; open is
the first present open, high the largest present high, low the smallest
present low, close the last present close, volume the sum, shorts the last
present figure. A price that is missing on every day of the period stays
empty.
"""

import csv
import datetime as dt
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def period_key(unit, day):
    if unit == 1:
        return (day.year,)
    if unit == 2:
        return (day.year, (day.month - 1) // 3)
    if unit == 3:
        return (day.year, day.month)
    if unit == 4:
        monday = day - dt.timedelta(days=day.weekday())
        return (monday,)
    return (day,)


def first(values):
    return next((v for v in values if v != ""), "")


def aggregate(rows, unit):
    groups = []
    for row in rows:
        key = period_key(unit, dt.date.fromisoformat(row["date"]))
        if not groups or groups[-1][0] != key:
            groups.append((key, []))
        groups[-1][1].append(row)
    out = []
    for _, days in groups:
        highs = [float(r["high"]) for r in days if r["high"] != ""]
        lows = [float(r["low"]) for r in days if r["low"] != ""]
        out.append([
            unit,
            days[-1]["date"],
            first(r["open"] for r in days),
            "%.2f" % max(highs) if highs else "",
            "%.2f" % min(lows) if lows else "",
            first(r["close"] for r in reversed(days)),
            str(sum(int(r["volume"]) for r in days)),
            first(r["shorts"] for r in reversed(days)),
        ])
    return out


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "fixture_daily.csv")
    dst = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "fixture_units_standin.csv")
    with open(src, newline="") as f:
        rows = list(csv.DictReader(f))
    with open(dst, "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["unit", "date", "open", "high", "low", "close", "volume", "shorts"])
        for unit in (1, 2, 3, 4, 5):
            w.writerows(aggregate(rows, unit))


if __name__ == "__main__":
    main()
