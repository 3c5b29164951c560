#!/usr/bin/env python3
"""Expected rows of the band and channel kernels, worked step by step from the rules
as the overlays state them (trailing windows of item lists, running sums), with exact
fractions where the rule is rational. Standard library only. Prints C++ initialisers
that Tests/Vantroplot/Calc/BandKernelsTest.cpp holds. None prints as kNone."""
from fractions import Fraction as F
import math

NONE = None


def fmt(v):
    if v is None:
        return "kNone"
    return repr(float(v))


def row(name, values):
    print(f"    // {name}\n    {{{', '.join(fmt(v) for v in values)}}},")


def bollinger(closes, n, k):
    window, s = [], F(0)
    up, mid, lo = [], [], []
    for c in closes:
        if c is None or not c > 0:
            up.append(None); mid.append(None); lo.append(None)
            continue
        c = F(c)
        s += c
        window.append(c)
        while len(window) > n:
            s -= window.pop(0)
        cnt = len(window)
        sma = s / cnt
        d = math.sqrt(sum((x - sma) ** 2 for x in window) / cnt)
        mid.append(sma)
        up.append(float(sma) + k * d)
        lo.append(float(sma) - k * d)
    return up, mid, lo


def true_range(h, l, pc):
    tr = h - l if h is not None and l is not None else 0
    if pc is not None:
        if h is not None:
            tr = max(tr, abs(h - pc))
        if l is not None:
            tr = max(tr, abs(l - pc))
    return tr


def keltner(h, l, c, n, m, k):
    i, s, prev, ema, atr = 0, F(0), None, None, None
    alpha = F(2, n + 1)
    outs = {"ema": [], "atr": [], "up": [], "lo": []}
    for hh, ll, cc in zip(h, l, c):
        if cc is None:
            for key in outs:
                outs[key].append(None)
            continue
        i += 1
        e = None
        if i < n:
            s += F(cc)
        elif i == n:
            s += F(cc)
            ema = s / n
            e = ema
        elif ema is not None:
            ema = alpha * F(cc) + (1 - alpha) * ema
            e = ema
        tr = F(true_range(hh, ll, prev))
        atr = tr if atr is None else ((m - 1) * atr + tr) / m
        outs["ema"].append(e)
        outs["atr"].append(atr)
        outs["up"].append(None if e is None else e + F(k) * atr)
        outs["lo"].append(None if e is None else e - F(k) * atr)
        prev = cc
    return outs


def donchian(h, l, n):
    window, up, lo = [], [], []
    for hh, ll in zip(h, l):
        if hh is None or ll is None:
            up.append(None); lo.append(None)
            continue
        window.append((hh, ll))
        while len(window) > n:
            window.pop(0)
        up.append(max(x[0] for x in window))
        lo.append(min(x[1] for x in window))
    return up, lo


def chandelier(h, l, c, n, mult, short):
    trs = []
    for i in range(len(c)):
        pc = c[i - 1] if i > 0 and c[i - 1] is not None else None
        trs.append(F(true_range(h[i], l[i], pc)))
    window, atr, stops = [], None, []
    p = n if n > 0 else 1
    for i in range(len(c)):
        atr = trs[i] if atr is None else ((p - 1) * atr + trs[i]) / p
        window.append(i)
        while len(window) > n:
            window.pop(0)
        vals = [l[j] if short else h[j] for j in window]
        vals = [v for v in vals if v is not None]
        if not vals:
            stops.append(None)
        elif short:
            stops.append(F(min(vals)) + atr * F(mult))
        else:
            stops.append(F(max(vals)) - atr * F(mult))
    return stops


def ichimoku(h, l, c, pt, pk, ps, pc):
    w = {1: [], 2: [], 3: [], 4: []}
    per = {1: pt, 2: pk, 3: pc, 4: ps}
    n = len(c)
    out = {k: [None] * n for k in ("t", "k", "c", "a", "b")}

    def mid(win):
        hs = [h[j] for j in win if h[j] is not None]
        ls = [l[j] for j in win if l[j] is not None]
        if hs and ls:
            return F(max(hs) + min(ls), 2)
        if hs:
            return max(hs)
        if ls:
            return min(ls)
        return None

    def push(k, i):
        w[k].append(i)
        while len(w[k]) > per[k]:
            w[k].pop(0)

    for i in range(n):
        if c[i] is None or not c[i] > 0:
            continue
        push(1, i); out["t"][i] = mid(w[1])
        push(2, i); out["k"][i] = mid(w[2])
        push(3, i)
        if len(w[3]) == pc:
            out["c"][w[3][0]] = c[i]
        if out["t"][i] is not None and out["k"][i] is not None:
            out["a"][i] = (out["t"][i] + out["k"][i]) / 2
        push(4, i); out["b"][i] = mid(w[4])
    return out


print("// Bollinger, n = 20, K = 2: closes 10 11 12 13 14")
up, mid, lo = bollinger([10, 11, 12, 13, 14], 20, 2.0)
row("upper", up); row("middle", mid); row("lower", lo)

BB_CLOSES = [20, 21, 0, 19.5, 22, 23.25, 21, 21, 21, 24]
print("// Bollinger, n = 3, K = 1.5:", BB_CLOSES)
up, mid, lo = bollinger(BB_CLOSES, 3, 1.5)
row("upper", up); row("middle", mid); row("lower", lo)

KH = [11, 12, 13, 12.5, 15, None, 14]
KL = [9, 10, 11, 10.5, 13.5, None, 12]
KC = [10, 11.5, 12, 11, 14.5, None, 13]
print("// Keltner, n = 3, m = 2, K = 3")
o = keltner(KH, KL, KC, 3, 2, 3)
for key in ("ema", "atr", "up", "lo"):
    row(key, o[key])

DH = [10, 12, None, 11, 9, 14, 13]
DL = [8, 9, 7, 10, 6, 12, 11]
print("// Donchian, n = 3")
up, lo = donchian(DH, DL, 3)
row("upper", up); row("lower", lo)

CH = [10, 12, 11, None, 15, 14]
CL = [8, 9, None, 10, 12, 11]
CC = [9, 11, 10, 12, None, 13]
print("// Chandelier, n = 3, mult 2")
row("short", chandelier(CH, CL, CC, 3, 2, True))
row("long", chandelier(CH, CL, CC, 3, 2, False))

IH = [10, 12, 11, 13, None, 15, 14, 16]
IL = [8, 9, None, 10, 11, 12, 11, 13]
IC = [9, 11, 10, 0, 12, 14, 13, 15]
print("// Ichimoku, periods 2, 3, 4, chikou 3")
o = ichimoku(IH, IL, IC, 2, 3, 4, 3)
for key in ("t", "k", "c", "a", "b"):
    row(key, o[key])
