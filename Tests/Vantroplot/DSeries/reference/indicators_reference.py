#!/usr/bin/env python3
"""Independent reference values of the pane indicators.

Reads a per-unit bar file (columns unit, date, open, high, low, close, volume,
shorts; unit codes 1 Year, 2 Quarter, 3 Month, 4 Week, 5 Day; an empty price
is missing) and writes one CSV per indicator into an output folder:

    expected/<INDICATOR>.csv   columns unit, index, date, field, value

index counts the bars of one unit from 0 in file order; value is empty when
the indicator has no value at that bar. Every indicator runs with its default
parameters, per unit, over that unit's bars in file order.

Written from the indicators' definitions, not from the program's code.
Floating-point work follows the definitions' order of operations (running
sums where they keep running sums); the least-squares fits are solved in
exact rational arithmetic.

Usage:
    indicators_reference.py [UNITS_CSV [OUT_DIR]]
    indicators_reference.py --selftest

Defaults: fixture_units.csv and expected/ beside this script.
"""

import csv
import datetime as dt
import math
import os
import sys
from collections import deque
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
UNITS = (1, 2, 3, 4, 5)  # 1 Year, 2 Quarter, 3 Month, 4 Week, 5 Day
OLE_EPOCH = dt.date(1899, 12, 30)


class Bar:
    """One bar of one unit. Missing prices are None."""
    __slots__ = ("date", "serial", "o", "h", "l", "c", "v", "s")

    def __init__(self, date, o, h, l, c, v, s=None):
        self.date = date
        self.serial = (dt.date.fromisoformat(date) - OLE_EPOCH).days if date else 0
        self.o, self.h, self.l, self.c, self.v, self.s = o, h, l, c, v, s


def valid(x):
    return x is not None


def above0(x):
    """A missing value is the lowest double, so it is never above 0."""
    return x is not None and x > 0


def bars_of(closes, highs=None, lows=None, volumes=None):
    """Bars for the self-test: daily dates from 2020-01-01."""
    out = []
    for k, c in enumerate(closes):
        h = highs[k] if highs else c
        l = lows[k] if lows else c
        v = volumes[k] if volumes else 0.0
        d = (dt.date(2020, 1, 1) + dt.timedelta(days=k)).isoformat()
        out.append(Bar(d, c, h, l, c, v))
    return out


# ---------------------------------------------------------------- reading

def read_units(path):
    """Per-unit bar lists. A malformed line raises ValueError naming it."""
    units = {u: [] for u in UNITS}
    with open(path, newline="") as f:
        reader = csv.reader(f)
        header = next(reader, None)
        want = ["unit", "date", "open", "high", "low", "close", "volume", "shorts"]
        if header is None or [h.strip().lower() for h in header[:8]] != want:
            raise ValueError("%s:1: header must be %s" % (path, ",".join(want)))

        def num(text, line, name):
            text = text.strip()
            if text == "":
                return None
            try:
                x = float(text)
            except ValueError:
                raise ValueError("%s:%d: %s is not a number: %r" % (path, line, name, text))
            if not math.isfinite(x):
                raise ValueError("%s:%d: %s is not finite" % (path, line, name))
            return x

        for line, row in enumerate(reader, start=2):
            if not row:
                continue
            if len(row) < 8:
                raise ValueError("%s:%d: expected 8 fields, got %d" % (path, line, len(row)))
            try:
                unit = int(row[0])
            except ValueError:
                raise ValueError("%s:%d: bad unit %r" % (path, line, row[0]))
            if unit not in units:
                raise ValueError("%s:%d: unit %d is not 1..5" % (path, line, unit))
            try:
                dt.date.fromisoformat(row[1].strip())
            except ValueError:
                raise ValueError("%s:%d: bad date %r" % (path, line, row[1]))
            names = ("open", "high", "low", "close", "volume", "shorts")
            o, h, l, c, v, s = (num(row[2 + k], line, names[k]) for k in range(6))
            units[unit].append(Bar(row[1].strip(), o, h, l, c, v, s))
    return units


# ---------------------------------------------------------------- shared pieces

SIGNAL_PERIODS = 15  # the pane's "Signal" label: "Periods" 15


def signal_line(calc, n, kind):
    """Signal line over the calc values of one unit.

    EMA (kind 2): the i-th value (from 0) weighs 2/(i+2) while i < n, then
    2/(n+1); the previous signal starts at 0, so the first signal equals its
    value. SMA (kind 1): a window of the values; one value alone gives no
    signal; the window keeps at most n values; signal = sum / window size.
    Items without a value get none and are left out.
    """
    out = [None] * len(calc)
    if kind == 2:
        alpha = 2.0 / (n + 1)
        prev = 0.0
        i = 0
        for k, x in enumerate(calc):
            if x is None:
                continue
            w = 2.0 / (i + 2) if i < n else alpha
            prev = (1.0 - w) * prev + w * x
            out[k] = prev
            i += 1
    elif kind == 1:
        win = deque()
        total = 0.0
        for k, x in enumerate(calc):
            if x is None:
                continue
            win.append(x)
            total += x
            if len(win) == 1:
                continue
            while len(win) > n:
                total -= win.popleft()
            out[k] = total / len(win)
    return out


