/*
 * Runs one series class over a family of momentum indicators, each described by an SMomentumDesc:
 * its kernel, result columns, crossing rule, ranges and pens. Appended bars go into items and into
 * input columns, the close or volume beside the date. calculate then runs kernel, smoothing, range
 * and signals in that order, each step reading columns the earlier ones wrote; drawing and answers
 * read the same columns. For units up to EPUnits_Week, states kept between calculations let a
 * changed tail be recalculated from an index on. The descriptors at the end tie names, columns and
 * kernels together by column position.
 */
#include "DSeries/GraphDSeriesMomentum.h"

#include "DSeries/DSeriesShared.h"

#include "CQelpropertiesWnd.h"
#include "Calc/EMADifference.h"
#include "Calc/Momentum.h"
#include "DSeries/IndicatorColumns.h"
#include "DSeries/IndicatorHistogram.h"
#include "DSeries/ReadoutBox.h"
#include "Labels/GraphLabelMomentum.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphSettings.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace GraphDSeriesMomentum_detail {

// Names asked for by callers match in either case, so "bos" finds "BoS".
bool is(const QString& name, const char* key)
{
    return name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
}

// The default reference addresses the ROC series gives its links when they are empty.
constexpr const char* kROCWiki = "https://en.wikipedia.org/wiki/Momentum_(technical_analysis)";
constexpr const char* kROCVideo = "https://www.youtube.com/results?search_query=rate+of+change+indicator";

}   // namespace GraphDSeriesMomentum_detail

// The descriptor is kept by pointer and has to outlive the series; those of MomentumSeries are
// function statics and do. A negative drawStyle in it leaves the style to the caller, any other
// value overrides the caller's, as the 8 of ROC does.
GraphDSeriesMomentum::GraphDSeriesMomentum(const SMomentumDesc& desc, const QString& tag, int drawStyle)
    : GraphDSeriesSignal(tag, desc.calcType, desc.drawStyle < 0 ? drawStyle : desc.drawStyle, desc.withSignals ? 1 : 0),
      m_desc(&desc)
{
    m_calcStyle = desc.calcType;
    m_plotStyle = desc.drawStyle < 0 ? drawStyle : desc.drawStyle;
    m_typeName = QString::fromLatin1(desc.type);
    m_withSignaline = desc.signalLineBase;
    // A starting range for the time before the first calculation; what happens to it then is up to
    // recalcRange.
    if (desc.constructorRange) {
        m_workYMin = -2.0;
        m_workYMax = 2.0;
    }
}

GraphDSeriesMomentum::~GraphDSeriesMomentum() = default;

DovraField GraphDSeriesMomentum::CreateGridProps(GraphObject* parent, DovraField& under)
{
    if (!m_classItem && under) {
        const QString key = QString::fromLatin1(m_desc->classItem);
        // Settings saved under the older name are kept by renaming their item. This has to come
        // before DeclareItem, after which the new key would exist and the older item would no
        // longer be taken over. Where both are present, the new one wins and the older stays as it
        // is.
        if (m_desc->olderItem && !under.Exists(key))
            if (DovraField old = under.SelectItem(QString::fromLatin1(m_desc->olderItem)))
                old.r_name().c_name(key);
        m_classItem = under.DeclareItem(key);
    }
    GraphDSeriesSignal::CreateGridProps(parent, m_classItem);
    // A negative smoothed column means the kind has no smoothing, and its two settings are then
    // not bound.
    if (m_desc->smoothed >= 0)
        BindSettings(LineSmoothingSettings(), m_classItem);
    if (std::strcmp(m_desc->type, "ROC") == 0) {
        using namespace GraphDSeriesMomentum_detail;
        if (DovraField links = CreateGridProps_OHLCvRefURLs(parent, QStringLiteral("ROC"))) {
            DovraField wiki = links.DeclareItem(QStringLiteral("Wiki"));
            // Filled in just when empty, so an address the user has entered survives the next
            // call.
            if (wiki.r_data().c_wstr().isEmpty())
                wiki.r_data() = DovraData(QString::fromLatin1(kROCWiki));
            DovraField video = links.DeclareItem(QStringLiteral("UTube1"));
            if (video.r_data().c_wstr().isEmpty())
                video.r_data() = DovraData(QString::fromLatin1(kROCVideo));
        }
    }
    OnAttach2Form();
    return m_classItem;
}

const SGraphSettings& GraphDSeriesMomentum::LineSmoothingSettings()
{
    // Runs after an edit of either setting, since both change the smoothed column. The cast needs
    // the object to be a data series, which holds as the table is bound and applied by this class.
    const auto recalc = [](GraphObject& o) { static_cast<GraphDSeries&>(o).RecalcDSet(GRM_DSet, 1); };
    // One table serves the series of this class. Its rows hold member pointers and no series, so
    // the object to read or change is handed in at each use.
    static const SGraphSettings table{{
        {.key = "Smoothing", .kind = EGraphSettingKind::UInt,
         .member = GraphSettings_Member<GraphDSeriesMomentum, &GraphDSeriesMomentum::m_lineSmoothing>,
         .makeDefault = [] { return DovraData(1u); }, .flags = GSF_Checked, .after = recalc},
        {.key = "SmoothingAlpha", .kind = EGraphSettingKind::Double,
         .member = GraphSettings_Member<GraphDSeriesMomentum, &GraphDSeriesMomentum::m_lineSmoothingAlpha>,
         .makeDefault = [] { return DovraData(0.5); }, .flags = GSF_Checked, .after = recalc},
    }};
    return table;
}

int GraphDSeriesMomentum::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    // The smoothing keys are taken here just for kinds that have a smoothed column. In the other
    // kinds an edit of the same name goes to the base like the rest.
    if (m_desc->smoothed >= 0 && LineSmoothingSettings().Find(edited.GetName()))
        return ApplySettingEdit(LineSmoothingSettings(), edited);
    return GraphDSeriesSignal::UpdateGridProps(edited, flags);
}

