/*
 * Adds a signal line, a simple or exponential moving average of a series' main value, and fills
 * the bands between the two lines. The main value comes from the column a derived class returns by
 * calcValues(), or from the items' calc field when that is null. RecalcDSet_Signaline must run
 * after the main values are ready; it fills m_signal for one unit, which the drawing and the value
 * queries then read by item index. The average's kind and period belong to the form's "Signal"
 * label, which is made by the switching and configuration calls, not by calculating or drawing.
 */
#include "DSeries/GraphDSeriesSignal.h"

#include "Calc/MovingAverages.h"
#include "DSeries/ColumnRoad.h"
#include "DSeries/IndicatorColumns.h"
#include "DSeries/IndicatorFamily.h"
#include "Labels/GraphLabelSignal.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"

#include <QPainter>
#include <QPolygon>

GraphDSeriesSignal::GraphDSeriesSignal(const QString& tag, int calcType, int drawStyle, int signalsEnabled)
    : GraphDSeries(tag, calcType, drawStyle, signalsEnabled), m_signaline(0)
{
}

GraphDSeriesSignal::~GraphDSeriesSignal() = default;

DovraField GraphDSeriesSignal::CreateGridProps(GraphObject* parent, DovraField& classItem)
{
    // An item bound earlier, for instance by a derived class, is kept; the passed one serves only
    // when there is none yet.
    if (!m_classItem)
        m_classItem = classItem;
    GraphDSeries::CreateGridProps(parent, m_classItem);
    if (m_classItem && m_withSignaline)
        m_classItem.BindItem(QStringLiteral("Signaline"), m_signaline, 0);
    return m_classItem;
}

int GraphDSeriesSignal::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    const QString name = edited.GetName();
    if (!m_withSignaline)
        return GraphDSeries::UpdateGridProps(edited, flags);
    if (name.compare(QLatin1String("Smoothing"), Qt::CaseInsensitive) == 0) {
        m_smoothing = edited.r_data().c_uint();
        RecalcDSet(GRM_DSet, 1);
        return 1;
    }
    if (name.compare(QLatin1String("SmoothingAlpha"), Qt::CaseInsensitive) == 0) {
        m_smoothingAlpha = edited.r_data().c_double();
        RecalcDSet(GRM_DSet, 1);
        return 1;
    }
    return GraphDSeries::UpdateGridProps(edited, flags);
}

void GraphDSeriesSignal::SetSmoothing(int on)
{
    m_smoothing = unsigned(on);
    RecalcDSet(GRM_DSet, 1);
}

CMFCPropertyGridProperty* GraphDSeriesSignal::LatchWithQelpropsWnd_Label(CQelpropertiesWnd* wnd,
                                                                        CMFCPropertyGridProperty* group)
{
    // The buy and sell cosmetics, for the series that have signals.
    if (!m_signalsEnabled && m_withSignaline)
        return group;
    return GraphDSeries::LatchWithQelpropsWnd_Label(wnd, group);
}

GraphLabelSignal* GraphDSeriesSignal::FindLabelSignal() const
{
    // Looks up without ever making a label, so calculation and drawing can call it freely. Null
    // without a form, or when the label of that name has another class.
    return m_form ? dynamic_cast<GraphLabelSignal*>(m_form->SelectLabel(QStringLiteral("Signal"))) : nullptr;
}

GraphLabelSignal* GraphDSeriesSignal::SelectLabelSignal()
{
    if (!m_form || !m_withSignaline)
        return nullptr;
    GraphLabelSignal* label = FindLabelSignal();
    if (!label) {
        // A line that is off gets no new label, but a label that already exists is still returned,
        // with its state set from the switch below.
        if (!Signaline())
            return nullptr;
        label = new GraphLabelSignal(this);
        label->CreateGridProps(this, m_classItem);
        m_form->AttachLabel(label);
        // Gives up the reference from new. The label is used again below, so the form must hold
        // its own by now.
        label->Release();
    }
    label->ObjectEoD(Signaline() ? 1 : 0);
    return label;
}

const std::vector<double>* GraphDSeriesSignal::calcValues(int) const
{
    return nullptr;
}

