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
Floating-point work follows the definitions' formulas in their order; a sum
over a window is sometimes added up afresh where the definition keeps a
running sum (the two differ at rounding level only). The least-squares fits
and the crossing tests are done in exact rational arithmetic.

Usage:
    indicators_reference.py [UNITS_CSV [OUT_DIR]]
    indicators_reference.py --selftest
    indicators_reference.py --check [UNITS_CSV [EXPECTED_DIR]]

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
SELFTESTS = []


def selftest_case(fn):
    SELFTESTS.append((fn.__name__, fn))
    return fn


def indicator(name):
    def register(fn):
        INDICATORS[name] = fn
        return fn
    return register


# ---------------------------------------------------------------- RSI

class GainLossWindow:
    """The last n gains and losses of the RSI, with running sums."""

    def __init__(self, n):
        self.n = n
        self.items = deque()
        self.gains = self.losses = 0.0

    def push(self, gain, loss):
        self.items.append((gain, loss))
        self.gains += gain
        self.losses += loss

    def trim(self):
        while len(self.items) > self.n:
            g, l = self.items.popleft()
            self.gains -= g
            self.losses -= l

    def rsi(self, absolute):
        """None until the window holds n entries. RS is 1,000,000 when the
        mean loss is below 0.001."""
        if len(self.items) != self.n:
            return None
        avg_gain = self.gains / self.n
        avg_loss = self.losses / self.n
        if avg_loss < 0.001:
            rs = 1000000.0
        else:
            rs = avg_gain / avg_loss
            if absolute:
                rs = abs(rs)
        return 100.0 - 100.0 / (rs + 1.0)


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
    win = GainLossWindow(n)
    for k, b in enumerate(bars):
        if not above0(b.c):
            continue
        if prev is None:
            prev = b.c
            continue
        win.push(b.c - prev if b.c > prev else 0.0, prev - b.c if b.c < prev else 0.0)
        win.trim()
        out[k] = win.rsi(absolute=True)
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
    win = GainLossWindow(n)
    for k, b in enumerate(bars):
        if not above0(b.c):
            continue
        gain = loss = 0.0
        if prev is not None:
            if b.c > prev:
                gain = b.c - prev
            elif b.c < prev:
                loss = prev - b.c
        win.push(gain, loss)
        if len(win.items) == 1:
            continue
        win.trim()
        rsi_out[k] = win.rsi(absolute=False)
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


# ---------------------------------------------------------------- EMA-difference oscillators

def macd_like(bars, percent, n1=12, n2=26, n3=9, alpha=0.5):
    """MACD (PPO with percent): EMAs of the close whose alphas grow from the
    first bar.

    Bars with close <= 0 are skipped and not counted. For the i-th counted bar
    (from 1), h = 2 / (i + 1): the fast EMA is the close at i = 1, then
    fast (1 - h) + close h up to i = n1, then uses 2 / (n1 + 1); the slow EMA
    likewise with n2. Line = fast - slow (PPO: (fast - slow) / slow 100). The
    signal uses h up to i = n2 (the slow period), then 2 / (n3 + 1), starting
    from 0. While i <= min(n1, n2) both EMAs weigh the closes alike, so the
    line is 0 by construction and says nothing: line and signal have no value
    there (the EMAs have). Smoothing (on by default, alpha 0.5) walks every item of the
    unit: with p the previous item, smoothed = line when there is no p or p's
    line or signal is none, else line alpha + p.smoothed (1 - alpha) when p's
    smoothed is set. Crossings of line and signal give BoS and BoSage.
    """
    size = len(bars)
    fast_out, slow_out, line, sig_out = nones(size), nones(size), nones(size), nones(size)
    a1, a2, a3 = 2.0 / (n1 + 1), 2.0 / (n2 + 1), 2.0 / (n3 + 1)
    fast = slow = sig = 0.0
    i = 0
    for k, b in enumerate(bars):
        if not above0(b.c):
            continue
        i += 1
        h = 2.0 / (i + 1)
        if i <= n1:
            fast = b.c if i == 1 else fast * (1 - h) + b.c * h
        else:
            fast = fast * (1 - a1) + b.c * a1
        if i <= n2:
            slow = b.c if i == 1 else slow * (1 - h) + b.c * h
        else:
            slow = slow * (1 - a2) + b.c * a2
        value = (fast - slow) / slow * 100 if percent else fast - slow
        if i <= n2:
            sig = sig * (1 - h) + value * h
        else:
            sig = sig * (1 - a3) + value * a3
        fast_out[k], slow_out[k] = fast, slow
        if i > min(n1, n2):
            line[k], sig_out[k] = value, sig
    smoothed = nones(size)
    for k in range(size):
        if line[k] is None:
            continue  # a skipped item has no line, so nothing to smooth
        if k == 0 or line[k - 1] is None or sig_out[k - 1] is None:
            smoothed[k] = line[k]
        elif smoothed[k - 1] is not None:
            smoothed[k] = line[k] * alpha + smoothed[k - 1] * (1 - alpha)
    bos, age = crossover_codes(line, sig_out)
    return fast_out, slow_out, line, sig_out, smoothed, bos, age


@indicator("MACD")
def macd(bars):
    """MACD 12/26/9: see macd_like."""
    fast, slow, line, sig, smoothed, bos, age = macd_like(bars, False)
    return {"FastEMA": fast, "SlowEMA": slow, "MACD": line, "MACDsignal": sig,
            "Smoothed": smoothed, "BoS": bos, "BoSage": age}


@indicator("PPO")
def ppo(bars):
    """PPO 12/26/9: MACD as a percentage of the slow EMA; see macd_like."""
    fast, slow, line, sig, smoothed, bos, age = macd_like(bars, True)
    return {"FastEMA": fast, "SlowEMA": slow, "PPO": line, "PPOsignal": sig,
            "Smoothed": smoothed, "BoS": bos, "BoSage": age}


class SeededEMA:
    """EMA whose first value is the mean of the first n inputs."""

    def __init__(self, n):
        self.n = n
        self.alpha = 2.0 / (n + 1)
        self.total = 0.0
        self.value = None

    def push(self, i, x):
        """i counts the inputs from 1; None before the n-th."""
        if i <= self.n:
            self.total += x
            if i == self.n:
                self.value = self.total / self.n
        else:
            self.value = (1 - self.alpha) * self.value + x * self.alpha
        return self.value