// Recalculates at once, because switching on needs the smoothed column filled and switching off
// has it set to none. Answers the setting as it then stands.
int GraphDSeriesMomentum::SetLineSmoothing(int on)
{
    m_lineSmoothing = unsigned(on);
    RecalcDSet(GRM_DSet, 1);
    return LineSmoothing();
}

CMFCPropertyGridProperty* GraphDSeriesMomentum::LatchWithQelpropsWnd(CQelpropertiesWnd* wnd,
                                                                    CMFCPropertyGridProperty* group)
{
    // Without a properties window there is nowhere to add a heading, so the caller's group goes
    // back unchanged.
    if (!wnd)
        return group;
    const QString name = QString::fromLatin1(m_desc->type);
    return wnd->AddGroup_HEADING(group, QStringLiteral("%1 Data Series").arg(name),
                                 QStringLiteral("%1 data series display management").arg(name));
}

void GraphDSeriesMomentum::AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close,
                                       double volume)
{
    auto* item = IndicatorBar_Make(NewItem<MomentumItem>(), date, unit, open, high, low, close, volume);
    AppendItem(item);
    // While items are being remade, the row is replaced instead of added, so that the columns do
    // not grow a second row for the same bar. The row is value first, date second; calculate reads
    // input 0 for the kernel and the signal steps read input 1 as dates.
    if (Remaking())
        m_columns.Replace(*item, {m_desc->volume ? volume : close, item->ownDate});
    else
        m_columns.Append(*item, {m_desc->volume ? volume : close, item->ownDate});
}

GraphLabelIndicator* GraphDSeriesMomentum::SelectLabel() const
{
    // Looked up by the descriptor's type name. Null without a pane, without such a label, or when
    // the label found is of another class.
    return m_form ? dynamic_cast<GraphLabelIndicator*>(m_form->SelectLabel(QString::fromLatin1(m_desc->type)))
                  : nullptr;
}

void GraphDSeriesMomentum::OnAttach2Form()
{
    IndicatorLabel_FindOrMake<GraphLabelIndicator>(m_form, QString::fromLatin1(m_desc->type), this, m_classItem,
                                                   [this] { return new GraphLabelIndicator(this, m_desc->label()); });
    joinLabelSignal();
}

double GraphDSeriesMomentum::Value(const GraphDSet* item, int column) const
{
    // A kind without a signal or smoothed column has a negative index there, and reading it gives
    // none instead of indexing the columns.
    return column < 0 ? -DBL_MAX : m_columns.Value(item, size_t(column));
}

double GraphDSeriesMomentum::Value(const GraphDSet* item, const char* field) const
{
    // Finds the column by its name in the descriptor, case and all, and reads it by position. An
    // unknown name gives none.
    for (size_t i = 0; i < m_desc->columns.size(); ++i)
        if (std::strcmp(m_desc->columns[i], field) == 0)
            return Value(item, int(i));
    return -DBL_MAX;
}

int GraphDSeriesMomentum::Crossing(const GraphDSet* item) const
{
    return m_columns.Int(item, 0);
}

int GraphDSeriesMomentum::CrossingAge(const GraphDSet* item) const
{
    // Written by the crossover kernels alone; the PVO rule fills the code column and no ages.
    return m_columns.Int(item, 1);
}

void GraphDSeriesMomentum::RecalcDSetPUnits(int unit)
{
    // A plain recalculation starts at item 0 and rebuilds the unit's signals in full.
    calculate(unit, 0, false);
}

size_t GraphDSeriesMomentum::RecalcDSetPUnitsFrom(int unit, size_t from)
{
    // Answers the index the results were really rewritten from, which is 0 when the kept states
    // could not be used.
    return calculate(unit, from, true);
}

