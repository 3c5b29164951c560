/*
 * Measures and draws text, rectangles and circles through a caller's QPainter, creates off-screen
 * images and turns font records into point sizes. SafeCDC is the only part that holds state: it
 * either guards a painter it was given or owns one opened on a device. The three drawing helpers
 * return false without an active painter, and they put back the pen or render hint they change, so
 * calls can follow in any order.
 */
#include "DovrauiDC.h"
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const long long product = static_cast<long long>(number) * numerator;
    const long long absDen = std::llabs(static_cast<long long>(denominator));
    // Works on magnitudes, so half the divisor added first rounds away from zero on both sides;
    // the sign returns afterwards. MulDiv(-5, 1, 2): (5 + 1) / 2 = 3, giving -3.
    long long q = (std::llabs(product) + absDen / 2) / absDen;
    if ((product < 0) != (denominator < 0))
        q = -q;
    if (q > INT_MAX || q < INT_MIN)
        return -1;
    return static_cast<int>(q);
}

SafeCDC::SafeCDC(QPainter* dc)
    : m_dc(dc)
{
    // Only a borrowed painter is saved here, and the destructor does the matching restore. The
    // painter must outlive the guard, since m_dc is a plain pointer to it.
    if (m_dc && m_dc->isActive())
        m_dc->save();
}

SafeCDC::SafeCDC(QPaintDevice* device)
{
    if (!device || device->paintingActive())
        return;   // a device already painted on belongs to someone else's painter
    m_own = std::make_unique<QPainter>();
    if (m_own->begin(device))
        m_dc = m_own.get();
    else
        m_own.reset();
}

SafeCDC::~SafeCDC()
{
    // An owned painter had no save, so it is ended rather than restored; its device must still
    // exist at this point.
    if (m_own) {
        m_own->end();
        return;
    }
    if (m_dc && m_dc->isActive())
        m_dc->restore();
}

namespace DovrauiDC_detail {

QFontMetricsF MetricsOf(QPainter* dc)
{
    // Passing the device makes a font set in points measure at that device's resolution, as it
    // will be drawn.
    return QFontMetricsF(dc->font(), dc->device());
}

// Runs f with the painter's anti-aliasing off, as the system's device contexts never smooth.
template <class F>
void Aliased(QPainter* dc, F f)
{
    const bool aa = dc->testRenderHint(QPainter::Antialiasing);
    dc->setRenderHint(QPainter::Antialiasing, false);
    f();
    dc->setRenderHint(QPainter::Antialiasing, aa);
}

} // namespace DovrauiDC_detail

QRect CDC_GetStringRect(QPainter* dc, const QString& text)
{
    if (!dc || text.isEmpty())
        return QRect();
    const QFontMetricsF fm = DovrauiDC_detail::MetricsOf(dc);
    const QStringList lines = text.split(QLatin1Char('\n'));
    qreal width = 0;
    for (const QString& line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    // The first line takes the full height and each further one adds a line spacing: height 15,
    // spacing 18 and three lines give 51.
    const qreal height = fm.height() + (lines.size() - 1) * fm.lineSpacing();
    return QRect(0, 0, int(std::ceil(width)), int(std::ceil(height)));
}

bool CDC_TextOut(QPainter* dc, int x, int y, const QString& text, unsigned align)
{
    if (!dc || !dc->isActive())
        return false;
    if (text.isEmpty())
        return true;
    const QFontMetricsF fm = DovrauiDC_detail::MetricsOf(dc);
    qreal left = x;
    // TA_CENTER (6) contains the bit of TA_RIGHT (2), so the masked value is compared whole; a
    // plain bit test for TA_RIGHT would also match centred text. TA_BASELINE (24) contains
    // TA_BOTTOM (8) in the same way.
    switch (align & TA_CENTER) {
    case TA_CENTER: left = x - fm.horizontalAdvance(text) / 2; break;
    case TA_RIGHT: left = x - fm.horizontalAdvance(text); break;
    default: break;
    }
    // drawText places the baseline, so a top reference point has to move down by the ascent.
    qreal baseline = y + fm.ascent();
    switch (align & TA_BASELINE) {
    case TA_BASELINE: baseline = y; break;
    case TA_BOTTOM: baseline = y - fm.descent(); break;
    default: break;
    }
    dc->drawText(QPointF(left, baseline), text);
    return true;
}

bool CDC_TextOut(QPainter* dc, int x, int y, const QString& text, unsigned align, COLORREF textColour)
{
    if (!dc || !dc->isActive())
        return false;
    const QPen old = dc->pen();
    dc->setPen(COLORREF_ToQColor(textColour));
    const bool ok = CDC_TextOut(dc, x, y, text, align);
    dc->setPen(old);
    return ok;
}

bool CDC_Rect(QPainter* dc, int a, int b, int c, int d, int corners)
{
    if (!dc || !dc->isActive())
        return false;
    int left = a, top = b, right = c, bottom = d;
    if (!corners) {
        // The far edges are derived from the near ones, which keeps odd sizes exact: a = 10, c = 5
        // gives 8 to 13.
        left = a - c / 2;
        top = b - d / 2;
        right = left + c;
        bottom = top + d;
    }
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (right == left || bottom == top)
        return true;   // only the excluded right or bottom edge
    // QRect(x, y, w, h) outlined with a one-pixel pen covers x .. x + w.
    DovrauiDC_detail::Aliased(dc, [&] { dc->drawRect(QRect(left, top, right - left - 1, bottom - top - 1)); });
    return true;
}

bool CDC_Circle(QPainter* dc, int x, int y, int r)
{
    if (!dc || !dc->isActive())
        return false;
    r = std::abs(r);
    DovrauiDC_detail::Aliased(dc, [&] { dc->drawEllipse(QRect(x - r, y - r, 2 * r, 2 * r)); });
    return true;
}

QImage Dovraui_CreateImage(int width, int height, const QColor& fill)
{
    // Negative sizes become 0, which yields a null image.
    QImage img(std::max(0, width), std::max(0, height), QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(3780);   // 96 dpi
    img.setDotsPerMeterY(3780);
    img.fill(fill);
    return img;
}

int LOGFONT2PointSize(const LOGFONTW& lf, int dpiY)
{
    if (dpiY <= 0)
        dpiY = 96;
    int px = 0;
    // A negative height is the em size in pixels and converts directly: -16 at 96 dpi gives 16 *
    // 72 / 96 = 12 points.
    if (lf.lfHeight < 0 && lf.lfHeight > -10000)
        px = -lf.lfHeight;
    else
        px = LOGFONTW_ToQFont(lf).pixelSize();   // cell height or default: the em actually used
    return MulDiv(px, 72, dpiY);
}

int LOGFONT2PointSize(const LOGFONTW& lf, QPainter* dc)
{
    int dpi = 96;
    if (dc && dc->device())
        dpi = dc->device()->logicalDpiY();
    return LOGFONT2PointSize(lf, dpi);
}