@indicator("PVO")
def pvo(bars, n1=12, n2=26, n3=9):
    """PVO 12/26/9: EMAs of the volume seeded with the simple mean.

    Bars with volume <= 0 are skipped and not counted. The fast EMA is
    undefined before the n1-th counted bar, the mean of the first n1 volumes
    at it, then (1 - a1) fast + volume a1; the slow one likewise with n2.
    PVO = (fast - slow) / slow 100 from the n2-th counted bar on. The signal
    is the PVO itself at i = n2, then (1 - a3) previous signal + PVO a3.
    BoS: +1 when both lines rise from the previous item and cross between the
    two, -1 when both fall and cross; BoSage stays 0.
    """
    size = len(bars)
    fast_out, slow_out, line, sig_out = nones(size), nones(size), nones(size), nones(size)
    a3 = 2.0 / (n3 + 1)
    fast_ema, slow_ema = SeededEMA(n1), SeededEMA(n2)
    i = 0
    sig = None
    for k, b in enumerate(bars):
        if not above0(b.v):
            continue
        i += 1
        fast = fast_ema.push(i, b.v)
        slow = slow_ema.push(i, b.v)
        fast_out[k], slow_out[k] = fast, slow
        value = None
        if i >= n2 and fast is not None and slow is not None:
            value = (fast - slow) / slow * 100
        line[k] = value
        if i < n2 or value is None:
            sig = None
        elif i == n2 or sig is None:
            sig = value
        else:
            sig = (1 - a3) * sig + value * a3
        sig_out[k] = sig
    bos = [0] * size
    for q in range(1, size):
        p = q - 1
        if None in (line[p], sig_out[p], line[q], sig_out[q]):
            continue
        if not crosses_between(line[p], sig_out[p], line[q], sig_out[q]):
            continue
        if line[q] > line[p] and sig_out[q] > sig_out[p]:
            bos[q] = 1
        elif line[p] > line[q] and sig_out[p] > sig_out[q]:
            bos[q] = -1
    return {"FastEMA": fast_out, "SlowEMA": slow_out, "PVO": line, "PVOsignal": sig_out, "BoS": bos}


@indicator("PMO")
def pmo(bars, n1=35, n2=20, n3=9):
    """PMO 35/20/9: double custom smoothing (2/N, no +1) of the one-bar rate
    of change, with an EMA signal (2/(N+1)).

    Bars with close <= 0 are skipped. The first counted bar has rate,
    smoothed rate, PMO and signal 0. Later, with p the previous counted bar:
    roc = (close - p.close) / p.close 100; smoothed = p.smoothed +
    (roc - p.smoothed) k1; PMO = p.PMO + (10 smoothed - p.PMO) k2;
    signal = p.signal + (PMO - p.signal) k3.
    """
    size = len(bars)
    roc_out, sm_out, pmo_out, sig_out = nones(size), nones(size), nones(size), nones(size)
    k1, k2, k3 = 2.0 / n1, 2.0 / n2, 2.0 / (n3 + 1)
    p = None
    for k, b in enumerate(bars):
        if not above0(b.c):
            continue
        if p is None:
            roc = sm = value = sig = 0.0
        else:
            pc, psm, ppmo, psig = p
            roc = (b.c - pc) / pc * 100
            sm = psm + (roc - psm) * k1
            value = ppmo + (10 * sm - ppmo) * k2
            sig = psig + (value - psig) * k3
        roc_out[k], sm_out[k], pmo_out[k], sig_out[k] = roc, sm, value, sig
        p = (b.c, sm, value, sig)
    return {"ROC1": roc_out, "SmoothedROC": sm_out, "PMO": pmo_out, "PMOema": sig_out}


@indicator("TRIX")
def trix(bars, n=15, ns=9):
    """TRIX 15/9: one-bar rate of change of a triple EMA of the close.

    Bars with close <= 0 are skipped. The first counted bar sets the three
    stages to its close, TRIX 0 and signal 0. Later: each stage moves toward
    the one before by k = 2/(n+1); TRIX = (stage3 - p.stage3) / p.stage3 100;
    signal = p.signal + (TRIX - p.signal) 2/(ns+1). Crossings give BoS;
    BoSage stays 0.
    """
    size = len(bars)
    e1o, e2o, e3o, line, sig_out = nones(size), nones(size), nones(size), nones(size), nones(size)
    kk, ks = 2.0 / (n + 1), 2.0 / (ns + 1)
    p = None
    for k, b in enumerate(bars):
        if not above0(b.c):
            continue
        if p is None:
            s1 = s2 = s3 = b.c
            value = sig = 0.0
        else:
            p1, p2, p3, psig = p
            s1 = p1 + (b.c - p1) * kk
            s2 = p2 + (s1 - p2) * kk
            s3 = p3 + (s2 - p3) * kk
            value = (s3 - p3) / p3 * 100
            sig = psig + (value - psig) * ks
        e1o[k], e2o[k], e3o[k], line[k], sig_out[k] = s1, s2, s3, value, sig
        p = (s1, s2, s3, sig)
    bos, age = crossover_codes(line, sig_out, count_age=False)
    return {"EMA1": e1o, "EMA2": e2o, "EMA3": e3o, "TRIX": line, "TRIXsignal": sig_out, "BoS": bos}


@selftest_case
def selftest_macd_family():
    rising = bars_of([float(10 + k) for k in range(40)])
    m = macd(rising)
    # Up to the 12th bar both EMAs are the same running average: no line, no
    # signal, while the EMAs have values.
    assert all(m["MACD"][k] is None and m["MACDsignal"][k] is None for k in range(12))
    assert m["FastEMA"][11] == m["SlowEMA"][11] and m["MACD"][12] is not None
    assert m["Smoothed"][11] is None and m["Smoothed"][12] == m["MACD"][12]
    # The signal uses 2/(i+1) up to the 26th bar, then 2/10; the hidden lines were 0.
    line, sig = m["MACD"], m["MACDsignal"]
    want = 0.0
    for i in range(13, 41):
        h = 2.0 / (i + 1) if i <= 26 else 0.2
        want = want * (1 - h) + line[i - 1] * h
        assert _close(sig[i - 1], want), ("MACD signal", i)
    v = pvo(bars_of([1.0] * 30, volumes=[float(100 + k) for k in range(30)]))
    assert v["FastEMA"][10] is None and _close(v["FastEMA"][11], sum(100.0 + k for k in range(12)) / 12)
    assert v["PVO"][24] is None and v["PVO"][25] is not None and v["PVOsignal"][25] == v["PVO"][25]
    pm = pmo(bars_of([10.0, 11.0, 12.0]))
    assert pm["PMO"][0] == 0.0 and _close(pm["SmoothedROC"][1], 10.0 * 2 / 35)
    t = trix(bars_of([10.0, 11.0, 12.0]))
    assert t["TRIX"][0] == 0.0 and t["TRIXsignal"][0] == 0.0
    # Equal values at one item and a pass afterwards: no crossing (strict tests).
    bos, _ = crossover_codes([1.0, 2.0, 3.0], [2.0, 2.0, 2.0])
    assert bos == [0, 0, 0]
    bos, age = crossover_codes([1.0, 3.0, 4.0, 5.0, 1.0], [2.0, 2.0, 2.0, 2.0, 2.0])
    assert bos == [0, 1, 0, 0, -1] and age == [0, 0, 1, 2, 0]


# ---------------------------------------------------------------- rate-of-change oscillators

class RateWindow:
    """Rate of change over a window of the last n closes, the current one
    included: (close - oldest) / oldest 100, so it compares with the close
    n - 1 bars back, or with the unit's first bar while fewer were seen (the
    first bar's rate is 0). A zero oldest close gives none."""

    def __init__(self, n):
        self.win = Window(n)

    def push(self, close):
        self.win.push(close)
        oldest = self.win.items[0]
        if oldest == 0:
            return None
        return (close - oldest) / oldest * 100


