#!/usr/bin/env python3
"""Independent reference values of the price overlays and the
point-and-figure columns.

Reads the same per-unit bar file as indicators_reference.py and writes one CSV
per overlay into an output folder, in the same layout:

    expected/<TAG>.csv   columns unit, index, date, field, value

Every overlay runs with its default parameters, per unit, over that unit's
bars in file order. A value that is none is written empty. Written from the
overlays' definitions, not from the program's code; see README.md
("Overlays") for the readings taken where the definitions left room.

Usage:
    overlays_reference.py [UNITS_CSV [OUT_DIR [SUFFIX]]]
    overlays_reference.py --selftest
    overlays_reference.py --check [UNITS_CSV [EXPECTED_DIR [SUFFIX]]]
    overlays_reference.py --examples [EXAMPLES_DIR]

SUFFIX is appended to every file name (expected/<TAG><SUFFIX>.csv); the edge
fixture uses "-edge".
"""

import csv
import datetime as dt
import math
import os
import sys
from collections import OrderedDict, deque

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from indicators_reference import (  # noqa: E402  (shared reading and writing)
    UNITS, Bar, fmt, read_units, valid, above0, true_range, write_per_unit)

OVERLAYS = OrderedDict()       # tag -> fn(bars) giving the fields of one unit
EXTRA_TABLES = OrderedDict()   # tag -> fn(units, path): outputs not one row set per bar
EXAMPLES = OrderedDict()       # name -> fn() giving (header, rows)
SELFTESTS = []


def registered_in(table):
    """Decorator factory: @registered_in(T)(name) files the function under name."""
    return lambda name: (lambda fn: table.__setitem__(name, fn) or fn)


overlay = registered_in(OVERLAYS)
example = registered_in(EXAMPLES)
extra_table = registered_in(EXTRA_TABLES)


def selftest_case(fn):
    SELFTESTS.append(fn)
    return fn


def nones(n):
    return [None] * n


def _close(a, b):
    if a is None or b is None:
        return a is None and b is None
    return abs(a - b) <= 1e-9 * max(1.0, abs(a), abs(b))


def _check(what, got, want):
    if len(got) != len(want) or not all(_close(g, w) for g, w in zip(got, want)):
        raise AssertionError("%s: got %r, want %r" % (what, got, want))


def bars_ohlc(rows, start=dt.date(2020, 1, 1)):
    """Bars for the self-test and the examples: rows of (high, low, close) or
    (open, high, low, close), daily dates from `start`."""
    out = []
    for k, r in enumerate(rows):
        if len(r) == 3:
            h, l, c = r
            o = c
        else:
            o, h, l, c = r
        d = (start + dt.timedelta(days=k)).isoformat()
        out.append(Bar(d, o, h, l, c, 0.0))
    return out


def window_extremes(items, key_hi, key_lo):
    """Highest set high and lowest set low of a window of bars (None when
    the window holds none)."""
    hi = None
    lo = None
    for b in items:
        h = key_hi(b)
        l = key_lo(b)
        if valid(h) and (hi is None or h > hi):
            hi = h
        if valid(l) and (lo is None or l < lo):
            lo = l
    return hi, lo


# ================================================================ bands and channels

BB_PERIODS, BB_K = 20, 2.0


@overlay("BB")
def bb(bars, n=BB_PERIODS, k=BB_K):
    """Bollinger bands: window mean of the closes taken so far (at most n,
    closes above 0 only) and the population deviation over the same window."""
    N = len(bars)
    up, mid, lo = nones(N), nones(N), nones(N)
    win = deque()
    s = 0.0
    for i, b in enumerate(bars):
        if not above0(b.c):
            continue
        s += b.c
        win.append(b.c)
        while len(win) > n:
            s -= win.popleft()
        c = len(win)
        if c < 1:
            continue
        sma = s / c
        acc = 0.0
        for x in win:
            acc += (x - sma) * (x - sma)
        d = math.sqrt(acc / c)
        mid[i] = sma
        up[i] = sma + k * d
        lo[i] = sma - k * d
    return OrderedDict([("BB+", up), ("BBsma", mid), ("BB-", lo)])


