#pragma once
// Markup boxes drawn many at a time: a callout (box with a pointer) filled and outlined,
// with one line of text at its top-left corner.
//
// MarkupBoxLook holds what every box of a paint shares (pen, fills, font, text pen),
// built from the label's records; Update tells when any of it changed, so that texts
// are measured and laid out once per change of text or look, never per paint.
// A fill is the label's brush over opaque white, the colour the two layers give, so
// each box is filled once. Shapes are kept as images while the look stays the same;
// a painter that scales or rotates gets them drawn directly.
//
// MarkupBoxText is one box's text, laid out (QStaticText) with its measured size; it
// belongs to its record. Sizes are those of GDIp_MeasureText on the painter's device.
//
// User-interface thread only (fonts and text layout). "No value": an empty text has
// an empty size and draws no text.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPen>
#include <QSize>
#include <QStaticText>
#include <QString>

#include <vector>

class QPainter;

class MarkupBoxLook
{
public:
    // Takes the paint's pen, fills, font and text colour; true when anything differs
    // from the last paint's (the texts laid out before are then laid out again).
    bool Update(QPainter& g, const QPen& pen, const std::vector<QBrush>& fills, const QFont& font,
                const QColor& text);
    // Sets the font and the text's pen on the painter (saved by the caller).
    void Begin(QPainter& g);
    // The box's outline from (left, top) of size `size`, its pointer's tip at row
    // `pointerRow` (none when the row lies inside the box), filled with fill `fill`, then
    // its text. The painter must have been through Begin.
    void Draw(QPainter& g, int left, int top, const QSize& size, int pointerRow, int fill,
              const class MarkupBoxText& text);

    const QFont& Font() const { return m_font; }
    unsigned Serial() const { return m_serial; }

private:
    // A box shape (outline and fill, antialiased) drawn once into an image, placed by
    // `offset` from the box's top-left corner: boxes repeat a few sizes and pointer
    // lengths, and an image is put down for much less than a shape is filled and
    // stroked.
    // A long pointer is kept apart as a narrow strip, so that the box's image holds
    // no rows of empty space.
    struct Shape
    {
        QImage box;
        QPoint boxOffset;
        QImage tip;
        QPoint tipOffset;
    };
    const Shape& shape(int width, int height, int pointerDy, int fill);
    void drawOutline(QPainter& g, int left, int top, int width, int height, int pointerRow, int fill);

    QPen m_pen;
    QPen m_textPen;
    std::vector<QBrush> m_givenFills;
    std::vector<QBrush> m_fills;
    QFont m_font;
    QColor m_text;
    int m_dpi = -1;
    unsigned m_serial = 0;
    QHash<quint64, Shape> m_shapes;
};

class MarkupBoxText
{
public:
    // The text laid out in the look's font (again only when the text or the look
    // changed); returns its size.
    const QSize& Prepare(QPainter& g, const MarkupBoxLook& look, const QString& text);
    // Forgets the layout (the record's text will be given again).
    void Reset() { m_serial = 0; }
    bool IsLaid() const { return m_serial != 0; }
    const QSize& Size() const { return m_size; }
    const QString& Text() const { return m_text; }
    const QStaticText& Laid() const { return m_laid; }
    bool IsEmpty() const { return m_text.isEmpty(); }

private:
    QString m_text;
    QStaticText m_laid;
    QSize m_size;
    unsigned m_serial = 0;
};