@indicator("ROC")
def roc(bars, n=20):
    """ROC 20: rate of change with the n - 1 rule of RateWindow; bars with
    close <= 0 are skipped. The rate is the calc value of the signal line."""
    out = nones(len(bars))
    win = RateWindow(n)
    for k, b in enumerate(bars):
        if above0(b.c):
            out[k] = win.push(b.c)
    return with_signal({"ROC": out}, out)


def kst_like(bars, rocs=(10, 15, 20, 30), smas=(10, 10, 10, 15), nsig=9):
    """KST (and Ratio, the same calculation): four rates of change, each
    averaged over a simple window, weighted 1 to 4, with a simple-mean signal.

    Only bars whose close is missing are skipped (a close of 0 is taken).
    average k = sum of rate k over its window / items in the window; line =
    average1 + 2 average2 + 3 average3 + 4 average4; signal = mean of the line
    over the last nsig items. A rate that is none (zero oldest close) leaves
    the averages to the rates that are set, and the line is none while any
    average is none. Crossings give BoS; BoSage stays 0.
    """
    size = len(bars)
    line, sig = nones(size), nones(size)
    rate_wins = [RateWindow(n) for n in rocs]
    avg_wins = [Window(n) for n in smas]
    sig_win = Window(nsig)
    for k, b in enumerate(bars):
        if not valid(b.c):
            continue
        avgs = []
        for rw, aw in zip(rate_wins, avg_wins):
            aw.push(rw.push(b.c))
            avgs.append(mean_of_set(aw.items))
        if None in avgs:
            value = None
        else:
            value = avgs[0] + 2 * avgs[1] + 3 * avgs[2] + 4 * avgs[3]
        line[k] = value
        sig_win.push(value)
        sig[k] = mean_of_set(sig_win.items)
    bos, _ = crossover_codes(line, sig, count_age=False)
    return line, sig, bos


@indicator("KST")
def kst(bars):
    """KST 10/15/20/30, 10/10/10/15, 9: see kst_like."""
    line, sig, bos = kst_like(bars)
    return {"KST": line, "KSTsignal": sig, "BoS": bos}


@indicator("Ratio")
def ratio(bars):
    """Ratio: the KST calculation under its own name; see kst_like."""
    line, sig, bos = kst_like(bars)
    return {"Ratio": line, "Ratiosignal": sig, "BoS": bos}


@indicator("Coppock")
def coppock(bars, na=14, nb=11, nw=10):
    """Coppock 14/11/10: mean of rate A over a window of nw bars plus the
    current rate B.

    First pass: bars with close > 0 get rate A (window of na) and rate B
    (window of nb). Second pass: bars with close > 0 and a rate join window W
    (nw items); Coppock = (sum of rate A over W) / (items in W) + rate B. The
    Coppock value is the calc value of the signal line.
    """
    size = len(bars)
    ra, rb, out = nones(size), nones(size), nones(size)
    wa, wb = RateWindow(na), RateWindow(nb)
    for k, b in enumerate(bars):
        if above0(b.c):
            ra[k] = wa.push(b.c)
            rb[k] = wb.push(b.c)
    ww = Window(nw)
    for k, b in enumerate(bars):
        if not above0(b.c) or ra[k] is None or rb[k] is None:
            continue
        ww.push(ra[k])
        total = 0.0
        for x in ww.items:
            total += x
        out[k] = total / len(ww) + rb[k]
    return with_signal({"ROCA": ra, "ROCB": rb, "Coppock": out}, out)


@indicator("TSI")
def tsi(bars, n1=25, n2=13, ns=7):
    """TSI 25/13/7: double-smoothed momentum over double-smoothed absolute
    momentum.

    Only bars whose close is missing are skipped. The first counted bar has
    TSI 0, signal 0 and all sums 0. Later, m = close - previous close;
    e1 += (m - e1) h; e2 += (e1 - e2) g; a1 += (|m| - a1) h; a2 += (a1 - a2) g;
    TSI = 0 when a2 = 0, else e2 / a2 100; signal = p.signal + (TSI -
    p.signal) s. Crossings give BoS; BoSage stays 0.
    """
    size = len(bars)
    line, sig = nones(size), nones(size)
    h, g, s = 2.0 / (n1 + 1), 2.0 / (n2 + 1), 2.0 / (ns + 1)
    prev = None
    e1 = e2 = a1 = a2 = 0.0
    psig = 0.0
    for k, b in enumerate(bars):
        if not valid(b.c):
            continue
        if prev is None:
            value = psig = 0.0
        else:
            m = b.c - prev
            e1 += (m - e1) * h
            e2 += (e1 - e2) * g
            a1 += (abs(m) - a1) * h
            a2 += (a1 - a2) * g
            value = 0.0 if a2 == 0 else e2 / a2 * 100
            psig = psig + (value - psig) * s
        line[k], sig[k] = value, psig
        prev = b.c
    bos, _ = crossover_codes(line, sig, count_age=False)
    return {"TSI": line, "TSIsignal": sig, "BoS": bos}


@selftest_case
def selftest_rate_of_change():
    closes = [float(100 + k * k) for k in range(25)]
    r = roc(bars_of(closes))["ROC"]
    assert r[0] == 0.0
    assert _close(r[19], (closes[19] - closes[0]) / closes[0] * 100)
    assert _close(r[20], (closes[20] - closes[1]) / closes[1] * 100)
    flat = kst(bars_of([50.0] * 40))
    assert all(x == 0.0 for x in flat["KST"]) and all(x == 0.0 for x in flat["KSTsignal"])
    rising = tsi(bars_of([float(10 + k) for k in range(30)]))
    assert rising["TSI"][0] == 0.0 and rising["TSIsignal"][0] == 0.0
    assert all(_close(x, 100.0) for x in rising["TSI"][1:])
    # Constant rate over window W with equal A and B periods: twice the rate.
    geo = [100.0 * 1.01 ** k for k in range(60)]
    c = coppock(bars_of(geo), 11, 11, 10)["Coppock"]
    rate = (geo[59] - geo[49]) / geo[49] * 100
    assert _close(c[59], 2 * rate)


# ---------------------------------------------------------------- trend and volatility

def wilder(prev_atr, tr, n):
    """ATR with a divisor that grows with the window: ((n - 1) prev + TR) / n,
    or TR for the first bar."""
    return tr if prev_atr is None else ((n - 1) * prev_atr + tr) / n