@selftest_case
def selftest_bb():
    # Five items with n = 20: the fifth item's SMA is the mean of the five.
    closes = [10.0, 12.0, 11.0, 13.0, 14.0]
    r = bb(bars_ohlc([(c, c, c) for c in closes]))
    m = sum(closes) / 5
    d = math.sqrt(sum((c - m) ** 2 for c in closes) / 5)
    _check("BB 5 items SMA", r["BBsma"][4:], [m])
    _check("BB 5 items upper", r["BB+"][4:], [m + 2 * d])
    # a close of 0 gets nothing and is left out of the window
    r = bb(bars_ohlc([(c, c, c) for c in [10.0, 0.0, 12.0]]))
    _check("BB zero close", r["BBsma"], [10.0, None, 11.0])
    # equal closes: the bands equal the SMA
    r = bb(bars_ohlc([(5.0, 5.0, 5.0)] * 4))
    _check("BB flat", r["BB+"], [5.0] * 4)


KELTNER_EMA, KELTNER_ATR, KELTNER_K = 20, 10, 3.0


@overlay("Keltner")
def keltner(bars, n=KELTNER_EMA, m=KELTNER_ATR, k=KELTNER_K):
    """Keltner channel: EMA seeded by the mean of the first n closes, ATR
    seeded by the first true range and smoothed with the fixed divisor m."""
    N = len(bars)
    ema_o, atr_o, up, lo = nones(N), nones(N), nones(N), nones(N)
    alpha = 2.0 / (n + 1)
    i = 0
    s = 0.0
    ema = None
    atr = None
    prev = None
    for j, b in enumerate(bars):
        if not valid(b.c):
            continue
        i += 1
        if i < n:
            s += b.c
        elif i == n:
            s += b.c
            ema = s / n
        elif ema is not None:
            ema = alpha * b.c + (1.0 - alpha) * ema
        tr = true_range(b, prev)
        atr = tr if atr is None else ((m - 1) * atr + tr) / m
        atr_o[j] = atr
        if ema is not None:
            ema_o[j] = ema
            up[j] = ema + k * atr
            lo[j] = ema - k * atr
        prev = b
    return OrderedDict([("EMA", ema_o), ("ATR", atr_o), ("KeltnerHi", up), ("KeltnerLo", lo)])


@selftest_case
def selftest_keltner():
    rows = [(11.0, 9.0, 10.0), (13.0, 11.0, 12.0), (15.0, 13.0, 14.0), (17.0, 15.0, 16.0)]
    r = keltner(bars_ohlc(rows), n=3)
    _check("Keltner n=3 EMA", r["EMA"], [None, None, 12.0, 0.5 * 16.0 + 0.5 * 12.0])
    _check("Keltner first ATR", r["ATR"][:1], [2.0])
    # a gap up: the next TR is |high - previous close|
    r = keltner(bars_ohlc([(11.0, 9.0, 10.0), (20.0, 19.0, 19.5)]), n=3)
    _check("Keltner gap ATR", r["ATR"], [2.0, (9 * 2.0 + 10.0) / 10])


DONCHIAN_PERIODS = 20


@overlay("Donchian")
def donchian(bars, n=DONCHIAN_PERIODS):
    """Price channel over the last n bars with both high and low set, the
    current bar included."""
    N = len(bars)
    up, mid, lo = nones(N), nones(N), nones(N)
    win = deque()
    for i, b in enumerate(bars):
        if not (valid(b.h) and valid(b.l)):
            continue
        win.append(b)
        while len(win) > n:
            win.popleft()
        if not win:
            continue
        up[i] = max(x.h for x in win)
        lo[i] = min(x.l for x in win)
        mid[i] = (up[i] + lo[i]) / 2
    return OrderedDict([("DChi", up), ("DC", mid), ("DClo", lo)])


@selftest_case
def selftest_donchian():
    r = donchian(bars_ohlc([(11.0, 9.0, 10.0), (14.0, 10.0, 12.0), (12.0, 8.0, 9.0)]))
    _check("Donchian 3rd", [r["DChi"][2], r["DClo"][2], r["DC"][2]], [14.0, 8.0, 11.0])


CHANDELIER_PERIODS, CHANDELIER_MULT = 22, 3.0


