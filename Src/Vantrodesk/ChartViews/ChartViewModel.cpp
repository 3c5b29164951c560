/*
 * Holds a chart's bar settings and time window in bound values, so storing a value also changes
 * the workspace node. The window is a start, an end and a period in days, and the zoom and scroll
 * methods pass them to ChartZoom's date arithmetic and store what comes back. Bind attaches the
 * settings shared by all units. SetDateLimits should run before SetPeriodUnits, because the first
 * and last bar dates it collects serve as defaults for the unit's zoom keys. Later calls work on
 * the unit in force.
 */
#include "ChartViewModel.h"

#include "ObjectModel/GraphOHLCvsDSet.h"

#include "DovrauiDate.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace ChartViewKey;
using L = ChartViewLimits;

// Chart settings an older layout kept in the view-state node.
const char* const kObsoleteCharts[] = {
    "OHLCv", "OHLC", "Aroon", "ATR", "ADX", "CCI", "Chaikin", "CMF", "Coppock", "EhlerFT", "EFI", "DPO", "KST",
    "Ratio", "MACD", "OBV", "PBars", "ROC", "RSI", "MFI", "PMO", "PVO", "Shades", "StdDev", "STO", "TRIX", "TSI",
    "Volume", "Shorts", "VORTEX", "Williams", "Markups"};

double DateLow() { return DATE2Normalised(MIN_DATE); }
double DateHigh() { return MAX_DATE + 1.0; }

// A bound number read as a double; a stored text that is no number reads as NaN.
double Number(const DovraData& v)
{
    if (v.IsNull())
        return std::nan("");
    if (v.c_type() == DovraType_WStr) {
        bool ok = false;
        const double d = v.c_wstr().trimmed().toDouble(&ok);
        return ok ? d : std::nan("");
    }
    return v.c_double();
}

void CheckUnsigned(DovraData& v, unsigned lo, unsigned hi, unsigned def)
{
    // The clamp comes before the cast, because converting a double outside the unsigned range is
    // undefined. For a bar size, 250 becomes 99, 7.9 becomes 7 and "abc" becomes the default 5.
    // The value is also rewritten when only its type is wrong, so the text "7" turns into the
    // number 7; a correct value is not written again.
    const double d = Number(v);
    const unsigned want = std::isfinite(d) ? unsigned(std::clamp(d, double(lo), double(hi))) : def;
    if (v.c_type() != DovraType_UInt || v.IsNull() || v.c_uint() != want)
        v = want;
}

void CheckDouble(DovraData& v, double lo, double hi, double def)
{
    // An infinity takes the default, not the nearer bound. A stored NaN differs from every wanted
    // value and so is replaced.
    const double d = Number(v);
    const double want = std::isfinite(d) ? std::clamp(d, lo, hi) : def;
    if (v.c_type() != DovraType_Double || v.IsNull() || v.c_double() != want)
        v = want;
}

void BindChecked(const DovraField& node, const QString& key, DovraData& member, unsigned lo, unsigned hi, unsigned def)
{
    // The member lets go of its former item first, so that the correction at the end goes to the
    // new node and not to the old one.
    member.Unbind();
    node.BindItem(key, member);
    CheckUnsigned(member, lo, hi, def);
}

void BindCheckedDouble(const DovraField& node, const QString& key, DovraData& member, double lo, double hi, double def)
{
    member.Unbind();
    node.BindItem(key, member);
    CheckDouble(member, lo, hi, def);
}

int UnitIndex(char16_t letter)
{
    // The numbers match those of UnitNodeName and index the date arrays. 0 marks a letter that is
    // no known unit, and SetDateLimits skips such bars.
    switch (letter) {
    case u'Y': return 1;
    case u'Q': return 2;
    case u'M': return 3;
    case u'W': return 4;
    case u'D': return 5;
    default: return 0;
    }
}

} // namespace

