#include "DSeries/HistogramBars.h"

#include "DSeries/ColumnRoad.h"
#include "ObjectModel/GDIpHelpers.h"

#include <QBrush>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <algorithm>

namespace HistogramBars_detail {

// A pen whose 1-pixel outline is whole pixels of one opaque colour.
bool plainPen(const QPen& pen)
{
    return pen.style() == Qt::SolidLine && (pen.widthF() == 0.0 || pen.widthF() == 1.0)
           && pen.brush().style() == Qt::SolidPattern && pen.color().alpha() == 255;
}

}   // namespace HistogramBars_detail

void DSeriesHistogramBars::Clear()
{
    m_bars.clear();
    m_solid = true;
}

bool DSeriesHistogramBars::VisibleSpans(std::vector<Span>& out) const
{
    out.clear();
    struct Piece
    {
        int x, top, bottom, paint;
    };
    std::vector<Piece> pieces;
    pieces.reserve(m_bars.size() * 2);
    for (const Bar& b : m_bars) {
        const int left = std::min(b.x1, b.x2), right = std::max(b.x1, b.x2);
        const int top = std::min(b.y1, b.y2), bottom = std::max(b.y1, b.y2);
        if (left == right && top == bottom)
            continue;   // an outline of neither width nor height paints nothing
        for (int x = left; x <= right; ++x)
            pieces.push_back({x, top, bottom, b.paint});
    }
    // Each column's pieces in painting order.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.x < b.x; });
    for (size_t begin = 0; begin < pieces.size();) {
        // The column's pieces last painted first: each adds the rows no later one took.
        // They all reach the zero line, so the rows taken stay one run top..bottom.
        const int x = pieces[begin].x;
        size_t end = begin;
        while (end < pieces.size() && pieces[end].x == x)
            ++end;
        int top = 0, bottom = -1;
        for (size_t i = end; i-- > begin;) {
            const Piece& p = pieces[i];
            if (bottom < top) {
                out.push_back({x, p.top, p.bottom, p.paint});
                top = p.top;
                bottom = p.bottom;
                continue;
            }
            if (p.bottom < top - 1 || p.top > bottom + 1) {
                out.clear();
                return false;
            }
            if (p.top < top)
                out.push_back({x, p.top, top - 1, p.paint});
            if (p.bottom > bottom)
                out.push_back({x, bottom + 1, p.bottom, p.paint});
            top = std::min(top, p.top);
            bottom = std::max(bottom, p.bottom);
        }
        begin = end;
    }
    return true;
}

bool DSeriesHistogramBars::drawSpans(QPainter& g, const SHistogramPaint* paints, int count) const
{
    if (!DSeries_PlainRaster(g))
        return false;
    for (const Bar& b : m_bars)
        if (b.paint < 0 || b.paint >= count || !HistogramBars_detail::plainPen(*paints[b.paint].pen))
            return false;
    std::vector<Span> spans;
    if (!VisibleSpans(spans))
        return false;
    // The device's pixels in the painter's coordinates: rows far outside (a zero line
    // off the pane) are cut to them.
    const QPoint shift(int(g.deviceTransform().dx()), int(g.deviceTransform().dy()));
    const QRect device = QRect(0, 0, g.device()->width(), g.device()->height()).translated(-shift);
    std::vector<std::vector<QRect>> rects(static_cast<size_t>(count));
    for (const Span& s : spans) {
        if (s.x < device.left() || s.x > device.right())
            continue;
        const int top = std::max(s.top, device.top()), bottom = std::min(s.bottom, device.bottom());
        if (top > bottom)
            continue;
        std::vector<QRect>& mine = rects[size_t(s.paint)];
        bool joined = false;
        for (auto r = mine.rbegin(); r != mine.rend() && r->right() >= s.x - 1; ++r) {
            if (r->right() == s.x - 1 && r->top() == top && r->bottom() == bottom) {
                r->setRight(s.x);
                joined = true;
                break;
            }
        }
        if (!joined)
            mine.push_back(QRect(QPoint(s.x, top), QPoint(s.x, bottom)));
    }
    // The spans never share a pixel and are opaque: the order of the paints is free.
    for (int i = 0; i < count; ++i)
        if (!rects[size_t(i)].empty())
            DSeries_FillSpans(g, QBrush(paints[i].pen->color()), rects[size_t(i)].data(), int(rects[size_t(i)].size()));
    return true;
}

void DSeriesHistogramBars::Draw(QPainter& g, const SHistogramPaint* paints, int count)
{
    if (g.isActive() && !m_bars.empty() && !(m_solid && drawSpans(g, paints, count))) {
        for (const Bar& b : m_bars)
            if (b.paint >= 0 && b.paint < count)
                GDIp_DrawRect(g, *paints[b.paint].pen, b.x1, b.y1, b.x2, b.y2, paints[b.paint].brush);
    }
    Clear();
}
