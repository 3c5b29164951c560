/*
 * Measures the lines, lets the series place the box, then paints frame and text from the centre it
 * returns and notes that same rectangle with the series.
 */
#include "DSeries/ReadoutBox.h"

#include "DSeries/IndicatorFamily.h"
#include "DovrauiDC.h"
#include "ObjectModel/GraphDSeries.h"

#include <QPainter>
#include <algorithm>
#include <vector>

QPoint DSeries_DrawReadout(GraphDSeries& series, QPainter& g, const QPoint& point, const QStringList& lines)
{
    int width = 0;
    int height = 0;
    std::vector<int> heights;
    for (const QString& line : lines) {
        const QRect r = CDC_GetStringRect(&g, line);
        width = std::max(width, r.width());
        heights.push_back(r.height());
        height += r.height();
    }
    QSize box(width + 4, height + 4);
    // AllocLegend gets pointers, so it works on a copy of the point, and box is read again only
    // after it returns.
    QPoint anchor = point;
    const QPoint centre = series.AllocLegend(g, &anchor, &box);
    g.save();
    g.setBrush(Qt::white);
    CDC_Rect(&g, centre.x(), centre.y(), box.width(), box.height());
    g.restore();
    // Centre to text origin: a box 60 wide centred on x 100 starts its text at 100 - 30 + 2 = 72.
    const int x = centre.x() - box.width() / 2 + 2;
    int y = centre.y() - box.height() / 2 + 2;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        CDC_TextOut(&g, x, y, lines[i]);
        y += heights[size_t(i)];
    }
    series.NoteLegend(QRect(centre.x() - box.width() / 2, centre.y() - box.height() / 2, box.width(), box.height()),
                      lines);
    return centre;
}

QString DSeries_ReadoutHeight(const char* format, double value)
{
    return DSeries_ReadoutLine(format, "Y:", value);
}
