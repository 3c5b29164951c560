#!/usr/bin/env python3
"""Reference values for the kernels of the adaptive and multiple moving-average, TD and
pivot overlays, written from the rules in words (not from the C++): each step is done
literally with lists (windows as lists, sums afresh, histories as lists newest first).
Run it and paste its output into AdaptiveAveragesTest.cpp and DemarkCountsTest.cpp."""
import math

NONE = None


def kama(closes, n, fast_p, slow_p):
    fast, slow = 2 / (fast_p + 1), 2 / (slow_p + 1)
    window, out_k, out_er, prev = [], [], [], None
    for c in closes:
        if c is None:
            out_k.append(NONE)
            out_er.append(NONE)
            continue
        window.append(c)
        r = 0.0
        while len(window) > n:
            r = window.pop(0)
        v, before = 0.0, r
        for x in window:
            v += abs(x - before)
            before = x
        er = abs(c - r) / v if v != 0 else 0.0   # a flat window: no direction
        sc = (er * (fast - slow) + slow) ** 2
        k = c if prev is None else prev + sc * (c - prev)
        prev = k
        out_k.append(k)
        out_er.append(er)
    return out_k, out_er


FIELDS = ["price", "smooth", "det", "i1", "q1", "ji", "jq", "i2", "q2", "re", "im", "period", "sp", "phase",
          "dphase", "alpha", "mama", "fama"]


def mama(highs, lows, fast_limit, slow_limit):
    hist, out_m, out_f = [], [], []
    deg = 180 / math.pi
    for h, l in zip(highs, lows):
        if h is None or l is None:
            out_m.append(NONE)
            out_f.append(NONE)
            continue
        price = (h + l) / 2
        rec = {f: 0.0 for f in FIELDS}
        rec.update(price=price, smooth=price, det=price, mama=price, fama=price)
        if not hist:
            hist = [dict(rec) for _ in range(6)]
        hist = [rec] + hist[:6]
        X = lambda f, k: hist[k][f]
        rec["smooth"] = (4 * price + 3 * X("price", 1) + 2 * X("price", 2) + X("price", 3)) / 10
        hh = 0.075 * X("period", 1) + 0.54
        F = lambda f: (0.0962 * X(f, 0) + 0.5769 * X(f, 2) - 0.5769 * X(f, 4) - 0.0962 * X(f, 6)) * hh
        rec["det"] = F("smooth")
        rec["q1"] = F("det")
        rec["i1"] = X("det", 3)
        rec["ji"] = F("i1")
        rec["jq"] = F("q1")
        rec["i2"] = rec["i1"] - rec["jq"]
        rec["q2"] = rec["q1"] + rec["ji"]
        rec["i2"] = 0.2 * rec["i2"] + 0.8 * X("i2", 1)
        rec["q2"] = 0.2 * rec["q2"] + 0.8 * X("q2", 1)
        rec["re"] = rec["i2"] * X("i2", 1) + rec["q2"] * X("q2", 1)
        rec["im"] = rec["i2"] * X("q2", 1) - rec["q2"] * X("i2", 1)
        rec["re"] = 0.2 * rec["re"] + 0.8 * X("re", 1)
        rec["im"] = 0.2 * rec["im"] + 0.8 * X("im", 1)
        if rec["im"] != 0 and rec["re"] != 0:
            rec["period"] = 360 / (math.atan(rec["im"] / rec["re"]) * deg)
        p1 = X("period", 1)
        if rec["period"] > 1.5 * p1:
            rec["period"] = 1.5 * p1
        if rec["period"] < 0.67 * p1:
            rec["period"] = 0.67 * p1
        if rec["period"] < 6:
            rec["period"] = 6
        if rec["period"] > 50:
            rec["period"] = 50
        rec["period"] = 0.2 * rec["period"] + 0.8 * p1
        rec["sp"] = 0.33 * rec["period"] + 0.67 * X("sp", 1)
        if rec["i1"] != 0:
            rec["phase"] = math.atan(rec["q1"] / rec["i1"]) * deg
        rec["dphase"] = X("phase", 1) - rec["phase"]
        if rec["dphase"] < 1:
            rec["dphase"] = 1
        a = fast_limit / rec["dphase"]
        if a < slow_limit:
            a = slow_limit
        rec["mama"] = a * price + (1 - a) * X("mama", 1)
        rec["fama"] = 0.5 * a * rec["mama"] + (1 - 0.5 * a) * X("fama", 1)
        out_m.append(rec["mama"])
        out_f.append(rec["fama"])
    return out_m, out_f


