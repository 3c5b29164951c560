// Test equipment: what each chart view tells the chart report (ChartReportSource::
// ReportFacts, ChartViewReport.h), kept beside the report and out of the views' own
// files. The price view describes its price chart, the time scroll bar, the heading's
// pieces, every shown pane (ChartReportPanes.h), the markups and their trade boxes,
// the shown series, the replay cursor and the tags; the point-and-figure view its
// chart's plot, visible columns and shown boxes.
#include "CVantroOHLCvView.h"
#include "CVantroPFigureView.h"
#include "ChartReportPanes.h"

#include "Annotations/DTools/GraphDToolTag.h"
#include "Annotations/Markups/GraphMarkupPositions.h"
#include "Controls/ChartCtrl.h"
#include "Controls/ChartPFigureCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDTools.h"
#include "ObjectModel/GraphLegend.h"
#include "ObjectModel/GraphMarkup.h"

#include "DovrauiDate.h"
#include "VantrodeskCodes.h"

#include <QDate>
#include <QMainWindow>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

ChartReportFacts CVantroOHLCvView::ReportFacts()
{
    ChartReportFacts facts;
    ChartCtrl* price = PriceChart();
    GraphForm* form = price ? price->GetGraphForm() : nullptr;
    if (!form)
        return facts;
    facts.valid = true;
    facts.kind = ChartReportFacts::Kind::Price;
    facts.code = StockCode();
    facts.heading = LegendTexts();
    facts.chart = ChartRect(price).intersected(viewport()->rect());
    const QRect& chart = facts.chart;
    const GraphAxis* left = form->SelectAxis(GraphSide_Left);
    const GraphAxis* right = form->SelectAxis(GraphSide_Right);
    const GraphAxis* top = form->SelectAxis(GraphSide_Top);
    const GraphAxis* bottom = form->SelectAxis(GraphSide_Bottom);
    facts.plot = QRect(QPoint(chart.left() + (left ? left->GetMarginDepth() : 0), chart.top() + (top ? top->GetMarginDepth() : 0)),
                       QPoint(chart.right() - (right ? right->GetMarginDepth() : 0),
                              chart.bottom() - (bottom ? bottom->GetMarginDepth() : 0)));
    facts.values = {{QStringLiteral("barstep"), QString::number(m_model.BarSize() + m_model.BarGap())},
                    {QStringLiteral("auto"), QString::number(m_model.ZAuto() ? 1 : 0)}};
    // Where the outside's pointer finds the surface and the thumb of the time scroll bar.
    const QPoint origin = viewport()->mapToGlobal(QPoint(0, 0));
    facts.values.append({QStringLiteral("origin"), QStringLiteral("%1,%2").arg(origin.x()).arg(origin.y())});
    if (QScrollBar* h = horizontalScrollBar(); h->isVisible()) {
        QStyleOptionSlider opt;
        opt.initFrom(h);
        opt.orientation = Qt::Horizontal;
        opt.minimum = h->minimum();
        opt.maximum = h->maximum();
        opt.sliderPosition = opt.sliderValue = h->value();
        opt.pageStep = h->pageStep();
        opt.singleStep = h->singleStep();
        opt.subControls = QStyle::SC_All;
        const QRect thumb = h->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, h)
                                .translated(h->mapToGlobal(QPoint(0, 0)));
        const QPoint end = h->mapToGlobal(QPoint(h->width() - 1, 0));
        facts.values.append({QStringLiteral("hscroll"), QStringLiteral("%1,%2,%3,%4,%5")
                                                            .arg(h->value())
                                                            .arg(h->maximum())
                                                            .arg(thumb.center().x())
                                                            .arg(thumb.center().y())
                                                            .arg(end.x())});
    }
    // The last bar of the unit on the surface: its slot's first and last pixel.
    if (GraphAxis* period = form->SelectAxis(QStringLiteral("Period"))) {
        const ChartZoom::BarGeometry g = m_model.BarGeometry(m_plotWidth);
        const int x = period->World2devX(m_model.LastDate(m_model.PeriodUnits()), 0) + chart.left();
        facts.values.append({QStringLiteral("lastbar"), QStringLiteral("%1,%2").arg(x).arg(x + std::max(g.width, 1) - 1)});
    }
    // The heading's pieces as drawn: line, box in the legend's coordinates, text.
    if (GraphLegend* legend = Legend())
        for (const GraphLegend::DrawnText& t : legend->LastDrawnTexts())
            facts.values.append({QStringLiteral("headpiece"), QStringLiteral("%1,%2,%3,%4,%5,%6")
                                                                  .arg(t.line)
                                                                  .arg(t.box.left(), 0, 'f', 2)
                                                                  .arg(t.box.top(), 0, 'f', 2)
                                                                  .arg(t.box.right(), 0, 'f', 2)
                                                                  .arg(t.box.bottom(), 0, 'f', 2)
                                                                  .arg(t.text)});
    facts.values.append({QStringLiteral("unit"), QString::number(m_model.PeriodUnits())});
    if (auto* main = qobject_cast<QMainWindow*>(window()))
        facts.values.append({QStringLiteral("status"), main->statusBar()->currentMessage()});
    QList<ChartReportPane> panes;
    for (ChartCtrl* c : m_stack->GetShownCharts())
        panes.append({.chart = c, .rect = ChartRect(c)});
    facts.values.append(ChartViews_PaneFacts(panes));
    // The price pane's markups with their item counts: "name:count" in pane order.
    QStringList markups;
    if (GraphForm* form = price->GetGraphForm()) {
        int pos = form->EnumMarkups();
        while (pos) {
            GraphMarkup* m = form->GetNextMarkup(pos);
            markups << QStringLiteral("%1:%2").arg(m->RefreshTag()).arg(m->GetCount());
            // The trade boxes the last paint drew (on the surface, as the plot), beside
            // the slot of their date.
            auto* trades = dynamic_cast<GraphMarkupTrades*>(m);
            GraphAxis* period = form->SelectAxis(QStringLiteral("Period"));
            if (!trades || !period)
                continue;
            for (const auto& r : trades->Items()) {
                if (!r->drawn)
                    continue;
                const COleDateTime d(Normalised2DATE(r->dte));
                const QDate day(d.GetYear(), d.GetMonth(), d.GetDay());
                facts.boxes.append({QStringLiteral("%1,%2,%3,%4,%5")
                                        .arg(m->RefreshTag(), r->tag, QString(r->trdTyp), day.toString(Qt::ISODate))
                                        .arg(period->World2devX(r->dte, 0) + chart.left()),
                                    r->hit.translated(chart.topLeft())});
            }
        }
    }
    facts.values.append({QStringLiteral("markups"), markups.join(u' ')});
    // The price pane's shown series by tag, the replay cursor's column while replay is
    // on, and the tags drawn on the pane (their boxes as the last paint drew them).
    QStringList series;
    int pos = form->EnumDSeries();
    while (pos)
        if (GraphDSeries* s = form->GetNextDSeries(pos); s && s->IsObjectEoD())
            series << s->GetTag();
    facts.values.append({QStringLiteral("series"), series.join(u' ')});
    if (ModeOn(ChartBaseCmd::Replay))
        if (GraphAxis* period = form->SelectAxis(QStringLiteral("Period")))
            facts.values.append({QStringLiteral("replay"),
                                 QString::number(period->World2devX(price->GetReplayCursor(), 0) + chart.left())});
    if (GraphFormDTools* tools = form->SelectDTools(QStringLiteral("DTools")))
        for (int t = 0; t < tools->GetCount(); ++t)
            if (auto* tag = dynamic_cast<GraphDToolTag*>(tools->GetItem(t)); tag && tag->IsPlaced())
                facts.boxes.append({QStringLiteral("Tag,%1,%2").arg(tag->GetTag(), tag->Text()),
                                    tag->GetObjectRect().ToQRect().translated(chart.topLeft())});
    return facts;
}

ChartReportFacts CVantroPFigureView::ReportFacts()
{
    ChartReportFacts facts;
    if (!m_chart)
        return facts;
    facts.valid = true;
    facts.kind = ChartReportFacts::Kind::PointFigure;
    facts.code = Legend() ? Legend()->Code() : QString();
    facts.heading = LegendTexts();
    facts.plot = PlotRect(m_chart).intersected(viewport()->rect());
    facts.chart = facts.plot;
    facts.values = {{QStringLiteral("columns"), QString::number(m_model.VisibleColumns())},
                    {QStringLiteral("shown"), QString::number(ShownBoxes())}};
    return facts;
}
