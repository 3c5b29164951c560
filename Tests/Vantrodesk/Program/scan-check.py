#!/usr/bin/env python3
"""The stocks the sample scan must select, worked out from the store's files alone.

usage: scan-check.py <store folder> <market path, root name first> [<scan report>]

Reads the store's root file and each data set's page file (the data-tree file
format: a 32-byte header, a name table, items depth first), walks the market's
data sets as a scan does (folders entered, children in order) and selects a data
set when the mean of its last 20 daily closes is above the mean of its last 50.
Prints "sets=<n>" and then one selected code per line, in walk order.

With a scan report (the program's "scan report" step: "columns=" and one "row="
line per listed stock, cells joined by '|'), checks instead that the report's
rows show for each selected stock, in order, what the sample scan script sets:
its last close in the "Price" column, "up <n> days" in the "CTA" column (n: the
days in a row, up to the last, on which the 20-day mean was above the 50-day
one) and both means in "Comments"; prints each difference and exits 1 on any.
"""
import os
import struct
import sys


def read_tree(path):
    data = open(path, 'rb').read()
    if data[:8] != b'VDTREE\x1a\n':
        raise SystemExit('%s: not a data-tree file' % path)
    length = struct.unpack_from('<Q', data, 16)[0]
    content = memoryview(data)[32:32 + length]
    pos = 0

    def take(fmt):
        nonlocal pos
        values = struct.unpack_from(fmt, content, pos)
        pos += struct.calcsize(fmt)
        return values

    (count,) = take('<I')
    names = []
    for _ in range(count):
        (units,) = take('<I')
        names.append(bytes(content[pos:pos + 2 * units]).decode('utf-16-le'))
        pos += 2 * units

    def item():
        nonlocal pos
        name, kind, flags, _, _ = take('<IBBBB')
        value = None
        if not flags & 1:
            if kind == 5:
                (value,) = take('<i')
            elif kind == 6:
                (value,) = take('<I')
            elif kind == 10:
                (value,) = take('<d')
            elif kind == 26:
                (units,) = take('<I')
                value = bytes(content[pos:pos + 2 * units]).decode('utf-16-le')
                pos += 2 * units
            elif kind in (32, 34):
                (size,) = take('<I')
                value = bytes(content[pos:pos + size])
                pos += size
            else:
                raise SystemExit('%s: unknown value type %d' % (path, kind))
        attributes, children = take('<II')
        node = {'name': names[name], 'type': kind, 'value': value}
        node['attrs'] = {a['name']: a for a in (item() for _ in range(attributes))}
        node['children'] = [item() for _ in range(children)]
        return node

    root = item()
    if pos != len(content):
        raise SystemExit('%s: content not consumed' % path)
    return root


def daily_closes(node):
    bars = []
    for year in node['children']:
        for month in year['children']:
            for day in month['children']:
                if day['type'] == 34 and day['value'] and len(day['value']) >= 44:
                    date, _, _, _, close, _ = struct.unpack_from('<iddddd', day['value'], 0)
                    bars.append((date, close))
    return [c for _, c in sorted(bars)]


def main():
    folder, market = sys.argv[1], sys.argv[2]
    root = read_tree(os.path.join(folder, 'Vdeskzqs.Vdeskroot'))
    parts = market.split('\\')
    node, directory = root, folder
    extensions = ['.Vdeskcountry', '.Vdeskmarket']
    for depth, name in enumerate(parts[1:]):
        node = next(c for c in node['children'] if c['name'] == name)
        directory = os.path.join(directory, name + extensions[min(depth, 1)])
    sets, selected = 0, []

    def walk(node, directory):
        nonlocal sets
        for child in node['children']:
            if any(k in child['attrs'] for k in ('$OHLCvs', '$OHLCv', 'OHLCv')):
                sets += 1
                page = read_tree(os.path.join(directory, child['name'] + '.VdeskOHLCvs'))
                closes = daily_closes(page)
                if len(closes) >= 50 and sum(closes[-20:]) / 20 > sum(closes[-50:]) / 50:
                    selected.append((child['name'], closes))
            elif '$Folder' in child['attrs']:
                walk(child, os.path.join(directory, child['name'] + '.Vdeskfolder'))

    walk(node, directory)
    if len(sys.argv) > 3:
        sys.exit(check_report(sys.argv[3], selected))
    print('sets=%d' % sets)
    for code, _ in selected:
        print(code)


def expected_row(code, closes):
    days = 0
    for n in range(50, len(closes) + 1):
        days = days + 1 if sum(closes[n - 20:n]) / 20 > sum(closes[n - 50:n]) / 50 else 0
    mean20, mean50 = sum(closes[-20:]) / 20, sum(closes[-50:]) / 50
    return {'StockCode': code, 'Price': '%.2f' % closes[-1], 'CTA': 'up %d days' % days,
            'Comments': 'mean close of 20 days %.2f, of 50 days %.2f' % (mean20, mean50)}


def check_report(path, selected):
    lines = open(path, encoding='utf-8').read().splitlines()
    columns = next((l[len('columns='):].split('|') for l in lines if l.startswith('columns=')), [])
    rows = [l[len('row='):].split('|') for l in lines if l.startswith('row=')]
    problems = []
    if len(rows) != len(selected):
        problems.append('%d rows listed, %d stocks selected' % (len(rows), len(selected)))
    for (code, closes), cells in zip(selected, rows):
        for column, value in expected_row(code, closes).items():
            shown = cells[columns.index(column)] if column in columns and columns.index(column) < len(cells) else None
            if shown != value:
                problems.append('%s: %s shows %r, expected %r' % (code, column, shown, value))
    for p in problems:
        print(p)
    if not problems:
        print('%d rows as the store says' % len(rows))
    return 1 if problems else 0


main()
