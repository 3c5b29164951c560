#pragma once
// Drawing helpers every chart painter uses. The graphics object is a QPainter, pens,
// brushes and fonts are Qt's. Helpers that draw return a status (GDIp_Ok when
// drawn); they never raise, except GDIp_DrawStringPortrait.
//
// Text boxes: a text is measured in the font on the painter's device; its box is
// the widest line by the number of lines times the line spacing ("font height"),
// with the box's top-left corner at the drawing point.
#include "DovrauiRecords.h"
#include "ObjectModel/EPUnits.h"
#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <cstdint>

using ARGB = uint32_t;

inline constexpr int GDIp_Ok = 0;
inline constexpr int GDIp_InvalidParameter = 2;
inline constexpr int GDIp_WrongState = 8;   // the painter is not active

// Alignment bits of GDIp_DrawString and GDIp_DrawStringPortrait.
inline constexpr unsigned GDIp_AlignCenter = 0x01;
inline constexpr unsigned GDIp_AlignLeft = 0x02;
inline constexpr unsigned GDIp_AlignRight = 0x04;
inline constexpr unsigned GDIp_AlignMiddle = 0x20;
inline constexpr unsigned GDIp_AlignBottom = 0x40;
inline constexpr unsigned GDIp_AlignTop = 0x80;

// 0xFF000000 | red << 16 | green << 8 | blue
ARGB GDIp_ColorRef2ARGB(COLORREF colour);
QColor GDIp_ARGB2QColor(ARGB argb);
// A pen as the charts make them: colour, width, flat ends, mitred joins.
QPen GDIp_Pen(ARGB argb, qreal width = 1.0);

// Opaque colour and width from the record; dash style from a style 0..4, other styles leave it.
int GDIp_SetPenFromLogPen(QPen& pen, const LOGPEN& record);
// The same with the low 8 bits of the record's alpha as the colour's alpha.
int GDIp_SetPenFromLogPenCrx(QPen& pen, const LOGPENcrx& record);
// Colour with the given alpha (above 255 taken as 255, below 0 as 0).
int GDIp_SetPenColorAlpha(QPen& pen, int alpha, COLORREF colour);
// Solid brush in the record's colour; alpha 0 becomes 40, 256 and above 255.
int GDIp_SetBrushFromLogBrushCrx(QBrush& brush, const LOGBRUSHcrx& record);

// Text boxes as GDIp_GetStringRect measures them (whole pixels), with the exact
// width and height GDIp_DrawString places the text by.
struct GDIp_TextBox
{
    int width;
    int height;
    int lineSpacing;
    qreal exactWidth;
    qreal exactHeight;
    qreal exactSpacing;
};
// Every measuring helper below goes through one cache of font metrics and text
// widths (user-interface thread only; axes, labels and the legend share it): date
// labels repeat, and building metrics or asking for the line spacing looks the font up
// again. An inactive painter measures on the default device.
GDIp_TextBox GDIp_MeasureText(QPainter& graphics, const QString& text, const QFont& font);

// Measured width; 0 for an empty text.
qreal GDIp_GetStringWidth(QPainter& graphics, const QString& text, const QFont& font);
// (0, 0, width, height) truncated to integers: width() and height() are the extents;
// an empty text gives an empty rectangle.
QRect GDIp_GetStringRect(QPainter& graphics, const QString& text, const QFont& font);
// Line spacing of the font on the painter's device.
qreal GDIp_GetFontHeight(QPainter& graphics, const QFont& font);

// Draws the text with its box's top-left corner at the point moved by the alignment:
// x: 1 centre (minus half the width), else 2 left, else 4 right (minus the width);
// y: 0x20 middle (minus half the font height), else 0x40 bottom (minus the height), else top.
int GDIp_DrawString(QPainter& graphics, const QString& text, const QFont& font, const QPointF& point,
                    const QBrush& brush, unsigned align = 0);
// Text turned by 270 degrees (reading upwards from the point). The x alignment bits
// move y (1: plus half the width; 4 without 2: plus the width), 0x20 and 0x40 move x
// by minus half and minus the whole font height. The painter's transform is as
// before afterwards. Raises the error event when the painter is not active.
int GDIp_DrawStringPortrait(QPainter& graphics, const QString& text, const QFont& font, const QPointF& point,
                            const QBrush& brush, unsigned align = 0);

// Ellipse in the square (x - r, y - r, 2r, 2r).
int GDIp_DrawCircle(QPainter& graphics, const QPen& pen, qreal x, qreal y, qreal r);
// Corners normalised; with a brush, filled first when width and height both exceed
// twice the pen width; then outlined.
int GDIp_DrawRect(QPainter& graphics, const QPen& pen, int x1, int y1, int x2, int y2,
                  const QBrush* brush = nullptr);
// Box with a pointer of 4 pixels' base at its horizontal centre up to row py when
// py lies above the box, down to it when below, none otherwise. With a brush the
// shape is filled with opaque white and then with the brush; the outline is drawn
// with the pen.
int GDIp_DrawCallout(QPainter& graphics, const QPen& pen, int x1, int y1, int x2, int y2, int py,
                     const QBrush* brush = nullptr);
// The same with the pointer's tip at (px, py).
int GDIp_DrawCalloutAt(QPainter& graphics, const QPen& pen, int x1, int y1, int x2, int y2, int px, int py,
                       const QBrush* brush = nullptr);
// The text in a callout box pointing at (x, y): the box, as large as the text, is
// centred on x with its top at y; side > 0 lifts it by its height + 15, side < 0
// lowers it by half its height + 15. Returns 1.
int GDIp_DrawCalloutString(QPainter& graphics, const QPen& pen, const QFont& font, const QString& text, int x,
                           int y, int side, const QBrush& textBrush, const QBrush* boxBrush = nullptr);

// Text of a value with `digits` significant decimals: "0" for 0; "%g" when the
// decimal exponent is above 20 or below -digits; "%.*f" with `digits` decimals when
// it is below `digits`; else "%.0f". Infinite and NaN values also use "%g".
QString FormatValue_SigDigits(int digits, double value);

// |point.x - x| <= tolerance and |point.y - y| <= tolerance.
bool CPoint_IsNearPoint(const QPoint& point, int x, int y, int tolerance);
// Within 5 pixels of the line through the two ends, and not more than 5 pixels left
// or right of both ends. When both ends coincide, the distance to that point counts.
bool CPoint_IsNearLine(const QPoint& point, int x1, int y1, int x2, int y2);
