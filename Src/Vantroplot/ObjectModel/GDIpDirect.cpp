#include "ObjectModel/GDIpDirect.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <algorithm>
#include <cmath>

namespace {

// x scaled by a/255 per byte, rounded as the raster engine's own source-over blend.
inline QRgb byteMul(QRgb x, uint a)
{
    uint t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

// Pixels set without anti-aliasing, at full opacity, blended source over.
bool blendsPlainly(const QPainter& g)
{
    return !(g.renderHints() & QPainter::Antialiasing) && g.opacity() == 1.0
           && g.compositionMode() == QPainter::CompositionMode_SourceOver;
}

// A whole-pixel translation at most.
bool wholePixelShift(const QTransform& t)
{
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
}

}   // namespace

bool GDIp_PlainRaster(const QPainter& g)
{
    const QPaintEngine* engine = g.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !g.device() || g.device()->devicePixelRatio() != 1.0)
        return false;
    return blendsPlainly(g) && wholePixelShift(g.deviceTransform());
}

bool GDIp_PlainPen(const QPen& pen)
{
    return pen.style() == Qt::SolidLine && pen.widthF() <= 1.0 && pen.brush().style() == Qt::SolidPattern
           && pen.color().alpha() == 255;
}

QImage* GDIp_DirectImage(QPainter& g, QPoint& shift, QRect& area)
{
    if (!GDIp_PlainRaster(g) || g.device()->devType() != QInternal::Image)
        return nullptr;
    QImage& image = *static_cast<QImage*>(g.device());
    if ((image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
        || !image.isDetached() || !g.paintEngine()->systemClip().isEmpty())
        return nullptr;
    shift = QPoint(int(g.deviceTransform().dx()), int(g.deviceTransform().dy()));
    area = image.rect();
    if (g.hasClipping()) {
        const QRegion clip = g.clipRegion();
        if (clip.rectCount() > 1)
            return nullptr;
        area &= clip.boundingRect().translated(shift);
    }
    return &image;
}

bool GDIp_FillRectsDirect(QPainter& g, QRgb pixel, const QRect* rects, int count)
{
    QPoint shift;
    QRect area;
    QImage* image = GDIp_DirectImage(g, shift, area);
    if (!image)
        return false;
    if (area.isEmpty())
        return true;
    uchar* bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    if (qAlpha(pixel) == 255) {   // nothing of the pixel before shows through
        for (int i = 0; i < count; ++i) {
            const QRect r = rects[i].translated(shift) & area;
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::fill_n(reinterpret_cast<QRgb*>(bits + y * stride) + r.left(), r.width(), pixel);
        }
        return true;
    }
    const uint keep = 255 - qAlpha(pixel);
    // A pane's background is mostly one colour: the blend of the pixel before is reused.
    QRgb before = 0, after = pixel;
    for (int i = 0; i < count; ++i) {
        const QRect r = rects[i].translated(shift) & area;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            QRgb* p = reinterpret_cast<QRgb*>(bits + y * stride) + r.left();
            for (QRgb* e = p + r.width(); p != e; ++p) {
                if (*p != before) {
                    before = *p;
                    after = pixel + byteMul(before, keep);
                }
                *p = after;
            }
        }
    }
    return true;
}

namespace {

// An aliased, one-pixel, solid, flat-capped line along x or y covers the same pixels as
// the rectangle from its smaller end up to, not including, its larger one (either way
// round), each once (a square or round cap adds the larger end), and filling that
// rectangle is much cheaper than stroking: grid lines run the whole height of a pane by
// the hundred. Straight into the painter's
// image where it allows; through its fill otherwise, for an opaque pen.
bool fillsLikeLine(const QPainter& g, const QPen& pen)
{
    if (pen.style() != Qt::SolidLine || pen.widthF() > 1.0 || pen.brush().style() != Qt::SolidPattern
        || pen.capStyle() != Qt::FlatCap)
        return false;
    if (!blendsPlainly(g))
        return false;
    // A scaled device widens the line about its centre but the rectangle from its edge.
    const QPaintDevice* device = g.device();
    if (!device || device->devicePixelRatio() != 1.0)
        return false;
    return wholePixelShift(g.combinedTransform());
}

}   // namespace

bool GDIp_DrawLine(QPainter& g, const QPen& pen, const QPoint& a, const QPoint& b)
{
    if ((a.x() == b.x()) != (a.y() == b.y()) && fillsLikeLine(g, pen)) {
        const QRect r = a.x() == b.x() ? QRect(QPoint(a.x(), std::min(a.y(), b.y())), QPoint(a.x(), std::max(a.y(), b.y()) - 1))
                                       : QRect(QPoint(std::min(a.x(), b.x()), a.y()), QPoint(std::max(a.x(), b.x()) - 1, a.y()));
        if (GDIp_FillRectsDirect(g, qPremultiply(pen.color().rgba()), &r, 1))
            return true;
        if (pen.color().alpha() == 255) {
            g.fillRect(r, pen.color());
            return false;
        }
    }
    g.drawLine(a, b);
    return false;
}
