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
    UNITS, OLE_EPOCH, Bar, fmt, read_units, valid, above0, true_range, write_per_unit)

OVERLAYS = OrderedDict()       # tag -> fn(bars) giving the fields of one unit
EXTRA_TABLES = OrderedDict()   # tag -> fn(units, path, suffix): outputs not one row set per bar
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

def trailing_closes(bars, n):
    """For each bar with a close above 0: (index, window of the last n such
    closes including this one, their sum kept as a running sum)."""
    win = deque()
    s = 0.0
    for i, b in enumerate(bars):
        if not above0(b.c):
            continue
        s += b.c
        win.append(b.c)
        while len(win) > n:
            s -= win.popleft()
        yield i, win, s


BB_PERIODS, BB_K = 20, 2.0


@overlay("BB")
def bb(bars, n=BB_PERIODS, k=BB_K):
    """Bollinger bands: window mean of the closes taken so far (at most n,
    closes above 0 only) and the population deviation over the same window."""
    N = len(bars)
    up, mid, lo = nones(N), nones(N), nones(N)
    for i, win, s in trailing_closes(bars, n):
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


# ================================================================ adaptive and multiple averages

KAMA_ER, KAMA_FAST, KAMA_SLOW = 10, 2, 30


@overlay("KAMA")
def kama(bars, n=KAMA_ER, pfast=KAMA_FAST, pslow=KAMA_SLOW):
    """Kaufman's adaptive average over the bars with a close. During the first
    n bars the close "n back" is 0 (the warm-up runs against 0); a window
    without volatility has ER 0."""
    N = len(bars)
    kama_o, er_o = nones(N), nones(N)
    fast = 2.0 / (pfast + 1)
    slow = 2.0 / (pslow + 1)
    win = deque()
    prev = None
    for i, b in enumerate(bars):
        if not valid(b.c):
            continue
        win.append(b.c)
        r = 0.0
        while len(win) > n:
            r = win.popleft()
        v = 0.0
        before = r
        for c in win:
            v += abs(c - before)
            before = c
        er = abs(b.c - r) / v if v != 0.0 else 0.0
        sc = (er * (fast - slow) + slow) ** 2
        k = b.c if prev is None else prev + sc * (b.c - prev)
        kama_o[i], er_o[i] = k, er
        prev = k
    return OrderedDict([("KAMA", kama_o), ("ER", er_o)])


@selftest_case
def selftest_kama():
    closes = [10.0 + k for k in range(15)]
    r = kama(bars_ohlc([(c, c, c) for c in closes]))
    _check("KAMA first", r["KAMA"][:1], [10.0])
    _check("KAMA ER straight run", r["ER"][10:], [1.0] * 5)
    # item 10: KAMA = prev + (2/3)^2 (close - prev)
    k9 = r["KAMA"][9]
    _check("KAMA SC = fast^2", r["KAMA"][10:11], [k9 + (2.0 / 3) ** 2 * (20.0 - k9)])
    # a window without volatility: ER 0, SC = slow^2
    r = kama(bars_ohlc([(5.0, 5.0, 5.0)] * 14), n=3)
    _check("KAMA flat ER", r["ER"][3:], [0.0] * 11)
    _check("KAMA flat", r["KAMA"], [5.0] * 14)


MAMA_FAST, MAMA_SLOW = 0.5, 0.05
_MAMA_KEYS = ("price", "Smooth", "Detrender", "I1", "Q1", "jI", "jQ", "I2", "Q2", "Re", "Im",
              "Period", "SmoothPeriod", "Phase", "DeltaPhase", "alpha", "MAMA", "FAMA")


def _deg_atan(x):
    return math.atan(x) * 180.0 / math.pi


def mama_lines(bars, fast_limit=MAMA_FAST, slow_limit=MAMA_SLOW):
    """MAMA and FAMA by the state-record recursion, history of 7 records."""
    N = len(bars)
    mama_o, fama_o = nones(N), nones(N)
    hist = []   # newest first
    for i, b in enumerate(bars):
        if not (valid(b.h) and valid(b.l)):
            continue
        rec = dict.fromkeys(_MAMA_KEYS, 0.0)
        price = (b.h + b.l) / 2
        rec.update(price=price, Smooth=price, Detrender=price, MAMA=price, FAMA=price)
        if not hist:
            hist = [dict(rec) for _ in range(6)]
        hist = [rec] + hist[:6]

        def X(key, k):
            return hist[k][key]

        rec["Smooth"] = (4 * price + 3 * X("price", 1) + 2 * X("price", 2) + X("price", 3)) / 10
        h = 0.075 * X("Period", 1) + 0.54

        def F(key):
            return (0.0962 * X(key, 0) + 0.5769 * X(key, 2) - 0.5769 * X(key, 4) - 0.0962 * X(key, 6)) * h

        rec["Detrender"] = F("Smooth")
        rec["Q1"] = F("Detrender")
        rec["I1"] = X("Detrender", 3)
        rec["jI"] = F("I1")
        rec["jQ"] = F("Q1")
        i2 = rec["I1"] - rec["jQ"]
        q2 = rec["Q1"] + rec["jI"]
        rec["I2"] = 0.2 * i2 + 0.8 * X("I2", 1)
        rec["Q2"] = 0.2 * q2 + 0.8 * X("Q2", 1)
        re_ = rec["I2"] * X("I2", 1) + rec["Q2"] * X("Q2", 1)
        im_ = rec["I2"] * X("Q2", 1) - rec["Q2"] * X("I2", 1)
        rec["Re"] = 0.2 * re_ + 0.8 * X("Re", 1)
        rec["Im"] = 0.2 * im_ + 0.8 * X("Im", 1)
        period = rec["Period"]
        if rec["Im"] != 0.0 and rec["Re"] != 0.0:
            period = 360.0 / _deg_atan(rec["Im"] / rec["Re"])
        p1 = X("Period", 1)
        if period > 1.5 * p1:
            period = 1.5 * p1
        if period < 0.67 * p1:
            period = 0.67 * p1
        if period < 6:
            period = 6.0
        if period > 50:
            period = 50.0
        period = 0.2 * period + 0.8 * p1
        rec["Period"] = period
        rec["SmoothPeriod"] = 0.33 * period + 0.67 * X("SmoothPeriod", 1)
        if rec["I1"] != 0.0:
            rec["Phase"] = _deg_atan(rec["Q1"] / rec["I1"])
        dp = X("Phase", 1) - rec["Phase"]
        if dp < 1:
            dp = 1.0
        rec["DeltaPhase"] = dp
        alpha = fast_limit / dp
        if alpha < slow_limit:
            alpha = slow_limit
        rec["alpha"] = alpha
        rec["MAMA"] = alpha * price + (1 - alpha) * X("MAMA", 1)
        rec["FAMA"] = 0.5 * alpha * rec["MAMA"] + (1 - 0.5 * alpha) * X("FAMA", 1)
        mama_o[i], fama_o[i] = rec["MAMA"], rec["FAMA"]
    return mama_o, fama_o


