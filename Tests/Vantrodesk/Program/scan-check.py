#!/usr/bin/env python3
"""The stocks the sample scan must select, worked out from the store's files alone.

usage: scan-check.py <store folder> <market path, root name first>

Reads the store's root file and each data set's page file (the data-tree file
format: a 32-byte header, a name table, items depth first), walks the market's
data sets as a scan does (folders entered, children in order) and selects a data
set when the mean of its last 20 daily closes is above the mean of its last 50.
Prints "sets=<n>" and then one selected code per line, in walk order.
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
                    selected.append(child['name'])
            elif '$Folder' in child['attrs']:
                walk(child, os.path.join(directory, child['name'] + '.Vdeskfolder'))

    walk(node, directory)
    print('sets=%d' % sets)
    for code in selected:
        print(code)


main()