def chandelier_tr(bars):
    """True range of each bar against the bar before it in the unit (widened
    only when that bar's close is set)."""
    out = []
    for i, b in enumerate(bars):
        out.append(true_range(b, bars[i - 1] if i > 0 else None))
    return out


def chandelier_stop(bars, trs, periods, mult, long_side):
    """One stop line: ATR over every bar of the unit (divisor = periods when
    above 0, else 1), window of at most `periods` bars."""
    N = len(bars)
    n = periods if periods > 0 else 1
    atr_o, stop = nones(N), nones(N)
    win = deque()
    atr = None
    for i, b in enumerate(bars):
        atr = trs[i] if atr is None else ((n - 1) * atr + trs[i]) / n
        atr_o[i] = atr
        win.append(b)
        while len(win) > periods:
            win.popleft()
        if long_side:
            hs = [x.h for x in win if valid(x.h)]
            if hs:
                stop[i] = max(hs) - atr * mult
        else:
            ls = [x.l for x in win if valid(x.l)]
            if ls:
                stop[i] = min(ls) + atr * mult
    return atr_o, stop


@overlay("Chandelier")
def chandelier(bars, periods_short=CHANDELIER_PERIODS, periods_long=CHANDELIER_PERIODS,
               mult_short=CHANDELIER_MULT, mult_long=CHANDELIER_MULT, bits=3):
    """Chandelier exit with both stops switched on (bits 3). The short stop is
    computed first, then the long one; the ATR field holds the last one's."""
    N = len(bars)
    trs = chandelier_tr(bars)
    atr_o, long_o, short_o = nones(N), nones(N), nones(N)
    if bits & 2:
        atr_o, short_o = chandelier_stop(bars, trs, periods_short, mult_short, False)
    if bits & 1:
        atr_o, long_o = chandelier_stop(bars, trs, periods_long, mult_long, True)
    return OrderedDict([("TR", trs), ("ATR", atr_o), ("Long", long_o), ("Short", short_o)])


@selftest_case
def selftest_chandelier():
    rows = [(11.0, 9.0, 10.0), (13.0, 10.0, 12.0), (12.0, 11.0, 11.5)]
    r = chandelier(bars_ohlc(rows), 2, 2, 3.0, 3.0)
    # TR 2, 3, 1; ATR 2, (2+3)/2 = 2.5, (2.5+1)/2 = 1.75
    _check("Chandelier ATR", r["ATR"], [2.0, 2.5, 1.75])
    _check("Chandelier long", r["Long"], [11 - 6.0, 13 - 7.5, 13 - 5.25])
    _check("Chandelier short", r["Short"], [9 + 6.0, 9 + 7.5, 10 + 5.25])
    r = chandelier(bars_ohlc(rows), 2, 2, 3.0, 3.0, bits=1)
    _check("Chandelier long only", r["Short"], [None] * 3)


ICHI_TENKAN, ICHI_KIJUN, ICHI_SENKOU, ICHI_CHIKOU = 9, 26, 52, 26


def _midpoint(win):
    hi, lo = window_extremes(win, lambda b: b.h, lambda b: b.l)
    if hi is not None and lo is not None:
        return (hi + lo) / 2
    if hi is not None:
        return hi
    return lo


@overlay("Ichimoku")
def ichimoku(bars, nt=ICHI_TENKAN, nk=ICHI_KIJUN, ns=ICHI_SENKOU, nc=ICHI_CHIKOU):
    """Ichimoku lines at the items' own dates (the cloud's forward shift is a
    drawing matter, see ichimoku_cloud_date)."""
    N = len(bars)
    tenkan, kijun, chikou, sa, sb = nones(N), nones(N), nones(N), nones(N), nones(N)
    w1, w2, w3, w4 = deque(), deque(), deque(), deque()

    def push(w, x, n):
        w.append(x)
        while len(w) > n:
            w.popleft()

    for i, b in enumerate(bars):
        if not above0(b.c):
            continue
        push(w1, b, nt)
        tenkan[i] = _midpoint(w1)
        push(w2, b, nk)
        kijun[i] = _midpoint(w2)
        push(w3, i, nc)
        if len(w3) == nc and nc > 0:
            chikou[w3[0]] = b.c
        if tenkan[i] is not None and kijun[i] is not None:
            sa[i] = (tenkan[i] + kijun[i]) / 2
        push(w4, b, ns)
        sb[i] = _midpoint(w4)
    return OrderedDict([("TenkanSen", tenkan), ("KijunSen", kijun), ("Chikou", chikou),
                        ("SenkouA", sa), ("SenkouB", sb)])