ChartViewModel::ChartViewModel()
    : m_periodUnits(int(5)), m_barSize(L::BarSizeDefault), m_barGap(L::BarGapDefault), m_daysInWeek(L::DaysDefault),
      m_stackType(unsigned(ChartZoom::StackNoScroll)), m_stackHeight(L::StackHeightDefault), m_zpMin(0.0),
      m_zpMax(DATE2Normalised(COleDateTime::GetCurrentTime())), m_zpFocus(0.0), m_zPeriod(L::PeriodDefault),
      m_zAuto(int(1)), m_zTypeId(unsigned(ChartZoom::ID_ZOOM_AUTO))
{
}

QString ChartViewModel::UnitNodeName(int unit)
{
    // These names are keys in the saved tree: changing one would leave the windows stored under
    // the old name unfound.
    switch (unit) {
    case 1: return QStringLiteral("Year");
    case 2: return QStringLiteral("Qtr");
    case 3: return QStringLiteral("Mon");
    case 4: return QStringLiteral("Week");
    case 5: return QStringLiteral("Day");
    default: return QString();
    }
}

void ChartViewModel::Bind(const DovraField& chartNode)
{
    m_chart = chartNode;
    const DovraAttr attrs = chartNode.r_Attr();
    // The rename must precede the declaration below, which then finds the old node under its new
    // name. If both nodes exist, the current one is used and the legacy one keeps its name.
    if (attrs.Exists(LegacyViewState) && !attrs.Exists(ViewState))
        attrs.SelectItem(LegacyViewState).r_name().c_name(ViewState);
    m_state = attrs.DeclareItem(ViewState);

    DovraRefactor_Delete(m_state.r_Attr(), QStringLiteral("OHLCv"));
    DovraRefactor_Delete(m_state.r_Attr(), QStringLiteral("OHLC"));
    for (const char* name : kObsoleteCharts)
        DovraRefactor_Delete(m_state, QString::fromLatin1(name));

    // An older layout kept the unit directly on the view-state node.
    DovraField base = m_state.r_Attr().DeclareItem(BaseState);
    // A unit already in the base node wins over the legacy one. This runs before the unit is bound
    // further down, so that the bind meets the value carried over.
    if (DovraField legacy = m_state.r_Attr().SelectItem(ChartViewKey::PeriodUnits)) {
        if (!base.r_Attr().Exists(ChartViewKey::PeriodUnits))
            base.r_Attr().PushBack(legacy);
        legacy.Drop();
    }

    BindChecked(m_state, ChartViewKey::BarSize, m_barSize, L::BarSizeMin, L::BarSizeMax, L::BarSizeDefault);
    BindChecked(m_state, ChartViewKey::BarGap, m_barGap, L::BarGapMin, L::BarGapMax, L::BarGapDefault);
    BindChecked(m_state, ChartViewKey::DaysinWeek, m_daysInWeek, L::DaysMin, L::DaysMax, L::DaysDefault);
    // An id has no edit range, so the check spans all unsigned values and repairs only the type or
    // a missing number. The next line maps an unknown id to a known stack type.
    BindChecked(m_state, ChartViewKey::StackTypeID, m_stackType, 0, 0xFFFFFFFFu, ChartZoom::StackNoScroll);
    m_stackType = ChartZoom::NormaliseStackType(m_stackType.c_uint());
    BindChecked(m_state, ChartViewKey::StackHeight, m_stackHeight, L::StackHeightMin, L::StackHeightMax, L::StackHeightDefault);

    m_periodUnits.Unbind();
    base.r_Attr().BindItem(ChartViewKey::PeriodUnits, m_periodUnits);
    const double unit = Number(m_periodUnits);
    // Only a value that is no int is rewritten: the text "3" becomes 3, a text without a number
    // becomes 5. The clamp keeps the cast defined and does not enforce 1..5; a stored 7 stays 7
    // until SetPeriodUnits turns it into 4.
    if (!std::isfinite(unit) || m_periodUnits.c_type() != DovraType_Int)
        m_periodUnits = std::isfinite(unit) ? int(std::clamp(unit, -1.0, 100.0)) : 5;
}

