#pragma once
// Pixels a painting sets itself, straight into the scanlines of the image a painter
// writes, where the painter would set exactly those pixels: whole-pixel rectangles of
// one solid colour, blended as the raster engine blends a solid brush. It skips the
// engine's per-call work and the thread pool it hands tall fills to (grid lines and
// backgrounds run the whole height of a pane). Anywhere else (another device or image
// format, a scaled or fractional transform, anti-aliasing, opacity, another
// composition mode, a clip of more than one rectangle) the functions decline and the
// caller paints through the painter. Nothing is owned; user-interface thread only.
#include <QPoint>
#include <QRect>

class QImage;
class QPainter;
class QPen;

// Whether the painter is a raster painter that maps pixels one to one (an integer
// translation at most) and blends plainly (no anti-aliasing, full opacity, source
// over): one whose pixels a drawing may work out itself.
bool GDIp_PlainRaster(const QPainter& g);

// Whether a pen of at most one pixel strokes whole pixels of one opaque colour (solid
// line, solid brush, alpha 255).
bool GDIp_PlainPen(const QPen& pen);

// The image whose pixels a drawing may set itself in place of the painter: the one a
// plain raster painter writes, when it is a 32-bit premultiplied or opaque image, with
// no system clip and one clip rectangle at most. `shift` is the painter's whole-pixel
// translation, `area` the image's pixels the painter may write (the clip in device
// pixels). Null anywhere else: draw through the painter there.
QImage* GDIp_DirectImage(QPainter& g, QPoint& shift, QRect& area);

// Fills rectangles (in the painter's coordinates) with a premultiplied pixel set
// straight into the scanlines of GDIp_DirectImage, blended as the raster engine blends
// a solid brush, rectangle by rectangle. Returns false, having drawn nothing, where
// there is no such image.
bool GDIp_FillRectsDirect(QPainter& g, unsigned pixel, const QRect* rects, int count);

// Draws the line from a to b with `pen`, the painter's pen already: an aliased,
// one-pixel, solid, flat-capped line along x or y (opaque or translucent) as the
// rectangle of the pixels the painter's drawLine covers, from the smaller end up to,
// not including, the larger; any other line or painter through drawLine. True where
// the pixels were set straight into the image.
bool GDIp_DrawLine(QPainter& g, const QPen& pen, const QPoint& a, const QPoint& b);