double GraphDSeriesSignal::CalcValue(const GraphDSet* item) const
{
    if (!item || item->unitIndex < 0)
        return -DBL_MAX;
    // A column, when there is one, takes precedence over the item's own field. An index past its
    // end, as before a recalculation, answers none. The cast further down requires the series'
    // items to be SignalItem.
    if (const std::vector<double>* column = calcValues(item->unit))
        return size_t(item->unitIndex) < column->size() ? (*column)[size_t(item->unitIndex)] : -DBL_MAX;
    return static_cast<const SignalItem*>(item)->calc;
}

double GraphDSeriesSignal::GetDSetValue(GraphDSet* item, const QString& name)
{
    // The empty name asks for the main value. It is answered here only when a column holds it;
    // otherwise the base answers.
    if (name.isEmpty() && item && calcValues(item->unit))
        return CalcValue(item);
    return GraphDSeries::GetDSetValue(item, name);
}

double GraphDSeriesSignal::SignalValue(const GraphDSet* item) const
{
    if (!item || item->unit < 1 || item->unit > 5 || item->unitIndex < 0)
        return -DBL_MAX;
    const std::vector<double>& column = m_signal[item->unit];
    return size_t(item->unitIndex) < column.size() ? column[size_t(item->unitIndex)] : -DBL_MAX;
}

void GraphDSeriesSignal::clearSignaline(int unit)
{
    if (unit < 1 || unit > 5)
        return;
    // A line that stays off is cleared once, not at every recalculation.
    const size_t n = SignalItems(unit).size();
    // The size is tested along with the flag, since a changed item count needs a new fill even if
    // the line was already clear.
    if (m_signalClear[unit] && m_signal[unit].size() == n)
        return;
    m_signal[unit].assign(n, -DBL_MAX);
    m_signalClear[unit] = true;
}

void GraphDSeriesSignal::RecalcDSet_Signaline(int unit, size_t from)
{
    if (unit < 1 || unit > 5)
        return;
    const auto items = SignalItems(unit);
    const size_t n = items.size();
    // The calc column stays the only copy of the main value: readers of an item's
    // main value ask GetDSetValue, which answers from it.
    const std::vector<double>* column = calcValues(unit);
    GraphLabelSignal* label = Signaline() ? FindLabelSignal() : nullptr;
    if (label)
        label->ObjectEoD(1);
    const int kind = label ? label->SignalType() : 0;
    SignalStates& kept = m_signalStates[unit];
    const int period = label ? label->Periods() : 0;
    // Resumed over the line and states of the unit's last calculation of this line.
    if (from > 0 && !(unit <= EPUnits_Week && column && column->size() == n && m_signal[unit].size() == n
                      && !m_signalClear[unit] && kept.kind == kind && kept.period == period))
        from = 0;
    // The kept states count as invalid until the end of this method sets the kind again. Leaving
    // early, with the line off or for days, therefore makes the next call that wants to resume
    // start from item 0.
    kept.kind = 0;
    if (kind != 1 && kind != 2) {
        clearSignaline(unit);
        return;
    }
    const double* calc = nullptr;
    // The column is used in place only if it matches the items one to one; otherwise the values
    // are gathered into one contiguous run for the kernels.
    if (column && column->size() == n) {
        calc = column->data();
    } else {
        double* gathered = IndicatorColumns::Get(n).Column(0);
        for (size_t i = 0; i < n; ++i)
            gathered[i] = items[i]->calc;
        calc = gathered;
    }
    std::vector<double>& signal = m_signal[unit];
    // resize, unlike assign, keeps the values before `from`, which a resumed calculation does not
    // write again.
    signal.resize(n);
    m_signalClear[unit] = false;
    if (unit == EPUnits_Day) {   // days are only ever appended: no state kept
        if (kind == 2)
            Calc_EMA(calc, n, period, CalcSkip::NoValue, signal.data());
        else
            Calc_SMA(calc, n, period, CalcSkip::NoValue, signal.data());
        return;
    }
    if (kind == 2) {
        // The states before `from` survive the resize. With 100 items and `from` 98, the kernel
        // goes on from the state after item 97 and remakes items 98 and 99.
        kept.ema.resize(n);
        Calc_EMAResumable(calc, n, period, CalcSkip::NoValue, from, kept.ema.data(), signal.data());
    } else {
        kept.sma.resize(n);
        Calc_SMAResumable(calc, n, period, CalcSkip::NoValue, from, kept.sma.data(), signal.data());
    }
    kept.kind = kind;
    kept.period = period;
}