void ChartViewModel::SetDateLimits(const GraphOHLCvsDSet* bars)
{
    const int unit = PeriodUnits();
    // Read before the arrays are cleared, as the old last date decides below whether the window
    // follows.
    const double lastBefore = LastDate(unit);
    m_first.fill(0.0);
    m_last.fill(0.0);
    if (bars) {
        for (const OHLCvsDSet& b : bars->GetOHLCvsDataset()) {
            const int u = UnitIndex(b.unit);
            if (!u)
                continue;
            const double d = DATE2Normalised(b.date);
            // 0.0 means that no bar of this unit has been seen. First and last are taken in the
            // order of the set, so the bars of each unit must come in ascending dates.
            if (m_first[size_t(u)] == 0.0)
                m_first[size_t(u)] = d;
            m_last[size_t(u)] = d;
        }
    }
    // A window that showed the last bar follows later bars (an import, however many
    // days it adds): it ends after the new last bar, as a chart opened afresh does.
    const double last = LastDate(unit);
    // With an old last bar at 100 and a new one at 103, a window ending at 101 moves, while one
    // ending at 80 stays where the user left it. The test for 0 keeps the first fill from moving
    // anything. The start is stored first, since the end is computed from it.
    if (lastBefore > 0.0 && last > lastBefore && ZPmax() >= lastBefore) {
        SetZPmin(ChartZoom::LastWindowStart(unit, ZPeriod(), FirstDate(unit), last));
        SetZPmax(ZPmin() + ZPeriod());
    }
}

double ChartViewModel::FirstDate(int unit) const
{
    // 0.0 stands both for a unit without bars and for a number outside 1..5, so callers need no
    // range check of their own.
    return unit >= 1 && unit <= 5 ? m_first[size_t(unit)] : 0.0;
}

double ChartViewModel::LastDate(int unit) const
{
    return unit >= 1 && unit <= 5 ? m_last[size_t(unit)] : 0.0;
}

int ChartViewModel::SetPeriodUnits(int unit)
{
    if (unit < 1 || unit > 5)
        unit = 4;
    m_periodUnits = unit;
    if (m_state) {
        // The zoom keys lie in a node per unit beneath the "PeriodUnits" item, so each unit keeps
        // its own window and finds it again when the user switches back. Before Bind there is no
        // state node and only the number changes.
        DovraField units = m_state.r_Attr().DeclareItem(BaseState).r_Attr().SelectItem(ChartViewKey::PeriodUnits);
        if (units)
            bindUnit(units.r_Attr().DeclareItem(UnitNodeName(unit)), unit);
    }
    return unit;
}

void ChartViewModel::bindUnit(const DovraField& unitNode, int unit)
{
    m_unitNode = unitNode;
    const double first = FirstDate(unit), last = LastDate(unit);
    // A chart without a kept window opens on its latest bars (the scroll sync moves a
    // start at the last bar back until the window ends there).
    m_zpMin.Unbind();
    // Each value is unbound before it is assigned; otherwise the new unit's last date would
    // overwrite the window saved for the previous unit.
    m_zpMin = last;
    m_zpMax.Unbind();
    m_zpMax = last;
    m_zpFocus.Unbind();
    m_zpFocus = last;
    BindCheckedDouble(unitNode, ChartViewKey::ZPmin, m_zpMin, DateLow(), DateHigh(), last);
    BindCheckedDouble(unitNode, ChartViewKey::ZPmax, m_zpMax, DateLow(), DateHigh(), last);
    BindCheckedDouble(unitNode, ChartViewKey::ZPFocus, m_zpFocus, DateLow(), DateHigh(), last);
    // A stored start may lie before the first bar, for instance when the data now begins later. It
    // is raised to that bar; the end is not touched here.
    if (first > ZPmin())
        SetZPmin(first);
    BindCheckedDouble(unitNode, ChartViewKey::ZPeriod, m_zPeriod, L::PeriodMin, L::PeriodMax, L::PeriodDefault);
    BindChecked(unitNode, ChartViewKey::ZAuto, m_zAuto, 0, 1, 1);
    // The check leaves the flag as an unsigned number, while the rest of the class sets and reads
    // it as an int.
    m_zAuto = int(m_zAuto.c_uint());
    BindChecked(unitNode, ChartViewKey::ZTypeID, m_zTypeId, 0, 0xFFFFFFFFu, ChartZoom::ID_ZOOM_AUTO);
}

