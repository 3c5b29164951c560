/*
 * Gathers one bar per difference, from its value's row to the row of 0, and paints them together
 * at the end, since whether they overlap is known only once all are in.
 */
#include "DSeries/IndicatorHistogram.h"

#include "DSeries/ColumnRoad.h"
#include "DSeries/HistogramBars.h"

#include "Labels/GraphLabelIndicator.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"

#include <QPainter>
#include <cmath>

double IndicatorHistogram_Draw(GraphDSeries& series, QPainter& g, GraphLabelIndicator& label,
                               const std::vector<SHistogramBar>& bars)
{
    GraphAxis* ax = series.GetMapAxisX();
    GraphAxis* ay = series.GetMapAxisY();
    if (!ax || !ay)
        return kCalcNone;
    const int zero = ay->Axis2devY(0.0, 0);
    QPen pen = GDIp_Pen(GDIp_ColorRef2ARGB(label.Setting("HistogramColor")->c_uint()) | 0xFF000000u, 1.0);
    QBrush brush(Qt::SolidPattern);
    GDIp_SetBrushFromLogBrushCrx(brush, label.Brush("HistogramBrush"));
    const int size = int(series.BarSize());
    const int gap = int(series.BarGap());
    DSeriesYMap rows;
    rows.Bind(ay);
    DSeriesHistogramBars drawn;
    double last = kCalcNone;
    int prevEnd = 0;
    for (const SHistogramBar& bar : bars) {
        // Rounded up after a nudge of 0.05: 12.0 gives 13, 12.96 gives 14.
        const int x = int(std::ceil(ax->Axis2devX_d(bar.date, 0) + 0.05));
        // Expects bars in date order, as only the previous end is kept. With size 3 and gap 1, a
        // bar at 10 sets the end to 14, so one at 14 starts at 15, its right edge still 17.
        const int left = x > prevEnd ? x : prevEnd + 1;
        drawn.Add(left, rows.Row(bar.difference), x + size, zero, 0);
        prevEnd = x + size + gap;
        last = bar.difference;
    }
    const SHistogramPaint paint{&pen, &brush};
    // Where the bars overlap, smoothed outlines are lost among them (as a dense line's
    // are): they are drawn plain, in whole pixels.
    g.save();
    if (drawn.Dense())
        g.setRenderHint(QPainter::Antialiasing, false);
    drawn.Draw(g, &paint, 1);
    g.restore();
    return last;
}
