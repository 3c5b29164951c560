#pragma once
// GraphDSeriesSignal: base of the oscillators whose items carry a calculated value and
// a signal line (an SMA or EMA of the calculated values, per period unit). The line is
// switched by the stored flag "Signaline" (command 33127, SetConfig_i "Signaline") and
// set up by the pane's shared "Signal" label (GraphLabelSignal: kind, periods, pen and
// the two band brushes). The label is made while the line is on: when the series joins
// its pane (the subclass's label first), or when the line is switched on; a calculation
// only looks it up.
//
// A subclass computes its calc values per unit and then calls RecalcDSet_Signaline(unit);
// drawing ends with DoDraw_Signaline. A subclass that keeps its results in per-unit
// columns hands the calc column over (calcValues), and its items' value y stays unset
// (GetDSetValue answers their main value from the column); one that does not writes
// SignalItem::calc. The signal line runs the moving-average kernels
// (Calc/MovingAverages.h) over that column into a per-unit column of the base, read by
// SignalValue; it is none everywhere while the line is off.
//
// A subclass of kinds that have no signal line (m_withSignaline false) answers, stores
// and handles commands as a plain series: no "Signaline" flag, no "Signal" label, none
// of the calc answers.
//
// No value: -DBL_MAX in every double of an item and answer, INT_MIN for an int answer.
// User-interface thread only.
#include "Calc/MovingAverages.h"
#include "ObjectModel/GraphDSeries.h"

class GraphLabelSignal;

// Item of every signal-line series: the class's main result, for a subclass that keeps
// no calc column.
struct SignalItem : public GraphDSet
{
    double calc = -DBL_MAX;
};

class GraphDSeriesSignal : public GraphDSeries
{
public:
    GraphDSeriesSignal(const QString& tag, int calcType, int drawStyle, int signalsEnabled);
    ~GraphDSeriesSignal() override;

    // Binds the class item (once), lets the base declare "DSeries" in it, declares "Signaline".
    DovraField CreateGridProps(GraphObject* parent, DovraField& classItem) override;
    // "Smoothing", "SmoothingAlpha": kept (no calculation of these series reads them),
    // recalculates, 1; anything else goes to the base.
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd_Label(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override;
    // The main value when no name is given: the calc value for a subclass with a calc
    // column; else the base's.
    double GetDSetValue(GraphDSet* item, const QString& name) override;
    // "Calc", "CalcSignal", "CalcDiff" of the selected item.
    double GetValue_d(const QString& name, int unit, int offset) override;
    int GetValue_i(const QString& name, int unit, int offset) override;
    // 0 without a "Signal" label; "PeriodSignal" its periods; else INT_MIN.
    int GetParam_i(const QString& name) override;
    int SetConfig_i(const QString& name, int value) override;
    // Newest item of the current unit: null or 'S' its signal value; other codes 0.0.
    double GetLastValue(const QString& code) override;
    // The item at the date: null or 'M' its signal value; other codes 0.0.
    double MapDate2value(double date, const QString& code) override;
    void OnDSeriesContextRange(unsigned id) override;
    void OnUpdateDSeriesContextRange(VantroCmdUI& ui) override;

    // The pane's "Signal" label: made when missing and the line is on; null when missing
    // and off. Shown exactly while the line is on.
    GraphLabelSignal* SelectLabelSignal();
    // The pane's "Signal" label, or null (never made here).
    GraphLabelSignal* FindLabelSignal() const;
    // The unit's line; `from` > 0 after a replay step changed the calc values from that
    // item on: a line of the same kind and period kept from the unit's last
    // calculation goes on from there (with the kernel's state kept per item of the
    // coarse units), else the whole unit.
    void RecalcDSet_Signaline(int unit, size_t from = 0);
    void DoDraw_Signaline(QPainter& g);
    // The calc value and the signal line of an item (none for an item of no unit, or
    // not yet calculated).
    double CalcValue(const GraphDSet* item) const;
    double SignalValue(const GraphDSet* item) const;
    int GetSmoothing() const { return int(m_smoothing); }
    void SetSmoothing(int on);
    int Signaline() const { return m_signaline.c_int(); }
    DovraField& ClassItem() { return m_classItem; }

protected:
    // The class item's name ("DSeriesRSI").
    virtual QString ClassItemName() const = 0;
    // The items of the current unit, or of another unit.
    GraphDSetUnitView<SignalItem> SignalItems(int unit) const { return UnitItems<SignalItem>(unit); }
    // The unit's calc values, one per item of the unit, or null when they are the
    // items' own (SignalItem::calc).
    virtual const std::vector<double>* calcValues(int unit) const;
    // The unit's signal line set to none (a calculation without one).
    void clearSignaline(int unit);
    // Switches the line (stored flag, label shown or hidden, recalculation, repaint).
    int switchSignaline(int on);
    // When the series joins its pane (after its own label): the "Signal" label while the
    // line is on.
    void joinLabelSignal()
    {
        if (Signaline())
            SelectLabelSignal();
    }
    void repaint();

    DovraField m_classItem;
    bool m_withSignaline = true;
    DovraData m_signaline;
    std::vector<double> m_signal[6];   // per unit, as its items
    bool m_signalClear[6] = {};        // the unit's column holds no value anywhere
    // The line's kernel state after each item of a coarse unit, and the kind (0: none)
    // and period it was made with.
    struct SignalStates
    {
        std::vector<CalcSMAState> sma;
        std::vector<CalcEMAState> ema;
        int kind = 0;
        int period = 0;
    };
    SignalStates m_signalStates[6];
    unsigned m_smoothing = 1;
    double m_smoothingAlpha = 0.5;
};
