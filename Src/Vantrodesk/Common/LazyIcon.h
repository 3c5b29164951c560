#pragma once
// An icon drawn at its first use: the same images as QIcon(draw()), but the
// drawing waits until a button, menu or tree first asks for a pixmap, so the
// many buttons of pages nobody has opened yet cost nothing at start.
//
// Ownership: the icon (and its copies) keep `draw` until the first use, then the
// drawn icon. User-interface thread only (pixmaps). "No value": a null pixmap from
// `draw` gives an icon that draws nothing (it is not a null QIcon).
#include <QIcon>
#include <QPixmap>

#include <functional>

QIcon Vantro_LazyIcon(std::function<QPixmap()> draw);
// The same icon as make() (every size, mode and state of it), made at first use.
QIcon Vantro_LazyIconOf(std::function<QIcon()> make);