void GraphDSeriesSignal::DoDraw_Signaline(QPainter& g)
{
    if (!Signaline() || !m_axisX || !m_axisY)
        return;
    GraphLabelSignal* label = FindLabelSignal();
    if (!label)
        return;
    label->ClearState();
    GDIp_SetClip(g);
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    QPen pen;
    GDIp_SetPenFromLogPen(pen, label->Pen("PenSignal"));
    const LOGBRUSHcrx longRecord = label->Brush("BrushLong");
    const LOGBRUSHcrx shortRecord = label->Brush("BrushShort");
    QBrush longBrush, shortBrush;
    GDIp_SetBrushFromLogBrushCrx(longBrush, longRecord);
    GDIp_SetBrushFromLogBrushCrx(shortBrush, shortRecord);
    const double vmin = m_axisX->GetViewLimitMin();
    const double vmax = m_axisX->GetViewLimitMax();
    const auto items = SignalItems(m_unit);
    const std::vector<double>* calcColumn = calcValues(m_unit);
    static const std::vector<double> kNoSignal;
    // A unit outside 1 to 5 gets the empty column, so each of its items reads as none and nothing
    // is drawn.
    const std::vector<double>& signal = m_unit >= 1 && m_unit <= 5 ? m_signal[m_unit] : kNoSignal;
    // The line's runs (broken where either value is none) and the bands between the
    // two lines, all bands of one side filled at once under the line.
    enum { Long, Short };
    DSeriesLineRuns line;
    DSeriesFillBatch bands(2);
    int pyc = 0;
    double last = -DBL_MAX;
    // Kept between draws to reuse its memory; it is resized and refilled each time because the
    // items may have changed.
    thread_local std::vector<double> dates;
    dates.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        dates[i] = items[i]->date;
    // Both view limits are needed; with one missing the runs are made without limits.
    const bool limited = Calc_Has(vmin) && Calc_Has(vmax);
    DSeriesColumnRuns runs;
    runs.Make(m_axisX, dates.data(), items.size(),
              {.from = limited ? vmin : kCalcNone, .to = limited ? vmax : kCalcNone, .replay = m_replayOn != 0,
               .replayDate = m_replayDate, .xOffset = BarCenterOS()});
    g.setRenderHint(QPainter::Antialiasing, DSeries_SmoothLines(runs, true));
    auto valueOf = [&](const std::vector<double>& column, size_t i) { return i < column.size() ? column[i] : -DBL_MAX; };
    DSeriesYMap yMap;
    yMap.Bind(m_axisY);
    for (const SColumnRun& r : runs.Runs()) {
        const int x = r.x;
        for (size_t i = r.first; i < r.last; ++i) {
            const double calc = calcColumn ? valueOf(*calcColumn, i) : items[i]->calc;
            const double sig = valueOf(signal, i);
            if (!Calc_Has(calc) || !Calc_Has(sig)) {
                line.Break();
                continue;
            }
            const int yc = yMap.Row(calc);
            const int ys = yMap.Row(sig);
            // A band needs two points, so the first item after a break adds none. The previous
            // signal point is read before Add replaces it, and pyc carries the previous main row.
            if (line.InRun()) {
                const QPoint p = line.Last();
                // Device rows grow downwards, so the smaller row is the higher line: signal at row
                // 100 and main value at row 120 put the signal above and choose the short brush.
                // The newer end decides the side for the whole step.
                const bool signalAbove = ys < yc;
                if ((signalAbove ? shortRecord : longRecord).enabled)
                    bands.AddBetween(signalAbove ? Short : Long, p.x(), pyc, p.y(), x, yc, ys);
            }
            line.Add(QPoint(x, ys));
            pyc = yc;
            last = sig;
        }
    }
    if (Calc_Has(last))
        label->SetLegendValue(0, last);
    // The order must match the enum Long, Short, whose values index the batches.
    const QBrush brushes[] = {longBrush, shortBrush};
    bands.Fill(g, brushes);
    line.Draw(g, pen, runs.Dense());
    g.restore();
}

int GraphDSeriesSignal::switchSignaline(int on)
{
    // Set before the label is asked for, because SelectLabelSignal makes a missing one only while
    // the line is on.
    m_signaline = on ? 1 : 0;
    if (GraphLabelSignal* label = SelectLabelSignal())
        label->ObjectEoD(Signaline());
    SetRecalcMask(GRM_DSet, 0);
    repaint();
    return Signaline();
}

