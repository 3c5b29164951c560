#pragma once
// Device-context helpers. A device context is a QPainter: its pen outlines, its
// brush fills, its font and pen colour write text (set the pen colour as the text
// colour), and its background mode decides whether text cells are filled.
#include "DovrauiRecords.h"
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <memory>

class QPaintDevice;

// Text alignment flags of CDC_TextOut.
inline constexpr unsigned TA_LEFT = 0;
inline constexpr unsigned TA_RIGHT = 2;
inline constexpr unsigned TA_CENTER = 6;
inline constexpr unsigned TA_TOP = 0;
inline constexpr unsigned TA_BOTTOM = 8;
inline constexpr unsigned TA_BASELINE = 24;

// number * numerator / denominator with the 64-bit intermediate, rounded half away
// from zero; -1 when the denominator is 0 or the result does not fit an int.
int MulDiv(int number, int numerator, int denominator);

// Saves the painter's state and restores it when the guard ends. Built on a paint
// device instead, it opens (and at the end closes) a painter of its own there.
class SafeCDC
{
public:
    explicit SafeCDC(QPainter* dc);
    explicit SafeCDC(QPaintDevice* device);
    ~SafeCDC();
    SafeCDC(const SafeCDC&) = delete;
    SafeCDC& operator=(const SafeCDC&) = delete;

    // Null when built on null or the device could not be painted on.
    QPainter* dc() const { return m_dc; }
    QPainter* operator->() const { return m_dc; }
    operator QPainter*() const { return m_dc; }
    bool isValid() const { return m_dc && m_dc->isActive(); }

private:
    std::unique_ptr<QPainter> m_own;
    QPainter* m_dc = nullptr;
};

// Extent of a text in the painter's font on its device: (0, 0, width, height).
// Lines split at '\n' stack by the line spacing; an empty text gives an empty rect.
QRect CDC_GetStringRect(QPainter* dc, const QString& text);

// Writes the text so that (x, y) is its reference point: left, right (TA_RIGHT) or
// centre (TA_CENTER) horizontally; top, bottom (TA_BOTTOM) or baseline
// (TA_BASELINE) vertically. Returns false without an active painter.
bool CDC_TextOut(QPainter* dc, int x, int y, const QString& text, unsigned align = TA_LEFT | TA_TOP);
// The same in the given text colour (opaque); the painter's pen is left as it was.
bool CDC_TextOut(QPainter* dc, int x, int y, const QString& text, unsigned align, COLORREF textColour);

// Rectangle filled with the brush and outlined with the pen. corners == 0: (a, b) is
// the centre and (c, d) the width and height; otherwise (a, b) and (c, d) are two
// corners, the right and bottom edges excluded (as the system's rectangles).
bool CDC_Rect(QPainter* dc, int a, int b, int c, int d, int corners = 0);

// Circle of radius r around (x, y) in the bounding box (x - r, y - r)-(x + r, y + r),
// filled with the brush and outlined with the pen.
bool CDC_Circle(QPainter* dc, int x, int y, int r);

// A 32-bit image at 96 dpi filled with `fill`: what charts are drawn into off screen,
// so that point sizes map to the same pixels on every machine.
QImage Dovraui_CreateImage(int width, int height, const QColor& fill = Qt::white);

// Point size of a font record on a device of the given vertical resolution.
int LOGFONT2PointSize(const LOGFONTW& lf, int dpiY = 96);
// The same on the painter's device (96 dpi when there is none).
int LOGFONT2PointSize(const LOGFONTW& lf, QPainter* dc);
