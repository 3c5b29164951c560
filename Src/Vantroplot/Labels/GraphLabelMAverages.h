#pragma once
// Legend labels of the moving averages drawn over the price series:
//   GraphLabelxMAnnn  one simple or exponential overlay of nnn periods (name "MA(nnn)",
//                     tag "SMA%03i"/"EMA%03i", priority 20085), made by that overlay;
//   GraphLabelMMA     the multiple moving averages ("MMA", 20060);
//   GraphLabelKAMA    Kaufman's adaptive average ("KAMA", 20030);
//   GraphLabelMAMA    the MESA adaptive average and its companion ("MAMA", 20050).
// Each keeps its settings in one table (see GraphLabelTable); the owner series reads
// them at every calculation and writes the legend values while it draws.
//
// Periods are never below 1: edits, stored values and pasted values are clamped (a
// stored 0 would otherwise give an average of nothing). Units of the moving-average
// label are kept within 0..5. The legend values (GraphLabel::LegendValue: the average,
// KAMA, or MAMA and FAMA in slots 0 and 1) are what the owner drew last; "n/a" where it
// drew none.
// User-interface thread only.
#include "Labels/GraphLabelTable.h"

class GraphLabelxMAnnn : public GraphLabelTable
{
public:
    // Tag by the owner's calculation type: 1 "SMA%03i", 2 "EMA%03i"; any other type
    // first sets the owner to 1.
    GraphLabelxMAnnn(GraphDSeries* owner, int unit, unsigned periods);

    const SGraphSettings& Table() const override;
    static const SGraphSettings& Settings();
    // "PenMAnnn" only, from any moving-average label ("MA(nnn)").
    void PasteGridProps(DovraField& item, int withPeriods) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    void DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force) override;
    QMenu* DoContextMenu(QWidget* wnd, QPoint& point) override;
    void DoDraw(QPainter& g) override;
    void OnLabelContextRange(unsigned id) override;
    void OnUpdateLabelContextRange(VantroCmdUI& ui) override;

    unsigned Periods() const { return m_periods.c_uint(); }
    void SetPeriods(unsigned periods) { m_periods = std::max(periods, 1u); }
    int Units() const { return m_units.c_int(); }
    LOGPEN Pen() const { return PenSetting("PenMAnnn"); }
    // 1 SMA, 2 EMA: the owner's calculation type when the label was made.
    int Kind() const { return m_kind; }
    // The colour of a period in the period-to-colour table (black for other periods).
    static COLORREF PeriodColour(unsigned periods);
    // The legend entry's title: the tag, the marker, a blank.
    QString EntryTitle() const;

private:
    DovraData m_units;
    DovraData m_periods;
    DovraData m_pen;
    int m_kind = 1;
};

class GraphLabelMMA : public GraphLabelTable
{
public:
    explicit GraphLabelMMA(GraphDSeries* owner);
    const SGraphSettings& Table() const override;
    static const SGraphSettings& Settings();
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    void DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force) override;
    QMenu* DoContextMenu(QWidget* wnd, QPoint& point) override;
    void DoDraw(QPainter& g) override;
    // 33044 simple, 33045 exponential: sets "MAType", repaints, the owner recalculates.
    void OnLabelContextRange(unsigned id) override;
    void OnUpdateLabelContextRange(VantroCmdUI& ui) override;

    unsigned MAType() const { return m_maType.c_uint(); }
    QString ShortTerm() const { return m_shortTerm.c_wstr(); }
    QString LongTerm() const { return m_longTerm.c_wstr(); }
    LOGPEN PenShort() const { return PenSetting("PenShort"); }
    LOGPEN PenLong() const { return PenSetting("PenLong"); }
    // The legend pieces' texts in drawing order.
    QStringList EntryPieces() const;

private:
    DovraData m_penShort;
    DovraData m_penLong;
    DovraData m_maType;
    DovraData m_shortTerm;
    DovraData m_longTerm;
};

class GraphLabelKAMA : public GraphLabelTable
{
public:
    explicit GraphLabelKAMA(GraphDSeries* owner);
    const SGraphSettings& Table() const override;
    static const SGraphSettings& Settings();
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    void DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force) override;
    QMenu* DoContextMenu(QWidget* wnd, QPoint& point) override;
    void DoDraw(QPainter& g) override;

    int PeriodsER() const { return m_periodsER.c_int(); }
    int PeriodsFast() const { return m_periodsFast.c_int(); }
    int PeriodsSlow() const { return m_periodsSlow.c_int(); }
    LOGPEN PenKAMA() const { return PenSetting("PenKAMA"); }
    QStringList EntryPieces() const;

private:
    DovraData m_periodsER;
    DovraData m_periodsFast;
    DovraData m_periodsSlow;
    DovraData m_brushFill;
    DovraData m_penKAMA;
    DovraData m_penEMA;
};

class GraphLabelMAMA : public GraphLabelTable
{
public:
    explicit GraphLabelMAMA(GraphDSeries* owner);
    const SGraphSettings& Table() const override;
    static const SGraphSettings& Settings();
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;
    void DoLabelProperties(QelpeerTarget* target, unsigned sinkCode, bool force) override;
    QMenu* DoContextMenu(QWidget* wnd, QPoint& point) override;
    void DoDraw(QPainter& g) override;

    double FastLimit() const { return m_fastLimit.c_double(); }
    double SlowLimit() const { return m_slowLimit.c_double(); }
    LOGPEN PenMAMA() const { return PenSetting("PenMAMA"); }
    LOGPEN PenFAMA() const { return PenSetting("PenFAMA"); }
    LOGBRUSHcrx BrushLong() const { return BrushSetting("BrushLong"); }
    LOGBRUSHcrx BrushShort() const { return BrushSetting("BrushShort"); }
    QStringList EntryPieces() const;

private:
    DovraData m_fastLimit;
    DovraData m_slowLimit;
    DovraData m_brushLong;
    DovraData m_brushShort;
    DovraData m_penMAMA;
    DovraData m_penFAMA;
};