// Recalculates one unit, from item `from` on where what the last run left still fits, otherwise
// from the start. The answer is the first index whose results were rewritten, so a caller must not
// assume it equals the index asked for.
size_t GraphDSeriesMomentum::calculate(int unit, size_t from, bool remade)
{
    ChartCtrlSinkId();
    GraphLabelIndicator* label = SelectLabel();
    if (!label || unit < 1 || unit > 5) {
        if (remade)
            remakeSignals(unit, 0);   // none made: the unit's go
        return 0;
    }
    const bool volume = m_desc->volume;
    const auto items = UnitItems<MomentumItem>(unit);
    const size_t n = items.size();
    // The results of the unit's last calculation, in place for these items?
    const bool resultsKept = m_columns.Results(unit, size_t(m_desc->line)).size() == n;
    // The lambda gives the same row as AppendOHLCv, value and then date; the [0] picks the value
    // column as the kernel's input.
    const double* in = m_columns.Inputs(unit, items, [volume](const MomentumItem* i, std::array<double, 2>& row) {
        row = {volume ? i->volume : i->close, i->ownDate};
    })[0];
    // Slots beyond the kind's own columns stay null, so a kernel wrapper may index just as many as
    // its descriptor names.
    double* out[kMomentumColumns] = {};
    for (size_t c = 0; c < m_desc->columns.size(); ++c)
        out[c] = m_columns.Output(unit, c);
    // What a resumption needs must be what the last calculation left with these settings.
    Resume* resume = unit <= EPUnits_Week ? &m_resume[unit] : nullptr;
    // The settings the results depend on, flattened to doubles in a fixed order, so that one
    // vector comparison tells whether anything changed since the last run.
    std::vector<double> settings;
    for (const SIndicatorParam& p : m_desc->params)
        settings.push_back(p.level ? label->Double(p.key) : double(label->Period(p.key)));
    if (m_desc->smoothed >= 0)
        settings.insert(settings.end(), {double(LineSmoothing()), LineSmoothingAlpha()});
    // The crossing and range states are asked for just in kinds that keep them; otherwise an array
    // that is never filled would rule out resuming.
    const bool crossed = !m_desc->signalLineBase && m_desc->crossing != EMomentumCrossing::None && m_desc->signal >= 0;
    const bool ranged =
        m_desc->recalcRange == EMomentumRange::FromZero || m_desc->recalcRange == EMomentumRange::From0To100;
    // Any mismatch sends the run back to item 0. With 500 items and `from` 498, a period changed
    // from 12 to 13 makes the settings differ, and since the 498 earlier results belong to the old
    // period, all 500 are redone.
    if (!remade || !resume || !m_desc->calcFrom || !resultsKept || resume->count != n || resume->settings != settings
        || (crossed && resume->crossings.size() != n) || (ranged && resume->range.size() != n))
        from = 0;
    // An index past the end is cut to n: 12 with 10 items becomes 10, and no item is left to redo.
    from = std::min(from, n);
    // The resumable kernel is used for full runs too, with `from` 0, because that run leaves the
    // states a later one resumes from. Kinds without it, and units without a resume record, take
    // the plain kernel over the whole input.
    if (resume && m_desc->calcFrom) {
        m_desc->calcFrom(in, n, from, *label, out, resume->kernels);
    } else {
        from = 0;
        m_desc->calc(in, n, *label, out);
    }
    const double* line = out[m_desc->line];
    if (m_desc->smoothed >= 0) {
        // Every unit's, whether or not the unit is shown (it may change without a
        // recalculation in between).
        double* smoothed = out[m_desc->smoothed];
        // Both branches write from `from` on. What lies before is still right, because a change of
        // the switch or of alpha alters `settings` and has already set `from` to 0.
        if (LineSmoothing() != 0 && m_desc->signal >= 0)
            Calc_SmoothedLineFrom(line, out[m_desc->signal], n, LineSmoothingAlpha(), from, smoothed);
        else
            std::fill(smoothed + from, smoothed + n, kCalcNone);
    }
    switch (m_desc->recalcRange) {
    case EMomentumRange::Untouched:
        break;
    case EMomentumRange::Fixed:
        m_workYMin = -2.0;
        m_workYMax = 2.0;
        break;
    case EMomentumRange::FromZero:
    case EMomentumRange::From0To100: {
        // The range starts at these limits and is widened by the line's values. Values from -12 to
        // 40 give -12 to 40 from zero, but -12 to 100 when starting from 0 to 100.
        double lo = 0.0, hi = m_desc->recalcRange == EMomentumRange::From0To100 ? 100.0 : 0.0;
        if (resume) {
            // Widened up to each item: a resumption widens over the tail only.
            resume->range.resize(n);
            Calc_WidenRangeResumable(line, n, lo, hi, from, resume->range.data());
            // The last item's state holds the range over the whole unit. An empty unit has no such
            // state and keeps the starting limits.
            if (n > 0) {
                lo = resume->range[n - 1].lo;
                hi = resume->range[n - 1].hi;
            }
        } else {
            DSeries_Widen(line, n, lo, hi);
        }
        m_workYMin = m_yMin[unit] = lo;
        m_workYMax = m_yMax[unit] = hi;
        break;
    }
    }
    // Stored after the comparison above has used the previous values. The vector is moved out, so
    // it must not be read below this point.
    if (resume) {
        resume->settings = std::move(settings);
        resume->count = n;
    }
    // Last, since the signals are read from finished line and signal columns. A full run goes
    // through RecalcDSet_Signals; a remade one replaces this unit's part of the lists and leaves
    // other units' signals in place.
    if (m_desc->signalLineBase)
        RecalcDSet_Signaline(unit);
    else if (remade)
        remakeSignals(unit, from);
    else
        RecalcDSet_Signals(unit);
    return from;
}

const std::vector<double>* GraphDSeriesMomentum::calcValues(int unit) const
{
    // Gives the base the line its own signal line is worked out from; null for kinds that
    // calculate their signal in the kernel.
    return m_desc->signalLineBase ? &m_columns.Results(unit, size_t(m_desc->line)) : nullptr;
}

// Finds where line and signal cross and writes the codes into int column 0. The two arrays
// returned are shared scratch columns, to be used up before the scratch is asked for again. The
// descriptor must have a signal column, which both callers test first.
std::array<const double*, 2> GraphDSeriesMomentum::crossings(int unit, size_t from)
{
    const std::vector<double>& line = m_columns.Results(unit, size_t(m_desc->line));
    const std::vector<double>& signal = m_columns.Results(unit, size_t(m_desc->signal));
    const size_t n = std::min(line.size(), signal.size());
    int* bos = m_columns.IntOutput(unit, 0);
    IndicatorColumns& scratch = IndicatorColumns::Get(n);   // no allocation per recalculation
    double* where = scratch.Column(0);
    double* at = scratch.Column(1);
    // The crossings so far kept for a coarse unit's resumption.
    std::vector<CalcCrossState>* states = unit <= EPUnits_Week ? &m_resume[unit].crossings : nullptr;
    // Without kept states there is nothing to go on from, so the whole unit is done. Otherwise
    // resize leaves the states before `from` as they were, and the kernel continues from them.
    if (!states)
        from = 0;
    else
        states->resize(n);
    // PVO has a crossing rule of its own, without ages. The other rules share the crossover
    // kernel, and `aged` tells it which of them is meant.
    if (m_desc->crossing == EMomentumCrossing::PVO) {
        if (states)
            Calc_PVOCrossingsResumable(line.data(), signal.data(), n, from, states->data(), bos, where, at);
        else
            Calc_PVOCrossings(line.data(), signal.data(), n, bos, where, at);
    } else {
        const bool aged = m_desc->crossing == EMomentumCrossing::CrossoverAged;
        const CalcCrossings to{bos, m_columns.IntOutput(unit, 1), where, at};
        if (states)
            Calc_CrossoversResumable(line.data(), signal.data(), n, aged, from, states->data(), to);
        else
            Calc_Crossovers(line.data(), signal.data(), n, aged, to);
    }
    return {where, at};
}

