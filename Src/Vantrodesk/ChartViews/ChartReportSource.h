#pragma once
// What a chart view tells the chart report (ChartViewReport.h), the test
// equipment that describes a view's first complete paint. Every chart view
// implements it; the report reads views only through it and knows no view class.
//
// Threads: user-interface thread. Ownership: the facts are copies; the surface
// stays the view's. "No value": facts with `valid` false (no chart shown yet).
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

struct ChartReportFacts {
    // Price views are measured for candles, point-and-figure views for ink.
    enum class Kind { Price, PointFigure };
    bool valid = false;
    Kind kind = Kind::Price;
    QString code;
    QStringList heading;   // the legend's texts as last drawn
    QRect chart;           // the measured chart on the surface, its axis margins included
    QRect plot;            // its plot area
    // The view's own lines, in report order, between the plot and the measures.
    QList<QPair<QString, QString>> values;
    // Rectangles the view drew something into (a markup's boxes), each with its
    // description: the report gives each one's share of inked pixels.
    QList<QPair<QString, QRect>> boxes;
};

class ChartReportSource
{
public:
    virtual ~ChartReportSource() = default;
    // The widget whose image is measured.
    virtual QWidget* ReportSurface() = 0;
    virtual ChartReportFacts ReportFacts() = 0;
};