def _add_months(d, months):
    y, m = divmod(d.month - 1 + months, 12)
    y += d.year
    m += 1
    last = [31, 29 if (y % 4 == 0 and (y % 100 != 0 or y % 400 == 0)) else 28,
            31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m - 1]
    return d.replace(year=y, month=m, day=min(d.day, last))


def ichimoku_cloud_date(date, unit):
    """Where the cloud of an item dated `date` is drawn: 26 of its unit on;
    a Day item goes 5 weeks and 1 day on (36 days)."""
    d = dt.date.fromisoformat(date)
    if unit == 1:
        return _add_months(d, 12 * 26)
    if unit == 2:
        return _add_months(d, 3 * 26)
    if unit == 3:
        return _add_months(d, 26)
    if unit == 4:
        return d + dt.timedelta(weeks=26)
    return d + dt.timedelta(weeks=5) + dt.timedelta(days=1)


@selftest_case
def selftest_ichimoku():
    bars = bars_ohlc([(10.0 + k + 1, 10.0 + k - 1, 10.0 + k) for k in range(40)])
    r = ichimoku(bars)
    # Chikou of an item is the close 25 items later; the last 25 have none
    _check("Ichimoku chikou", r["Chikou"][:15], [10.0 + k + 25 for k in range(15)])
    _check("Ichimoku chikou tail", r["Chikou"][15:], [None] * 25)
    # Tenkan of item 8: (highest high of items 0..8 + lowest low) / 2
    _check("Ichimoku tenkan", r["TenkanSen"][8:9], [((18 + 1) + (10 - 1)) / 2])
    # only lows in the window: the midpoint is the lowest low
    only_lows = [Bar("2020-01-0%d" % (k + 1), None, None, 5.0 - k, 6.0, 0.0) for k in range(3)]
    _check("Ichimoku only lows", ichimoku(only_lows)["TenkanSen"], [5.0, 4.0, 3.0])
    assert ichimoku_cloud_date("2020-01-01", 5) == dt.date(2020, 2, 6)


# ================================================================ worked examples
# Each example is a small table: the inputs, then the values this script
# computes for them (empty = none).

def _table(bars, fields, extra_cols=()):
    names = list(fields)
    header = ["index", "date", "open", "high", "low", "close"] + names
    rows = []
    for k, b in enumerate(bars):
        rows.append([k, b.date, b.o, b.h, b.l, b.c] + [fields[f][k] for f in names])
    return header, rows


@example("bb-5items")
def example_bb():
    """BB with the default n = 20 on 5 items: the fifth item's SMA is the mean
    of the five closes; then a close of 0 breaks the line."""
    closes = [10.0, 12.0, 11.0, 13.0, 14.0, 0.0, 15.0]
    bars = bars_ohlc([(c, c, c) for c in closes])
    return _table(bars, bb(bars))


@example("keltner-n3")
def example_keltner():
    """Keltner with PeriodsEMA 3 (ATR 10, offset 3): items 1 and 2 have no
    channel, item 3's EMA is the mean of the first three closes, item 4's
    0.5 x close + 0.5 x the previous EMA; the fifth bar gaps up."""
    rows = [(11.0, 9.0, 10.0), (13.0, 11.0, 12.0), (15.0, 13.0, 14.0),
            (17.0, 15.0, 16.0), (25.0, 24.0, 24.5)]
    bars = bars_ohlc(rows)
    return _table(bars, keltner(bars, n=3))


@example("ichimoku-cloud-date")
def example_ichimoku_cloud():
    """Where the cloud of an item is drawn: 26 of its unit later; on a Day
    chart D + 5 weeks + 1 day = D + 36 days."""
    header = ["unit", "date", "cloud_date"]
    rows = []
    for unit in UNITS:
        for d in ("2020-01-01", "2021-01-29", "2024-08-31"):
            rows.append([unit, d, ichimoku_cloud_date(d, unit).isoformat()])
    return header, rows