void GraphDSeriesMomentum::RecalcDSet_Signals(int unit)
{
    GraphDSeries::RecalcDSet_Signals(unit);
    // Kinds without a crossing rule or signal column get no more than the base's step. The test
    // also guards crossings(), which would turn a negative signal index into a huge column number.
    if (unit < 1 || unit > 5 || m_desc->crossing == EMomentumCrossing::None || m_desc->signal < 0)
        return;
    const auto [where, at] = crossings(unit, 0);
    const size_t n = m_columns.Results(unit, size_t(m_desc->line)).size();
    const int* bos = m_columns.IntOutput(unit, 0);
    // The dates from their column: a crossing then reads no item record.
    const auto items = UnitItems<MomentumItem>(unit);
    const double* dates = m_columns.Input(unit, 1);
    // The date column can be used when it has one row per item, so that index i means the same bar
    // in both. Otherwise the dates are read from the items.
    if (items.size() == n)
        DSeries_AppendCrossings(unit, dates, bos, where, at, n, m_buySignals, m_sellSignals);
    else
        DSeries_AppendCrossings(unit, items, bos, where, at, n, m_buySignals, m_sellSignals);
}

namespace GraphDSeriesMomentum_detail {

// The signals of `unit` in a list in unit order: the first `keep` of them stay, the
// others are replaced by `made` (overwritten in place, the list moved only by the
// difference in number).
void replaceUnitSignals(std::vector<STradeSignal>& list, int unit, size_t keep, const std::vector<STradeSignal>& made)
{
    const auto byUnit = [](const STradeSignal& s, int u) { return s.unit < u; };
    // The binary search needs the list sorted by unit. If the unit has no signals yet, `first` is
    // the place where they belong, so inserting there keeps the order.
    const auto first = std::lower_bound(list.begin(), list.end(), unit, byUnit);
    auto last = first;
    while (last != list.end() && last->unit == unit)
        ++last;
    // Example: units 1 1 2 2 2 3, unit 2, keep 1, three made. The unit spans 2 to 5, so cut = 3,
    // old = 2 and common = 2: two signals are overwritten at 3 and 4, and the third is inserted at
    // 5. With one made instead, it overwrites 3 and the signal at 4 is erased.
    const size_t cut = size_t(first - list.begin()) + std::min(keep, size_t(last - first));
    const size_t old = size_t(last - list.begin()) - cut;
    const size_t common = std::min(old, made.size());
    std::copy(made.begin(), made.begin() + std::ptrdiff_t(common), list.begin() + std::ptrdiff_t(cut));
    if (made.size() > common)
        list.insert(list.begin() + std::ptrdiff_t(cut + common), made.begin() + std::ptrdiff_t(common), made.end());
    else
        list.erase(list.begin() + std::ptrdiff_t(cut + common), list.begin() + std::ptrdiff_t(cut + old));
}

}   // namespace GraphDSeriesMomentum_detail

void GraphDSeriesMomentum::remakeSignals(int unit, size_t from)
{
    // Member buffers, emptied and filled again at each call, so their memory is reused.
    std::vector<STradeSignal>& buys = m_remadeSignals[0];
    std::vector<STradeSignal>& sells = m_remadeSignals[1];
    buys.clear();
    sells.clear();
    size_t keptBuys = 0, keptSells = 0;
    if (unit >= 1 && unit <= 5 && m_desc->crossing != EMomentumCrossing::None && m_desc->signal >= 0) {
        const auto [where, at] = crossings(unit, from);
        const size_t n = m_columns.Results(unit, size_t(m_desc->line)).size();
        const int* bos = m_columns.IntOutput(unit, 0);
        // Those of the items before `from` stay: as many as the crossings counted there.
        if (from > 0 && unit <= EPUnits_Week) {
            // The state at from - 1 counts the buys and sells up to and including that item. With
            // `from` 50 it is state 49, and that many signals at the head of the unit's part stay
            // untouched.
            keptBuys = m_resume[unit].crossings[from - 1].buys;
            keptSells = m_resume[unit].crossings[from - 1].sells;
        }
        // A crossing is dated by its item and the one before: from the step into `from` on.
        const size_t base = from > 0 ? from - 1 : 0;
        const auto items = UnitItems<MomentumItem>(unit);
        if (items.size() == n) {
            DSeries_AppendCrossings(unit, m_columns.Input(unit, 1) + base, bos + base, where + base, at + base,
                                    n - base, buys, sells);
        } else {
            // With items and results out of step the kept counts are dropped, and the unit's whole
            // part of the lists is replaced.
            keptBuys = keptSells = 0;
            DSeries_AppendCrossings(unit, items, bos, where, at, n, buys, sells);
        }
    }
    // Runs for kinds without crossings as well: with nothing kept and nothing made, it removes
    // whatever signals the unit had.
    GraphDSeriesMomentum_detail::replaceUnitSignals(m_buySignals, unit, keptBuys, buys);
    GraphDSeriesMomentum_detail::replaceUnitSignals(m_sellSignals, unit, keptSells, sells);
}

double GraphDSeriesMomentum::column(const GraphDSet* item, size_t k) const
{
    // The difference is no stored column. It is worked out from line and signal when asked for, so
    // ranges and read-outs can name it beside the real ones. Any other index past the columns
    // gives none.
    if (k != kIndicatorDifference)
        return k < kMomentumColumns ? Value(item, int(k)) : kCalcNone;
    return IndicatorDesc_Difference(Line(item), Signal(item));
}

void GraphDSeriesMomentum::SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax)
{
    IndicatorDesc_Range(*m_desc, m_rangeTable, *this, m_unit, xmin, xmax, ymin, ymax, columnOf());
}

