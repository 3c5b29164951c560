#pragma once
// The strokes of a curve kept as images. A fitted curve is a wide, translucent,
// anti-aliased band, and stroking it is most of what painting it costs; the pane
// repaints far more often than the curve, its axes or its pens change. A run met again
// with the same device points, pen and clip as at the paint before is stroked once into
// a transparent image of its box, and that image is put over the pane from then on; a
// run met for the first time is stroked directly. Blending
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
    // How many runs are laid over from a kept image at the next paint that repeats them.
    int KeptImages() const
    {
        int n = 0;
        for (const SKept& k : m_kept)
            n += !k.image.isNull();
        return n;
    }

private:
    struct SKept
    {
        SDCurveRun run;
        QRect clip;
        QRect box;      // the stroke's reach within the clip (set by Keep)
        QImage image;   // null: not kept (too large, or nothing within the clip)
        bool made;      // Keep has run
        bool taken;     // already matched by a run of this paint
    };
    static bool Keepable(QPainter& g);
    // Strokes the run into a transparent image of its box.
    static void Keep(SKept& kept);
    std::vector<SKept> m_kept;
};
