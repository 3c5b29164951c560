#pragma once
// The contents of the store's property lists: a selector caption, a heading
// and rows of name, shown value and description. The pane hands them to the
// property window; building them needs no window, so they are tested here.
//
// Threads: user-interface thread. "No value": a list whose item is of another
// kind holds only its selector caption (empty heading, no rows).
#include "DovraField.h"

#include <QList>
#include <QString>

class ZQStore;

struct ZQStorePropRow {
    QString name;
    QString value;
    QString description;
};

struct ZQStorePropList {
    QString selector;
    QString heading;
    QString headingDescription;
    QList<ZQStorePropRow> rows;
};

enum class ZQStorePropKind { Root, Country, Market, Markup, Folder, DataSet, ShadeSet };

// The list of that kind for the node (the root list ignores `node`). The
// data-set list pages the data set in first to count its bars.
ZQStorePropList ZQStore_PropList(ZQStore& store, ZQStorePropKind kind, const DovraField& node);
// The root file's size as the root list shows it: "%i bytes" below 1000000,
// "%.3f Mbytes" below 1000000000, else "%.3f Gbytes".
QString ZQStore_FormatSize(quint64 bytes);