@indicator("ADX")
def adx(bars, n=14):
    """ADX 14: ADX from the means of DI+ and DI- over the window.

    Bars with close <= 0 are passed over (no window, not the previous bar).
    Each taken bar joins a window of n; n' is its count. TR against the
    previous taken bar; DM+ = max(0, high - prev high), DM- = max(0, prev low
    - low) (both may be positive; 0 for the first bar, and 0 when a high, or a
    low, of the pair is missing); ATR = ((n' - 1) prev ATR + TR) / n';
    DI+ = (sum DM+ / n') / ATR 100, DI- likewise, none when ATR is 0;
    p, m = means of the set DI+ and DI- over the window; ADX = |p - m| /
    (p + m) 100 when p + m > 0.01, else none.
    """
    size = len(bars)
    f = {name: nones(size) for name in ("TR", "ATR", "DMplus", "DMminus", "DIplus", "DIminus", "ADX")}
    win = Window(n)
    prev = None
    prev_atr = None
    for k, b in enumerate(bars):
        if not above0(b.c):
            continue
        tr = true_range(b, prev)
        dmp = dmm = 0.0
        if prev is not None:
            if valid(b.h) and valid(prev.h):
                dmp = max(0.0, b.h - prev.h)
            if valid(b.l) and valid(prev.l):
                dmm = max(0.0, prev.l - b.l)
        f["TR"][k], f["DMplus"][k], f["DMminus"][k] = tr, dmp, dmm
        win.push(k)
        count = len(win)
        atr = wilder(prev_atr, tr, count)
        f["ATR"][k] = atr
        if atr != 0:
            sp = sm = 0.0
            for j in win.items:
                sp += f["DMplus"][j]
                sm += f["DMminus"][j]
            f["DIplus"][k] = (sp / count) / atr * 100
            f["DIminus"][k] = (sm / count) / atr * 100
        p = mean_of_set(f["DIplus"][j] for j in win.items)
        m = mean_of_set(f["DIminus"][j] for j in win.items)
        if p is not None and m is not None and p + m > 0.01:
            f["ADX"][k] = abs(p - m) / (p + m) * 100
        prev, prev_atr = b, atr
    return f


@indicator("ATR")
def atr(bars, n=14):
    """ATR 14: true range smoothed with a divisor that grows to n.

    Bars with close <= 0 are passed over. TR against the previous taken bar;
    ATR = ((n' - 1) prev ATR + TR) / n' with n' the window count, TR for the
    first bar. The ATR is the calc value of the signal line.
    """
    out = nones(len(bars))
    win = Window(n)
    prev = None
    for k, b in enumerate(bars):
        if not above0(b.c):
            continue
        win.push(k)
        out[k] = wilder(out[prev[0]] if prev else None, true_range(b, prev[1] if prev else None), len(win))
        prev = (k, b)
    return with_signal({"ATR": out}, out)


@indicator("VORTEX")
def vortex(bars, n=14):
    """VORTEX 14: VI+ = sum |high - prev low| / sum TR, VI- = sum |low -
    prev high| / sum TR, each sum over its own window of n.

    Bars with close <= 0 are passed over; the first taken bar only becomes
    the previous bar. VM+ needs the high and the previous low (else the bar
    joins no VM+ window), VM- the low and the previous high. TR = high - low
    (none when either is missing), widened by the distances of the high and
    the low from the previous close; a missing TR joins no window. VI is none
    while the TR sum is 0.
    """
    size = len(bars)
    trs, vip, vim = nones(size), nones(size), nones(size)
    wp, wm, wt = Window(n), Window(n), Window(n)
    prev = None
    for k, b in enumerate(bars):
        if not above0(b.c):
            continue
        if prev is None:
            prev = b
            continue
        if valid(b.h) and valid(prev.l):
            wp.push(abs(b.h - prev.l))
        if valid(b.l) and valid(prev.h):
            wm.push(abs(b.l - prev.h))
        tr = b.h - b.l if valid(b.h) and valid(b.l) else None
        if valid(prev.c):
            if valid(b.h):
                tr = abs(b.h - prev.c) if tr is None else max(tr, abs(b.h - prev.c))
            if valid(b.l):
                tr = abs(b.l - prev.c) if tr is None else max(tr, abs(b.l - prev.c))
        if tr is not None:
            trs[k] = tr
            wt.push(tr)
        st = window_sum(wt)
        if st != 0:
            vip[k] = window_sum(wp) / st
            vim[k] = window_sum(wm) / st
        prev = b
    return {"TR": trs, "VIplus": vip, "VIminus": vim}


def window_sum(win):
    total = 0.0
    for x in win.items:
        total += x
    return total


@selftest_case
def selftest_trend():
    # TR 2, 4, 6 gives ATR 2, 3, 4.
    b = bars_of([10.0, 10.0, 10.0], highs=[11.0, 12.0, 13.0], lows=[9.0, 8.0, 7.0])
    _check("ATR 2/4/6", atr(b)["ATR"], [2.0, 3.0, 4.0])
    a = adx(b)
    assert a["ADX"][0] is None and a["DIplus"][0] == 0.0 and a["DIminus"][0] == 0.0
    assert a["DMplus"][1] == 1.0 and a["DMminus"][1] == 1.0
    assert vortex(b)["VIplus"][0] is None


# ---------------------------------------------------------------- volume flow

def flow_multiplier(b):
    """((close - low) - (high - close)) / (high - low), 0 when the range is
    0.0001 or less."""
    rng = b.h - b.l
    if abs(rng) > 0.0001:
        return ((b.c - b.l) - (b.h - b.c)) / rng
    return 0.0


def volume_or_0(b):
    """A missing volume carries no money flow."""
    return b.v if valid(b.v) else 0.0


def has_hlc(b):
    return valid(b.c) and valid(b.h) and valid(b.l)


@indicator("Chaikin")
def chaikin(bars, nf=3, ns=10):
    """Chaikin 3/10: SMA10 - SMA3 of the accumulation/distribution line.

    Bars with a missing close, high or low are passed over (a close of 0 is
    taken); a missing volume counts as 0. ADL = previous ADL + volume M.
    Osc = mean of ADL over the last ns taken bars - mean over the last nf,
    from the second taken bar on.
    Every bar's ADL is set to 0 before the validity test, so a bar passed
    over shows ADL 0 (corrected: this was first read as no value).
    """
    size = len(bars)
    adl_out, osc = nones(size), nones(size)
    wf, ws = Window(nf), Window(ns)
    prev_adl = None
    for k, b in enumerate(bars):
        adl_out[k] = 0.0
        if not has_hlc(b):
            continue
        flow = volume_or_0(b) * flow_multiplier(b)
        adl = flow if prev_adl is None else prev_adl + flow
        adl_out[k] = adl
        wf.push(adl)
        ws.push(adl)
        if prev_adl is not None:
            osc[k] = window_sum(ws) / len(ws) - window_sum(wf) / len(wf)
        prev_adl = adl
    return {"ADL": adl_out, "Chaikin": osc}


@indicator("CMF")
def cmf(bars, n=20):
    """CMF 20: sum of money-flow volume over the sum of volume, window n.

    Bars with a missing close, high or low are passed over; a missing volume
    counts as 0. MFV = volume M.
    CMF = sum MFV / sum volume while the volume sum is above 0, else none.
    The CMF is the calc value of the signal line.
    """
    size = len(bars)
    mfv, out = nones(size), nones(size)
    win = Window(n)
    for k, b in enumerate(bars):
        if not has_hlc(b):
            continue
        mfv[k] = volume_or_0(b) * flow_multiplier(b)
        win.push(k)
        sm = sv = 0.0
        for j in win.items:
            sm += mfv[j]
            sv += volume_or_0(bars[j])
        if sv > 0:
            out[k] = sm / sv
    return with_signal({"MFV": mfv, "CMF": out}, out)


