#pragma once
// GraphLabelPFigure: the legend label of the point-and-figure series ("PFigure",
// priority 10001). It holds the box colours ("BoxColorUp", "BoxColorDown") the series
// draws with, and a manual and a percent box size ("ManualSize", "PercentSize") that
// its legend shows and its page edits; it builds the page of the series' box method
// (calc type 4 traditional, 5 manual, 7 percent) and draws the legend entry naming it.
//
// Box sizes: the series calculates with its own "BoxSize" and "BoxPercent". An edit of
// the label's size is handed to the series (SetParam_d "BoxSize" / "BoxPercent", which
// recalculates), and the series writes its sizes back into the label
// (SetBoxSizes), so the legend always names the size the boxes were made with.
//
// Sizes are kept within their edit ranges on every path in: edits, stored values read
// when binding, and the series' write-back ("ManualSize" 0.01 .. 1000000, "PercentSize"
// 0.01 .. 5.0; a size outside becomes the nearer end).
//
// Owned by the pane like every label; holds no reference on its series. User-interface
// thread only. No value: none (every member has a value).
#include "ObjectModel/GraphLabel.h"

class GraphDSeries;

class GraphLabelPFigure : public GraphLabel
{
public:
    explicit GraphLabelPFigure(GraphDSeries* owner);
    ~GraphLabelPFigure() override;

    // Declares "PFigure" under the series' item, the shared font, then "ManualSize",
    // "PercentSize", "BoxColorUp", "BoxColorDown" (stored values win, clamped).
    DovraField CreateGridProps(GraphObject* owner, DovraField& tree) override;
    // Only an item named "GraphLabel" whose text is "PFigure" passes to the base paste
    // (which takes no value); one with another text is printed and not applied.
    void PasteGridProps(DovraField& item, int withPeriods) override;
    // Edits marked "$LabelPFigure": colours (1), sizes clamped and handed to the series (1),
    // other names 0. Unmarked edits go to the base.
    int UpdateGridProps(const DovraField& edited, unsigned how) override;
    // The page of the series' method, then the common group; returns the first heading
    // (null for another method).
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    void DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force) override;
    // Popup 0 of menu 4004.
    QMenu* DoContextMenu(QWidget* wnd, QPoint& point) override;
    void DoDraw(QPainter& g) override;

    COLORREF BoxColorUp() const { return m_colorUp.c_uint(); }
    COLORREF BoxColorDown() const { return m_colorDown.c_uint(); }
    double ManualSize() const { return m_manualSize.c_double(); }
    double PercentSize() const { return m_percentSize.c_double(); }
    // The series' sizes, clamped (the legend's values follow the calculation).
    void SetBoxSizes(double manual, double percent);
    // The value shown after the entry is legend value 0: the close of the last box drawn
    // ("n/a" while none is).

    static double ClampManualSize(double v);
    static double ClampPercentSize(double v);
    // The entry text of a method (empty for another method).
    static QString EntryText(int calcType, QChar marker, int unit, double manual, double percent);

private:
    int ownerCalcType() const;

    DovraData m_colorUp;
    DovraData m_colorDown;
    DovraData m_manualSize;
    DovraData m_percentSize;
    QString m_lastEntry;   // the entry drawn last (kept for a method without a text)
};
