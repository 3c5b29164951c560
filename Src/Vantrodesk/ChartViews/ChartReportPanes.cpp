/*
 * Describes a painted chart stack as name and value pairs. For every pane whose chart has a form
 * it emits the plot area, then the labels side by side, then the drawing tools that have two
 * placed ends. Forms, labels and tools give positions relative to their own chart, so each one is
 * shifted by the pane's top left corner before it is written.
 */
#include "ChartReportPanes.h"

#include "Annotations/DTools/GraphDTool.h"
#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDTools.h"

#include <QImage>
#include <QPainter>

QRect ChartViews_PlotOnSurface(const ChartReportPane& pane)
{
    GraphForm* form = pane.chart ? pane.chart->GetGraphForm() : nullptr;
    if (!form)
        return QRect();
    // RECT's right and bottom lie one past the last pixel while QRect's corners are inclusive,
    // hence the minus 1: left 10 and right 110 become columns 10 to 109, a width of 100.
    const RECT& r = form->GetClientRectGraph();
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)).translated(pane.rect.topLeft());
}

QList<QPair<QString, QString>> ChartViews_PaneFacts(const QList<ChartReportPane>& panes)
{
    QList<QPair<QString, QString>> lines;
    auto rect = [](const QRect& r) {
        return QStringLiteral("%1,%2,%3,%4").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
    };
    for (qsizetype i = 0; i < panes.size(); ++i) {
        const ChartReportPane& pane = panes[i];
        GraphForm* form = pane.chart ? pane.chart->GetGraphForm() : nullptr;
        // The skipped pane still uses up its index, so the numbers in the lines match positions in
        // the caller's list.
        if (!form)
            continue;
        lines.append({QStringLiteral("pane"), QStringLiteral("%1,%2").arg(i).arg(rect(ChartViews_PlotOnSurface(pane)))});
        // At least one pixel each way, because QPainter cannot paint on the null image an empty
        // rectangle would give.
        QImage scratch(std::max(1, pane.rect.width()), std::max(1, pane.rect.height()), QImage::Format_ARGB32_Premultiplied);
        for (int side : {GraphSide_Bottom, GraphSide_Left, GraphSide_Top, GraphSide_Right}) {
            GraphAxis* axis = form->SelectAxis(side);
            if (!axis)
                continue;
            {
                // The braces end this painter before the next axis opens its own; an image takes
                // one active painter at a time.
                QPainter g(&scratch);
                axis->DoDraw(g);
            }
            for (const SAxisLabel& label : GraphAxis::LastFlushedLabels()) {
                const QRect r = QRect(QPoint(label.rect.left, label.rect.top), QPoint(label.rect.right - 1, label.rect.bottom - 1))
                                    .translated(pane.rect.topLeft());
                // The label text goes in together with the rectangle in one arg call, so a percent
                // sign and digit inside it are not taken for a placeholder.
                lines.append({QStringLiteral("label"), QStringLiteral("%1,%2,%3,%4").arg(i).arg(side).arg(rect(r), label.text)});
            }
        }
        if (GraphFormDTools* tools = form->SelectDTools(QStringLiteral("DTools")))
            for (int t = 0; t < tools->GetCount(); ++t) {
                auto* tool = dynamic_cast<GraphDTool*>(tools->GetItem(t));
                if (!tool)
                    continue;
                const std::vector<QPoint> ends = tool->PlacedEnds();
                if (ends.size() < 2)
                    continue;
                const QPoint a = ends[0] + pane.rect.topLeft(), b = ends[1] + pane.rect.topLeft();
                lines.append({QStringLiteral("tool"), QStringLiteral("%1,%2,%3,%4,%5,%6")
                                                          .arg(i)
                                                          .arg(a.x())
                                                          .arg(a.y())
                                                          .arg(b.x())
                                                          .arg(b.y())
                                                          .arg(tool->GetDToolType())});
            }
    }
    return lines;
}
