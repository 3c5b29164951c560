#pragma once
// Text drawn from a layout kept per text, font and device resolution: a chart repaints
// the same labels (tool captions, retracement levels, axis marks) at every paint, and
// shaping them again is most of what drawing them costs. The layout is made as the
// painter's rectangle form of drawText makes it (left and top aligned, no clip, no
// wrap), so the pixels are the same; a changed text or font is simply another key.
//
// Ownership: the kept layouts belong to a table that is never destroyed (font objects
// must not outlive the application's font database); it is emptied when it grows past
// a few thousand texts or when the application's fonts change. Threads: the painting
// thread only. "No value": an empty text draws nothing.
#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QString>

// Draws `text` with its top left at `topLeft` in `font` and `brush` (the painter's
// state is kept).
void GDIp_DrawTextLayout(QPainter& g, const QString& text, const QFont& font, const QPointF& topLeft,
                         const QBrush& brush);
// Draws one line of text as the point form of drawText does: its baseline starts at
// `baselineLeft`. A text with line breaks or tabs, which that form does not lay out as
// lines, goes to the painter as it is.
void GDIp_DrawTextLine(QPainter& g, const QString& text, const QFont& font, const QPointF& baselineLeft,
                       const QBrush& brush);