def mama_signals(mama_o, fama_o):
    """Alternating buy (1) and sell (-1) codes where the lines part, and the
    count of items since the last signal."""
    N = len(mama_o)
    code, age_o = [0] * N, [0] * N
    last = 0
    age = 0
    seen = False
    for i in range(N):
        if i == 0 or mama_o[i - 1] is None or fama_o[i - 1] is None:
            continue
        if seen:
            age += 1
        m, f = mama_o[i], fama_o[i]
        both = m is not None and f is not None
        sig = 0
        if last != 1 and both and m > f:
            sig = 1
        elif last != -1 and both and f > m:
            sig = -1
        if sig:
            code[i] = sig
            last = sig
            age = 0
            seen = True
        age_o[i] = age
    return code, age_o


@overlay("MAMA")
def mama(bars):
    m, f = mama_lines(bars)
    code, age = mama_signals(m, f)
    return OrderedDict([("MAMA", m), ("FAMA", f), ("SignalCode", code), ("SignalAge", age)])


@selftest_case
def selftest_mama():
    r = mama(bars_ohlc([(12.0, 8.0, 10.0)]))
    _check("MAMA first", [r["MAMA"][0], r["FAMA"][0]], [10.0, 10.0])
    code, age = mama_signals([1.0, 2.0, 3.0, 2.0, 2.0], [1.0, 1.0, 1.5, 2.5, 2.0])
    assert code == [0, 1, 0, -1, 0] and age == [0, 0, 1, 0, 1], (code, age)
    code, age = mama_signals([1.0, None, 3.0, 4.0], [2.0, None, 1.0, 1.0])
    assert code == [0, 0, 0, 1] and age == [0, 0, 0, 0], (code, age)


def ma_points_sma(bars, p):
    """Simple average points: over the bars with a close above 0; the first
    such bar gives no point; the window grows to p bars, then slides."""
    out = nones(len(bars))
    first = True
    for i, win, s in trailing_closes(bars, max(p, 1)):
        if not first:
            out[i] = s / len(win)
        first = False
    return out


def ma_points_ema(bars, p):
    """Exponential average points seeded as the price chart's EMA overlay: no
    point on the first bar with a close above 0, the growing mean up to the
    p-th such close, then e += 2 / (p + 1) (close - e)."""
    out = nones(len(bars))
    alpha = 2.0 / (p + 1)
    k = 0
    s = 0.0
    e = None
    for i, b in enumerate(bars):
        if not above0(b.c):
            continue
        k += 1
        if k <= p:
            s += b.c
            e = s / k
        else:
            e = e + alpha * (b.c - e)
        if k >= 2:
            out[i] = e
    return out


def parse_periods(text):
    """A period list: blanks and commas separate decimal integers; the list
    ends at the end of the text or at the first value below 1 (text that is no
    number reads as 0)."""
    out = []
    pos = 0
    while True:
        while pos < len(text) and text[pos] in " \t,":
            pos += 1
        start = pos
        if pos < len(text) and text[pos] in "+-":
            pos += 1
        while pos < len(text) and text[pos].isdigit():
            pos += 1
        digits = text[start:pos]
        value = int(digits) if digits not in ("", "+", "-") else 0
        if value < 1:
            return out
        out.append(value)


MMA_SHORT, MMA_LONG = "3,5,8,10,12,15", "30,35,40,45,50,60"


def mma(bars, ma_type=0, short=MMA_SHORT, long_=MMA_LONG):
    fill = ma_points_ema if ma_type else ma_points_sma
    fields = OrderedDict()
    for prefix, text in (("Short", short), ("Long", long_)):
        for p in parse_periods(text):
            fields["%s%d" % (prefix, p)] = fill(bars, p)
    return fields


overlay("MMA")(lambda bars: mma(bars, 0))
overlay("MMA-EMA")(lambda bars: mma(bars, 1))


RAINBOW_MIN, RAINBOW_MAX, RAINBOW_INC = 3, 100, 0.05
RAINBOW_COLOUR_MIN, RAINBOW_COLOUR_MAX = 0x8B6F91, 0x6CFE01


def rainbow_averages(pmin=RAINBOW_MIN, pmax=RAINBOW_MAX, inc=RAINBOW_INC,
                     cmin=RAINBOW_COLOUR_MIN, cmax=RAINBOW_COLOUR_MAX):
    """(period, COLORREF) of each average, in build order."""
    lo, hi = min(pmin, pmax), max(pmin, pmax)
    out = []
    p = lo
    while p <= hi:
        t = p / hi
        if t <= 0:
            colour = cmin
        elif t >= 1:
            colour = cmax
        else:
            colour = 0
            for shift in (0, 8, 16):
                a = (cmax >> shift) & 0xFF
                z = (cmin >> shift) & 0xFF
                colour |= int(a * t + z * (1 - t)) << shift
        out.append((p, colour))
        p += max(1, int(p * inc + 0.4))
    return out


def rainbow(bars, ma_type=0):
    fill = ma_points_ema if ma_type else ma_points_sma
    return OrderedDict(("MA%d" % p, fill(bars, p)) for p, _ in rainbow_averages())


overlay("Rainbow")(lambda bars: rainbow(bars, 0))


@selftest_case
def selftest_multiple_averages():
    bars = bars_ohlc([(c, c, c) for c in [10.0, 20.0, 30.0, 40.0]])
    _check("SMA points p5", ma_points_sma(bars, 5), [None, 15.0, 20.0, 25.0])
    _check("SMA points p3", ma_points_sma(bars, 3), [None, 15.0, 20.0, 30.0])
    # equal periods draw equal lines up to the seed, then the recursion
    _check("EMA points p3", ma_points_ema(bars, 3), [None, 15.0, 20.0, 20.0 + 0.5 * 20.0])
    assert parse_periods("3,, 5 ,  8") == [3, 5, 8]
    assert parse_periods("3,5,x,8") == [3, 5]
    assert parse_periods("") == []
    avs = [p for p, _ in rainbow_averages()]
    want = list(range(3, 33)) + list(range(34, 53, 2)) + list(range(55, 74, 3)) \
        + list(range(77, 94, 4)) + [98]
    assert avs == want and len(avs) == 53, avs


TDMA_LB, TDMA_AVER, TDMA_EXTEND = 12, 5, 4