void GraphDSeriesSignal::repaint()
{
    if (m_form)
        m_form->InvalidateParentWnd();
    else
        InvalidateParentWnd();
}

void GraphDSeriesSignal::OnDSeriesContextRange(unsigned id)
{
    if (id == ID_SignalLine && m_withSignaline)
        switchSignaline(!Signaline());
}

void GraphDSeriesSignal::OnUpdateDSeriesContextRange(VantroCmdUI& ui)
{
    if (ui.m_nID != ID_SignalLine || !m_withSignaline)
        return;
    ui.Enable(true);
    ui.SetCheck(Signaline() ? 1 : 0);
}

int GraphDSeriesSignal::SetConfig_i(const QString& name, int value)
{
    if (!m_withSignaline)
        return GraphDSeries::SetConfig_i(name, value);
    if (name.compare(QLatin1String("Signaline"), Qt::CaseInsensitive) == 0)
        return switchSignaline(value != 0);
    const bool ema = name.compare(QLatin1String("SignalineEMA"), Qt::CaseInsensitive) == 0;
    if (ema || name.compare(QLatin1String("SignalineSMA"), Qt::CaseInsensitive) == 0) {
        GraphLabelSignal* label = SelectLabelSignal();
        // Happens without a form, or when the line is off and has never had a label. Otherwise the
        // answer is the average's kind as SignalType() codes it, 1 simple and 2 exponential.
        if (!label)
            return INT_MIN;
        label->OnLabelContextRange(ema ? ID_SignalineEMA : ID_SignalineSMA);
        repaint();
        return ema ? 2 : 1;
    }
    return GraphDSeries::SetConfig_i(name, value);
}

double GraphDSeriesSignal::GetValue_d(const QString& name, int unit, int offset)
{
    const GraphDSet* item = m_withSignaline ? CA_SelectDSet(unit, offset) : nullptr;
    if (!item)
        return -DBL_MAX;
    if (name.compare(QLatin1String("Calc"), Qt::CaseInsensitive) == 0)
        return CalcValue(item);
    if (name.compare(QLatin1String("CalcSignal"), Qt::CaseInsensitive) == 0)
        return SignalValue(item);
    if (name.compare(QLatin1String("CalcDiff"), Qt::CaseInsensitive) == 0) {
        // The difference needs both values: 70 against a signal of 65 gives 5, and either one
        // missing gives none.
        const double calc = CalcValue(item), signal = SignalValue(item);
        return Calc_Has(calc) && Calc_Has(signal) ? calc - signal : -DBL_MAX;
    }
    return -DBL_MAX;
}

int GraphDSeriesSignal::GetValue_i(const QString& name, int unit, int offset)
{
    const bool bos = name.compare(QLatin1String("BoS"), Qt::CaseInsensitive) == 0 ||
                     name.compare(QLatin1String("BoSage"), Qt::CaseInsensitive) == 0;
    return bos && m_withSignaline && CA_SelectDSet(unit, offset) ? 0 : INT_MIN;
}

int GraphDSeriesSignal::GetParam_i(const QString& name)
{
    if (!m_withSignaline)
        return GraphDSeries::GetParam_i(name);
    GraphLabelSignal* label = FindLabelSignal();
    // Without a label every name answers 0; INT_MIN for an unknown name comes only once a label
    // exists.
    if (!label)
        return 0;
    if (name.compare(QLatin1String("PeriodSignal"), Qt::CaseInsensitive) == 0)
        return label->Periods();
    return INT_MIN;
}

double GraphDSeriesSignal::GetLastValue(const QString& code)
{
    const SignalItem* item = SignalItems(m_unit).back();
    if (!item)
        return -DBL_MAX;
    // Another code answers 0.0, which callers can tell from the -DBL_MAX of a missing item or
    // value.
    if (code.isEmpty() || code.startsWith(QLatin1Char('S')))
        return SignalValue(item);
    return 0.0;
}

double GraphDSeriesSignal::MapDate2value(double date, const QString& code)
{
    const GraphDSet* item = Date2DSetItem(date);
    if (!item)
        return -DBL_MAX;
    // The letter for the signal value is M here, not the S of GetLastValue.
    if (code.isEmpty() || code.startsWith(QLatin1Char('M')))
        return SignalValue(item);
    return 0.0;
}
