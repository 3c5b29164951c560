#pragma once
// The bars of a histogram pane (an oscillator's histogram, the volume, the price
// changes), gathered as each would be painted alone (GDIp_DrawRect from x1, y1 to
// x2, y2 with the pen and brush of its paint) and painted together.
//
// A 1-pixel outline of a rectangle w by h pixels covers the columns left..left+w and
// the rows top..top+h, less its inside; one no wider or no taller than a pixel has
// none, so it is solid (a bar of neither width nor height draws nothing). With many
// bars to a pixel column every bar is so, and the picture is per column the union of
// its bars, each row in the colour of the last bar painted over it: that is what is
// drawn, as column spans of each colour, when the painter maps pixels one to one and
// every pen is plain (DSeries_PlainRaster, solid, opaque, 1 pixel at most). Where a bar
// has an inside (a sparse view), or a painter or pen is not plain, each bar is painted
// alone as before. A brush fills only an inside, so it plays no part in the spans.
//
// Scratch object of the painting code, user-interface thread only; the paints passed
// to Draw are borrowed for the call.
#include <QRect>
#include <QRgb>
#include <vector>

class QBrush;
class QPainter;
class QPen;

struct SHistogramPaint
{
    const QPen* pen;
    const QBrush* brush;   // null: not filled
};

class DSeriesHistogramBars
{
public:
    // One bar in painting order, `paint` its index in Draw's table.
    void Add(int x1, int y1, int x2, int y2, int paint)
    {
        m_bars.push_back({x1, y1, x2, y2, paint});
        m_solid = m_solid && solid(x1, y1, x2, y2);
    }
    bool Empty() const { return m_bars.empty(); }
    // Whether every bar gathered so far is solid (no inside).
    bool AllSolid() const { return m_solid; }
    // Paints the bars (see above) and drops them.
    void Draw(QPainter& g, const SHistogramPaint* paints, int count);
    void Clear();

    // A bar's painted pixels as one opaque pixel column span: x, rows top..bottom.
    struct Span
    {
        int x;
        int top;
        int bottom;
        int paint;
    };
    // The spans the solid bars leave visible, column by column left to right, each
    // pixel of the union in exactly one span of the paint painted last over it; false
    // (nothing made) where the bars of a column do not all share a row (no zero line).
    bool VisibleSpans(std::vector<Span>& out) const;

private:
    struct Bar
    {
        int x1, y1, x2, y2;
        int paint;
    };
    static bool solid(int x1, int y1, int x2, int y2)
    {
        const int w = x2 > x1 ? x2 - x1 : x1 - x2, h = y2 > y1 ? y2 - y1 : y1 - y2;
        return w <= 1 || h <= 1;
    }
    bool drawSpans(QPainter& g, const SHistogramPaint* paints, int count) const;
    std::vector<Bar> m_bars;
    bool m_solid = true;
};
