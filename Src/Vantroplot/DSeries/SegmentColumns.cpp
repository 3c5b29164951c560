#include "DSeries/SegmentColumns.h"

#include "DSeries/ColumnRoad.h"

#include <QBrush>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cstdint>
#include <utility>

namespace SegmentColumns_detail {

// One segment's rows in one column, and which pen.
struct SegmentPiece
{
    int x, top, bottom, pen;
};

// Of a >= 0 and b > 0.
int64_t floorDivision(int64_t a, int64_t b)
{
    return a / b;
}

int64_t ceilDivision(int64_t a, int64_t b)
{
    return (a + b - 1) / b;
}

// Each segment's pieces in the columns of [left, right] it crosses, in painting order.
template <class Segments>
void cut(const Segments& segments, int left, int right, int top, int bottom, std::vector<SegmentPiece>& pieces)
{
    auto clampRow = [&](int64_t y) { return int(std::clamp<int64_t>(y, top - 1, bottom + 1)); };
    for (const auto& s : segments) {
        QPoint a = s.a, b = s.b;
        if (b.x() < a.x())
            std::swap(a, b);
        const int64_t x0 = a.x(), y0 = a.y(), dx = int64_t(b.x()) - x0, dy = int64_t(b.y()) - y0;
        const int64_t ady = dy < 0 ? -dy : dy, sign = dy < 0 ? -1 : 1;
        const int64_t from = std::max<int64_t>(x0, left), to = std::min<int64_t>(b.x(), right);
        for (int64_t c = from; c <= to; ++c) {
            const int64_t k = c - x0;
            int64_t entry, exit;
            if (c == b.x()) {
                // The last column: the end's row (every row within one column).
                entry = dx == 0 ? y0 : b.y();
                exit = b.y();
            } else if (ady >= dx) {
                // Steep: the rows whose point of the line lies in [c, c + 1).
                entry = y0 + sign * ceilDivision(k * ady, dx);
                exit = y0 + sign * (ceilDivision((k + 1) * ady, dx) - 1);
            } else {
                // Shallow: the row of the line at c.
                entry = exit = y0 + sign * floorDivision(2 * k * ady + dx, 2 * dx);
            }
            pieces.push_back({int(c), clampRow(std::min(entry, exit)), clampRow(std::max(entry, exit)), s.pen});
        }
    }
}

}   // namespace SegmentColumns_detail

void DSeriesSegmentColumns::Add(QPoint a, QPoint b, int pen)
{
    m_segments.push_back({a, b, pen});
}

bool DSeriesSegmentColumns::Takes(const QPainter& g, const QPen* pens, int count)
{
    return GDIp_PlainRaster(g) && std::all_of(pens, pens + count, GDIp_PlainPen);
}

void DSeriesSegmentColumns::Spans(const QRect& area, std::vector<std::vector<QRect>>& spans, int count) const
{
    spans.assign(size_t(std::max(count, 0)), {});
    if (area.isEmpty())
        return;
    std::vector<SegmentColumns_detail::SegmentPiece> pieces;
    pieces.reserve(m_segments.size() * 2);
    SegmentColumns_detail::cut(m_segments, area.left(), area.right(), area.top(), area.bottom(), pieces);
    // By column, each column's pieces in painting order.
    using SegmentColumns_detail::SegmentPiece;
    std::stable_sort(pieces.begin(), pieces.end(), [](const SegmentPiece& p, const SegmentPiece& q) { return p.x < q.x; });

    std::vector<std::pair<int, int>> covered;           // rows taken by later pieces, sorted
    std::vector<std::pair<size_t, int>> previous, current;   // rectangles ending in the column before / this one
    int previousX = INT32_MIN;
    auto put = [&](int x, int top, int bottom, int pen) {
        top = std::max(top, area.top());
        bottom = std::min(bottom, area.bottom());
        if (top > bottom || pen < 0 || pen >= count)
            return;
        std::vector<QRect>& mine = spans[size_t(pen)];
        if (previousX == x - 1)
            for (const auto& [index, p] : previous) {
                if (p != pen)
                    continue;
                QRect& r = mine[index];
                if (r.top() == top && r.bottom() == bottom && r.right() == x - 1) {
                    r.setRight(x);
                    current.emplace_back(index, pen);
                    return;
                }
            }
        mine.emplace_back(QPoint(x, top), QPoint(x, bottom));
        current.emplace_back(mine.size() - 1, pen);
    };
    for (size_t i = 0; i < pieces.size();) {
        const int x = pieces[i].x;
        size_t j = i;
        while (j < pieces.size() && pieces[j].x == x)
            ++j;
        covered.clear();
        current.clear();
        // Last painted first: each piece shows where no later one lies.
        for (size_t k = j; k-- > i;) {
            const SegmentPiece& p = pieces[k];
            int from = p.top;
            for (const auto& [top, bottom] : covered) {
                if (bottom < from)
                    continue;
                if (top > p.bottom)
                    break;
                if (top > from)
                    put(x, from, top - 1, p.pen);
                from = bottom + 1;
            }
            if (from <= p.bottom)
                put(x, from, p.bottom, p.pen);
            // Take the piece's rows into the covered ones.
            auto at = std::lower_bound(covered.begin(), covered.end(), std::make_pair(p.top, INT32_MIN));
            at = covered.insert(at, {p.top, p.bottom});
            if (at != covered.begin() && std::prev(at)->second + 1 >= at->first)
                at = std::prev(at);
            while (std::next(at) != covered.end() && at->second + 1 >= std::next(at)->first) {
                at->second = std::max(at->second, std::next(at)->second);
                covered.erase(std::next(at));
            }
        }
        std::swap(previous, current);
        previousX = x;
        i = j;
    }
}

void DSeriesSegmentColumns::Draw(QPainter& g, const QPen* pens, int count) const
{
    if (m_segments.empty())
        return;
    if (!Takes(g, pens, count)) {
        for (const Segment& s : m_segments) {
            if (s.pen < 0 || s.pen >= count)
                continue;
            g.setPen(pens[s.pen]);
            g.drawLine(s.a, s.b);
        }
        return;
    }
    // The device in the painter's rows and columns (an integer translation at most),
    // within the clip's bounds; the fill keeps to the clip itself.
    const QPoint shift(int(g.deviceTransform().dx()), int(g.deviceTransform().dy()));
    QRect area = QRect(QPoint(0, 0), QSize(g.device()->width(), g.device()->height())).translated(-shift);
    if (g.hasClipping())
        area &= g.clipBoundingRect().toAlignedRect();
    std::vector<std::vector<QRect>> spans;
    Spans(area, spans, count);
    for (int p = 0; p < count; ++p)
        if (!spans[size_t(p)].empty())
            DSeries_FillSpans(g, QBrush(pens[p].color()), spans[size_t(p)].data(), int(spans[size_t(p)].size()));
}