@indicator("MFI")
def mfi(bars, n=14):
    """MFI 14: 100 - 100 / (1 + positive flow / negative flow) over n bars.

    Bars whose high, low, close or volume is not above 0 are passed over.
    TP = (low + high + close) / 3; with a previous taken bar, TP volume is a
    positive flow when TP rose, a negative flow when it fell. P and Q are
    the flows of the window of n taken bars (running sums); ratio = P / Q
    when Q > 0.001, else 1,000,000. The MFI is the calc value of the signal
    line.
    """
    size = len(bars)
    out = nones(size)
    win = deque()
    pos = neg = 0.0
    prev_tp = None
    for k, b in enumerate(bars):
        if not (above0(b.h) and above0(b.l) and above0(b.c) and above0(b.v)):
            continue
        tp = (b.l + b.h + b.c) / 3
        pf = nf = 0.0
        if prev_tp is not None:
            r = tp * b.v
            if tp > prev_tp:
                pf = r
                pos += r
            elif tp < prev_tp:
                nf = r
                neg += r
        win.append((pf, nf))
        while len(win) > n:
            op, on = win.popleft()
            pos -= op
            neg -= on
        ratio = pos / neg if neg > 0.001 else 1000000.0
        out[k] = 100 - 100 / (ratio + 1)
        prev_tp = tp
    return with_signal({"MFI": out}, out)


@selftest_case
def selftest_volume_flow():
    b = bars_of([12.0, 8.0, 10.0], highs=[12.0, 12.0, 12.0], lows=[8.0, 8.0, 8.0])
    assert [flow_multiplier(x) for x in b] == [1.0, -1.0, 0.0]
    rising = bars_of([10.0, 11.0, 12.0], highs=[10.5, 11.5, 12.5], lows=[9.5, 10.5, 11.5],
                     volumes=[100.0, 100.0, 100.0])
    _check("MFI rising", mfi(rising)["MFI"], [100 - 100 / 1000001] * 3)
    falling = bars_of([12.0, 11.0, 10.0], highs=[12.5, 11.5, 10.5], lows=[11.5, 10.5, 9.5],
                      volumes=[100.0, 100.0, 100.0])
    assert mfi(falling)["MFI"][2] == 0.0
    assert chaikin(rising)["Chaikin"][0] is None
    assert cmf(bars_of([10.0, 11.0], volumes=[0.0, 0.0]))["CMF"] == [None, None]


# ---------------------------------------------------------------- range oscillators

def join(win, x, n):
    """Appends x to the deque. False when it then holds one entry (the item
    gets nothing more); otherwise trims it to n entries and answers True."""
    win.append(x)
    if len(win) == 1:
        return False
    while len(win) > n:
        win.popleft()
    return True


def high_low(bars, idx):
    """Largest set high and smallest set low of the bars at idx."""
    highs = [bars[j].h for j in idx if valid(bars[j].h)]
    lows = [bars[j].l for j in idx if valid(bars[j].l)]
    return (max(highs) if highs else None), (min(lows) if lows else None)


def sto(bars, form, nk=14, nd=3, nx=3):
    """Stochastic 14/3/3 in one form: 1 fast, 3 slow, 2 full (the default).

    Bars with close <= 0 are skipped everywhere. Raw %K: window of nk bars
    (the first bar of a run gets nothing); (close - lowest low) / (highest
    high - lowest low) 100, none when highest = lowest. The smoothing passes
    average only set values (nothing written when none is set):
    fast: %K = raw, %D = mean raw over nd; slow: %K = mean raw over 3 (fixed),
    %D = mean slow %K over nd of the bars whose raw is set; full: %K = mean
    raw over nx, %D = mean full %K over nx. Every window leaves its first
    bar without the value it makes. The forms not selected stay none.
    """
    size = len(bars)
    f = {name: nones(size) for name in ("RawK", "FastK", "FastD", "SlowK", "SlowD", "FullK", "FullD")}
    raw = f["RawK"]
    win = deque()
    for k, b in enumerate(bars):
        if not above0(b.c):
            continue
        if not join(win, k, nk):
            continue
        hh, ll = high_low(bars, win)
        if hh is not None and ll is not None and hh != ll:
            raw[k] = (b.c - ll) / (hh - ll) * 100
    names = {1: ("FastK", "FastD"), 3: ("SlowK", "SlowD"), 2: ("FullK", "FullD")}[form]
    kk, dd = f[names[0]], f[names[1]]
    first_n = {1: None, 3: 3, 2: nx}[form]
    second_n = {1: nd, 3: nd, 2: nx}[form]
    w1, w2 = deque(), deque()
    for k, b in enumerate(bars):
        if not above0(b.c):
            continue
        kk[k] = raw[k]
        if first_n is not None:
            if not join(w1, k, first_n):
                continue
            m = mean_of_set(raw[j] for j in w1)
            if m is not None:
                kk[k] = m
        if not join(w2, k, second_n):
            continue
        if form == 1:
            m = mean_of_set(raw[j] for j in w2)
        elif form == 3:
            m = mean_of_set(kk[j] for j in w2 if raw[j] is not None)
        else:
            m = mean_of_set(kk[j] for j in w2)
        if m is not None:
            dd[k] = m
    return f


@indicator("STO")
def sto_full(bars):
    """Stochastic in its default full form; see sto."""
    return sto(bars, 2)


@indicator("STO-Fast")
def sto_fast(bars):
    """Stochastic in the fast form; see sto."""
    return sto(bars, 1)


@indicator("STO-Slow")
def sto_slow(bars):
    """Stochastic in the slow form; see sto."""
    return sto(bars, 3)


@indicator("WmR")
def wmr(bars, n=14):
    """Williams %R 14: (highest high - close) / (highest high - lowest low)
    -100 over a window of n bars with close > 0; the first bar of the window
    gets nothing; none when highest = lowest. %R is the calc value of the
    signal line."""
    out = nones(len(bars))
    win = deque()
    for k, b in enumerate(bars):
        if not above0(b.c) or not join(win, k, n):
            continue
        hh, ll = high_low(bars, win)
        if hh is not None and ll is not None and hh != ll:
            out[k] = (hh - b.c) / (hh - ll) * -100
    return with_signal({"WmR": out}, out)


