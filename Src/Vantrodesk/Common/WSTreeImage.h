#pragma once
// The 16-pixel images of the panes' trees and toolbars, drawn rather than
// loaded: a rounded box in one colour, with an optional white letter.
//
// User-interface thread only (pixmaps). "No value": an empty letter draws the box alone.
#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>

QIcon WS_TreeImage(const QColor& colour, const QString& letter);

// The store panes' tree images by index: 0 root, 1 folder, 2 open folder, 7 data set,
// 8 event, time, shade or trade set; 3 to 6 are not used.
QList<QIcon> WS_StoreTreeImages();