void GraphDSeriesMomentum::drawLine(QPainter& g, GraphLabelIndicator& label, const GraphDSetUnitView<MomentumItem>& run,
                                    bool signal, double vmin, double vmax)
{
    QPen pen;
    GDIp_SetPenFromLogPen(pen, label.Pen(signal ? m_desc->signalPen : m_desc->linePen));
    // A width in the descriptor overrides the one set in the label's pen; 0 leaves the pen as the
    // user set it.
    if (m_desc->penWidth > 0)
        pen.setWidth(m_desc->penWidth);
    g.setPen(pen);
    // Smoothing applies to the main line alone; the signal is drawn as calculated. The last
    // argument but one of the call below is the legend slot: 0 for the line, 1 for the signal,
    // while DoDraw puts the histogram's value in slot 2.
    const int column = signal ? m_desc->signal : drawnLine();
    IndicatorLine_Draw(*this, g, run, vmin, vmax, label, signal ? 1 : 0,
                       [this, column](const MomentumItem* item) { return Value(item, column); });
}

int GraphDSeriesMomentum::drawnLine() const
{
    // Smoothing changes what is painted. The crossings and the range set in calculate still come
    // from the unsmoothed line.
    return m_desc->smoothed >= 0 && LineSmoothing() != 0 ? m_desc->smoothed : m_desc->line;
}

double GraphDSeriesMomentum::drawHistogram(QPainter& g, GraphLabelIndicator& label,
                                           const GraphDSetUnitView<MomentumItem>& run, double vmin, double vmax)
{
    return IndicatorHistogram_DrawDifference(
        *this, g, label, run, vmin, vmax, [this](const MomentumItem* i) { return Line(i); },
        [this](const MomentumItem* i) { return Signal(i); });
}

void GraphDSeriesMomentum::DoDraw(QPainter& g)
{
    GraphLabelIndicator* label = SelectLabel();
    if (!label || !m_axisX || !m_axisY)
        return;
    // Cleared before the view limits are tested, so a draw that stops there shows no legend values
    // from an earlier one.
    label->ClearState();
    if (!m_desc->signalLineBase)
        GraphDSeries::DoDraw(g);
    const double vmin = m_axisX->GetViewLimitMin();
    const double vmax = m_axisX->GetViewLimitMax();
    // Without both view limits nothing is placed or drawn, except for kinds whose descriptor asks
    // for the whole unit in that case.
    if (!m_desc->allWhenUnset && (!Calc_Has(vmin) || !Calc_Has(vmax)))
        return;
    const GraphDSetUnitView<MomentumItem> run = BeginPlacing<MomentumItem>(vmin, vmax);
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    // Painted first, so that the line and its signal lie on top of the bars.
    if (m_desc->histogram)
        label->SetLegendValue(2, drawHistogram(g, *label, run, vmin, vmax));
    drawLine(g, *label, run, false, vmin, vmax);
    if (m_desc->signalPen && m_desc->signal >= 0)
        drawLine(g, *label, run, true, vmin, vmax);
    // The signals are drawn after the painter is restored, so the lines' pen and smoothing do not
    // carry over to them, and they come out on top.
    g.restore();
    if (m_desc->signalLineBase)
        DoDraw_Signaline(g);
    else if (m_desc->crossing != EMomentumCrossing::None)
        DoDrawSignals(g);
}

QPoint GraphDSeriesMomentum::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    return IndicatorDesc_DrawLegend(*this, g, at, size, *m_desc, columnOf());
}

double GraphDSeriesMomentum::GetValue_d(const QString& name, int unit, int offset)
{
    // The descriptor's own names are tried first; anything else is left to the base.
    if (const std::optional<size_t> k = IndicatorDesc_ValueColumn(*m_desc, name))
        return column(CA_SelectDSet(unit, offset), *k);
    return GraphDSeriesSignal::GetValue_d(name, unit, offset);
}

int GraphDSeriesMomentum::GetValue_i(const QString& name, int unit, int offset)
{
    using GraphDSeriesMomentum_detail::is;
    // Kinds without a crossing rule leave the question to the base. The others answer here in
    // full, so a name they do not know gives INT_MIN without asking the base.
    if (m_desc->crossing == EMomentumCrossing::None)
        return GraphDSeriesSignal::GetValue_i(name, unit, offset);
    const GraphDSet* item = CA_SelectDSet(unit, offset);
    if (!item)
        return INT_MIN;
    if (is(name, "BoS"))
        return Crossing(item);
    // A kind that does not age its crossings answers 0 and leaves the age column unread.
    if (is(name, "BoSage"))
        return m_desc->crossing == EMomentumCrossing::CrossoverAged ? CrossingAge(item) : 0;
    return INT_MIN;
}

int GraphDSeriesMomentum::GetParam_i(const QString& name)
{
    // The descriptor pairs each parameter name with a setting of the label, as "HIperiods" with
    // "EMAperiodHigh" in PVO. The lambda is the way back to the base.
    return IndicatorDesc_ParamInt(*m_desc, SelectLabel(), name, [&] { return GraphDSeriesSignal::GetParam_i(name); });
}

double GraphDSeriesMomentum::GetLastValue(const QString& code)
{
    return IndicatorBar_LastValue(UnitItems<MomentumItem>(m_unit).back(), code);
}

double GraphDSeriesMomentum::MapDate2value(double date, const QString& code)
{
    // The cast relies on AppendOHLCv making the items of this series as MomentumItem. For a date
    // without an item the pointer is null, hence the test before Line is called.
    const auto* item = static_cast<const MomentumItem*>(Date2DSetItem(date));
    return IndicatorBar_MapValue(item, code, QLatin1Char(m_desc->letter), item ? Line(item) : 0.0);
}

void GraphDSeriesMomentum::OnDSeriesContextRange(unsigned id)
{
    // The same test as in OnUpdateDSeriesContextRange below. They must agree, or a menu entry
    // would be shown by one handler and carried out by another.
    if (m_desc->crossing == EMomentumCrossing::None)
        GraphDSeriesSignal::OnDSeriesContextRange(id);
    else
        DSeries_OnSignalsCommand(*this, id);
}