@indicator("CCI")
def cci(bars, n=20):
    """CCI 20: (TP - mean TP) / mean deviation / 0.015.

    Bars with close <= 0 are skipped. TP = (low + high + close) / 3 when all
    three are set, else none; the bar joins the window of n either way (the
    first bar of the window gets nothing). Mean TP over the window's set TPs;
    mean deviation = mean of |TP_j - mean TP| over them. None when the bar's
    own TP is none or the mean deviation is 0. The CCI is the calc value of
    the signal line.
    """
    size = len(bars)
    tps, out = nones(size), nones(size)
    win = deque()
    for k, b in enumerate(bars):
        if not above0(b.c):
            continue
        if has_hlc(b):
            tps[k] = (b.l + b.h + b.c) / 3
        if not join(win, k, n):
            continue
        avg = mean_of_set(tps[j] for j in win)
        if avg is None:
            continue
        md = mean_of_set(abs(tps[j] - avg) for j in win if tps[j] is not None)
        if tps[k] is not None and md != 0:
            out[k] = (tps[k] - avg) / md / 0.015
    return with_signal({"TP": tps, "CCI": out}, out)


@selftest_case
def selftest_range():
    closes = [float(10 + (k % 7)) for k in range(30)]
    b = bars_of(closes, highs=[c + 1 for c in closes], lows=[c - 1 for c in closes])
    f = sto(b, 2)
    assert f["RawK"][0] is None and f["RawK"][1] is not None
    assert f["FastK"][5] is None and f["SlowK"][5] is None
    # Slow %K always averages 3 raw values, whatever the %D period.
    sl = sto(b, 3, nd=5)
    assert _close(sl["SlowK"][10], (f["RawK"][8] + f["RawK"][9] + f["RawK"][10]) / 3)
    w = wmr(bars_of([10.0, 12.0, 8.0], highs=[10.0, 12.0, 9.0], lows=[9.0, 11.0, 8.0]))["WmR"]
    assert w[0] is None and w[1] == 0.0 and w[2] == -100.0
    flat = bars_of([5.0] * 5)
    assert wmr(flat)["WmR"] == [None] * 5 and cci(flat)["CCI"] == [None] * 5


# ---------------------------------------------------------------- volume and short positions

@indicator("Volume")
def volume(bars):
    """Volume: the bar's volume."""
    return {"Volume": [b.v for b in bars]}


@indicator("Shorts")
def shorts(bars):
    """Shorts: the short position and its change from the previous bar whose
    close is above 0 and whose shorts are set (0 for the first such bar and
    for the bars that take no part)."""
    delta = [0.0] * len(bars)
    prev = None
    for k, b in enumerate(bars):
        if not above0(b.c) or not valid(b.s):
            continue
        if prev is not None:
            delta[k] = b.s - prev
        prev = b.s
    return {"Shorts": [b.s for b in bars], "Delta": delta}


# ---------------------------------------------------------------- Aroon

@indicator("Aroon")
def aroon(bars, n=25):
    """Aroon 25: positions of the highest high and the lowest low in the
    window.

    Bars with close <= 0 are passed over. With more than one bar in the
    window (trimmed to n), scanning from the oldest (position 1) to the
    newest (n'): hp = position of the highest set high, lp of the lowest set
    low, a later bar winning only when strictly beyond (of equal extremes the
    oldest wins); AroonUp = hp / n' 100, AroonDown = lp / n' 100, AroonOsc =
    Up - Down. Crossings of Up and Down give BoS; BoSage counts the bars
    since the last crossing.
    """
    size = len(bars)
    up, down, osc = nones(size), nones(size), nones(size)
    win = deque()
    for k, b in enumerate(bars):
        if not above0(b.c) or not join(win, k, n):
            continue
        count = len(win)
        hp = lp = None
        hv = lv = None
        for pos, j in enumerate(win, start=1):
            h, l = bars[j].h, bars[j].l
            if valid(h) and (hv is None or h > hv):
                hv, hp = h, pos
            if valid(l) and (lv is None or l < lv):
                lv, lp = l, pos
        if hp is None or lp is None:
            continue
        up[k] = hp / count * 100
        down[k] = lp / count * 100
        osc[k] = up[k] - down[k]
    bos, age = crossover_codes(up, down)
    return {"AroonHi": up, "AroonLo": down, "AroonDiff": osc, "BoS": bos, "BoSage": age}


# ---------------------------------------------------------------- deviation oscillators

@indicator("STDEV")
def stdev(bars, n=20):
    """STDEV 20: root of the mean of the stored squared deviations.

    Bars with close <= 0 are passed over. Each taken bar's squared deviation
    is taken once, against the mean of the window (n) at the time it joined:
    SqDev = (close - Sc / n')^2; STDEV = sqrt(Sq / n'), with Sc and Sq running
    sums over the window. A mean square that rounding left below 0 counts
    as 0.
    """
    size = len(bars)
    out, sq = nones(size), nones(size)
    win = deque()
    sc = sqs = 0.0
    for k, b in enumerate(bars):
        if not above0(b.c):
            continue
        sc += b.c
        win.append(k)
        while len(win) > n:
            j = win.popleft()
            sc -= bars[j].c
            sqs -= sq[j]
        count = len(win)
        d = b.c - sc / count
        sq[k] = d * d
        sqs += sq[k]
        out[k] = math.sqrt(max(0.0, sqs / count))
    return {"STDEV": out}


@indicator("DPO")
def dpo(bars, n=20):
    """DPO 20: stored at an older bar.

    Bars with close <= 0 are passed over. Once the window holds n taken
    bars, its k-th oldest bar (k = (n + 1) / 2 in integers) gets its close
    minus the mean close of the window. The first k - 1 and the newest n - k
    bars of a unit get no value.
    """
    out = nones(len(bars))
    kk = (n + 1) // 2
    win = deque()
    sc = 0.0
    for k, b in enumerate(bars):
        if not above0(b.c):
            continue
        win.append(k)
        sc += b.c
        if len(win) < 2:
            continue
        while len(win) > n:
            sc -= bars[win.popleft()].c
        if len(win) < n:
            continue
        mid = win[kk - 1]
        out[mid] = bars[mid].c - sc / len(win)
    return {"DPO": out}


# ---------------------------------------------------------------- on-balance volume and force index

@indicator("OBV")
def obv(bars):
    """OBV: running volume signed by the change of the close.

    Bars with close <= 0 or a negative volume are passed over. The first
    taken bar has OBV 0 and no calc value; later ones add the volume when
    the close rose, subtract it when it fell, keep the OBV when unchanged.
    The calc value (the OBV from the second taken bar) feeds the signal line.
    """
    size = len(bars)
    out, calc = nones(size), nones(size)
    prev = None
    for k, b in enumerate(bars):
        if not above0(b.c) or not valid(b.v) or b.v < 0:
            continue
        if prev is None:
            out[k] = 0.0
        else:
            pc, po = prev
            out[k] = po - b.v if b.c < pc else po + b.v if b.c > pc else po
            calc[k] = out[k]
        prev = (b.c, out[k])
    return with_signal({"OBV": out}, calc)