@overlay("TDMA")
def tdma(bars, lb=TDMA_LB, na=TDMA_AVER, ext=TDMA_EXTEND):
    """TD moving average I: the mean of the last `na` lows (highs), always
    divided by `na`, drawn for `ext` bars from a bar whose low is the highest
    of the last `lb` lows (whose high is the lowest of the last `lb` highs)."""
    N = len(bars)
    bull_o, bear_o = nones(N), nones(N)
    wa = deque()
    looks = (deque(), deque())
    outs = (bull_o, bear_o)
    runs = [0, 0]
    sl = sh = 0.0
    for i, b in enumerate(bars):
        if not (valid(b.l) and valid(b.h)):
            continue
        sl += b.l
        sh += b.h
        wa.append(b)
        while len(wa) > na:
            old = wa.popleft()
            sl -= old.l
            sh -= old.h
        # side 0 bullish (highest low of the look-back), side 1 bearish
        # (lowest high, as the highest negated high)
        for side, key, total in ((0, lambda x: x.l, sl), (1, lambda x: -x.h, sh)):
            w = looks[side]
            w.append(b)
            while len(w) > lb:
                w.popleft()
            if len(w) == lb and not any(key(x) > key(b) for x in w):
                runs[side], runs[1 - side] = ext, 0
                looks[1 - side].clear()
            if runs[side] > 0:
                runs[side] -= 1
                if na > 0:
                    outs[side][i] = total / na
    return OrderedDict([("Bullish", bull_o), ("Bearish", bear_o)])


@selftest_case
def selftest_tdma():
    # rising lows: bar 11 is the first with 12 lows; its low is the highest
    rows = [(10.0 + k + 1, 10.0 + k, 10.0 + k) for k in range(16)]
    r = tdma(bars_ohlc(rows))
    want = [None] * 11 + [sum(10.0 + k for k in range(j - 4, j + 1)) / 5 for j in range(11, 16)]
    _check("TDMA bullish", r["Bullish"], want)
    _check("TDMA bearish", r["Bearish"], [None] * 16)


# ================================================================ TD sequential

TD_ALPHABET = "0123456789ABCDEFGHIJ"
TD_SETUP_LB, TD_SETUP = 4, 9
TD_COUNTDOWN_LB, TD_COUNTDOWN = 2, 13
TD_COMBO_LB, TD_COMBO = 2, 13
TD_OPTIONS = 10   # Combo (2) with Tags (8)
TAG_O, TAG_C, TAG_B, TAG_PLUS = ord("O"), ord("C"), ord("B"), ord("+")


def td_count_tag(k):
    """The tag of the k-th counted bar; none (0) past the alphabet."""
    return ord(TD_ALPHABET[k]) if 0 <= k < len(TD_ALPHABET) else 0


class LookBack:
    """The close k valid bars back: cut the list to k, append, take the
    oldest (the oldest there is while fewer than k earlier bars exist)."""

    def __init__(self, k):
        self.k = k
        self.items = deque()

    def cut_append(self, close):
        while len(self.items) > max(self.k, 0):
            self.items.popleft()
        self.items.append(close)
        return self.items[0]

    def append(self, close):
        self.items.append(close)


def td_buy_counts(r, c):
    return r > c


def td_sell_counts(r, c):
    return c > r


def td_setup(bars, lb=TD_SETUP_LB, n=TD_SETUP):
    """Setup tags of the buy and the sell side (character codes)."""
    N = len(bars)
    tags = {td_buy_counts: [0] * N, td_sell_counts: [0] * N}
    start = {td_buy_counts: None, td_sell_counts: None}
    count = {td_buy_counts: 0, td_sell_counts: 0}
    ref = LookBack(lb)
    last = None
    for k, b in enumerate(bars):
        if not valid(b.c):
            continue
        last = k
        r = ref.cut_append(b.c)
        for side in (td_buy_counts, td_sell_counts):
            if not side(r, b.c):
                start[side], count[side] = None, 0
                continue
            count[side] += 1
            tags[side][k] = td_count_tag(count[side])
            if start[side] is None:
                start[side] = k
            elif count[side] >= n:
                tags[side][start[side]], tags[side][k] = TAG_O, TAG_C
                for s in start:
                    start[s], count[s] = None, 0
    for side in start:
        if start[side] is not None:
            tags[side][start[side]], tags[side][last] = TAG_B, TAG_C
    return tags[td_buy_counts], tags[td_sell_counts]


class TdCount:
    """One side of a countdown or combo: reference close (the no-value marker
    until a first bar sets it), count, running, anchor, look-back list, tags."""

    def __init__(self, counts, lb, size):
        self.counts = counts
        self.ref = -sys.float_info.max
        self.count = 0
        self.running = False
        self.anchor = None
        self.list = LookBack(lb)
        self.tags = [0] * size

    def start(self, k, close):
        self.anchor, self.ref, self.count = k, close, 0

    def step(self, k, c, n):
        """A bar while running: a count, or for the buy side a close above the
        reference stops without a tag ('+' otherwise), for the sell side a
        close at or above the reference is '+' and nothing stops it. Without a
        reference close (armed by a setup whose first bar never came) a bar
        that does not count decides nothing."""
        r = self.list.cut_append(c)
        if self.counts(r, c):
            self.count += 1
            self.tags[k] = td_count_tag(self.count)
            if self.count >= n:
                self.count, self.anchor, self.running = 0, None, False
        elif self.ref == -sys.float_info.max:
            pass
        elif self.counts is td_buy_counts:
            if c > self.ref:
                self.running = False
            else:
                self.tags[k] = TAG_PLUS
        elif c >= self.ref:
            self.tags[k] = TAG_PLUS


def td_countdown(bars, bsetup, ssetup, lb=TD_COUNTDOWN_LB, n=TD_COUNTDOWN):
    """Countdown tags: armed by the setup's 'C', the count reset by its 'O';
    while not armed a side keeps appending to its list once it has an anchor."""
    N = len(bars)
    buy, sell = TdCount(td_buy_counts, lb, N), TdCount(td_sell_counts, lb, N)
    for k, b in enumerate(bars):
        if not valid(b.c):
            continue
        c = b.c
        if bsetup[k] == TAG_O:
            buy.start(k, c)
            sell.running = False
        elif bsetup[k] == TAG_C:
            buy.running = True
        skip_buy = False
        if ssetup[k] == TAG_O:
            sell.start(k, c)
            buy.running = False
            if buy.anchor is not None:
                buy.list.append(c)
            skip_buy = True
        elif ssetup[k] == TAG_C:
            sell.running = True
        for side in ((sell,) if skip_buy else (buy, sell)):
            if side.running:
                side.step(k, c, n)
            elif side.anchor is not None:
                side.list.append(c)
    return buy.tags, sell.tags


def td_combo(bars, bsetup, ssetup, lb=TD_COMBO_LB, n=TD_COMBO):
    """Combo tags: a side runs from its setup's 'O' bar; inactive sides append
    nothing to their lists."""
    N = len(bars)
    buy, sell = TdCount(td_buy_counts, lb, N), TdCount(td_sell_counts, lb, N)
    for k, b in enumerate(bars):
        if not valid(b.c):
            continue
        for side, setup in ((buy, bsetup), (sell, ssetup)):
            if setup[k] == TAG_O:
                side.start(k, b.c)
                side.running = True
        for side in (buy, sell):
            if side.running:
                side.step(k, b.c, n)
    return buy.tags, sell.tags