def mama_signals(m, f):
    codes, ages, last, age, seen, prev = [], [], 0, 0, False, None
    for i in range(len(m)):
        code = 0
        if prev is None or m[prev] is None or f[prev] is None:
            codes.append(0)
            ages.append(0)
            prev = i
            continue
        if seen:
            age += 1
        mm = m[i] if m[i] is not None else -1e308
        ff = f[i] if f[i] is not None else -1e308
        if last != 1 and mm > ff:
            code = 1
        elif last != -1 and ff > mm:
            code = -1
        if code:
            last, age, seen = code, 0, True
        codes.append(code)
        ages.append(age)
        prev = i
    return codes, ages


def tdma(highs, lows, L, A, E):
    wa, wl, wh, bull, bear = [], [], [], 0, 0
    out_bu, out_be = [], []
    for h, l in zip(highs, lows):
        bu = be = NONE
        if h is None or l is None:
            out_bu.append(bu)
            out_be.append(be)
            continue
        wa.append((l, h))
        while len(wa) > A:
            wa.pop(0)
        wl.append(l)
        while len(wl) > L:
            wl.pop(0)
        if len(wl) == L and not any(x > l for x in wl):
            bull, bear, wh = E, 0, []
        if bull > 0:
            bull -= 1
            bu = sum(x for x, _ in wa) / A
        wh.append(h)
        while len(wh) > L:
            wh.pop(0)
        if len(wh) == L and not any(x < h for x in wh):
            bear, bull, wl = E, 0, []
        if bear > 0:
            bear -= 1
            be = sum(x for _, x in wa) / A
        out_bu.append(bu)
        out_be.append(be)
    return out_bu, out_be


def rainbow_periods(a, b, inc):
    lo, hi, out, p = min(a, b), max(a, b), [], min(a, b)
    while p <= hi:
        out.append(p)
        p += max(1, math.trunc(p * inc + 0.4))
    return out


def rainbow_colour(p, hi, cmin, cmax):
    t = p / hi
    if t <= 0:
        return cmin
    if t >= 1:
        return cmax
    out = 0
    for shift in (0, 8, 16):
        out |= math.trunc(((cmax >> shift) & 255) * t + ((cmin >> shift) & 255) * (1 - t)) << shift
    return out


ALPHA = "0123456789ABCDEFGHIJ"


def back(lst, k, cur):
    # the list is cut to k from the oldest end, the item appended, the oldest is the reference
    while len(lst) > k:
        lst.pop(0)
    lst.append(cur)
    return lst[0]


def td_setup(closes, B, N):
    n = len(closes)
    buy, sell = [""] * n, [""] * n
    lst, bs, i, ss, j, last = [], None, 0, None, 0, None
    for k, c in enumerate(closes):
        if c is None:
            continue
        last = k
        R = back(lst, B, c)
        if R > c:
            i += 1
            buy[k] = ALPHA[i]
            if bs is None:
                bs = k
            elif i >= N:
                buy[bs], buy[k] = "O", "C"
                bs = ss = None
                i = j = 0
        else:
            bs, i = None, 0
        if c > R:
            j += 1
            sell[k] = ALPHA[j]
            if ss is None:
                ss = k
            elif j >= N:
                sell[ss], sell[k] = "O", "C"
                bs = ss = None
                i = j = 0
        else:
            ss, j = None, 0
    if bs is not None:
        buy[bs], buy[last] = "B", "C"
    if ss is not None:
        sell[ss], sell[last] = "B", "C"
    return buy, sell