@indicator("EFI")
def efi(bars, n=20):
    """EFI 20: force smoothed with 2 / (n + 2) from the previous raw force.

    Bars with close or volume <= 0 are passed over. Force = (close -
    previous close) volume; EFI = previous Force + a (Force - previous
    Force); the first taken bar has Force 0 and EFI 0.
    """
    size = len(bars)
    force, out = nones(size), nones(size)
    a = 2.0 / (n + 2)
    prev = None
    for k, b in enumerate(bars):
        if not above0(b.c) or not above0(b.v):
            continue
        if prev is None:
            force[k] = out[k] = 0.0
        else:
            pc, pf = prev
            force[k] = (b.c - pc) * b.v
            out[k] = pf + a * (force[k] - pf)
        prev = (b.c, force[k])
    return {"Force": force, "EFI": out}


@selftest_case
def selftest_volume_and_deviation():
    _check("OBV", obv(bars_of([10.0, 11.0, 11.0, 9.0], volumes=[100.0, 200.0, 300.0, 400.0]))["OBV"],
           [0.0, 200.0, 200.0, -200.0])
    e = efi(bars_of([10.0, 11.0, 13.0], volumes=[100.0, 100.0, 100.0]))
    _check("EFI force", e["Force"], [0.0, 100.0, 200.0])
    _check("EFI", e["EFI"], [0.0, 100 / 11, 100 + 100 / 11])
    _check("DPO", dpo(bars_of([1.0, 2.0, 3.0, 4.0, 5.0, 11.0]), 5)["DPO"], [None, None, 0.0, -1.0, None, None])
    _check("STDEV", stdev(bars_of([1.0, 3.0]), 2)["STDEV"], [0.0, math.sqrt(0.5)])
    assert all(x == 0.0 for x in stdev(bars_of([4.0] * 30))["STDEV"])
    a = aroon(bars_of([6.0, 6.0, 6.0], highs=[5.0, 7.0, 7.0], lows=[4.0, 3.0, 3.0]), 3)
    assert a["AroonHi"][0] is None and _close(a["AroonHi"][2], 200 / 3) and _close(a["AroonLo"][2], 200 / 3)
    sh = shorts([Bar("2020-01-01", 1, 1, 1, 1, 1, 50.0), Bar("2020-01-02", 1, 1, 1, 1, 1, 80.0)])
    assert sh["Delta"] == [0.0, 30.0]


# ---------------------------------------------------------------- regression slope and Fisher transform

def linear_slope(points):
    """Least-squares slope of (date, close) points, exact:
    (m Sxy - Sx Sy) / (m Sxx - Sx^2)."""
    m = len(points)
    sx = sum(x for x, _ in points)
    sy = sum(y for _, y in points)
    sxx = sum(x * x for x, _ in points)
    sxy = sum(x * y for x, y in points)
    den = m * sxx - sx * sx
    if den == 0:
        return None
    return (m * sxy - sx * sy) / den


def poly2_slope(points, at):
    """Derivative at date `at` of the least-squares parabola through the
    points, on dates centred on `at` (so it is the linear coefficient),
    solved exactly; None when the normal matrix is singular."""
    d = [x - at for x, _ in points]
    y = [v for _, v in points]
    s = [sum(di ** p for di in d) for p in range(5)]
    a = [[s[0], s[1], s[2], sum(y)],
         [s[1], s[2], s[3], sum(di * yi for di, yi in zip(d, y))],
         [s[2], s[3], s[4], sum(di * di * yi for di, yi in zip(d, y))]]
    for col in range(3):
        pivot = next((r for r in range(col, 3) if a[r][col] != 0), None)
        if pivot is None:
            return None
        a[col], a[pivot] = a[pivot], a[col]
        for r in range(3):
            if r != col and a[r][col] != 0:
                f = a[r][col] / a[col][col]
                a[r] = [x - f * z for x, z in zip(a[r], a[col])]
    return a[1][3] / a[1][1]


def slope(bars, form, n=20):
    """SLOPE 20: least-squares slope of the closes against the dates over
    a window of n bars with close > 0, linear (form 1, from 2 points) or
    second order (form 2, from 3 points; the derivative at the current
    date, dates centred on it; none when singular). Computed exactly.

    Zero crossings of the slope: with p the previous item of the unit and
    p's slope set, a crossing seen makes the age count on; when q's slope
    is set too, p <= 0 < q is a buy (BoS 1), p > 0 >= q a sell (-1), each
    resetting the age. BoSage is the age. The slope is the calc value of the
    signal line.
    """
    size = len(bars)
    out = nones(size)
    win = deque()
    need = 2 if form == 1 else 3
    for k, b in enumerate(bars):
        if not above0(b.c):
            continue
        win.append(k)
        while len(win) > n:
            win.popleft()
        if len(win) < need:
            continue
        pts = [(Fraction(bars[j].serial), Fraction(bars[j].c)) for j in win]
        value = linear_slope(pts) if form == 1 else poly2_slope(pts, Fraction(b.serial))
        out[k] = None if value is None else float(value)
    bos, age = [0] * size, [0] * size
    seen = False
    count = 0
    for q in range(1, size):
        p = q - 1
        if out[p] is None:
            continue
        if seen:
            count += 1
        if out[q] is not None:
            if out[p] <= 0 < out[q]:
                bos[q], count, seen = 1, 0, True
            elif out[p] > 0 >= out[q]:
                bos[q], count, seen = -1, 0, True
        age[q] = count
    return with_signal({"SLOPE": out, "BoS": bos, "BoSage": age}, out)


@indicator("SLOPE")
def slope_linear(bars):
    """SLOPE in its default linear form; see slope."""
    return slope(bars, 1)


@indicator("SLOPE-Poly2")
def slope_poly2(bars):
    """SLOPE in its second-order form; see slope."""
    return slope(bars, 2)


@indicator("EhlerFT")
def ehler_ft(bars, n=10):
    """Ehlers Fisher transform 10 of the bar midpoints, with the previous
    bar's Fisher value as trigger.

    Bars with a missing high or low are skipped and have no values. The
    window holds the newest n bars (the unit's first bar standing in for
    the bars before it). value1 = 0.66 ((mid - window low) / range - 0.5) +
    0.67 previous value1 when |range| > 1e-7, else 0; clamped to +-0.999
    beyond +-0.99; Fisher = 0.5 ln((1 + value1) / (1 - value1)) + 0.5
    previous Fisher. Crossings of Fisher and trigger give BoS (BoSage 0).
    """
    size = len(bars)
    fisher, trigger = nones(size), nones(size)
    win = deque()
    prev_v1 = prev_f = 0.0
    for k, b in enumerate(bars):
        if not valid(b.h) or not valid(b.l):
            continue
        mid = (b.l + b.h) * 0.5
        if not win:
            win.extend([(b.h, b.l)] * (n + 1))
        else:
            win.appendleft((b.h, b.l))
        while len(win) > n:
            win.pop()
        wh = max(h for h, _ in win)
        wl = min(l for _, l in win)
        rng = wh - wl
        v1 = 0.66 * ((mid - wl) / rng - 0.5) + 0.67 * prev_v1 if abs(rng) > 1e-7 else 0.0
        if v1 > 0.99:
            v1 = 0.999
        elif v1 < -0.99:
            v1 = -0.999
        f = 0.5 * math.log((1 + v1) / (1 - v1)) + 0.5 * prev_f
        fisher[k], trigger[k] = f, prev_f
        prev_v1, prev_f = v1, f
    bos, _ = crossover_codes(fisher, trigger, count_age=False)
    return {"EhlerFT": fisher, "EhlerFTsignal": trigger, "BoS": bos}


