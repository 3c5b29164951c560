#!/usr/bin/env python3
"""Expected rows of the oscillator kernels' tests, worked out from the rules in words
with exact fractions. Prints C++ initialiser lists; None prints as kNone.

RSI: closes not above 0 are passed over. The first valid close only becomes the
previous close. Every later valid close: gain = close - previous when it rose, loss =
previous - close when it fell; it joins a window of at most n changes; when the window
holds n changes, mean gain and mean loss over n; RS = 1e6 when the mean loss is below
0.001, else |mean gain / mean loss|; RSI = 100 - 100/(RS + 1). It becomes the previous.

Stochastic RSI stage: as RSI, except every valid close joins the window, the first
included (with no change, and it does not become the previous close, so the second one
joins with no change too).

Stochastic position: over the values present, window of the last n of them; with max
and min of the window, (x - min)/(max - min) when max - min > 0.001, else none.
"""
from fractions import Fraction as F


def rsi(closes, n, first_enters=False):
    out = []
    window = []
    prev = None
    first = True
    for c in closes:
        if c is None or c <= 0:
            out.append(None)
            continue
        c = F(c)
        if first and not first_enters:
            first = False
            prev = c
            out.append(None)
            continue
        gain = c - prev if prev is not None and c > prev else F(0)
        loss = prev - c if prev is not None and c < prev else F(0)
        window.append((gain, loss))
        if first:
            first = False
            out.append(None)
            continue
        while len(window) > n:
            window.pop(0)
        if len(window) == n:
            mg = sum(g for g, _ in window) / n
            ml = sum(l for _, l in window) / n
            rs = F(1000000) if ml < F(1, 1000) else abs(mg / ml)
            out.append(100 - 100 / (rs + 1))
        else:
            out.append(None)
        prev = c
    return out


def stochastic(values, n):
    out = []
    window = []
    for v in values:
        if v is None:
            out.append(None)
            continue
        window.append(v)
        while len(window) > n:
            window.pop(0)
        hi, lo = max(window), min(window)
        out.append((v - lo) / (hi - lo) if abs(hi - lo) > F(1, 1000) else None)
    return out


def show(name, values):
    text = ", ".join("kNone" if v is None else repr(float(v)) for v in values)
    print(f"// {name}\n{{{text}}},")


CLOSES = [10, 11, 10, 12, None, 12.5, 0, 11.5, 11.5, 13, 12.25, 14, 13.5]
show("RSI 2, worked example 10 11 10 12", rsi([10, 11, 10, 12], 2))
show("RSI 3 over CLOSES", rsi(CLOSES, 3))
show("RSI 2 rising", rsi([1, 2, 3, 4, 5], 2))
show("stage 3 over CLOSES", rsi(CLOSES, 3, True))
show("stochastic 3 of stage 3", stochastic(rsi(CLOSES, 3, True), 3))
show("RSI 1 over CLOSES", rsi(CLOSES, 1))
show("stage 1 over CLOSES", rsi(CLOSES, 1, True))
