#pragma once
// The bars of a histogram pane (an oscillator's histogram, the volume, the shorts, the
// price changes), gathered as each would be painted alone (GDIp_DrawRect from x1, y1
// to x2, y2 with the pen and brush of its paint) and painted together.
//
// A 1-pixel outline of a rectangle w by h pixels covers the columns left..left+w and
// the rows top..top+h less its inside (one of neither width nor height paints nothing);
// a brush fills the inside where the rectangle is wider and taller than twice the pen.
// Where several bars share a pixel column (the bars overlap: more bars than pixels),
// each pixel shows the bar painted last over it: per column, its bars' outline edges and
// fills, last painted first, each keeping the rows no later opaque one took, and a
// translucent fill blended over what the earlier bars left there. That is drawn as
// column spans of each colour (the translucent fills last, in painting order) when the
// painter maps pixels one to one and every pen is plain (GDIp_PlainRaster, solid,
// opaque, 1 pixel at most). Otherwise, and in a sparse view (no two bars share a
// column), each bar is painted alone as before.
//
// Scratch object of the painting code, user-interface thread only; the paints passed
// to Draw are borrowed for the call.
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
    void Add(int x1, int y1, int x2, int y2, int paint);
    bool Empty() const { return m_bars.empty(); }
    // Whether some bar shares a pixel column with the bar before.
    bool Dense() const { return m_dense; }
    // Paints the bars (see above) and drops them.
    void Draw(QPainter& g, const SHistogramPaint* paints, int count);
    void Clear();

    // One pixel column span: x, rows top..bottom, in the outline (`fill` false) or the
    // brush of paint `paint`; `blend` the painting order of a translucent fill's span
    // (blended over the opaque spans, in that order), -1 for an opaque one.
    struct Span
    {
        int x;
        int top;
        int bottom;
        int paint;
        bool fill;
        int blend;
    };
    // The spans the bars leave visible, column by column left to right: each pixel the
    // bars paint in exactly one opaque span or in none, and under the translucent spans
    // that blend over it; false (nothing made) where a pen is not plain or a brush not solid.
    bool VisibleSpans(const SHistogramPaint* paints, int count, std::vector<Span>& out) const;

private:
    struct Bar
    {
        int x1, y1, x2, y2;
        int paint;
    };
    bool drawSpans(QPainter& g, const SHistogramPaint* paints, int count) const;
    std::vector<Bar> m_bars;
    int m_lastRight = 0;
    bool m_dense = false;
};
