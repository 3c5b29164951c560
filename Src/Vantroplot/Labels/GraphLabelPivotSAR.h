#pragma once
// Legend labels of three price-chart overlays, each a settings table (GraphLabelTable):
//   GraphLabelPIVOT    one per pivot method of the pivot series (name "PIVOT-???"; tag
//                      "PIVOT-Standard", "PIVOT-Fibo", "PIVOT-Demark" by method 2, 4, 8;
//                      priority 20091..20093, 20090 for another method); seven legend
//                      values S1, S2, S3, P, R1, R2, R3 written by the series;
//   GraphLabelSAR      the parabolic stop and reverse ("SAR", 20070): "AF" within
//                      0.01..0.1, "AFmax" within 0.01..0.5, one legend value (none,
//                      -DBL_MAX, until the series first draws);
//   GraphLabelRainbow  the rainbow of averages ("Rainbow", 20110): periods at least 1
//                      (stored, pasted and edited values alike: a period of 0 or a
//                      negative one would give no average, a huge one thousands);
//                      no legend values.
// Every setting row carries the label's marker ("$LabelPIVOT", "$LabelSAR",
// "$LabelRainbow"). User-interface thread only; the pane holds the labels.
#include "Labels/GraphLabelTable.h"

class GraphLabelPIVOT : public GraphLabelTable
{
public:
    // Legend slots, in stored order.
    enum Slot { S1, S2, S3, P, R1, R2, R3, kSlots };

    GraphLabelPIVOT(GraphDSeries* owner, int method);

    const SGraphSettings& Table() const override;
    static const SGraphSettings& Settings();
    // Takes no key: a paste only repaints.
    void PasteGridProps(DovraField& item, int withPeriods) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    void DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force) override;
    // Popup 0 of the pivot menu with only this method's overlay command left.
    QMenu* DoContextMenu(QWidget* wnd, QPoint& point) override;
    void DoDraw(QPainter& g) override;

    int Method() const { return m_method; }
    // The pen of this label's method (the standard pen for another method).
    LOGPEN MethodPen() const;
    LOGPEN PenStandard() const { return PenSetting("PenStandard"); }
    LOGPEN PenFibonacci() const { return PenSetting("PenFibonacci"); }
    LOGPEN PenDemark() const { return PenSetting("PenDemark"); }
    // The legend pieces' texts in drawing order (empty for another method).
    QStringList EntryPieces() const;

private:
    int m_method;
    DovraData m_penStandard;
    DovraData m_penFibonacci;
    DovraData m_penDemark;
};
static_assert(GraphLabelPIVOT::kSlots <= int(GraphLabel::kMaxLegendValues));

class GraphLabelSAR : public GraphLabelTable
{
public:
    explicit GraphLabelSAR(GraphDSeries* owner);

    const SGraphSettings& Table() const override;
    static const SGraphSettings& Settings();
    // The table's binding, then the "SAR" reference links: an empty "Wiki" or "UTube1"
    // gets the default address.
    DovraField CreateGridProps(GraphObject* owner, DovraField& tree) override;
    // Returns the heading of the reference links.
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    void DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force) override;
    QMenu* DoContextMenu(QWidget* wnd, QPoint& point) override;
    void DoDraw(QPainter& g) override;

    double AF() const { return m_af.c_double(); }
    double AFmax() const { return m_afMax.c_double(); }
    LOGPEN PenTrend() const { return PenSetting("PenTrend"); }
    // Pixels of the circles that mark the stops.
    int DotRadius() const { return m_dotRadius; }
    QStringList EntryPieces() const;

    static const char* const kWiki;
    static const char* const kVideo;

private:
    DovraData m_af;
    DovraData m_afMax;
    DovraData m_penTrend;
    int m_dotRadius = 2;
};

class GraphLabelRainbow : public GraphLabelTable
{
public:
    // Bounds of the rainbow's periods.
    static constexpr int kMinPeriods = 1;
    static constexpr int kMaxPeriods = 1000;

    explicit GraphLabelRainbow(GraphDSeries* owner);

    const SGraphSettings& Table() const override;
    static const SGraphSettings& Settings();
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    void DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force) override;
    QMenu* DoContextMenu(QWidget* wnd, QPoint& point) override;
    int IsOverlay() const override { return 1; }
    void DoDraw(QPainter& g) override;
    // 33038 simple, 33039 exponential: sets "MAType", repaints, the owner recalculates.
    void OnLabelContextRange(unsigned id) override;
    void OnUpdateLabelContextRange(VantroCmdUI& ui) override;

    int PeriodsMin() const { return m_periodsMin.c_int(); }
    int PeriodsMax() const { return m_periodsMax.c_int(); }
    double PeriodsInc() const { return m_periodsInc.c_double(); }
    unsigned MAType() const { return m_maType.c_uint(); }
    COLORREF ColorGradMin() const { return m_colorMin.c_uint(); }
    COLORREF ColorGradMax() const { return m_colorMax.c_uint(); }
    // Three pieces: the title, the shortest period and the longest, each period with the
    // owner's unit letter.
    QStringList EntryPieces() const;

private:
    DovraData m_periodsMin;
    DovraData m_periodsMax;
    DovraData m_periodsInc;
    DovraData m_maType;
    DovraData m_colorMin;
    DovraData m_colorMax;
};