def with_signal(fields, calc):
    """Adds both forms of the signal line (as computed with "Signaline" on)."""
    fields["SignalEMA"] = signal_line(calc, SIGNAL_PERIODS, 2)
    fields["SignalSMA"] = signal_line(calc, SIGNAL_PERIODS, 1)
    return fields


def nones(n):
    return [None] * n


def crosses_between(pl, ps, ql, qs):
    """Whether the segments (0, pl)-(1, ql) and (0, ps)-(1, qs) meet within
    0 <= t <= 1, decided exactly. Equal slopes never meet. The x axis'
    transform of the two dates is affine over one segment, so the parameter of
    the meeting point does not depend on it."""
    pl, ps, ql, qs = (Fraction(x) for x in (pl, ps, ql, qs))
    l = ql - pl
    m = qs - ps
    if l == m:
        return False
    t = (ps - pl) / (l - m)
    return 0 <= t <= 1


def crossover_codes(line, sig, count_age=True):
    """Buy/sell crossings of a line and its signal line.

    For each item q with p the previous item of the unit: when p's line and
    signal are both set, buy when p.line < p.signal and q.line > q.signal,
    sell when p.line > p.signal and q.signal > q.line. BoS is +1/-1 at the
    crossing; BoSage counts the items since the last crossing (only items
    whose previous item had both values count; 0 before the first crossing).
    """
    n = len(line)
    bos = [0] * n
    age_out = [0] * n
    seen = False
    age = 0
    for q in range(1, n):
        p = q - 1
        if line[p] is None or sig[p] is None:
            continue
        if seen:
            age += 1
        if line[q] is not None and sig[q] is not None:
            buy = line[p] < sig[p] and line[q] > sig[q]
            sell = line[p] > sig[p] and sig[q] > line[q]
            if (buy or sell) and crosses_between(line[p], sig[p], line[q], sig[q]):
                bos[q] = 1 if buy else -1
                age = 0
                seen = True
        age_out[q] = age if count_age else 0
    return bos, age_out


class Window:
    """Trailing window of at most n entries, oldest first."""

    def __init__(self, n):
        self.n = n
        self.items = deque()

    def push(self, x):
        self.items.append(x)
        while len(self.items) > self.n:
            self.items.popleft()

    def __len__(self):
        return len(self.items)


def true_range(b, prev):
    """High - low when both are set, else 0; widened by the distances of the
    high and of the low from the previous taken close when that is set."""
    tr = b.h - b.l if valid(b.h) and valid(b.l) else 0.0
    if prev is not None and valid(prev.c):
        if valid(b.h):
            tr = max(tr, abs(b.h - prev.c))
        if valid(b.l):
            tr = max(tr, abs(b.l - prev.c))
    return tr


def mean_of_set(values):
    """Mean of the values that are set; None when none is."""
    got = [x for x in values if x is not None]
    if not got:
        return None
    total = 0.0
    for x in got:
        total += x
    return total / len(got)


INDICATORS = {}


def indicator(name):
    def register(fn):
        INDICATORS[name] = fn
        return fn
    return register


# ---------------------------------------------------------------- RSI

@indicator("RSI")
def rsi(bars, n=14):
    """RSI: simple means of the gains and losses over n.

    Bars whose close is not above 0 are skipped. The first valid bar only
    becomes the previous bar. Every later one adds its gain (close rose) or
    loss (close fell) to a window of n; once the window holds n entries,
    RS = 1,000,000 when the mean loss is below 0.001, else |mean gain / mean
    loss|, and RSI = 100 - 100 / (RS + 1). The RSI is also the calc value of
    the signal line.
    """
    out = nones(len(bars))
    prev = None
    win = deque()
    sum_gain = sum_loss = 0.0
    for k, b in enumerate(bars):
        if not above0(b.c):
            continue
        if prev is None:
            prev = b.c
            continue
        gain = b.c - prev if b.c > prev else 0.0
        loss = prev - b.c if b.c < prev else 0.0
        win.append((gain, loss))
        sum_gain += gain
        sum_loss += loss
        while len(win) > n:
            g, l = win.popleft()
            sum_gain -= g
            sum_loss -= l
        if len(win) == n:
            avg_gain = sum_gain / n
            avg_loss = sum_loss / n
            rs = 1000000.0 if avg_loss < 0.001 else abs(avg_gain / avg_loss)
            out[k] = 100.0 - 100.0 / (rs + 1.0)
        prev = b.c
    return with_signal({"RSI": out}, out)