bool ChartViewModel::SetZPeriod(double days)
{
    // The three window setters share this rule: a non-finite or unchanged value writes nothing and
    // returns false, so true means that the workspace item was changed. They do not clamp; ranges
    // are applied when the keys are bound.
    if (!std::isfinite(days) || days == ZPeriod())
        return false;
    m_zPeriod = days;
    return true;
}

bool ChartViewModel::SetZPmin(double date)
{
    if (!std::isfinite(date) || date == ZPmin())
        return false;
    m_zpMin = date;
    return true;
}

bool ChartViewModel::SetZPmax(double date)
{
    if (!std::isfinite(date) || date == ZPmax())
        return false;
    m_zpMax = date;
    return true;
}

void ChartViewModel::SetZoomType(unsigned id, int clientWidth)
{
    const unsigned type = ChartZoom::NormaliseZoomType(id);
    m_zTypeId = type;
    // Automatic zoom is off for every command except the automatic one, which switches it on again
    // below.
    m_zAuto = 0;
    if (type == ChartZoom::ID_ZOOM_WHOLEPERIOD)
        ZoomWholePeriod();
    else if (type == ChartZoom::ID_ZOOM_AUTO) {
        m_zAuto = 1;
        AutoZoom(clientWidth);
    } else
        SetZPeriod(ChartZoom::ZoomSpan(type));
    // Whatever the command, the window is tidied at the end. With a first bar at 1000, a start of
    // 990 and a period of 365, it becomes 1000 to 1365. A period of 0 leaves the end as it is.
    const int unit = PeriodUnits();
    if (ZPmin() < FirstDate(unit))
        SetZPmin(FirstDate(unit));
    if (ZPeriod() > 0.0)
        SetZPmax(ZPmin() + ZPeriod());
}

void ChartViewModel::AutoZoom(int clientWidth)
{
    const int unit = PeriodUnits();
    const int n = ChartZoom::BarsThatFit(clientWidth, BarSize(), BarGap());
    const double first = FirstDate(unit), last = LastDate(unit);
    ChartZoom::Window w = ChartZoom::AutoZoom(unit, n, DaysinWeek(), ZPmin(), ZPmax(), first, last);
    // A window that showed the last bar keeps it at the right edge when the plot's width
    // changes (a new margin, a resize): it is fitted back from the end, not the start.
    if (ZPmax() >= last && w.zpMax < ZPmax()) {
        // Say the window ran from 100 to 200 with the last bar at 199, and the fit returns a
        // period of 60 ending at 160: the last bar would vanish. The start is therefore taken from
        // the last bar, and the fitted period is kept.
        w.zpMin = ChartZoom::LastWindowStart(unit, w.period, first, last);
        w.zpMax = w.zpMin + w.period;
    }
    SetZPeriod(w.period);
    SetZPmax(w.zpMax);
    SetZPmin(w.zpMin);
}

void ChartViewModel::ZoomWholePeriod()
{
    const int unit = PeriodUnits();
    const ChartZoom::Window w = ChartZoom::WholePeriod(unit, FirstDate(unit), LastDate(unit));
    SetZPeriod(w.period);
    SetZPmax(w.zpMax);
    SetZPmin(w.zpMin);
}

