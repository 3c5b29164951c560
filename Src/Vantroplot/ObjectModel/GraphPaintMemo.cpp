#include "ObjectModel/GraphPaintMemo.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cstring>

namespace {

template <class T>
void put(QByteArray& out, const T& v)
{
    out.append(reinterpret_cast<const char*>(&v), qsizetype(sizeof v));
}

void putTransform(QByteArray& out, const QTransform& t)
{
    const double m[9] = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()};
    put(out, m);
}

void putBrush(QByteArray& out, const QBrush& b)
{
    put(out, int(b.style()));
    put(out, b.color().rgba64());
}

// A brush the key can describe: solid colours and patterns (no texture, gradient or
// transform of its own).
bool plainBrush(const QBrush& b)
{
    const Qt::BrushStyle s = b.style();
    return s != Qt::TexturePattern && s != Qt::LinearGradientPattern && s != Qt::RadialGradientPattern
           && s != Qt::ConicalGradientPattern && b.transform().isIdentity();
}

// The painter's state that drawing may read; false when it holds what the key cannot
// describe.
bool appendPainterState(QPainter& g, QByteArray& out)
{
    const QPen pen = g.pen();
    if (!plainBrush(g.brush()) || !plainBrush(g.background()) || !plainBrush(pen.brush()))
        return false;
    // Text is measured on the device.
    const QPaintDevice* device = g.device();
    const int dpi[4] = {device->logicalDpiX(), device->logicalDpiY(), device->physicalDpiX(), device->physicalDpiY()};
    put(out, dpi);
    put(out, device->devicePixelRatioF());
    putTransform(out, g.deviceTransform());
    putTransform(out, g.combinedTransform());
    put(out, int(g.renderHints()));
    put(out, int(g.compositionMode()));
    put(out, g.opacity());
    put(out, int(g.layoutDirection()));
    put(out, int(g.backgroundMode()));
    putBrush(out, g.background());
    putBrush(out, g.brush());
    put(out, g.brushOrigin());
    put(out, int(pen.style()));
    put(out, pen.widthF());
    put(out, int(pen.capStyle()));
    put(out, int(pen.joinStyle()));
    put(out, pen.miterLimit());
    put(out, pen.isCosmetic());
    putBrush(out, pen.brush());
    if (pen.style() == Qt::CustomDashLine) {
        for (qreal d : pen.dashPattern())
            put(out, d);
        put(out, pen.dashOffset());
    }
    const QString font = g.font().key();
    out.append(reinterpret_cast<const char*>(font.utf16()), font.size() * 2);
    put(out, g.hasClipping());
    if (g.hasClipping()) {
        const QRegion clip = g.clipRegion();
        for (const QRect& r : clip)
            put(out, r);
    }
    return true;
}

// Copies `area` of `image` into `into`, reusing its block when it has the size.
void keepRows(const QImage& image, const QRect& area, QImage& into)
{
    if (into.size() != area.size() || into.format() != image.format() || !into.isDetached())
        into = QImage(area.size(), image.format());
    const size_t bytes = size_t(area.width()) * 4;
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(into.scanLine(y), image.constScanLine(area.top() + y) + size_t(area.left()) * 4, bytes);
}

// The smallest rectangle (in image coordinates) holding every pixel of `area` that
// differs from `kept`; empty when none does.
QRect changedRect(const QImage& image, const QRect& area, const QImage& kept)
{
    const size_t bytes = size_t(area.width()) * 4;
    int top = -1, bottom = -1, left = area.width(), right = -1;
    for (int y = 0; y < area.height(); ++y) {
        const auto* now = reinterpret_cast<const quint32*>(image.constScanLine(area.top() + y)) + area.left();
        const auto* was = reinterpret_cast<const quint32*>(kept.constScanLine(y));
        if (std::memcmp(now, was, bytes) == 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        int l = 0;
        while (now[l] == was[l])
            ++l;
        int r = area.width() - 1;
        while (now[r] == was[r])
            --r;
        left = std::min(left, l);
        right = std::max(right, r);
    }
    if (top < 0)
        return QRect();
    return QRect(area.left() + left, area.top() + top, right - left + 1, bottom - top + 1);
}

} // namespace