def tdemark(bars, options=TD_OPTIONS):
    """The six tags of each bar as character codes (0 = no tag)."""
    N = len(bars)
    bs, ss = td_setup(bars)
    bcd, scd = [0] * N, [0] * N
    bco, sco = [0] * N, [0] * N
    if options & 4:
        bcd, scd = td_countdown(bars, bs, ss)
    if options & 2:
        bco, sco = td_combo(bars, bs, ss)
    if options & 1:
        bcd, scd = td_countdown(bars, bs, ss)
    return OrderedDict([("BuySetup", bs), ("SellSetup", ss), ("BuyCountdown", bcd),
                        ("SellCountdown", scd), ("BuyCombo", bco), ("SellCombo", sco)])


overlay("TDemark")(lambda bars: tdemark(bars, TD_OPTIONS))
overlay("TDemark-Sequential")(lambda bars: tdemark(bars, 1 | 8))


@selftest_case
def selftest_tdemark():
    lb = LookBack(2)
    assert [lb.cut_append(x) for x in (1.0, 2.0, 3.0, 4.0)] == [1.0, 1.0, 1.0, 2.0]
    # 4 rising closes, then 9 falling ones: a buy setup numbered 1..9
    closes = [20.0, 21.0, 22.0, 23.0] + [19.0 - k for k in range(9)] + [30.0]
    bs, ss = td_setup(bars_ohlc([(c, c, c) for c in closes]))
    want = [0, 0, 0, 0] + [TAG_O] + [ord(str(k)) for k in range(2, 9)] + [TAG_C] + [0]
    assert bs == want, bs
    # a setup still running at the last bar: 'B' ... 'C'
    bs, ss = td_setup(bars_ohlc([(c, c, c) for c in closes[:9]]))
    assert bs[4] == TAG_B and bs[8] == TAG_C, bs


# ================================================================ pivot points

PIVOT_LEVEL_OF_UNIT = {2: 1, 3: 1, 4: 2, 5: 3}   # unit shown -> unit of the bars used


