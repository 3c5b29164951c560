#include "DSeries/HistogramBars.h"

#include "DSeries/ColumnRoad.h"
#include "ObjectModel/GDIpHelpers.h"

#include <QBrush>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <algorithm>
#include <climits>

namespace HistogramBars_detail {

// A pen whose 1-pixel outline is whole pixels of one opaque colour.
bool plainPen(const QPen& pen)
{
    return GDIp_PlainPen(pen) && (pen.widthF() == 0.0 || pen.widthF() == 1.0);
}

// One column's rows of one bar: top..bottom in the outline or the fill of `paint`.
struct Piece
{
    int x, top, bottom, paint;
    bool fill;
    int blend;   // the bar's order for a translucent fill, else -1
};

// The rows of a column already taken by later bars: sorted, apart, merged when touching.
class TakenRows
{
public:
    void clear() { m_runs.clear(); }
    // Calls free(top, bottom) for each run of top..bottom not yet taken, then takes it
    // unless `see` (a translucent piece: the rows stay open to the pieces under it).
    template <class Free>
    void take(int top, int bottom, Free&& free, bool see = false)
    {
        int from = top;
        size_t i = 0;
        while (i < m_runs.size() && m_runs[i].second < top - 1)
            ++i;
        const size_t first = i;
        int low = top, high = bottom;
        for (; i < m_runs.size() && m_runs[i].first <= bottom + 1; ++i) {
            if (m_runs[i].first > from)
                free(from, std::min(bottom, m_runs[i].first - 1));
            from = std::max(from, m_runs[i].second + 1);
            low = std::min(low, m_runs[i].first);
            high = std::max(high, m_runs[i].second);
        }
        if (from <= bottom)
            free(from, bottom);
        if (see)
            return;
        m_runs.erase(m_runs.begin() + std::ptrdiff_t(first), m_runs.begin() + std::ptrdiff_t(i));
        m_runs.insert(m_runs.begin() + std::ptrdiff_t(first), {low, high});
    }

private:
    std::vector<std::pair<int, int>> m_runs;
};

}   // namespace HistogramBars_detail

using namespace HistogramBars_detail;

void DSeriesHistogramBars::Add(int x1, int y1, int x2, int y2, int paint)
{
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    m_dense = m_dense || (!m_bars.empty() && left <= m_lastRight);
    m_lastRight = right;
    m_bars.push_back({x1, y1, x2, y2, paint});
}

void DSeriesHistogramBars::Clear()
{
    m_bars.clear();
    m_dense = false;
    m_lastRight = 0;
}

bool DSeriesHistogramBars::VisibleSpans(const SHistogramPaint* paints, int count, std::vector<Span>& out) const
{
    out.clear();
    std::vector<Piece> pieces;
    pieces.reserve(m_bars.size() * 3);
    int order = 0;
    for (const Bar& b : m_bars) {
        ++order;
        if (b.paint < 0 || b.paint >= count || !plainPen(*paints[b.paint].pen))
            return false;
        const int left = std::min(b.x1, b.x2), right = std::max(b.x1, b.x2);
        const int top = std::min(b.y1, b.y2), bottom = std::max(b.y1, b.y2);
        if (left == right && top == bottom)
            continue;   // an outline of neither width nor height paints nothing
        // GDIp_DrawRect's fill, where its inside shows past the outline.
        const QBrush* brush = paints[b.paint].brush;
        const qreal twice = 2 * paints[b.paint].pen->widthF();
        const bool fills = brush && right - left > twice && bottom - top > twice && right - left >= 2 && bottom - top >= 2;
        if (fills && brush->style() != Qt::SolidPattern)
            return false;
        const int blend = fills && brush->color().alpha() != 255 ? order : -1;
        const bool inked = fills && brush->color().alpha() != 0;
        for (int x = left; x <= right; ++x) {
            if (x == left || x == right || bottom - top <= 1) {
                pieces.push_back({x, top, bottom, b.paint, false, -1});
                continue;
            }
            pieces.push_back({x, top, top, b.paint, false, -1});
            pieces.push_back({x, bottom, bottom, b.paint, false, -1});
            if (inked)
                pieces.push_back({x, top + 1, bottom - 1, b.paint, true, blend});
        }
    }
    // Each column's pieces in painting order: counted into place where the columns are
    // few for the pieces (bars in view), else sorted.
    int low = INT_MAX, high = INT_MIN;
    for (const Piece& p : pieces) {
        low = std::min(low, p.x);
        high = std::max(high, p.x);
    }
    if (!pieces.empty() && double(high) - low < 4.0 * double(pieces.size()) + 4096.0) {
        std::vector<size_t> start(size_t(high - low) + 2, 0);
        for (const Piece& p : pieces)
            ++start[size_t(p.x - low) + 1];
        for (size_t i = 1; i < start.size(); ++i)
            start[i] += start[i - 1];
        std::vector<Piece> sorted(pieces.size());
        for (const Piece& p : pieces)
            sorted[start[size_t(p.x - low)]++] = p;
        pieces.swap(sorted);
    } else {
        std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.x < b.x; });
    }
    TakenRows taken;
    for (size_t begin = 0; begin < pieces.size();) {
        // The column's pieces last painted first: each shows in the rows no later one took.
        const int x = pieces[begin].x;
        size_t end = begin;
        while (end < pieces.size() && pieces[end].x == x)
            ++end;
        taken.clear();
        for (size_t i = end; i-- > begin;) {
            const Piece& p = pieces[i];
            taken.take(
                p.top, p.bottom, [&](int top, int bottom) { out.push_back({x, top, bottom, p.paint, p.fill, p.blend}); },
                p.blend >= 0);
        }
        begin = end;
    }
    return true;
}