@indicator("StochRSI")
def stoch_rsi(bars, n=14):
    """Stochastic RSI: an RSI stage, then the RSI's place in its n-window range.

    RSI stage: bars whose close is not above 0 are skipped; gain or loss is
    taken against the previous bar when there is one; every valid bar joins
    the window, the first included. While the window holds one bar nothing
    more happens and the previous bar is not advanced (so the second bar also
    enters with gain and loss 0). Later: window trimmed to n; with n entries
    RS = 1,000,000 when the mean loss is below 0.001, else mean gain / mean
    loss, RSI = 100 - 100 / (RS + 1); the bar becomes the previous bar.
    Stochastic stage: a window of the last n RSI values; when max - min
    exceeds 0.001, (RSI - min) / (max - min), else none. No signal line.
    """
    rsi_out = nones(len(bars))
    prev = None
    win = deque()
    sum_gain = sum_loss = 0.0
    for k, b in enumerate(bars):
        if not above0(b.c):
            continue
        gain = loss = 0.0
        if prev is not None:
            if b.c > prev:
                gain = b.c - prev
            elif b.c < prev:
                loss = prev - b.c
        win.append((gain, loss))
        sum_gain += gain
        sum_loss += loss
        if len(win) == 1:
            continue
        while len(win) > n:
            g, l = win.popleft()
            sum_gain -= g
            sum_loss -= l
        if len(win) == n:
            avg_gain = sum_gain / n
            avg_loss = sum_loss / n
            rs = 1000000.0 if avg_loss < 0.001 else avg_gain / avg_loss
            rsi_out[k] = 100.0 - 100.0 / (rs + 1.0)
        prev = b.c
    stoch = nones(len(bars))
    win2 = Window(n)
    for k, x in enumerate(rsi_out):
        if x is None:
            continue
        win2.push(x)
        hi = max(win2.items)
        lo = min(win2.items)
        if abs(hi - lo) > 0.001:
            stoch[k] = (x - lo) / (hi - lo)
    return {"RSI": rsi_out, "StochRSI": stoch}


# ---------------------------------------------------------------- self-test

def _close(a, b, tol=1e-9):
    if a is None or b is None:
        return a is None and b is None
    return abs(a - b) <= tol * max(1.0, abs(b))


def _check(name, got, want):
    bad = [(k, g, w) for k, (g, w) in enumerate(zip(got, want)) if not _close(g, w)]
    if bad or len(got) != len(want):
        raise AssertionError("%s: got %r, want %r" % (name, got, want))


def selftest():
    """The worked examples of the definitions, checked against this script."""
    _check("EMA signal", signal_line([10, 20, 30, 40], 3, 2), [10, 50 / 3, 70 / 3, 95 / 3])
    _check("SMA signal", signal_line([10, 20, 30, 40], 3, 1), [None, 15, 20, 30])
    _check("RSI n=2", rsi(bars_of([10, 11, 10, 12]), 2)["RSI"], [None, None, 50, 200 / 3])
    up = rsi(bars_of([float(10 + k) for k in range(20)]), 14)["RSI"]
    _check("RSI rising", up[14:], [100 - 100 / 1000001] * 6)
    st = stoch_rsi(bars_of([float(10 + (k % 5)) for k in range(30)]), 14)["StochRSI"]
    first = next(k for k, x in enumerate(stoch_rsi(bars_of([float(10 + (k % 5)) for k in range(30)]), 14)["RSI"]) if x is not None)
    assert st[first] is None, "StochRSI of the first RSI value must be none"
    for name, fn in SELFTESTS:
        fn()
    print("selftest passed")


SELFTESTS = []


def selftest_case(fn):
    SELFTESTS.append((fn.__name__, fn))
    return fn


# ---------------------------------------------------------------- writing

def fmt(x):
    if x is None:
        return ""
    if isinstance(x, int):
        return str(x)
    if not math.isfinite(x):
        raise ValueError("non-finite value %r" % x)
    return repr(float(x))


def run(units_path, out_dir):
    units = read_units(units_path)
    os.makedirs(out_dir, exist_ok=True)
    for name, fn in INDICATORS.items():
        path = os.path.join(out_dir, name + ".csv")
        with open(path, "w", newline="") as f:
            w = csv.writer(f, lineterminator="\n")
            w.writerow(["unit", "index", "date", "field", "value"])
            for unit in UNITS:
                bars = units[unit]
                fields = fn(bars)
                for field, values in fields.items():
                    assert len(values) == len(bars), (name, field)
                for k, b in enumerate(bars):
                    for field, values in fields.items():
                        try:
                            text = fmt(values[k])
                        except ValueError as e:
                            raise ValueError("%s %s unit %d index %d: %s" % (name, field, unit, k, e))
                        w.writerow([unit, k, b.date, field, text])


def main(argv):
    if argv[1:2] == ["--selftest"]:
        selftest()
        return 0
    units_path = argv[1] if len(argv) > 1 else os.path.join(HERE, "fixture_units.csv")
    out_dir = argv[2] if len(argv) > 2 else os.path.join(HERE, "expected")
    try:
        run(units_path, out_dir)
    except (OSError, ValueError) as e:
        print("indicators_reference: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