# ---------------------------------------------------------------- price change and average-relative panes

def changes_and_runs(bars):
    """Price change, percent change and run count of every item of a unit.

    p is the previous item with a close; the first such item only becomes
    p. change = close - p.close; percent = change / p.close 100 when p.close
    is not 0. Run count: walk back over all earlier items; a fall stops at
    the first earlier fall at least as deep (an item without a change counts
    as the deepest fall), a rise at the first earlier rise at least as high;
    count = items passed + 1, or 0 when the walk reaches the start.
    """
    size = len(bars)
    pd, pc, runs = nones(size), nones(size), [0] * size
    prev = None
    for k, b in enumerate(bars):
        if not valid(b.c):
            continue
        if prev is None:
            prev = b.c
            continue
        pd[k] = b.c - prev
        if prev != 0:
            pc[k] = pd[k] / prev * 100
        prev = b.c
        change = pd[k]
        for passed, j in enumerate(range(k - 1, -1, -1)):
            r = pd[j]
            if change < 0:
                stop = r is None or (r < 0 and change >= r)
            else:
                stop = r is not None and r >= 0 and r >= change
            if stop:
                runs[k] = passed + 1
                break
    return pd, pc, runs


@indicator("PBars")
def pbars(bars):
    """PBars: price change, percent change and run count; see
    changes_and_runs."""
    pd, pc, runs = changes_and_runs(bars)
    return {"PC": pc, "PD": pd, "PBage": runs}


@indicator("MSA")
def msa(bars, n=20):
    """MSA 20: open, high, low and close relative to a simple moving average
    of the closes, with the changes and run count of PBars.

    Bars with a missing close are passed over; the first bar with a close
    only starts the change chain (it does not enter the average's window).
    Every later one joins the window of n closes (running sum); average =
    sum / window count; each set price minus the average.
    """
    size = len(bars)
    f = {name: nones(size) for name in ("Average", "OpenRel", "HighRel", "LowRel", "CloseRel")}
    win = deque()
    total = 0.0
    first = True
    for k, b in enumerate(bars):
        if not valid(b.c):
            continue
        if first:
            first = False
            continue
        win.append(b.c)
        total += b.c
        while len(win) > n:
            total -= win.popleft()
        avg = total / len(win)
        f["Average"][k] = avg
        for name, x in (("OpenRel", b.o), ("HighRel", b.h), ("LowRel", b.l), ("CloseRel", b.c)):
            if valid(x):
                f[name][k] = x - avg
    pd, pc, runs = changes_and_runs(bars)
    f.update({"PC": pc, "PD": pd, "PBage": runs})
    return f


@selftest_case
def selftest_slope_fisher_changes():
    lin = slope(bars_of([10.0 + 0.5 * k for k in range(25)]), 1)["SLOPE"]
    assert lin[0] is None and all(_close(x, 0.5) for x in lin[1:])
    quad = slope(bars_of([10.0 + 0.5 * k for k in range(25)]), 2)["SLOPE"]
    assert quad[1] is None and all(_close(x, 0.5) for x in quad[2:])
    # 0 to positive is a buy, positive to 0 a sell.
    cl = [10.0, 10.0, 11.0, 12.0, 12.0, 12.0]
    sl = slope(bars_of(cl), 1, n=2)
    assert sl["SLOPE"][1:] == [0.0, 1.0, 1.0, 0.0, 0.0] and sl["BoS"] == [0, 0, 1, 0, -1, 0]
    assert sl["BoSage"] == [0, 0, 0, 1, 0, 1]
    flat = ehler_ft(bars_of([5.0] * 4))
    assert flat["EhlerFT"] == [0.0] * 4 and flat["EhlerFTsignal"] == [0.0] * 4
    pd, pc, runs = changes_and_runs(bars_of([10.0, 11.0, 10.5, 12.0]))
    _check("PBars change", pd, [None, 1.0, -0.5, 1.5])
    assert runs == [0, 0, 2, 0]
    assert changes_and_runs(bars_of([10.0, 12.0, 11.0, 11.5]))[2][3] == 2
    m = msa(bars_of([10.0, 11.0, 12.0, 13.0, 14.0]), 3)["Average"]
    _check("MSA average", m, [None, 11.0, 11.5, 12.0, 13.0])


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



# ---------------------------------------------------------------- writing

def fmt(x):
    if x is None:
        return ""
    if isinstance(x, int):
        return str(x)
    if not math.isfinite(x):
        raise ValueError("non-finite value %r" % x)
    return repr(float(x))


def write_per_unit(path, units, fields_of):
    """Writes one file of the layout unit,index,date,field,value: fields_of(bars,
    unit) gives the fields of one unit (field name -> one value per bar)."""
    name = os.path.basename(path)
    with open(path, "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["unit", "index", "date", "field", "value"])
        for unit in UNITS:
            bars = units[unit]
            fields = fields_of(bars, unit)
            for field, values in fields.items():
                assert len(values) == len(bars), (name, field)
            for k, b in enumerate(bars):
                for field, values in fields.items():
                    try:
                        text = fmt(values[k])
                    except ValueError as e:
                        raise ValueError("%s %s unit %d index %d: %s" % (name, field, unit, k, e))
                    w.writerow([unit, k, b.date, field, text])


def run(units_path, out_dir):
    units = read_units(units_path)
    os.makedirs(out_dir, exist_ok=True)
    for name, fn in INDICATORS.items():
        write_per_unit(os.path.join(out_dir, name + ".csv"), units,
                       lambda bars, unit, fn=fn: fn(bars))


def check(units_path, expected_dir):
    """Recomputes into a temporary folder and compares with the committed
    values byte for byte. Answers the number of differing or missing files."""
    import filecmp
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        run(units_path, tmp)
        bad = 0
        for name in sorted(INDICATORS):
            got = os.path.join(tmp, name + ".csv")
            want = os.path.join(expected_dir, name + ".csv")
            if not os.path.exists(want):
                print("missing: %s" % want, file=sys.stderr)
                bad += 1
            elif not filecmp.cmp(got, want, shallow=False):
                print("differs: %s" % want, file=sys.stderr)
                bad += 1
    return bad


def main(argv):
    if argv[1:2] == ["--selftest"]:
        selftest()
        return 0
    if argv[1:2] == ["--check"]:
        units_path = argv[2] if len(argv) > 2 else os.path.join(HERE, "fixture_units.csv")
        expected_dir = argv[3] if len(argv) > 3 else os.path.join(HERE, "expected")
        try:
            selftest()
            bad = check(units_path, expected_dir)
        except (OSError, ValueError, AssertionError) as e:
            print("indicators_reference: %s" % e, file=sys.stderr)
            return 1
        print("%d passed, %d failed" % (len(INDICATORS) - bad, bad))
        return 1 if bad else 0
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
