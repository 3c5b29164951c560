#include "DSeries/GraphDSeriesBands.h"

#include "Calc/Bands.h"
#include "Labels/GraphLabelBands.h"

#include <QPainter>

// --- GraphDSeriesBB ---------------------------------------------------------------------------

GraphDSeriesBB::GraphDSeriesBB(const QString& tag, DrawStyleBB_e draw)
    : GraphDSeriesOverlay(tag, 1, draw, BB_Fields)
{
    m_typeName = QStringLiteral("BB");
    m_workYMin = -5.0;
    m_workYMax = 5.0;
}

const SOverlayTraits& GraphDSeriesBB::traits() const
{
    static const SOverlayTraits t{
        "BB",
        "DSeriesBB",
        {"GraphDSeriesBB"},
        "BB",
        "Wiki",
        "https://en.wikipedia.org/wiki/Bollinger_Bands",
        "https://www.youtube.com/results?search_query=Bollinger+Bands",
        "BB",
        "PeriodBB",
        "LogPenBB",
        nullptr,
        nullptr,
        GraphLabelBands::DescBB,
        {{"BB+", BB_Upper}, {"BBsma", BB_SMA}, {"BB-", BB_Lower}},
        {{"Kvalue", "KValue", true}, {"SMAperiods", "SMAperiods"}},
        {{"U: %f", "U:", BB_Upper}},
    };
    return t;
}

void GraphDSeriesBB::compute(int unit, GraphLabelIndicator* label)
{
    m_workYMin = 0.0;
    m_workYMax = 100.0;
    const auto items = UnitItems<OverlayItem>(unit);
    Calc_Bollinger(m_columns.Close(unit), items.size(), period(label, "SMAperiods"), number(label, "KValue"),
                   m_columns.Out(unit, BB_Upper), m_columns.Out(unit, BB_SMA), m_columns.Out(unit, BB_Lower));
}

void GraphDSeriesBB::drawOverlay(QPainter& g, GraphLabelIndicator& label)
{
    const SOverlayPoints pts = points(nullptr, true);
    const LOGPEN bands = label.Pen("PenBands");
    SOverlayBand band{ShownColumn(BB_Upper), ShownColumn(BB_Lower), bands, bands,
                      {DSeries_OverlayBrush(label.Brush("BrushFill")), QBrush()}, nullptr,
                      GraphLabelBands::BB_Upper, GraphLabelBands::BB_Lower};
    drawBand(g, label, pts, band);
    drawLine(g, label, pts, ShownColumn(BB_SMA), label.Pen("PenSMA"), GraphLabelBands::BB_SMA);
}

void GraphDSeriesBB::SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax)
{
    visibleRange(BB_Lower, BB_Upper, xmin, xmax, ymin, ymax);
}