void GraphDSeriesMomentum::OnUpdateDSeriesContextRange(VantroCmdUI& ui)
{
    if (m_desc->crossing == EMomentumCrossing::None)
        GraphDSeriesSignal::OnUpdateDSeriesContextRange(ui);
    else
        DSeries_OnUpdateSignalsCommand(*this, ui);
}

namespace GraphDSeriesMomentum_detail {

using Out = double* const*;

// The wrappers write by position: out[0] to out[3] are FastEMA, SlowEMA, PVO and PVOsignal in the
// descriptor's columns. A label setting read here must also be among the descriptor's params,
// since calculate compares just those to decide whether old results can be kept.
void calcPVO(const double* in, size_t n, GraphLabelIndicator& l, Out out)
{
    Calc_PVO(in, n, l.Period("EMAperiodLow"), l.Period("EMAperiodHigh"), l.Period("EMAperiodPVO"),
             {out[0], out[1], out[2], out[3]});
}

// The resumable twin has to read the same settings as calcPVO. The states are sized to n before
// their pointer is taken; resize leaves the earlier ones, from which the kernel goes on.
void calcPVOFrom(const double* in, size_t n, size_t from, GraphLabelIndicator& l, Out out, SMomentumStates& s)
{
    s.pvo.resize(n);
    Calc_PVOResumable(in, n, l.Period("EMAperiodLow"), l.Period("EMAperiodHigh"), l.Period("EMAperiodPVO"), from,
                      s.pvo.data(), {out[0], out[1], out[2], out[3]});
}

// The columns are ROC1, SmoothedROC, PMO and PMOema, so the line is out[2] and its signal out[3].
void calcPMO(const double* in, size_t n, GraphLabelIndicator& l, Out out)
{
    Calc_PMO(in, n, l.Period("PeriodsPMO1"), l.Period("PeriodsPMO2"), l.Period("PeriodsEMA"),
             {out[0], out[1], out[2], out[3]});
}

void calcPMOFrom(const double* in, size_t n, size_t from, GraphLabelIndicator& l, Out out, SMomentumStates& s)
{
    s.pmo.resize(n);
    Calc_PMOResumable(in, n, l.Period("PeriodsPMO1"), l.Period("PeriodsPMO2"), l.Period("PeriodsEMA"), from,
                      s.pmo.data(), {out[0], out[1], out[2], out[3]});
}

// Three successive averages come first, then the line in out[3] and the signal in out[4].
void calcTRIX(const double* in, size_t n, GraphLabelIndicator& l, Out out)
{
    Calc_TRIX(in, n, l.Period("PeriodEMA"), l.Period("PeriodSignal"), {out[0], out[1], out[2], out[3], out[4]});
}

void calcTRIXFrom(const double* in, size_t n, size_t from, GraphLabelIndicator& l, Out out, SMomentumStates& s)
{
    s.trix.resize(n);
    Calc_TRIXResumable(in, n, l.Period("PeriodEMA"), l.Period("PeriodSignal"), from, s.trix.data(),
                       {out[0], out[1], out[2], out[3], out[4]});
}

void calcROC(const double* in, size_t n, GraphLabelIndicator& l, Out out)
{
    // Closes that are not above 0 are skipped, as they cannot serve as the base of a rate of
    // change.
    Calc_RateOfChange(in, n, l.Period("PeriodsROC"), CalcSkip::NotPositive, out[0]);
}

// Window state k of the kind, sized for n items.
CalcWindowState* windows(SMomentumStates& s, size_t k, size_t n)
{
    // Resizing may move the states, so the pointer is asked for anew at each calculation and not
    // kept.
    s.windows[k].resize(n);
    return s.windows[k].data();
}

void calcROCFrom(const double* in, size_t n, size_t from, GraphLabelIndicator& l, Out out, SMomentumStates& s)
{
    Calc_RateOfChangeResumable(in, n, l.Period("PeriodsROC"), CalcSkip::NotPositive, from, windows(s, 0, n), out[0]);
}

// There is no resumable twin, so KST and Ratio are calculated from item 0 each time, also after a
// change of the last bar.
void calcKST(const double* in, size_t n, GraphLabelIndicator& l, Out out)
{
    CalcKSTPeriods p;
    static const char* const roc[] = {"PeriodsROC1", "PeriodsROC2", "PeriodsROC3", "PeriodsROC4"};
    static const char* const sma[] = {"PeriodsSMA1", "PeriodsSMA2", "PeriodsSMA3", "PeriodsSMA4"};
    for (int k = 0; k < 4; ++k) {
        // The two key tables run in step: rate of change k is smoothed by average k, so both lists
        // have to stay in the same order.
        p.roc[k] = l.Period(roc[k]);
        p.sma[k] = l.Period(sma[k]);
    }
    p.signal = l.Period("PeriodsSignal");
    Calc_KST(in, n, p, out[0], out[1]);
}

void calcCoppock(const double* in, size_t n, GraphLabelIndicator& l, Out out)
{
    Calc_RateOfChange(in, n, l.Period("PeriodsROCA"), CalcSkip::NotPositive, out[0]);
    Calc_RateOfChange(in, n, l.Period("PeriodsROCB"), CalcSkip::NotPositive, out[1]);
    // Takes the two rate-of-change columns just written as its input, so it has to come after
    // them.
    Calc_Coppock(out[0], out[1], n, l.Period("PeriodsWMAA"), out[2]);
}

void calcCoppockFrom(const double* in, size_t n, size_t from, GraphLabelIndicator& l, Out out, SMomentumStates& s)
{
    // The three steps use window states 0, 1 and 2. Each needs its own, because all three are kept
    // for the next resumption.
    Calc_RateOfChangeResumable(in, n, l.Period("PeriodsROCA"), CalcSkip::NotPositive, from, windows(s, 0, n), out[0]);
    Calc_RateOfChangeResumable(in, n, l.Period("PeriodsROCB"), CalcSkip::NotPositive, from, windows(s, 1, n), out[1]);
    Calc_CoppockResumable(out[0], out[1], n, l.Period("PeriodsWMAA"), from, windows(s, 2, n), out[2]);
}

void calcTSI(const double* in, size_t n, GraphLabelIndicator& l, Out out)
{
    Calc_TSI(in, n, l.Period("PeriodsPC1"), l.Period("PeriodsPC2"), l.Period("PeriodsSignal"), out[0], out[1]);
}

void calcTSIFrom(const double* in, size_t n, size_t from, GraphLabelIndicator& l, Out out, SMomentumStates& s)
{
    // One state per item, as in the other twins, so that a later run may resume at whichever index
    // it is given.
    s.tsi.resize(n);
    Calc_TSIResumable(in, n, l.Period("PeriodsPC1"), l.Period("PeriodsPC2"), l.Period("PeriodsSignal"), from,
                      s.tsi.data(), out[0], out[1]);
}

// In each pair the first is the parameter name callers ask for, the second the label setting it is
// read from. The list is shared by KST and Ratio.
const std::vector<SIndicatorParam> kKSTParams = {
    {"ROC1periods", "PeriodsROC1"}, {"ROC2periods", "PeriodsROC2"}, {"ROC3periods", "PeriodsROC3"},
    {"ROC4periods", "PeriodsROC4"}, {"SMA1periods", "PeriodsSMA1"}, {"SMA2periods", "PeriodsSMA2"},
    {"SMA3periods", "PeriodsSMA3"}, {"SMA4periods", "PeriodsSMA4"}, {"Signalperiods", "PeriodsSignal"},
};

// The view's Y range of a line (and, with a histogram, its signal and their difference)
// over the items where the line has a value.
std::vector<size_t> lineRange(size_t line) { return {line}; }
// Adds the difference to the range so that the histogram's bars fit in as well: a line at 5 and a
// signal at 8 need room down to -3.
std::vector<size_t> histogramRange(size_t line, size_t signal) { return {line, signal, kIndicatorDifference}; }

// KST and Ratio: one calculation under two names. Both keep a Y range widened from 0
// (a fixed -2..2 range would cut off a line that runs in the tens).
SMomentumDesc kst(const char* name, const char* classItem, const char* oldItem, const SIndicatorLabelDesc& (*label)(),
                  const char* signalName, const char* pen)
{
    // The first group describes names, label, range and read-out; the second the calculation and
    // drawing. Column 0 is the line and column 1 the signal, in the order calcKST writes them, and
    // both names serve as column and as value name.
    return {
        {.type = name, .classItem = classItem, .olderItem = oldItem, .label = label,
         .params = kKSTParams, .zeroWithoutLabel = true, .values = {{name, 0}, {signalName, 1}},
         .letter = 'K', .mainColumn = 0, .rangeColumns = lineRange(0), .rangeGate = 0,
         .readout = {{"T: %f", "T:", 0}, {"E: %f", "E:", 1}}},
        {.calcType = 1, .drawStyle = 1, .withSignals = true, .columns = {name, signalName}, .line = 0, .signal = 1,
         .calc = calcKST, .crossing = EMomentumCrossing::Crossover, .recalcRange = EMomentumRange::FromZero,
         .constructorRange = true, .linePen = pen, .signalPen = "PenSignal"},
    };
}

}   // namespace GraphDSeriesMomentum_detail

