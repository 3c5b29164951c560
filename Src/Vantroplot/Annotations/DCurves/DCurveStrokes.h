#pragma once
// The strokes of a curve kept as images. A fitted curve is a wide, translucent,
// anti-aliased band, and stroking it is most of what painting it costs; the pane
// repaints far more often than the curve, its axes or its pens change. Each run is
// stroked once into a transparent image of its box and put over the pane at the next
// paints while the run's device points, its pen and the clip stay the same. Blending
// the kept image gives the pixels the stroke gives: each pixel of a run is covered
// once, and laying that coverage over the pane is the blend the stroke itself does.
//
// Used only where that holds: a painter on a premultiplied image, without transform,
// opacity or another composition mode, and a box of modest size; anything else is
// stroked directly every time.
//
// Ownership: the images belong to the curve. User-interface thread only. "No value": a
// run of fewer than two points draws nothing.
#include <QImage>
#include <QPen>
#include <QPolygon>
#include <QRect>
#include <vector>

class QPainter;

struct SDCurveRun
{
    QPolygon points;   // device points, joined as one line
    QPen pen;
};

class DCurveStrokes
{
public:
    // Draws the runs in order on the painter (anti-aliased, clipped to `clip`).
    void Draw(QPainter& g, const QRect& clip, const std::vector<SDCurveRun>& runs);
    // Forgets the kept images.
    void Clear() { m_kept.clear(); }

private:
    struct SKept
    {
        SDCurveRun run;
        QRect clip;
        QRect box;
        QImage image;
        bool taken;   // already matched by a run of this paint
    };
    static bool Keepable(QPainter& g);
    static SKept Stroke(const SDCurveRun& run, const QRect& clip);
    std::vector<SKept> m_kept;
};