def td_countdown(closes, buy, sell, B, N):
    n = len(closes)
    ob, os_ = [""] * n, [""] * n
    b = dict(anchor=False, ref=None, armed=False, count=0, lst=[])
    s = dict(anchor=False, ref=None, armed=False, count=0, lst=[])
    for k, c in enumerate(closes):
        if c is None:
            continue
        step3 = True
        if buy[k] == "O":
            b.update(anchor=True, ref=c, count=0)
            s["armed"] = False
        elif buy[k] == "C":
            b["armed"] = True
        if sell[k] == "O":
            s.update(anchor=True, ref=c, count=0)
            b["armed"] = False
            if b["anchor"]:
                b["lst"].append(c)
            step3 = False
        elif sell[k] == "C":
            s["armed"] = True
        if step3:
            if b["armed"]:
                R = back(b["lst"], B, c)
                if R > c:
                    b["count"] += 1
                    ob[k] = ALPHA[b["count"]]
                    if b["count"] >= N:
                        b.update(count=0, anchor=False, armed=False)
                elif b["ref"] is None or c > b["ref"]:
                    b["armed"] = False
                else:
                    ob[k] = "+"
            elif b["anchor"]:
                b["lst"].append(c)
        if s["armed"]:
            R = back(s["lst"], B, c)
            if c > R:
                s["count"] += 1
                os_[k] = ALPHA[s["count"]]
                if s["count"] >= N:
                    s.update(count=0, anchor=False, armed=False)
            elif s["ref"] is None or c >= s["ref"]:
                os_[k] = "+"
        elif s["anchor"]:
            s["lst"].append(c)
    return ob, os_


def td_combo(closes, buy, sell, B, N):
    n = len(closes)
    ob, os_ = [""] * n, [""] * n
    b = dict(active=False, ref=None, count=0, lst=[])
    s = dict(active=False, ref=None, count=0, lst=[])
    for k, c in enumerate(closes):
        if c is None:
            continue
        if buy[k] == "O":
            b.update(ref=c, count=0, active=True)
        if sell[k] == "O":
            s.update(ref=c, count=0, active=True)
        if b["active"]:
            R = back(b["lst"], B, c)
            if R > c:
                b["count"] += 1
                ob[k] = ALPHA[b["count"]]
                if b["count"] >= N:
                    b.update(active=False, count=0)
            elif c > b["ref"]:
                b["active"] = False
            else:
                ob[k] = "+"
        if s["active"]:
            R = back(s["lst"], B, c)
            if c > R:
                s["count"] += 1
                os_[k] = ALPHA[s["count"]]
                if s["count"] >= N:
                    s.update(active=False, count=0)
            elif c >= s["ref"]:
                os_[k] = "+"
    return ob, os_


def fmt(v):
    return "kNone" if v is None else repr(float(v))


def row(name, values):
    print(f"// {name}\n{{" + ", ".join(fmt(v) for v in values) + "}")


def tags(name, values):
    print(f'// {name}\n"' + "".join(v if v else "." for v in values) + '"')


if __name__ == "__main__":
    closes = [10.0, 11.0, 10.5, None, 12.0, 12.0, 12.0, 12.0, 11.0, 13.0, 12.5, 14.0]
    k, e = kama(closes, 3, 2, 30)
    row("KAMA n 3", k)
    row("ER n 3", e)
    highs = [10.5, 11.5, 11.0, None, 12.5, 13.0, 12.0, 11.5, 12.0, 13.5, 14.0, 13.0, 12.5, 12.0, 13.0, 14.5]
    lows = [9.5, 10.0, 10.0, 11.0, 11.0, 12.0, 11.0, 10.5, 11.0, 12.0, 13.0, 12.0, 11.5, 11.0, 12.0, 13.0]
    m, f = mama(highs, lows, 0.5, 0.05)
    row("MAMA", m)
    row("FAMA", f)
    c, a = mama_signals(m, f)
    print("// codes", c)
    print("// ages", a)
    th = [10, 11, 12, 13, 12, 11, 10, 9, 10, 12, 14, 13, 12, 11]
    tl = [9, 10, 11, 12, 11, 10, 9, 8, 9, 11, 13, 12, 11, 10]
    bu, be = tdma([float(x) for x in th], [float(x) for x in tl], 3, 2, 2)
    row("TDMA bullish L3 A2 E2", bu)
    row("TDMA bearish", be)
    print("// rainbow default", rainbow_periods(3, 100, 0.05), len(rainbow_periods(3, 100, 0.05)))
    print("// colours", [hex(rainbow_colour(p, 100, 0x8B6F91, 0x6CFE01)) for p in (3, 50, 98, 100)])
    tc = [20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 16, 15]
    tc = [float(x) for x in tc]
    tc.insert(6, None)
    bs, ss = td_setup(tc, 4, 9)
    tags("setup buy", bs)
    tags("setup sell", ss)
    cb, cs = td_countdown(tc, bs, ss, 2, 13)
    tags("countdown buy", cb)
    tags("countdown sell", cs)
    mb, ms = td_combo(tc, bs, ss, 2, 13)
    tags("combo buy", mb)
    tags("combo sell", ms)