def period_last_day(date, level):
    d = dt.date.fromisoformat(date)
    if level == 1:
        return dt.date(d.year, 12, 31)
    if level == 2:
        first_next = _add_months(dt.date(d.year, 3 * ((d.month - 1) // 3) + 1, 1), 3)
        return first_next - dt.timedelta(days=1)
    if level == 3:
        return _add_months(dt.date(d.year, d.month, 1), 1) - dt.timedelta(days=1)
    raise ValueError("no pivot level %r" % level)


def pivot_levels(method, o, h, l, c):
    """(R3, R2, R1, P, S1, S2, S3); levels a method does not produce are 0."""
    if method == "Standard":
        p = (h + l + c) / 3
        return 0.0, p + (h - l), 2 * p - l, p, 2 * p - h, p - (h - l), 0.0
    if method == "Fibo":
        p = (h + l + c) / 3
        return (p + 1.0 * (h - l), p + 0.618 * (h - l), p + 0.382 * (h - l), p,
                p - 0.382 * (h - l), p - 0.618 * (h - l), p - 1.0 * (h - l))
    if o > c:
        x = h + 2 * l + c
    elif c > o:
        x = 2 * h + l + c
    else:
        x = h + l + 2 * c
    return 0.0, 0.0, x / 2 - l, x / 4, x / 2 - h, 0.0, 0.0


def pivot_table(method):
    """Per shown unit, the records of the bars of its level: index = the
    record's place in the unit's list, date = its from date (the bar's date)."""
    def write(units, path, suffix):
        with open(path, "w", newline="") as f:
            w = csv.writer(f, lineterminator="\n")
            w.writerow(["unit", "index", "date", "field", "value"])
            for unit in UNITS:
                level = PIVOT_LEVEL_OF_UNIT.get(unit)
                if level is None:
                    continue
                k = 0
                for b in units[level]:
                    if not (valid(b.c) and valid(b.h) and valid(b.l)):
                        continue
                    # a Demark bar without an open compares the no-value marker
                    o = b.o if valid(b.o) else -sys.float_info.max
                    lv = pivot_levels(method, o, b.h, b.l, b.c)
                    to = (period_last_day(b.date, level) - OLE_EPOCH).days
                    row = [("ToDay", to)] + list(zip(("R3", "R2", "R1", "P", "S1", "S2", "S3"), lv))
                    for field, v in row:
                        w.writerow([unit, k, b.date, field, fmt(v)])
                    k += 1
    return write


for _m in ("Standard", "Fibo", "Demark"):
    extra_table("PIVOT-" + _m)(pivot_table(_m))


@selftest_case
def selftest_pivots():
    r3, r2, r1, p, s1, s2, s3 = pivot_levels("Standard", 100.0, 120.0, 80.0, 110.0)
    _check("pivot standard", [round(x, 2) for x in (p, r1, s1, r2, s2)],
           [103.33, 126.67, 86.67, 143.33, 63.33])
    lv = pivot_levels("Fibo", 100.0, 120.0, 80.0, 110.0)
    _check("pivot fibo", [round(x, 2) for x in lv], [143.33, 128.05, 118.61, 103.33, 88.05, 78.61, 63.33])
    lv = pivot_levels("Demark", 100.0, 120.0, 80.0, 110.0)
    _check("pivot demark", [lv[3], lv[2], lv[4]], [107.5, 135.0, 95.0])
    _check("pivot demark equal", [pivot_levels("Demark", 110.0, 120.0, 80.0, 110.0)[3]], [105.0])
    assert period_last_day("2020-05-17", 2) == dt.date(2020, 6, 30)
    assert period_last_day("2020-02-03", 3) == dt.date(2020, 2, 29)


# ================================================================ price patterns

SAR_AF, SAR_AFMAX = 0.02, 0.2


@overlay("SAR")
def sar(bars, step=SAR_AF, afmax=SAR_AFMAX):
    """Parabolic SAR over the usable bars (high and low set and above 0); the
    trend (AoB) after each bar's step, 0 on the two start bars."""
    N = len(bars)
    sar_o, trend_o = nones(N), [0] * N
    usable = [i for i, b in enumerate(bars) if above0(b.h) and above0(b.l)]
    if len(usable) < 2:
        return OrderedDict([("SAR", sar_o), ("AoB", trend_o)])
    p, q = usable[0], usable[1]
    P, Q = bars[p], bars[q]
    if Q.h >= P.h or Q.l <= P.l:
        trend, ep, s = 1, P.h, P.l
    else:
        trend, ep, s = -1, P.l, P.h
    trend_o[p] = trend
    sar_o[p] = sar_o[q] = s
    af = step
    for r in usable[2:]:
        P, Q, R = bars[p], bars[q], bars[r]
        cand = min(afmax, af + step)
        if trend == 1:
            if Q.h > ep:
                ep, af = Q.h, cand
            s = sar_o[q] + af * (ep - sar_o[q])
            s = min(s, Q.l, P.l)
            if R.l < s:
                trend, s, ep, af = -1, ep, R.l, step
        else:
            if Q.l < ep:
                ep, af = Q.l, cand
            s = sar_o[q] + af * (ep - sar_o[q])
            s = max(s, Q.h, P.h)
            if R.h > s:
                trend, s, ep, af = 1, ep, R.h, step
        sar_o[r], trend_o[r] = s, trend
        p, q = q, r
    return OrderedDict([("SAR", sar_o), ("AoB", trend_o)])


@selftest_case
def selftest_sar():
    # outside second bar: rising; inside second bar: falling
    r = sar(bars_ohlc([(10.0, 8.0, 9.0), (11.0, 7.0, 9.0)]))
    assert r["AoB"] == [1, 0] and r["SAR"] == [8.0, 8.0], r
    r = sar(bars_ohlc([(10.0, 8.0, 9.0), (9.5, 8.5, 9.0)]))
    assert r["AoB"] == [-1, 0] and r["SAR"] == [10.0, 10.0], r
    # rising: third bar, Q's high 11 > EP 10 -> AF 0.04; SAR = 8 + 0.04 (11 - 8)
    # = 8.12, then min with the lows 7 and 8 -> 7
    r = sar(bars_ohlc([(10.0, 8.0, 9.0), (11.0, 7.0, 9.0), (12.0, 9.0, 11.0)]))
    _check("SAR third", r["SAR"], [8.0, 8.0, 7.0])


ZIGZAG_PERCENT = 7.5


@overlay("ZigZag")
def zigzag(bars, percent=ZIGZAG_PERCENT):
    """Turning points (the close there, none elsewhere); the last candidate
    is a turning point too."""
    N = len(bars)
    out = nones(N)
    c = percent / 100
    t = k = None
    for i, b in enumerate(bars):
        if not valid(b.c):
            continue
        if t is None:
            t = i
            out[i] = b.c
        if k is None:
            d = bars[t].c
            if b.c - d >= d * c or d - b.c >= d * c:
                k = i
            continue
        d = bars[k].c
        if d > bars[t].c:
            if b.c > d:
                k = i
            elif d - b.c >= d * c:
                out[k], t, k = d, k, i
        else:
            if b.c < d:
                k = i
            elif b.c - d >= d * c:
                out[k], t, k = d, k, i
    if k is not None:
        out[k] = bars[k].c
    return OrderedDict([("ZigZag", out)])


@selftest_case
def selftest_zigzag():
    r = zigzag(bars_ohlc([(c, c, c) for c in [100.0, 105.0, 110.0, 101.0, 96.0]]))
    assert r["ZigZag"] == [100.0, None, 110.0, None, 96.0], r


def zigzag_annotation(prev, point, percent_text):
    """The drawn annotation of a turning point against the previous one."""
    if point.c > prev.c:
        pct = (point.h - prev.l) / prev.l * 100
        return ("+%.1fpc" % pct) if percent_text else "%.2f" % point.h
    pct = (prev.h - point.l) / prev.h * 100
    return ("-%.1fpc" % pct) if percent_text else "%.2f" % point.l


REV_HOOK_UP, REV_HOOK_DOWN, REV_BULL_ENGULF, REV_BEAR_ENGULF = 2, 4, 8, 16
REV_DOJI_GRAVESTONE, REV_HANGING_MAN, REV_HAMMER, REV_HAMMER_INVERTED = 32, 64, 128, 256


@overlay("Reversals")
def reversals(bars):
    """Pattern bit of each bar, its bullish flag and the candle measures
    (given only where the two previous bars of an unbroken run exist)."""
    N = len(bars)
    pattern, bullish = [0] * N, [0] * N
    body_o, upper_o, lower_o, range_o = nones(N), nones(N), nones(N), nones(N)
    run = [None, None, None]   # R (one back), P (two back), Q (three back)

    def tiny(x):
        return 0.0 if abs(x) < 0.001 else x

    for i, s in enumerate(bars):
        ok = all(valid(x) for x in (s.o, s.h, s.l, s.c))
        R, P, Q = run
        run = [i if ok else None, run[0], run[1]]
        if not ok:
            continue
        bullish[i] = 1 if s.o < s.c else 0
        if R is None or P is None:
            continue
        body = tiny(abs(s.c - s.o))
        rng = tiny(s.h - s.l)
        upper = tiny(s.h - max(s.o, s.c))
        lower = tiny(min(s.o, s.c) - s.l)
        body_o[i], upper_o[i], lower_o[i], range_o[i] = body, upper, lower, rng
        rb = bars[R]
        if not bullish[R] and bullish[i] and s.c > rb.o and rb.c > s.o:
            pattern[i] = REV_BULL_ENGULF
            continue
        if bullish[R] and not bullish[i] and rb.o > s.c and s.o > rb.c:
            pattern[i] = REV_BEAR_ENGULF
            continue
        if Q is None:
            continue
        hq, hp, hr = bars[Q].h, bars[P].h, rb.h
        rising = hq <= hp <= hr <= s.h
        falling = hq >= hp >= hr >= s.h
        shape = body > 0.009 and upper < 0.009 and lower >= 1.25 * body
        if lower <= 0.011 and body <= 0.02 and upper >= 0.02 and rising:
            pattern[i] = REV_DOJI_GRAVESTONE
        elif shape and rising:
            pattern[i] = REV_HANGING_MAN
        elif shape and falling:
            pattern[i] = REV_HAMMER
    return OrderedDict([("Pattern", pattern), ("Bullish", bullish), ("Body", body_o),
                        ("Upper", upper_o), ("Lower", lower_o), ("Range", range_o)])


@selftest_case
def selftest_reversals():
    # bearish bar, then a bullish bar engulfing it; the hammer shape of the
    # same bar is not reported
    rows = [(10.0, 10.5, 9.5, 10.0), (10.4, 10.5, 9.9, 10.0), (9.9, 10.5, 8.0, 10.45)]
    r = reversals(bars_ohlc(rows))
    assert r["Pattern"] == [0, 0, REV_BULL_ENGULF], r
    # hammer: falling highs, small body at the top, long lower shadow
    rows = [(12.0, 12.5, 11.5, 12.0), (11.5, 12.0, 11.0, 11.5), (11.0, 11.5, 10.5, 11.0),
            (10.9, 11.0, 10.0, 11.0)]
    r = reversals(bars_ohlc(rows))
    assert r["Pattern"][3] == REV_HAMMER, r
    # a gap: the bars before a missing price serve no later bar
    gap = bars_ohlc(rows)
    gap[1].o = None
    r = reversals(gap)
    assert r["Body"][2] is None and r["Body"][3] is None and r["Pattern"][3] == 0, r


# ================================================================ price histograms

PB_BINS, PB_EXTENT = 20, 40
PB_TABLE = 256
# The fixed view of the histogram files (every unit): dates 2019-01-01 ..
# 2020-12-31 as OLE day numbers, prices 46 .. 56 (closes of that span run
# from about 45.4 to 58.3, so some fall below the view and some above it).
def _ole(y, m, d):
    return (dt.date(y, m, d) - OLE_EPOCH).days


PB_VIEW = (_ole(2019, 1, 1), _ole(2020, 12, 31), 46.0, 56.0)
# the edge fixture's view: all its dates, prices 0 .. 4 (bands of 0.2; its
# closes reach 5, above the view)
PB_VIEWS = {"": PB_VIEW, "-edge": (_ole(1990, 1, 1), _ole(2030, 12, 31), 0.0, 4.0)}


def pbs_changes(bars):
    """Shorts change of each bar against the earlier bar with a close above 0
    and shorts set and not below 0 (0 for the others and the first)."""
    out = [0.0] * len(bars)
    prev = None
    for i, b in enumerate(bars):
        if not above0(b.c) or not valid(b.s) or b.s < 0:
            continue
        if prev is not None:
            out[i] = b.s - prev
        prev = b.s
    return out


def price_histogram(bars, shorts, view=PB_VIEW, n=PB_BINS, extent=PB_EXTENT):
    """Records (low, high, up length, down length) of the n bands of the view;
    PBV (shorts False) bins volume by up/down closes, PBS the shorts changes."""
    x0, x1, ymin, ymax = view
    n = max(1, min(n, PB_TABLE))
    h = (ymax - ymin) / n
    up, down = [0.0] * PB_TABLE, [0.0] * PB_TABLE
    top = 0.0
    changes = pbs_changes(bars) if shorts else None
    prev = None
    for i, b in enumerate(bars):
        if not valid(b.c) or (not shorts and not valid(b.v)):
            continue
        if b.serial > x1:
            break
        if b.serial >= x0 and prev is not None:
            k = math.floor((b.c - ymin) / h + 0.01)
            if 0 <= k < PB_TABLE:
                if shorts:
                    if changes[i] >= 0:
                        up[k] += changes[i]
                    else:
                        down[k] += -changes[i]
                elif b.c >= prev.c:
                    up[k] += b.v
                else:
                    down[k] += b.v
                top = max(top, up[k] + down[k])
        prev = b
    e = extent * ((x1 - x0) / top) / 100 if top > 0.0001 else 0.0
    return [(ymin + i * h, ymin + i * h + h, up[i] * e, down[i] * e) for i in range(n)]


def histogram_table(shorts):
    def write(units, path, suffix):
        view = PB_VIEWS[suffix]
        start = (OLE_EPOCH + dt.timedelta(days=view[0])).isoformat()
        with open(path, "w", newline="") as f:
            w = csv.writer(f, lineterminator="\n")
            w.writerow(["unit", "index", "date", "field", "value"])
            for unit in UNITS:
                for k, rec in enumerate(price_histogram(units[unit], shorts, view)):
                    for field, v in zip(("Low", "High", "Up", "Down"), rec):
                        w.writerow([unit, k, start, field, fmt(v)])
    return write


extra_table("PBV")(histogram_table(False))
extra_table("PBS")(histogram_table(True))


@selftest_case
def selftest_histograms():
    # view 0..10 in 5 bands of 2; closes 1 (never counted: first), 3 (up),
    # 2.99 (down, 0.995 + 0.01 floors to band 1), 9 (up), 30 (band 15:
    # counted in the longest total only)
    bars = bars_ohlc([(c, c, c) for c in [1.0, 3.0, 2.99, 9.0, 30.0]])
    for k, b in enumerate(bars):
        b.v = 10.0 * (k + 1)
    view = (bars[0].serial, bars[-1].serial, 0.0, 10.0)
    recs = price_histogram(bars, False, view, n=5, extent=40)
    e = 40 * (view[1] - view[0]) / 50.0 / 100
    want = [(0.0, 2.0, 0.0, 0.0), (2.0, 4.0, 20 * e, 30 * e), (4.0, 6.0, 0.0, 0.0),
            (6.0, 8.0, 0.0, 0.0), (8.0, 10.0, 40 * e, 0.0)]
    for got, exp in zip(recs, want):
        _check("PBV record", list(got), list(exp))


# ================================================================ point and figure

PF_REVERSAL = 3
PF_BOX_SIZE, PF_BOX_PERCENT = 1.0, 0.5
# traditional bands: (from price, box); each band's first box number is the
# previous one's + trunc((from - previous from) / previous box), from 1
PF_BANDS_FROM_BOX = ((0.0, 0.0625), (0.25, 0.125), (1.0, 0.25), (5.0, 0.5), (20.0, 1.0),
                     (100.0, 2.0), (200.0, 4.0), (500.0, 5.0), (1000.0, 50.0),
                     (25000.0, 500.0), (100000.0, 1000.0))


def _pf_bands():
    out = []
    first = 1
    for i, (frm, box) in enumerate(PF_BANDS_FROM_BOX):
        if i:
            pfrm, pbox = PF_BANDS_FROM_BOX[i - 1]
            first += int((frm - pfrm) / pbox)
        out.append((frm, box, first))
    return out


PF_BANDS = _pf_bands()   # (from, box, first box number)


def pf_traditional_box(p):
    """Box number of a close above 0: the first band whose next band starts
    at or above p (a boundary price belongs to the lower band); 0 above the
    last band's start."""
    for i in range(len(PF_BANDS) - 1):
        if PF_BANDS[i + 1][0] >= p:
            frm, box, first = PF_BANDS[i]
            return int((p - frm) / box) + first
    return 0


def pf_traditional_price(k):
    for i in range(len(PF_BANDS) - 1):
        if PF_BANDS[i + 1][2] >= k:
            frm, box, first = PF_BANDS[i]
            return frm + (k - first) * box
    return 0.0


def pf_method(method, highest_close, box_size=PF_BOX_SIZE, box_percent=PF_BOX_PERCENT):
    """(box number of a close, (box price, box size) of a box number)."""
    if method == "Traditional":
        size = 0.01 * highest_close if highest_close is not None else 0.5
        return pf_traditional_box, lambda k: (pf_traditional_price(k), size)
    if method == "Manual":
        b = box_size
        return (lambda p: int(math.floor(p / b + b * 0.01))), (lambda k: (k * b, b))
    q = box_percent / 100
    # signed box numbers: closes below 1 give negative boxes (truncated
    # toward zero), never an unsigned wrap
    return (lambda p: int(math.log10(p) / q)), (lambda k: (10 ** (k * q), 10 ** (k * q) * q))


def pf_columns(bars, method, highest_close, reversal=PF_REVERSAL, **sizes):
    """Columns of one unit: Column (the count c at that bar), Box (the box
    number of a close above 0), BoxPrice, BoxSize, Glyph ('X' 88, 'O' 79, 0)
    and X (the column where a glyph is set, none elsewhere)."""
    N = len(bars)
    box_of, price_of = pf_method(method, highest_close, **sizes)
    col, box, price, size, glyph, xval = nones(N), nones(N), nones(N), nones(N), [0] * N, nones(N)
    c = 0
    last = 0
    d = 0
    for i, b in enumerate(bars):
        col[i] = float(c)
        if not above0(b.c):
            continue
        n = box_of(b.c)
        box[i] = float(n)
        if n == last:
            continue
        if n > last:
            if d <= 0:
                if n - last < reversal:
                    continue
                c += 1
            g, d = ord("X"), 1
        else:
            if d >= 0:
                if last - n < reversal:
                    continue
                c += 1
            g, d = ord("O"), -1
        glyph[i] = g
        col[i] = xval[i] = float(c)
        price[i], size[i] = price_of(n)
        last = n
    return OrderedDict([("Column", col), ("Box", box), ("BoxPrice", price), ("BoxSize", size),
                        ("Glyph", glyph), ("X", xval)])


def highest_close_fed(units):
    closes = [b.c for u in UNITS for b in units[u] if valid(b.c)]
    return max(closes) if closes else None


def pf_table(method):
    def write(units, path, suffix):
        top = highest_close_fed(units)
        write_per_unit(path, units, lambda bars, unit: pf_columns(bars, method, top))
    return write


for _m in ("Traditional", "Manual", "Percent"):
    extra_table("PFigure-" + _m)(pf_table(_m))


@selftest_case
def selftest_pfigure():
    assert [f for _, _, f in PF_BANDS] == [1, 5, 11, 27, 57, 137, 187, 262, 362, 842, 992]
    assert pf_traditional_box(21.3) == 58 and pf_traditional_box(100.0) == 137
    assert pf_traditional_box(100.5) == 137 and pf_traditional_price(58) == 21.0
    assert pf_traditional_box(100001.0) == 0 and pf_traditional_price(993) == 0.0
    box_of, _ = pf_method("Manual", None)
    assert box_of(2.995) == 3
    r = pf_columns(bars_ohlc([(c, c, c) for c in [10.0, 11.0, 12.0, 11.0, 10.0, 9.0]]), "Manual", None)
    assert r["Box"] == [10.0, 11.0, 12.0, 11.0, 10.0, 9.0], r
    assert r["Glyph"] == [88, 88, 88, 0, 0, 79] and r["Column"] == [1.0, 1.0, 1.0, 1.0, 1.0, 2.0], r
    box_of, price_of = pf_method("Percent", None)
    assert box_of(0.5) == -60 and box_of(2.0) == 60, (box_of(0.5), box_of(2.0))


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


@example("donchian-n20")
def example_donchian():
    """Donchian with n = 20: the third item's channel spans the highs and
    lows of the first three items, DC is their midpoint; a bar without a low
    is passed over."""
    bars = bars_ohlc([(11.0, 9.0, 10.0), (14.0, 10.0, 12.0), (12.0, 8.0, 9.0), (13.0, 9.5, 12.5)])
    bars[3].l = None
    return _table(bars, donchian(bars))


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


@example("kama-straight-run")
def example_kama():
    """KAMA 10/2/30 over a straight rising run, then a flat stretch: the
    first KAMA is the close; from the 11th item ER = 1 (SC = fast^2); the
    warm-up runs against 0; a window without volatility has ER 0."""
    closes = [10.0 + k for k in range(14)] + [23.0] * 12
    bars = bars_ohlc([(c, c, c) for c in closes])
    return _table(bars, kama(bars))


@example("mama-first-bars")
def example_mama():
    """MAMA 0.5/0.05 on 40 bars of a wave (high = mid + 1, low = mid - 1):
    the first MAMA = FAMA = (high + low) / 2; buy/sell codes alternate."""
    mids = [50.0 + 5.0 * math.sin(k / 3.0) for k in range(40)]
    bars = bars_ohlc([(m + 1.0, m - 1.0, m) for m in mids])
    return _table(bars, mama(bars))


@example("ma-points-seeds")
def example_ma_points():
    """The MMA and Rainbow averages over closes 10, 20, 30, 40, 50 (a close
    of 0 between them is passed over): SMA and EMA of periods 3 and 5. Equal
    periods draw equal lines up to the p-th close; the EMA then recurses."""
    closes = [10.0, 20.0, 0.0, 30.0, 40.0, 50.0, 44.0]
    bars = bars_ohlc([(c, c, c) for c in closes])
    fields = OrderedDict()
    for p in (3, 5):
        fields["SMA%d" % p] = ma_points_sma(bars, p)
        fields["EMA%d" % p] = ma_points_ema(bars, p)
    return _table(bars, fields)


@example("mma-period-lists")
def example_mma_lists():
    """Period lists as the MMA reads them."""
    header = ["text", "periods"]
    rows = []
    for text in (MMA_SHORT, MMA_LONG, "3,, 5 ,  8", "3,5,x,8", "", "4,0,6", " 7"):
        rows.append([text, " ".join(str(p) for p in parse_periods(text))])
    return header, rows


@example("rainbow-averages")
def example_rainbow():
    """The 53 averages of the default Rainbow: period and colour (COLORREF,
    0x00BBGGRR, written in hexadecimal)."""
    return ["index", "periods", "colour"], [[k, p, "0x%06X" % c] for k, (p, c) in enumerate(rainbow_averages())]


@example("tdma-defaults")
def example_tdma():
    """TDMA I 12/5/4: a bar whose low is at least every low of the last 12
    bars starts the bullish average (the mean of the last 5 lows) on it and
    the next 3 bars; the opposite condition stops it."""
    rows = [(12.0 + (k % 3) * 0.1, 10.0 + (k % 3) * 0.1, 11.0) for k in range(11)]
    rows += [(13.0, 11.0, 12.0)] + [(12.5, 10.5, 11.5)] * 5
    bars = bars_ohlc(rows)
    return _table(bars, tdma(bars))


def _tags_as_text(fields):
    return OrderedDict((k, [chr(x) if x else "" for x in v]) for k, v in fields.items())


@example("tdemark-9bar-setup")
def example_tdemark():
    """TD setup 4/9 (default options: Combo with Tags): four rising closes,
    then nine closes each below the close 4 bars earlier: 'O' on the first,
    2..8, 'C' on the ninth; then a rise. Tags written as characters."""
    closes = [20.0, 21.0, 22.0, 23.0] + [19.0 - k for k in range(9)] + \
        [10.5, 12.0, 9.0, 9.5, 8.0, 13.0, 14.0, 15.0, 16.0, 17.0, 18.0, 19.0, 20.0, 21.0]
    bars = bars_ohlc([(c, c, c) for c in closes])
    return _table(bars, _tags_as_text(tdemark(bars, 1 | 2 | 8)))


@example("pivots-h120-l80-c110")
def example_pivots():
    """Pivot levels of a bar with O 100, H 120, L 80, C 110 (and O = C = 110
    for the Demark case of equal open and close)."""
    header = ["method", "open", "high", "low", "close", "R3", "R2", "R1", "P", "S1", "S2", "S3"]
    rows = []
    for method, o in (("Standard", 100.0), ("Fibo", 100.0), ("Demark", 100.0), ("Demark", 110.0)):
        rows.append([method, o, 120.0, 80.0, 110.0] + list(pivot_levels(method, o, 120.0, 80.0, 110.0)))
    return header, rows


@example("pivot-unit-levels")
def example_pivot_units():
    """Which bars give each shown unit its pivots, and the last day of a
    record's period."""
    header = ["unit", "level", "bar_date", "to_date"]
    rows = [[1, "", "", ""]]
    for unit in (2, 3, 4, 5):
        level = PIVOT_LEVEL_OF_UNIT[unit]
        for d in ("2020-01-01", "2020-04-01", "2020-02-01"):
            rows.append([unit, level, d, period_last_day(d, level).isoformat()])
    return header, rows


@example("sar-outside-start")
def example_sar_outside():
    """SAR 0.02/0.2: the second bar is an outside bar (higher high, lower
    low), so the trend starts rising with SAR = the first low; AF rises by
    0.02 at each new high, up to 0.2; the fall at the end reverses it (SAR =
    the extreme, AF back to 0.02)."""
    rows = [(10.0, 9.0, 9.5), (10.5, 8.5, 10.0)] + \
        [(10.5 + k, 9.5 + k, 10.0 + k) for k in range(1, 13)] + \
        [(20.0, 17.0, 17.5), (18.0, 15.0, 15.5), (16.0, 14.0, 14.5)]
    bars = bars_ohlc(rows)
    return _table(bars, sar(bars))


@example("sar-inside-start")
def example_sar_inside():
    """SAR: an inside second bar (lower high, higher low) starts a falling
    trend with SAR = the first high."""
    rows = [(10.0, 8.0, 9.0), (9.8, 8.2, 9.0), (9.5, 7.5, 8.0), (9.0, 7.0, 7.5), (11.0, 9.5, 10.8)]
    bars = bars_ohlc(rows)
    return _table(bars, sar(bars))


@example("zigzag-100-96")
def example_zigzag():
    """Zig-zag 7.5 % over closes 100, 105, 110, 101, 96 (high = close + 1,
    low = close - 1): turning points 100, 110 and the last candidate 96; the
    annotations as drawn (absolute "%.2f" of the high of a peak or the low of
    a trough; percentage form from the previous point's low or high)."""
    closes = [100.0, 105.0, 110.0, 101.0, 96.0]
    bars = bars_ohlc([(c + 1, c - 1, c) for c in closes])
    zz = zigzag(bars)["ZigZag"]
    header = ["index", "date", "high", "low", "close", "ZigZag", "absolute", "percent"]
    rows = []
    prev = None
    for k, b in enumerate(bars):
        a = p = ""
        if zz[k] is not None:
            if prev is not None:
                a = zigzag_annotation(prev, b, False)
                p = zigzag_annotation(prev, b, True)
            prev = b
        rows.append([k, b.date, b.h, b.l, b.c, zz[k], a, p])
    return header, rows


@example("reversals-patterns")
def example_reversals():
    """Reversal patterns: a bull engulfing bar that also has a hammer's shape
    carries only 8; a hammer after falling highs; a doji gravestone and a
    hanging man after rising highs; a bar with a missing open breaks the run."""
    rows = [(10.0, 10.5, 9.5, 10.0), (10.4, 10.5, 9.9, 10.0), (9.9, 10.5, 8.0, 10.45),
            (10.3, 10.4, 9.8, 10.0), (10.0, 10.2, 9.7, 9.9), (9.9, 10.0, 9.0, 10.0),
            (10.0, 10.1, 9.9, 10.0), (10.0, 10.2, 9.9, 10.05), (10.0, 10.3, 10.0, 10.01),
            (10.2, 10.3, 9.5, 10.3), (10.3, 10.4, 9.5, 10.4), (None, 10.5, 10.0, 10.2),
            (10.2, 10.6, 10.1, 10.5), (10.5, 10.7, 10.2, 10.3)]
    bars = bars_ohlc(rows)
    return _table(bars, reversals(bars))


@example("pbv-bins")
def example_pbv():
    """PBV over a view of prices 0..10 in 5 bands (Extent 40) and the bars'
    own date span: the first bar is never counted; 3 is up (volume 20),
    2.99 down (30) and, with the 0.01 added before flooring, in band 1; 9 up
    (40); 30 lands in band 15, outside the drawn bands, but its total (50)
    still sets the longest bar. PBS over the same bars with shorts 100, 90,
    95, 95, 80."""
    bars = bars_ohlc([(c, c, c) for c in [1.0, 3.0, 2.99, 9.0, 30.0]])
    for k, (b, s) in enumerate(zip(bars, [100.0, 90.0, 95.0, 95.0, 80.0])):
        b.v, b.s = 10.0 * (k + 1), s
    view = (bars[0].serial, bars[-1].serial, 0.0, 10.0)
    header = ["kind", "band", "low", "high", "up", "down"]
    rows = []
    for kind, shorts in (("PBV", False), ("PBS", True)):
        for k, rec in enumerate(price_histogram(bars, shorts, view, n=5, extent=40)):
            rows.append([kind, k] + list(rec))
    return header, rows


@example("pfigure-traditional-boxes")
def example_pf_boxes():
    """Traditional box numbers and box prices: 21.3 is box 57 + trunc(1.3) =
    58, 100 is box 137 (top of its band), 100.5 box 137 too; box 58 prices at
    21; beyond the table, 0."""
    header = ["close", "box", "price_of_box"]
    rows = []
    for p in (0.1, 0.25, 0.3, 1.0, 4.99, 5.0, 21.3, 100.0, 100.5, 250.0, 999.0, 30000.0, 100000.0, 100001.0):
        k = pf_traditional_box(p)
        rows.append([p, k, pf_traditional_price(k)])
    return header, rows


@example("pfigure-manual-run")
def example_pf_manual():
    """Manual boxes of size 1, reversal 3: closes 10, 11, 12, 11, 10, 9: the
    first column starts at box 10, rises to 12; 11 and 10 are ignored; 9
    starts column 2 (an O column from 11 down to 9 when drawn); then 2.995
    (box 3, within 0.01 of the next box)."""
    bars = bars_ohlc([(c, c, c) for c in [10.0, 11.0, 12.0, 11.0, 10.0, 9.0, 2.995]])
    return _table(bars, pf_columns(bars, "Manual", None))


@example("pfigure-percent-below-1")
def example_pf_percent():
    """Percent boxes (0.5 %) of closes around and below 1: signed box numbers
    (trunc toward zero of log10(p) / 0.005), box price 10^(k q), size price q."""
    closes = [2.0, 1.5, 1.2, 0.9, 0.5, 0.45, 0.6, 1.1]
    bars = bars_ohlc([(c, c, c) for c in closes])
    return _table(bars, pf_columns(bars, "Percent", None))


# ================================================================ writing

def run(units_path, out_dir, suffix=""):
    units = read_units(units_path)
    os.makedirs(out_dir, exist_ok=True)
    for name, fn in OVERLAYS.items():
        write_per_unit(os.path.join(out_dir, name + suffix + ".csv"), units,
                       fn if getattr(fn, "per_unit", False) else (lambda bars, unit, fn=fn: fn(bars)))
    for name, fn in EXTRA_TABLES.items():
        fn(units, os.path.join(out_dir, name + suffix + ".csv"), suffix)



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
