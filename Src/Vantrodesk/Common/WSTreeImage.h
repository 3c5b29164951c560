#pragma once
// The 16-pixel images of the panes' trees and toolbars, drawn rather than
// loaded: a rounded box in one colour, with an optional white letter.
//
// User-interface thread only (pixmaps). "No value": an empty letter draws the box alone.
#include <QColor>
#include <QIcon>
#include <QString>

QIcon WS_TreeImage(const QColor& colour, const QString& letter);
