#pragma once
// Straight segments of a few solid colours (a line whose pen changes from segment to
// segment, as the volume line's up and down colours) drawn as what they show where a
// pane holds more bars than pixel columns: no anti-aliasing, each segment the vertical
// run of rows it covers in each pixel column it crosses, later segments over earlier
// ones.
//
// The pixel rule, with column c spanning x in [c, c + 1) as the raster engine's plain
// lines take it. A segment from (x0, y0) to (x1, y1), its ends taken in order of x and
// dx = x1 - x0, covers: within one column (dx = 0) rows y0 to y1; otherwise, in column
// x1 the row y1 and in each column c from x0 to x1 - 1, where |y1 - y0| >= dx (steep),
// the rows y between y0 and y1 whose point of the line, x0 + (y - y0) dx / (y1 - y0),
// lies in [c, c + 1), and where it is shallow the one row y0 + (c - x0)(y1 - y0) / dx
// rounded half up in magnitude. A plain Qt line through the same ends lies within one
// row of each run's ends.
//
// Segments are added in painting order, each with the index of its pen. Owned by the
// painting code; user-interface thread only. No value: a caller leaves a segment out.
#include <QPoint>
#include <QRect>
#include <vector>

class QPainter;
class QPen;

class DSeriesSegmentColumns
{
public:
    void Add(QPoint a, QPoint b, int pen);
    void Clear() { m_segments.clear(); }
    bool Empty() const { return m_segments.empty(); }

    // Whether the painter maps pixels one to one without anti-aliasing
    // (GDIp_PlainRaster) and every pen is solid, opaque and of one pixel at most.
    static bool Takes(const QPainter& g, const QPen* pens, int count);

    // The pixels each pen shows, inside `area` (device rows and columns as the
    // segments'): rectangles of one pen never share a pixel nor do two pens'; runs of
    // equal rows in neighbouring columns are one rectangle. spans[p] for pens[p].
    void Spans(const QRect& area, std::vector<std::vector<QRect>>& spans, int count) const;

    // Draws the segments: as their column spans where Takes holds, otherwise each
    // segment as a line with its pen in painting order (the painter's hints as they
    // stand).
    void Draw(QPainter& g, const QPen* pens, int count) const;

private:
    struct Segment
    {
        QPoint a, b;
        int pen;
    };
    std::vector<Segment> m_segments;
};
