# Checks a chart report (the program's description of a painted chart view) by the
# properties a user sees; prints "ok: ..." or "FAIL: ..." per check, exits 1 on a failure.
# usage: road-check.py <report> <check>...
#   panes=<n>          n panes in the stack
#   aligned            every pane's plot has the same left and right edge
#   labels             no two labels of one axis overlap; no value label repeated
#   heading            the chart heading's pieces drawn, no two of one line overlapping
#   lastbar            the last bar's slot lies inside the price pane's plot
#   atend              the time scroll bar stands at its end
#   unit=<n>           the period unit shown
#   status             the status bar shows no placeholder ("Empty")
#   tool=<kind>,<x1>,<y1>,<x2>,<y2>   a tool of the kind whose ends lie within 2 px of
#                      these global points (where the button went down and up)
import sys

report, checks = sys.argv[1], sys.argv[2:]
values = {}
lines = []
with open(report, encoding="utf-8") as f:
    for line in f.read().splitlines():
        key, _, value = line.partition("=")
        values.setdefault(key, value)
        lines.append((key, value))

def many(key):
    return [v for k, v in lines if k == key]

def ints(text, n):
    return [int(p) for p in text.split(",")[:n]]

panes = {}
for v in many("pane"):
    i, l, t, r, b = ints(v, 5)
    panes[i] = (l, t, r, b)
labels = []
for v in many("label"):
    parts = v.split(",", 6)
    i, side, l, t, r, b = (int(p) for p in parts[:6])
    labels.append((i, side, (l, t, r, b), parts[6]))
ox, oy = ints(values.get("origin", "0,0"), 2)
failed = False

def check(ok, what):
    global failed
    print(("ok: " if ok else "FAIL: ") + what)
    failed |= not ok

for c in checks:
    name, _, arg = c.partition("=")
    if name == "panes":
        check(len(panes) == int(arg), f"{len(panes)} panes in the stack, {arg} expected")
    elif name == "aligned":
        lefts = sorted({p[0] for p in panes.values()})
        rights = sorted({p[2] for p in panes.values()})
        check(len(panes) > 0 and len(lefts) == 1 and len(rights) == 1,
              f"every pane's plot from one left to one right edge (lefts {lefts}, rights {rights})")
    elif name == "labels":
        by_axis = {}
        for i, side, rect, text in labels:
            by_axis.setdefault((i, side), []).append((rect, text))
        check(any(side == 0 for _, side, _, _ in labels), f"period-axis labels drawn ({len(labels)} labels in all)")
        for (i, side), items in sorted(by_axis.items()):
            overlaps = []
            for a in range(len(items)):
                for b in range(a + 1, len(items)):
                    (l1, t1, r1, b1), s1 = items[a]
                    (l2, t2, r2, b2), s2 = items[b]
                    if l1 <= r2 and l2 <= r1 and t1 <= b2 and t2 <= b1:
                        overlaps.append(f"'{s1}'/'{s2}'")
            check(not overlaps, f"pane {i} side {side}: no two of {len(items)} labels overlap {' '.join(overlaps[:5])}")
            if side in (1, 3):
                texts = [t for _, t in items]
                repeated = sorted({t for t in texts if texts.count(t) > 1})
                check(not repeated, f"pane {i} side {side}: no value label repeated ({', '.join(texts)})")
    elif name == "heading":
        pieces = []
        for v in many("headpiece"):
            parts = v.split(",", 5)
            pieces.append((int(parts[0]), tuple(float(p) for p in parts[1:5]), parts[5]))
        overlaps = [f"'{s1}'/'{s2}'" for i, (n1, (l1, t1, r1, b1), s1) in enumerate(pieces)
                    for n2, (l2, t2, r2, b2), s2 in pieces[i + 1:]
                    if n1 == n2 and l1 < r2 and l2 < r1 and t1 < b2 and t2 < b1]
        check(bool(pieces) and not overlaps,
              f"no two of {len(pieces)} heading pieces overlap {' '.join(overlaps[:5])}")
    elif name == "lastbar":
        first, last = ints(values.get("lastbar", "-1,-1"), 2)
        l, t, r, b = panes.get(0, (0, 0, -1, -1))
        check(l <= first and last <= r, f"the last bar ({first}..{last}) inside the plot ({l}..{r})")
    elif name == "atend":
        value, maximum = ints(values.get("hscroll", "-1,-2"), 2)
        check(value == maximum, f"the scroll bar at its end ({value} of {maximum})")
    elif name == "unit":
        check(values.get("unit") == arg, f"period unit {values.get('unit')}, {arg} expected")
    elif name == "status":
        status = values.get("status", "")
        check(status != "Empty", f"status bar reads '{status}'")
    elif name == "tool":
        kind, x1, y1, x2, y2 = arg.split(",")
        down = (int(x1) - ox, int(y1) - oy)
        up = (int(x2) - ox, int(y2) - oy)
        found = []
        for v in many("tool"):
            parts = v.split(",", 5)
            if parts[5] != kind:
                continue
            a = (int(parts[1]), int(parts[2]))
            e = (int(parts[3]), int(parts[4]))
            found.append((a, e))
        near = lambda p, q: abs(p[0] - q[0]) <= 2 and abs(p[1] - q[1]) <= 2
        check(any(near(a, down) and near(e, up) for a, e in found),
              f"a {kind} from {down} to {up} within 2 px (drawn: {found})")
    else:
        check(False, f"unknown check {c}")
sys.exit(1 if failed else 0)