// The one kind here that runs over volume, has a histogram and uses the PVO crossing rule.
// mainColumn, line, signal, values and readout are positions in columns, so adding a column means
// changing them and the out[] order of calcPVO and calcPVOFrom together.
const SMomentumDesc& MomentumSeries::PVO()
{
    using namespace GraphDSeriesMomentum_detail;
    static const SMomentumDesc d{
        {.type = "PVO", .classItem = "DSeriesPVO", .olderItem = "GraphDSeriesPVO",
         .label = GraphLabelMomentum::DescPVO,
         .params = {{"HIperiods", "EMAperiodHigh"}, {"LOperiods", "EMAperiodLow"},
                    {"PVOperiods", "EMAperiodPVO"}},
         .values = {{"PVO", 2}, {"PVOsignal", 3}}, .letter = 'P', .mainColumn = 2,
         .rangeColumns = histogramRange(2, 3), .rangeGate = 2,
         .readout = {{"P: %f", "P:", 2}, {"S: %f", "S:", 3}, {"H: %f", "H:", kIndicatorDifference}},
         .cursorFormat = "Y: %.2f"},
        {.calcType = 1, .drawStyle = 1, .withSignals = true, .volume = true,
         .columns = {"FastEMA", "SlowEMA", "PVO", "PVOsignal"}, .line = 2, .signal = 3, .calc = calcPVO,
         .calcFrom = calcPVOFrom,
         .crossing = EMomentumCrossing::PVO, .recalcRange = EMomentumRange::Fixed, .constructorRange = true,
         .linePen = "LogPenPVO", .signalPen = "LogPenSignal", .histogram = true},
    };
    return d;
}

// Draws a signal line but names no crossing rule, so no buys and sells are made from it. It names
// no recalculation range either and starts from the constructor's -2 to 2.
const SMomentumDesc& MomentumSeries::PMO()
{
    using namespace GraphDSeriesMomentum_detail;
    static const SMomentumDesc d{
        {.type = "PMO", .classItem = "DSeriesPMO", .olderItem = "GraphDSeriesPMO",
         .label = GraphLabelMomentum::DescPMO,
         .params = {{"PMO1periods", "PeriodsPMO1"}, {"PMO2periods", "PeriodsPMO2"},
                    {"EMAperiods", "PeriodsEMA"}},
         .values = {{"PMO", 2}, {"PMOema", 3}}, .letter = 'P', .mainColumn = 2,
         .rangeColumns = lineRange(2), .rangeGate = 2,
         .readout = {{"P: %f", "P:", 2}, {"S: %f", "S:", 3}}},
        {.calcType = 2, .columns = {"ROC1", "SmoothedROC", "PMO", "PMOema"}, .line = 2, .signal = 3, .calc = calcPMO,
         .calcFrom = calcPMOFrom,
         .constructorRange = true, .linePen = "PenPMO", .signalPen = "PenSignal"},
    };
    return d;
}