@example("ichimoku-ramp")
def example_ichimoku_ramp():
    """Ichimoku with the default periods on 60 rising bars (high = close + 1,
    low = close - 1): Chikou is the close 25 items later."""
    bars = bars_ohlc([(10.0 + k + 1, 10.0 + k - 1, 10.0 + k) for k in range(60)])
    return _table(bars, ichimoku(bars))


@example("chandelier-p2")
def example_chandelier():
    """Chandelier with both periods 2 and multipliers 3 on three bars:
    TR 2, 3, 1; ATR 2, 2.5, 1.75."""
    bars = bars_ohlc([(11.0, 9.0, 10.0), (13.0, 10.0, 12.0), (12.0, 11.0, 11.5)])
    return _table(bars, chandelier(bars, 2, 2, 3.0, 3.0))


# ================================================================ writing

def run(units_path, out_dir, suffix=""):
    units = read_units(units_path)
    os.makedirs(out_dir, exist_ok=True)
    for name, fn in OVERLAYS.items():
        write_per_unit(os.path.join(out_dir, name + suffix + ".csv"), units,
                       fn if getattr(fn, "per_unit", False) else (lambda bars, unit, fn=fn: fn(bars)))
    for name, fn in EXTRA_TABLES.items():
        fn(units, os.path.join(out_dir, name + suffix + ".csv"))



def output_names():
    return list(OVERLAYS) + list(EXTRA_TABLES)


def compare_outputs(produce, file_names, want_dir):
    """Runs produce(folder) into a temporary folder and compares each named
    file with the committed one byte for byte; answers how many differ or are
    missing (each named on standard error)."""
    import filecmp
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        produce(tmp)
        differing = [f for f in file_names
                     if not os.path.exists(os.path.join(want_dir, f))
                     or not filecmp.cmp(os.path.join(tmp, f), os.path.join(want_dir, f), shallow=False)]
    for f in differing:
        print("differs or missing: %s" % os.path.join(want_dir, f), file=sys.stderr)
    return len(differing)


def check(units_path, expected_dir, suffix=""):
    return compare_outputs(lambda tmp: run(units_path, tmp, suffix),
                           [n + suffix + ".csv" for n in output_names()], expected_dir)


def write_examples(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    for name, fn in EXAMPLES.items():
        header, rows = fn()
        with open(os.path.join(out_dir, name + ".csv"), "w", newline="") as f:
            w = csv.writer(f, lineterminator="\n")
            w.writerow(header)
            for r in rows:
                w.writerow([fmt(x) if (x is None or isinstance(x, (int, float))) and not isinstance(x, bool) else x
                            for x in r])


def check_examples(ex_dir):
    return compare_outputs(write_examples, [n + ".csv" for n in EXAMPLES], ex_dir)


def selftest():
    for fn in SELFTESTS:
        fn()
    print("selftest passed")


def main(argv):
    if argv[1:2] == ["--selftest"]:
        selftest()
        return 0
    if argv[1:2] == ["--examples"]:
        write_examples(argv[2] if len(argv) > 2 else os.path.join(HERE, "examples"))
        return 0
    check_mode = argv[1:2] == ["--check"]
    args = argv[2:] if check_mode else argv[1:]
    units_path = args[0] if len(args) > 0 else os.path.join(HERE, "fixture_units.csv")
    out_dir = args[1] if len(args) > 1 else os.path.join(HERE, "expected")
    suffix = args[2] if len(args) > 2 else ""
    try:
        if check_mode:
            selftest()
            bad = check(units_path, out_dir, suffix)
            if len(args) == 0:
                bad += check(os.path.join(HERE, "fixture_units_edge.csv"), out_dir, "-edge") \
                    if os.path.exists(os.path.join(HERE, "fixture_units_edge.csv")) else 0
                bad += check_examples(os.path.join(HERE, "examples"))
            print("%d failed" % bad if bad else "all outputs match")
            return 1 if bad else 0
        run(units_path, out_dir, suffix)
    except (OSError, ValueError, AssertionError) as e:
        print("overlays_reference: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
