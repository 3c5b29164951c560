#pragma once
// Hit geometry shared by the drawing tools, in device pixels. Pure functions: no
// chart, no painter.
#include <QPoint>

namespace DToolGeometry {

// Grab distance of a handle: strictly less than this in both directions.
inline constexpr int kGrab = 5;
// Context distance of a line: at most this many pixels.
inline constexpr int kLineReach = 8;

// The point grabs the handle at (x, y).
inline bool AnchorHit(const QPoint& p, int x, int y)
{
    const int dx = p.x() - x, dy = p.y() - y;
    return dx > -kGrab && dx < kGrab && dy > -kGrab && dy < kGrab;
}

// Distance in whole pixels of the point from the line through the two ends, as the
// context test measures it (integer arithmetic, the length truncated). Ends on one
// pixel: the distance between the points.
int LineDistance(const QPoint& p, int x1, int y1, int x2, int y2);

// The point lies within the box the two ends span (inclusive) and at most kLineReach
// from the line through them.
bool LineContextHit(const QPoint& p, int x1, int y1, int x2, int y2);

// The left edge of a level's label of `width` pixels: just after the level line's
// right end, moved left as far as needed to end at the plot's right edge (the plot
// clips the tool), but never left of the plot's left edge.
int LevelLabelLeft(int lineRight, int width, int plotLeft, int plotRight);

} // namespace DToolGeometry

namespace DToolGeometry {

// Handle order of a pair of lines A and B: A1, B1, A2, B2. The index of the first
// handle the point grabs (0..3), or -1.
int LinePairAnchorHit(const QPoint& p, const QPoint (&handles)[4]);

// Context hit of a pair of lines: inside the box of all four ends (inclusive), then line
// A (answer 1) before line B (answer 2) within kLineReach; 0 for a miss.
int LinePairContextHit(const QPoint& p, const QPoint& a1, const QPoint& a2, const QPoint& b1, const QPoint& b2);

} // namespace DToolGeometry

namespace DToolGeometry {

// The x at row y of the line from (a1, y1) to (a2, y2), in whole pixels (truncating
// division). False, and `x` untouched, when both ends share a row.
bool InterpolateX(int a1, int y1, int a2, int y2, int y, int& x);

} // namespace DToolGeometry

namespace DToolGeometry {

// A device box, inclusive on every side, that a point must lie in for a hit test to
// answer 1. Wide coordinates: a line's reach may run far outside the pane. Starts empty.
struct SHitBox
{
    long long left = 1, top = 1, right = 0, bottom = 0;

    bool IsEmpty() const { return left > right || top > bottom; }
    bool Contains(const QPoint& p) const { return p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom; }
    void Add(long long l, long long t, long long r, long long b);
    // A point and everything within `reach` of it in both directions.
    void AddPoint(const QPoint& p, int reach) { Add(p.x() - reach, p.y() - reach, p.x() + reach, p.y() + reach); }
    // Every point CPoint_IsNearLine takes for the line through the two ends.
    void AddNearLine(int x1, int y1, int x2, int y2);
};

} // namespace DToolGeometry