// The averages take columns 0 to 2, so line and signal are 3 and 4. The unit's range is widened
// from 0 at each calculation, with no fixed starting range from the constructor.
const SMomentumDesc& MomentumSeries::TRIX()
{
    using namespace GraphDSeriesMomentum_detail;
    static const SMomentumDesc d{
        {.type = "TRIX", .classItem = "DSeriesTRIX", .olderItem = "GraphDSeriesTRIX",
         .label = GraphLabelMomentum::DescTRIX,
         .params = {{"EMAperiods", "PeriodEMA"}, {"Signalperiods", "PeriodSignal"}},
         .values = {{"TRIX", 3}, {"TRIXsignal", 4}}, .letter = 'T', .mainColumn = 3,
         .rangeColumns = lineRange(3), .rangeGate = 3,
         .readout = {{"T: %f", "T:", 3}, {"S: %f", "S:", 4}}},
        {.calcType = 2, .withSignals = true, .columns = {"EMA1", "EMA2", "EMA3", "TRIX", "TRIXsignal"}, .line = 3,
         .signal = 4, .calc = calcTRIX, .calcFrom = calcTRIXFrom, .crossing = EMomentumCrossing::Crossover,
         .recalcRange = EMomentumRange::FromZero, .linePen = "PenTRIX", .signalPen = "PenSignal"},
    };
    return d;
}

// Has no signal column; the base draws its signal line from the values calcValues hands over. No
// older item name is given, so CreateGridProps renames nothing for this kind.
const SMomentumDesc& MomentumSeries::ROC()
{
    using namespace GraphDSeriesMomentum_detail;
    static const SMomentumDesc d{
        {.type = "ROC", .classItem = "DSeriesROC", .label = GraphLabelMomentum::DescROC,
         .params = {{"ROCperiods", "PeriodsROC"}}, .zeroWithoutLabel = false, .values = {{"ROC", 0}},
         .letter = 'R', .mainColumn = 0, .rangeColumns = lineRange(0), .rangeGate = 0,
         .readout = {{"R: %f", "R:", 0}}, .cursorFormat = "Y: %.2f"},
        {.calcType = 1, .drawStyle = 8, .signalLineBase = true, .columns = {"ROC"}, .line = 0, .calc = calcROC,
         .calcFrom = calcROCFrom,
         .recalcRange = EMomentumRange::FromZero, .linePen = "PenROC"},
    };
    return d;
}

const SMomentumDesc& MomentumSeries::KST()
{
    using namespace GraphDSeriesMomentum_detail;
    static const SMomentumDesc d =
        kst("KST", "DSeriesKST", "GraphDSeriesKST", GraphLabelMomentum::DescKST, "KSTsignal", "PenKST");
    return d;
}

// Shares kernel, parameters and column layout with KST; the names, settings item, label and main
// pen differ.
const SMomentumDesc& MomentumSeries::Ratio()
{
    using namespace GraphDSeriesMomentum_detail;
    static const SMomentumDesc d =
        kst("Ratio", "DSeriesRatio", "GraphDSeriesRatio", GraphLabelMomentum::DescRatio, "Ratiosignal", "PenRatio");
    return d;
}

// The two rates of change are kept as columns 0 and 1 because the line in column 2 is made from
// them. The range starts at 0 to 100 and grows when the line leaves it.
const SMomentumDesc& MomentumSeries::Coppock()
{
    using namespace GraphDSeriesMomentum_detail;
    static const SMomentumDesc d{
        {.type = "Coppock", .classItem = "DSeriesCoppock", .olderItem = "GraphDSeriesCoppock",
         .label = GraphLabelMomentum::DescCoppock,
         .params = {{"ROCAperiods", "PeriodsROCA"}, {"ROCBperiods", "PeriodsROCB"},
                    {"WMAperiods", "PeriodsWMAA"}},
         .zeroWithoutLabel = false, .values = {{"Coppock", 2}}, .letter = 'C', .mainColumn = 2,
         .rangeColumns = lineRange(2), .rangeGate = 2,
         .readout = {{"D: %f", "D:", 2}},
         .cursorFormat = "Y: %.2f"},
        {.calcType = 1, .signalLineBase = true, .columns = {"ROCA", "ROCB", "Coppock"}, .line = 2, .calc = calcCoppock,
         .calcFrom = calcCoppockFrom,
         .recalcRange = EMomentumRange::From0To100, .linePen = "PenCoppock"},
    };
    return d;
}

// Line and signal are the only columns; what the kernel needs in between for resuming is kept in
// its states instead.
const SMomentumDesc& MomentumSeries::TSI()
{
    using namespace GraphDSeriesMomentum_detail;
    static const SMomentumDesc d{
        {.type = "TSI", .classItem = "DSeriesTSI", .olderItem = "GraphDSeriesTSI",
         .label = GraphLabelMomentum::DescTSI,
         .params = {{"PC1periods", "PeriodsPC1"}, {"PC2periods", "PeriodsPC2"},
                    {"Signalperiods", "PeriodsSignal"}},
         .values = {{"TSI", 0}, {"TSIsignal", 1}}, .letter = 'T', .mainColumn = 0,
         .rangeColumns = lineRange(0), .rangeGate = 0,
         .readout = {{"T: %f", "T:", 0}, {"E: %f", "E:", 1}}},
        {.calcType = 1, .withSignals = true, .columns = {"TSI", "TSIsignal"}, .line = 0, .signal = 1, .calc = calcTSI,
         .calcFrom = calcTSIFrom,
         .crossing = EMomentumCrossing::Crossover, .recalcRange = EMomentumRange::FromZero, .linePen = "PenTSI",
         .signalPen = "PenSignal"},
    };
    return d;
}
