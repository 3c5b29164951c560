#pragma once
// ChartViewModel: the price view's saved state and time window without any
// window: the view-state node of a chart node (bar size and gap, days per
// week, stack type and height, period unit) and, per unit, the zoom keys
// ("ZPmin", "ZPmax", "ZPFocus", "ZPeriod", "ZAuto", "ZTypeID"). Every value is
// a DovraData bound to its item, so a change is in the workspace at once.
//
// Stored values are checked where they are read: numbers outside their edit
// range are clamped into it, non-finite numbers take their defaults, unknown
// stack types and zoom commands take the standard ones, and a period unit
// outside 1..5 becomes Week. Nothing downstream divides by a stored zero or
// loops on a stored NaN.
//
// Ownership: holds handles into the chart node's tree (the workspace owns
// the items). Threads: user-interface thread. "No value": before Bind the
// values are the defaults and bound to nothing.
#include "ChartZoom.h"
#include "DovraField.h"

#include <QString>
#include <array>

class GraphOHLCvsDSet;

namespace ChartViewKey {
inline const QString ViewState = QStringLiteral("CVantroOHLCvView");
inline const QString LegacyViewState = QStringLiteral("COHLCvChartView");
inline const QString BaseState = QStringLiteral("VantroChartView");
inline const QString PeriodUnits = QStringLiteral("PeriodUnits");
inline const QString BarSize = QStringLiteral("BarSize");
inline const QString BarGap = QStringLiteral("BarGap");
inline const QString DaysinWeek = QStringLiteral("DaysinWeek");
inline const QString StackTypeID = QStringLiteral("StackTypeID");
inline const QString StackHeight = QStringLiteral("StackHeight");
inline const QString ZPmin = QStringLiteral("ZPmin");
inline const QString ZPmax = QStringLiteral("ZPmax");
inline const QString ZPFocus = QStringLiteral("ZPFocus");
inline const QString ZPeriod = QStringLiteral("ZPeriod");
inline const QString ZAuto = QStringLiteral("ZAuto");
inline const QString ZTypeID = QStringLiteral("ZTypeID");
} // namespace ChartViewKey

// Edit ranges and defaults of the stored values.
struct ChartViewLimits {
    static constexpr unsigned BarSizeMin = 1, BarSizeMax = 99, BarSizeDefault = 5;
    static constexpr unsigned BarGapMin = 0, BarGapMax = 99, BarGapDefault = 1;
    static constexpr unsigned DaysMin = 1, DaysMax = 7, DaysDefault = 5;
    static constexpr unsigned StackHeightMin = 20, StackHeightMax = 100000, StackHeightDefault = 1080;
    static constexpr double PeriodMin = 1.0, PeriodMax = 3660000.0, PeriodDefault = 365.0;
};

class ChartViewModel
{
public:
    ChartViewModel();

    // Binds the view state of a chart node (LoadViewState): legacy names and
    // obsolete chart settings are migrated, every value is bound and checked.
    void Bind(const DovraField& chartNode);
    DovraField ViewStateNode() const { return m_state; }

    // First and last bar date of every unit from a bar set (RecalcDateLimits). When the
    // shown unit's last bar moves later, a window that showed the last bar before moves
    // to end after the new one (LastWindowStart), keeping its period.
    void SetDateLimits(const GraphOHLCvsDSet* bars);
    double FirstDate(int unit) const;
    double LastDate(int unit) const;

    // Switches the unit (7 or any other value outside 1..5 becomes Week) and
    // binds its zoom keys, declaring missing ones from the unit's bar dates.
    // Returns the unit in force.
    int SetPeriodUnits(int unit);
    int PeriodUnits() const { return m_periodUnits.c_int(); }
    static QString UnitNodeName(int unit);   // "Year", "Qtr", "Mon", "Week", "Day"

    // Zoom commands.
    void SetZoomType(unsigned id, int clientWidth);
    void AutoZoom(int clientWidth);
    void ZoomWholePeriod();
    void ReapplyZoom();
    bool SetZPeriod(double days);
    bool SetZPmin(double date);
    bool SetZPmax(double date);

    // Scrolling: line steps by the unit, page and thumb by position.
    void LineStep(int direction);
    void ScrollTo(int position, int range);
    ChartZoom::ScrollSync SyncScroll(int range, double now);
    // A replay switched on at `cursor` (the framework's day number): the window moves to
    // show the shown unit's last bar up to it (StartShowing); false when it stays (no bar
    // up to the cursor, or the window shows it already).
    bool ShowUpTo(const GraphOHLCvsDSet* bars, double cursor);

    // Ribbon edits: a value outside the edit range is ignored (false).
    bool SetBarSize(unsigned v);
    bool SetBarGap(unsigned v);
    void SetStackType(unsigned id) { m_stackType = ChartZoom::NormaliseStackType(id); }
    void SetStackHeight(unsigned v);
    void SetDaysinWeek(unsigned v);

    unsigned BarSize() const { return m_barSize.c_uint(); }
    unsigned BarGap() const { return m_barGap.c_uint(); }
    unsigned DaysinWeek() const { return m_daysInWeek.c_uint(); }
    unsigned StackType() const { return m_stackType.c_uint(); }
    unsigned StackHeight() const { return m_stackHeight.c_uint(); }
    double ZPmin() const { return m_zpMin.c_double(); }
    double ZPmax() const { return m_zpMax.c_double(); }
    double ZPFocus() const { return m_zpFocus.c_double(); }
    double ZPeriod() const { return m_zPeriod.c_double(); }
    bool ZAuto() const { return m_zAuto.c_int() != 0; }
    unsigned ZTypeID() const { return m_zTypeId.c_uint(); }

    // The unit's bar geometry for a plot width (ApplyBarGeometry).
    ChartZoom::BarGeometry BarGeometry(int plotWidth) const;

private:
    void bindUnit(const DovraField& unitNode, int unit);

    DovraField m_chart;
    DovraField m_state;
    DovraField m_unitNode;
    DovraData m_periodUnits;
    DovraData m_barSize, m_barGap, m_daysInWeek, m_stackType, m_stackHeight;
    DovraData m_zpMin, m_zpMax, m_zpFocus, m_zPeriod, m_zAuto, m_zTypeId;
    std::array<double, 8> m_first{};
    std::array<double, 8> m_last{};
};
