#include "Annotations/DTools/DToolGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace DToolGeometry {

int LineDistance(const QPoint& p, int x1, int y1, int x2, int y2)
{
    const long long dx = x2 - x1, dy = y2 - y1;
    const long long length = (long long)std::sqrt(double(dx * dx + dy * dy));
    if (length == 0) {
        const double ex = p.x() - x1, ey = p.y() - y1;
        return int(std::sqrt(ex * ex + ey * ey));
    }
    const long long cross = (long long)p.x() * dy + (long long)x2 * y1 - dx * p.y() - (long long)x1 * y2;
    return int(std::llabs(cross) / length);
}

bool LineContextHit(const QPoint& p, int x1, int y1, int x2, int y2)
{
    if (p.x() < std::min(x1, x2) || p.x() > std::max(x1, x2) || p.y() < std::min(y1, y2) || p.y() > std::max(y1, y2))
        return false;
    return LineDistance(p, x1, y1, x2, y2) <= kLineReach;
}

int LevelLabelLeft(int lineRight, int width, int plotLeft, int plotRight)
{
    if (plotRight < plotLeft)   // no plot: nothing clips
        return lineRight;
    return std::max(plotLeft, std::min(lineRight, plotRight + 1 - width));
}

int LinePairAnchorHit(const QPoint& p, const QPoint (&handles)[4])
{
    for (int i = 0; i < 4; ++i)
        if (AnchorHit(p, handles[i].x(), handles[i].y()))
            return i;
    return -1;
}

int LinePairContextHit(const QPoint& p, const QPoint& a1, const QPoint& a2, const QPoint& b1, const QPoint& b2)
{
    const int left = std::min({a1.x(), a2.x(), b1.x(), b2.x()});
    const int right = std::max({a1.x(), a2.x(), b1.x(), b2.x()});
    const int top = std::min({a1.y(), a2.y(), b1.y(), b2.y()});
    const int bottom = std::max({a1.y(), a2.y(), b1.y(), b2.y()});
    if (p.x() < left || p.x() > right || p.y() < top || p.y() > bottom)
        return 0;
    if (LineDistance(p, a1.x(), a1.y(), a2.x(), a2.y()) <= kLineReach)
        return 1;
    if (LineDistance(p, b1.x(), b1.y(), b2.x(), b2.y()) <= kLineReach)
        return 2;
    return 0;
}

bool InterpolateX(int a1, int y1, int a2, int y2, int y, int& x)
{
    if (y1 == y2)
        return false;
    x = int(a1 + (long long)(a2 - a1) * (y - y1) / (y2 - y1));
    return true;
}

} // namespace DToolGeometry

namespace DToolGeometry {

namespace {
// Far beyond any device coordinate, yet no overflow when compared with an int.
constexpr long long kUnbounded = 1LL << 40;
} // namespace

void SHitBox::Add(long long l, long long t, long long r, long long b)
{
    if (IsEmpty()) {
        left = l, top = t, right = r, bottom = b;
        return;
    }
    left = std::min(left, l);
    top = std::min(top, t);
    right = std::max(right, r);
    bottom = std::max(bottom, b);
}

void SHitBox::AddNearLine(int x1, int y1, int x2, int y2)
{
    // The test takes x within 5 of the ends' span and a distance under 6 from the line
    // through them (the line itself, not the segment): for a vertical line every row.
    constexpr double kSide = 5, kReach = 6;
    const long long xl = std::min(x1, x2) - 5LL, xr = std::max(x1, x2) + 5LL;
    const double dx = std::abs(double(x2) - x1), dy = std::abs(double(y2) - y1);
    if (dx == 0 && dy == 0) {
        Add(xl, y1 - 6LL, xr, y1 + 6LL);
        return;
    }
    if (dx == 0) {
        Add(xl, -kUnbounded, xr, kUnbounded);
        return;
    }
    // Rows the line crosses over that span, widened by the reach measured along a column.
    const double rise = kSide * dy / dx + kReach * std::hypot(dx, dy) / dx + 1;
    const double top = std::max(double(std::min(y1, y2)) - rise, -double(kUnbounded));
    const double bottom = std::min(double(std::max(y1, y2)) + rise, double(kUnbounded));
    Add(xl, (long long)std::floor(top), xr, (long long)std::ceil(bottom));
}

} // namespace DToolGeometry