void ChartViewModel::ReapplyZoom()
{
    const double span = ChartZoom::ZoomSpan(ZTypeID());
    const int unit = PeriodUnits();
    if (ZPmin() < FirstDate(unit))
        SetZPmin(FirstDate(unit));
    SetZPmax(ZPmin() + ZPeriod());
    // A command without a fixed span, for which ZoomSpan gives nothing above 0, falls back to the
    // span of five years.
    SetZPeriod(span > 0.0 ? span : ChartZoom::ZoomSpan(ChartZoom::ID_ZOOM_5YEARS));
}

void ChartViewModel::LineStep(int direction)
{
    // Only the start moves. The end stays behind until SyncScroll works out both from the start
    // and the period.
    SetZPmin(ChartZoom::StepBy(ZPmin(), PeriodUnits(), direction, DaysinWeek()));
}

void ChartViewModel::ScrollTo(int position, int range)
{
    const int unit = PeriodUnits();
    const double first = FirstDate(unit);
    // The upper limit is the start of the last full window, not the last bar, so the far end of
    // the scroll range does not run past the data. As with LineStep, the end is left to
    // SyncScroll.
    SetZPmin(ChartZoom::ScrollToDate(position, range, first,
                                     ChartZoom::LastWindowStart(unit, ZPeriod(), first, LastDate(unit))));
}

bool ChartViewModel::ShowUpTo(const GraphOHLCvsDSet* bars, double cursor)
{
    const int unit = PeriodUnits();
    double bar = 0.0;
    bool found = false;
    // The scan does not stop at the first match: later matches replace earlier ones, which gives
    // the latest bar as long as the set is in ascending order.
    if (bars)
        for (const OHLCvsDSet& b : bars->GetOHLCvsDataset())
            if (UnitIndex(b.unit) == unit && b.date <= cursor) {
                bar = DATE2Normalised(b.date);
                found = true;
            }
    // SetZPmin returns false for an unchanged start, which is how a window that already shows the
    // bar is reported as staying. Without a matching bar it is not called at all.
    if (!found || !SetZPmin(ChartZoom::StartShowing(unit, ZPmin(), ZPeriod(), FirstDate(unit), bar)))
        return false;
    SetZPmax(ZPmin() + ZPeriod());
    return true;
}

ChartZoom::ScrollSync ChartViewModel::SyncScroll(int range, double now)
{
    const int unit = PeriodUnits();
    // The stored end is not an input: it is replaced by the result, which brings it back in step
    // after a scroll that moved only the start.
    const ChartZoom::ScrollSync s =
        ChartZoom::SyncScrollPos(unit, ZPmin(), ZPeriod(), FirstDate(unit), LastDate(unit), range, now);
    SetZPmin(s.zpMin);
    SetZPmax(s.zpMax);
    return s;
}

bool ChartViewModel::SetBarSize(unsigned v)
{
    // Ribbon edits of bar size and gap are refused, not clamped: 150 returns false and the old
    // size stays. Stack height and days per week are clamped instead, so a height of 5 becomes 20.
    if (v < L::BarSizeMin || v > L::BarSizeMax)
        return false;
    m_barSize = v;
    return true;
}

bool ChartViewModel::SetBarGap(unsigned v)
{
    // The lower limit is 0, which an unsigned value cannot fall below, so one comparison is
    // enough.
    if (v > L::BarGapMax)
        return false;
    m_barGap = v;
    return true;
}

void ChartViewModel::SetStackHeight(unsigned v)
{
    m_stackHeight = std::clamp(v, L::StackHeightMin, L::StackHeightMax);
}

void ChartViewModel::SetDaysinWeek(unsigned v)
{
    m_daysInWeek = std::clamp(v, L::DaysMin, L::DaysMax);
}

ChartZoom::BarGeometry ChartViewModel::BarGeometry(int plotWidth) const
{
    // The bars are counted between the stored start and end, so the window must be in step before
    // this is called; a stale end would give a wrong count.
    const int periods = ChartZoom::CountPeriods(PeriodUnits(), ZPmin(), ZPmax(), DaysinWeek());
    return ChartZoom::BarGeometryFor(ZAuto(), BarSize(), BarGap(), plotWidth, periods);
}