bool GraphPaintMemo::Paint(QPainter& g, QByteArrayView key, const std::function<void(QPainter&)>& draw)
{
    auto* image = dynamic_cast<QImage*>(g.device());
    // Kept between paints: its block is reused.
    m_stateNow.resize(0);
    // Only a raster image the painter writes straight into: a shared one would be
    // copied by the write below and the painter would go on drawing into the other.
    if (!image || image->depth() != 32 || !image->isDetached() || !g.paintEngine()
        || g.paintEngine()->type() != QPaintEngine::Raster || !appendPainterState(g, m_stateNow)) {
        Clear();
        ++m_draws;
        draw(g);
        return false;
    }
    QRect area = image->rect();
    if (g.hasClipping())
        area &= g.deviceTransform().mapRect(g.clipBoundingRect()).toAlignedRect().adjusted(-1, -1, 1, 1);
    if (area.isEmpty()) {
        ++m_draws;
        draw(g);
        return false;
    }
    const bool sameKey = area == m_area && m_state == m_stateNow && m_key.size() == key.size()
                         && (key.isEmpty() || std::memcmp(m_key.constData(), key.data(), size_t(key.size())) == 0);
    if (sameKey && m_kept && writeBack(*image, area)) {
        ++m_reuses;
        return true;
    }
    // Pixels are kept from the second paint of the same key on: a paint whose key
    // changes every time (a scroll, a drag) pays for no copies.
    m_kept = false;
    m_area = area;
    if (!sameKey) {
        // Into the blocks kept: a key changed at every paint allocates nothing.
        m_key.resize(key.size());
        if (!key.isEmpty())
            std::memcpy(m_key.data(), key.data(), size_t(key.size()));
        std::swap(m_state, m_stateNow);
    }
    ++m_draws;
    if (!sameKey) {
        draw(g);
        return false;
    }
    keepRows(*image, area, m_before);
    draw(g);
    m_changed = changedRect(*image, area, m_before);
    if (m_changed.isEmpty())
        m_after = QImage();
    else
        keepRows(*image, m_changed, m_after);
    m_kept = true;
    return false;
}

bool GraphPaintMemo::writeBack(QImage& image, const QRect& area)
{
    // Row by row, each compared and then written while it is at hand; a row that
    // differs puts back the rows already written.
    const QRect& at = m_changed;
    const size_t areaBytes = size_t(area.width()) * 4;
    const size_t bytes = size_t(at.width()) * 4;
    const size_t left = size_t(at.left()) * 4;
    const size_t beforeLeft = size_t(at.left() - area.left()) * 4;
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        uchar* row = bits + y * stride;
        if (std::memcmp(row + size_t(area.left()) * 4, m_before.constScanLine(y - area.top()), areaBytes) != 0) {
            for (int w = at.top(); w < y && w <= at.bottom(); ++w)
                std::memcpy(bits + w * stride + left, m_before.constScanLine(w - area.top()) + beforeLeft, bytes);
            return false;
        }
        if (y >= at.top() && y <= at.bottom())
            std::memcpy(row + left, m_after.constScanLine(y - at.top()), bytes);
    }
    return true;
}

void GraphPaintMemo::Clear()
{
    m_key.clear();
    m_state.clear();
    m_area = QRect();
    m_changed = QRect();
    m_kept = false;
    m_before = QImage();
    m_after = QImage();
}

void GraphPaintMemo::Release()
{
    const int draws = m_draws, reuses = m_reuses;
    *this = GraphPaintMemo();
    m_draws = draws;
    m_reuses = reuses;
}

qsizetype GraphPaintMemo::HeldBytes() const
{
    return m_before.sizeInBytes() + m_after.sizeInBytes() + m_key.capacity() + m_state.capacity()
           + m_stateNow.capacity();
}
