#pragma once
// GraphPaintMemo: the pixels a group of pane items left on a raster image, kept with the
// key they were drawn from and the pixels they were drawn over. A later paint with the
// same key over the same pixels writes the kept result back instead of drawing again:
// the outcome is the very pixels drawing would give (no layer is composed, so
// antialiased edges and text come out exactly as drawn), whatever changed around.
//
// The key is the caller's: everything the group's drawing reads apart from the painter
// and the pixels beneath (the memo adds the painter's state: transform, clip, hints,
// pen, brush, font, composition). Drawing must write only inside the painter's clip and
// leave the painter's state as it found it.
//
// Pixels are kept from the second paint with the same key on, so that a paint whose key
// changes every time (a scroll, a drag) costs no copies. Only a painter on a detached
// 32-bit QImage is served; any other device is drawn every time. The memo holds a copy
// of the clipped area of the image before drawing (compared at every paint) and of the
// rectangle the drawing changed after it (the only part written back), kept for reuse
// while the key changes.
//
// Ownership: a value owned by the drawing set. User-interface thread only.
// "No value": an empty memo (Clear) draws the next paint; a released one (Release)
// also holds no memory (a window that is not shown keeps none).
#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QRect>

#include <functional>

class QPainter;

class GraphPaintMemo
{
public:
    // Draws through `draw`, or writes the kept pixels when the key, the painter's state
    // and the pixels under the painter's clip are what they were at the last draw.
    // Answers true when the kept pixels were written.
    bool Paint(QPainter& g, QByteArrayView key, const std::function<void(QPainter&)>& draw);
    void Clear();
    // Clear, and every block given back, the ones kept for reuse too.
    void Release();
    // Bytes the memo holds: kept pixels and the blocks of its key and state.
    qsizetype HeldBytes() const;
    // Draws and write-backs so far (for tests and benchmarks).
    int Draws() const { return m_draws; }
    int Reuses() const { return m_reuses; }

private:
    // Writes m_after over the changed rectangle when `area` of the image holds the
    // pixels of m_before; else leaves the image as it was and answers false.
    bool writeBack(QImage& image, const QRect& area);

    QByteArray m_key;
    QByteArray m_state, m_stateNow;   // the painter's state at the last draw, and now
    QRect m_area;
    QRect m_changed;       // the part of m_area the drawing changed (m_after holds it)
    QImage m_before, m_after;
    bool m_kept = false;   // m_before and m_after hold the paint of m_key
    int m_draws = 0;
    int m_reuses = 0;
};
