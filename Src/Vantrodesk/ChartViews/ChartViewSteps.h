#pragma once
// Test equipment: a script of steps played on a chart view after its first report
// (VANTRODESK_CHART_STEPS=<file> beside VANTRODESK_CHART_REPORT), so a script outside
// the program can take turns with it: the program runs commands and describes its
// paint, the outside moves the real mouse between them. One step a line:
//   command <id>   the view's command, as its button or menu entry gives it
//   chart <id>     the price chart's own command (its context menu's), as a chosen
//                  menu entry posts it; refused while the entry would be greyed
//   label <markup> <id>   the same for an entry of the markup's label menu: the label
//                  is selected first, as the click that opens its menu does
//   where <markup> <path>   writes "x y", the screen point of the markup's label in
//                  the legend, for the outside's right click on it (fails while the
//                  label is not drawn)
//   drawn <path>   runs the events until the view has drawn markup boxes, as many on
//                  two looks 50 ms apart, then writes the report (gives up after 60 s
//                  and writes it as it is)
//   report <path>  the chart report of the view as painted now (ChartViewReport.h)
//   wait <path>    runs the events until the file exists (the outside's turn)
// Every step is echoed on standard output ("chart step: ok <step>" or
// "chart step: FAIL <step>: <why>"), the end as "chart step: done". A wait gives up
// after 60 s.
//
// User-interface thread. The runner is a child of the view: it ends with it.
#include <QPoint>
#include <QString>
#include <functional>

class QWidget;
class ChartReportSource;

// Plays the steps of the file; `command` runs a view command and answers whether the
// view took it; `chartCommand` the same for the view's first chart, with the label of
// the named markup selected first (none when the name is empty).
using ChartStepCommand = std::function<bool(int id, const QString& markup)>;
// `where` answers the screen point of the named markup's label (null when not drawn).
using ChartStepWhere = std::function<QPoint(const QString& markup)>;
void ChartViews_RunSteps(const QString& path, QWidget& view, ChartReportSource& source,
                         std::function<bool(int)> command, ChartStepCommand chartCommand, ChartStepWhere where = {});
