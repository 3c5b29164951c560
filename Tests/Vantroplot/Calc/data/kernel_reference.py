#!/usr/bin/env python3
"""Reference values for the calculation-kernel tests, written from the rules in
words (not from the C++): the moving averages of the price chart and of the signal
line, and the trend, body and Heikin-Ashi codes of price bars. Run it and paste its
output into KernelsTest.cpp."""
from fractions import Fraction as F

NONE = None


def sma(values, n, skip):
    # Window of valid items; the first valid item gets nothing; the oldest leave
    # while the window holds more than n; average = sum / window size.
    out, window, total = [], [], F(0)
    for v in values:
        if skip(v):
            out.append(NONE)
            continue
        window.append(v)
        total += v
        if len(window) == 1:
            out.append(NONE)
            continue
        while len(window) > n:
            total -= window.pop(0)
        out.append(total / len(window))
    return out


def ema(values, n, skip):
    # i-th valid value (from 0): weight 2/(i+2) while i < n, else 2/(n+1);
    # signal = (1-w)*previous + w*value, previous starting at 0.
    out, prev, i = [], F(0), 0
    for v in values:
        if skip(v):
            out.append(NONE)
            continue
        w = F(2, i + 2) if i < n else F(2, n + 1)
        prev = (1 - w) * prev + w * v
        out.append(prev)
        i += 1
    return out


def trend(prev_close, o, c):
    if c >= prev_close:
        return 1 if c >= o else 5
    return 2 if c >= o else 6


def body(o, h, l, c):
    if h == max(o, c) and l == min(o, c):
        return 1 if o < c else 2 if o > c else 0
    return 0


def bars_codes(bars):
    rows, prev = [], None
    for b in bars:
        if b is None:
            rows.append((0, 0)); continue
        o, h, l, c = b
        t = trend(prev[3], o, c) if prev else 0
        rows.append((t, body(o, h, l, c)))
        prev = b
    return rows


def heikin_ashi(bars):
    rows, prev, prev_ha_close = [], None, None
    for b in bars:
        if b is None:
            prev = None
            rows.append(None); continue
        if prev is None:
            prev, prev_ha_close = b, None
            rows.append(None); continue
        o, h, l, c = b
        hc = F(o + h + l + c) / 4
        ho = F(prev[0] + prev[3]) / 2
        hh, hl = max(h, ho, hc), min(l, ho, hc)
        ht = trend(prev_ha_close, ho, hc) if prev_ha_close is not None else 0
        rows.append((ho, hh, hl, hc, ht, body(ho, hh, hl, hc)))
        prev, prev_ha_close = b, hc
    return rows


def show(xs):
    return "{" + ", ".join("kNone" if x is None else repr(float(x)) for x in xs) + "}"


prices = [10, 20, NONE, 30, 0, 40, 25, 35, -1, 50]
not_positive = lambda v: v is None or v <= 0
no_value = lambda v: v is None
signed = [-5, 10, NONE, -20, 15, 0, 30]
print("prices", show(prices))
print("sma3 prices", show(sma(prices, 3, not_positive)))
print("sma1 prices", show(sma(prices, 1, not_positive)))
print("ema3 prices", show(ema(prices, 3, not_positive)))
print("signed", show(signed))
print("sma2 signed", show(sma(signed, 2, no_value)))
print("ema2 signed", show(ema(signed, 2, no_value)))

bars = [(10, 12, 9, 12), (12, 14, 11, 13), (13, 13, 10, 10.5), None, (11, 12, 11, 12),
        (12, 12.5, 11.5, 11.5), (11.5, 13, 11, 12.75), (12, 12, 12, 12)]
print("codes", bars_codes(bars))
for r in heikin_ashi(bars):
    print("ha", None if r is None else tuple(float(x) if isinstance(x, F) else x for x in r))


def ema_seeded(values, n, skip):
    # The price chart's EMA overlay: k-th valid close (from 1); up to k = n the mean
    # of the closes so far (none for k = 1, as the SMA overlay); from k = n + 1 on
    # ema = ema + 2/(n+1) * (close - ema), seeded with the mean of the first n.
    out, total, k, value = [], F(0), 0, None
    for v in values:
        if skip(v):
            out.append(NONE)
            continue
        k += 1
        if k <= n:
            total += v
            value = total / k
            out.append(value if k > 1 else NONE)
        else:
            value = value + F(2, n + 1) * (v - value)
            out.append(value)
    return out


# Closes of each unit for the overlay tests (Y, Q, M, W, D); 0 and -1 carry no price.
unit_closes = {
    "Y": [50, 60, 55],
    "Q": [40, 44, 0, 48, 46],
    "M": [20, 22, 21, 25, 24, 23],
    "W": [10, 12, -1, 11, 13, 15, 14],
    "D": [5, 6, 7, 8, 0, 9, 10, 12, 11],
}
print("ema_seeded3 prices", show(ema_seeded(prices, 3, not_positive)))
for unit, closes in unit_closes.items():
    print("unit", unit, "closes", show(closes))
    print("unit", unit, "sma3", show(sma(closes, 3, not_positive)))
    print("unit", unit, "ema3", show(ema_seeded(closes, 3, not_positive)))