bool DSeriesHistogramBars::drawSpans(QPainter& g, const SHistogramPaint* paints, int count) const
{
    if (!GDIp_PlainRaster(g))
        return false;
    std::vector<Span> spans;
    if (!VisibleSpans(paints, count, spans))
        return false;
    // The device's pixels in the painter's coordinates: rows far outside (a zero line
    // off the pane) are cut to them.
    const QPoint shift(int(g.deviceTransform().dx()), int(g.deviceTransform().dy()));
    const QRect device = QRect(0, 0, g.device()->width(), g.device()->height()).translated(-shift);
    // Rectangles of each paint's outline (2 i) and fill (2 i + 1), and of each
    // translucent fill in painting order.
    std::vector<std::vector<QRect>> rects(2 * static_cast<size_t>(count));
    std::vector<std::pair<int, std::vector<QRect>>> blends;   // (order, rectangles), by order
    auto put = [](std::vector<QRect>& mine, int x, int top, int bottom) {
        for (auto r = mine.rbegin(); r != mine.rend() && r->right() >= x - 1; ++r) {
            if (r->right() == x - 1 && r->top() == top && r->bottom() == bottom) {
                r->setRight(x);
                return;
            }
        }
        mine.push_back(QRect(QPoint(x, top), QPoint(x, bottom)));
    };
    for (const Span& s : spans) {
        if (s.x < device.left() || s.x > device.right())
            continue;
        const int top = std::max(s.top, device.top()), bottom = std::min(s.bottom, device.bottom());
        if (top > bottom)
            continue;
        if (s.blend < 0) {
            put(rects[2 * size_t(s.paint) + (s.fill ? 1 : 0)], s.x, top, bottom);
            continue;
        }
        auto at = std::lower_bound(blends.begin(), blends.end(), s.blend,
                                   [](const auto& b, int order) { return b.first < order; });
        if (at == blends.end() || at->first != s.blend)
            at = blends.insert(at, {s.blend, {}});
        put(at->second, s.x, top, bottom);
    }
    // The opaque spans never share a pixel: the order of the paints is free.
    for (size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].empty())
            continue;
        const SHistogramPaint& paint = paints[i / 2];
        DSeries_FillSpans(g, i % 2 ? *paint.brush : QBrush(paint.pen->color()), rects[i].data(), int(rects[i].size()));
    }
    for (const auto& [order, mine] : blends)
        DSeries_FillSpans(g, *paints[m_bars[size_t(order) - 1].paint].brush, mine.data(), int(mine.size()));
    return true;
}

void DSeriesHistogramBars::Draw(QPainter& g, const SHistogramPaint* paints, int count)
{
    if (g.isActive() && !m_bars.empty() && !(m_dense && drawSpans(g, paints, count))) {
        for (const Bar& b : m_bars)
            if (b.paint >= 0 && b.paint < count)
                GDIp_DrawRect(g, *paints[b.paint].pen, b.x1, b.y1, b.x2, b.y2, paints[b.paint].brush);
    }
    Clear();
}
