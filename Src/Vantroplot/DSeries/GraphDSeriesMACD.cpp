#include "DSeries/GraphDSeriesMACD.h"

#include "CQelpropertiesWnd.h"
#include "Calc/EMADifference.h"
#include "DSeries/DSeriesShared.h"
#include "DSeries/IndicatorColumns.h"
#include "DSeries/IndicatorHistogram.h"
#include "DSeries/ReadoutBox.h"
#include "Labels/GraphLabelMACD.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace GraphDSeriesMACD_detail {

bool is(const QString& name, const char* key)
{
    return name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
}

constexpr const char* kMACDNames[] = {"MACD", "MACDsignal", "MACDiff", "EMAperiodMACD", "LogPenMACD"};
constexpr const char* kPPONames[] = {"PPO", "PPOsignal", "PPOdiff", "EMAperiodPPO", "LogPenPPO"};

template <class Series>
Series* factory(GraphObject* parent, DovraField& under, GraphForm* pane, const QString& tag, const QString& xTag,
                const QString& yTag)
{
    if (!pane)
        return nullptr;
    if (auto* found = dynamic_cast<Series*>(pane->SelectDSeries(tag)))
        return found;
    auto* series = new Series(tag, 1);
    series->SetasOverlay(1);
    series->CreateGridProps(parent, under);
    pane->AttachDSeries(series, xTag, yTag);
    series->Release();
    return series;
}

}   // namespace GraphDSeriesMACD_detail

GraphDSeriesMACD::GraphDSeriesMACD(const QString& tag, int drawStyle) : GraphDSeriesMACD(tag, drawStyle, false) {}

GraphDSeriesMACD::GraphDSeriesMACD(const QString& tag, int, bool percent)
    : GraphDSeries(tag, 1, 1, 1), m_percent(percent), m_smoothing(1u), m_smoothingAlpha(0.5)
{
    m_calcStyle = 1;
    m_plotStyle = 1;
    m_typeName = percent ? QStringLiteral("PPO") : QStringLiteral("MACD");
}

GraphDSeriesMACD::~GraphDSeriesMACD() = default;

GraphDSeriesMACD* GraphDSeriesMACD::Factory(GraphObject* parent, DovraField& under, GraphForm* pane,
                                            const QString& xTag, const QString& yTag)
{
    return GraphDSeriesMACD_detail::factory<GraphDSeriesMACD>(parent, under, pane, QStringLiteral("MACD"), xTag, yTag);
}

GraphDSeriesPPO* GraphDSeriesPPO::Factory(GraphObject* parent, DovraField& under, GraphForm* pane, const QString& xTag,
                                          const QString& yTag)
{
    return GraphDSeriesMACD_detail::factory<GraphDSeriesPPO>(parent, under, pane, QStringLiteral("PPO"), xTag, yTag);
}

const SIndicatorLabelDesc& GraphDSeriesMACD::desc() const
{
    return m_percent ? GraphLabelMACD::DescPPO() : GraphLabelMACD::DescMACD();
}

const char* const* GraphDSeriesMACD::valueNames() const
{
    return m_percent ? GraphDSeriesMACD_detail::kPPONames : GraphDSeriesMACD_detail::kMACDNames;
}

const SGraphSettings& GraphDSeriesMACD::SmoothingSettings()
{
    const auto recalc = [](GraphObject& o) { static_cast<GraphDSeries&>(o).RecalcDSet(GRM_DSet, 1); };
    static const SGraphSettings table{{
        {"Smoothing", EGraphSettingKind::UInt, GraphSettings_Member<GraphDSeriesMACD, &GraphDSeriesMACD::m_smoothing>,
         [] { return DovraData(1u); }, 1, 0, nullptr, nullptr, 0, GSF_Checked, nullptr, recalc},
        {"SmoothingAlpha", EGraphSettingKind::Double,
         GraphSettings_Member<GraphDSeriesMACD, &GraphDSeriesMACD::m_smoothingAlpha>, [] { return DovraData(0.5); }, 1,
         0, nullptr, nullptr, 0, GSF_Checked, nullptr, recalc},
    }};
    return table;
}

DovraField GraphDSeriesMACD::CreateGridProps(GraphObject* parent, DovraField& under)
{
    if (!m_classItem && under)
        m_classItem = under.DeclareItem(m_percent ? QStringLiteral("DSeriesPPO") : QStringLiteral("DSeriesMACD"));
    GraphDSeries::CreateGridProps(parent, m_classItem);
    BindSettings(SmoothingSettings(), m_classItem);
    return m_classItem;
}

int GraphDSeriesMACD::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    if (SmoothingSettings().Find(edited.GetName()))
        return ApplySettingEdit(SmoothingSettings(), edited);
    return GraphDSeries::UpdateGridProps(edited, flags);
}

int GraphDSeriesMACD::SetSmoothing(int on)
{
    m_smoothing = unsigned(on);
    RecalcDSet(GRM_DSet, 1);
    return GetSmoothing();
}

CMFCPropertyGridProperty* GraphDSeriesMACD::LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group)
{
    if (!wnd)
        return group;
    const QString name = QString::fromLatin1(valueNames()[0]);
    return wnd->AddGroup_HEADING(group, QStringLiteral("%1 Data Series").arg(name),
                                 QStringLiteral("%1 data series display management").arg(name));
}

CMFCPropertyGridProperty* GraphDSeriesMACD::LatchWithQelpropsWnd_OHLCvStack(CQelpropertiesWnd*,
                                                                           CMFCPropertyGridProperty* group)
{
    return group;
}

void GraphDSeriesMACD::AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close,
                                   double volume)
{
    auto* item = IndicatorBar_Make(NewItem<MACDItem>(), date, unit, open, high, low, close, volume);
    AppendItem(item);
    m_columns.Append(*item, {close});
}

GraphLabelIndicator* GraphDSeriesMACD::SelectLabel() const
{
    return m_form ? dynamic_cast<GraphLabelIndicator*>(m_form->SelectLabel(QString::fromLatin1(desc().name)))
                  : nullptr;
}

GraphLabelIndicator* GraphDSeriesMACD::labelForCalc()
{
    return IndicatorLabel_FindOrMake<GraphLabelIndicator>(m_form, QString::fromLatin1(desc().name), this, m_classItem,
                                                          [this] { return new GraphLabelIndicator(this, desc()); });
}

void GraphDSeriesMACD::RecalcDSetPUnits(int unit)
{
    ChartCtrlSinkId();
    GraphLabelIndicator* label = labelForCalc();
    const char* const* names = valueNames();
    const int n1 = label ? label->Period("EMAperiodLow") : 12;
    const int n2 = label ? label->Period("EMAperiodHigh") : 26;
    const int n3 = label ? label->Period(names[3]) : 9;
    if (unit < 1 || unit > 5)
        return;
    const auto items = UnitItems<MACDItem>(unit);
    const double* close =
        m_columns.Inputs(unit, items, [](const MACDItem* i, std::array<double, 1>& row) { row[0] = i->close; })[0];
    const size_t n = items.size();
    double* fast = m_columns.Output(unit, 0);
    double* slow = m_columns.Output(unit, 1);
    double* line = m_columns.Output(unit, 2);
    double* signal = m_columns.Output(unit, 3);
    double* smoothed = m_columns.Output(unit, 4);
    Calc_EMADifference(close, n, n1, n2, n3, m_percent, {fast, slow, line, signal});
    if (GetSmoothing() != 0)
        Calc_SmoothedLine(line, signal, n, GetSmoothingAlpha(), smoothed);
    else
        std::fill(smoothed, smoothed + n, kCalcNone);
    // The Y range always holds 0 (an item without a line counts as 0).
    double lo = 0.0, hi = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double v = Calc_Has(line[i]) ? line[i] : 0.0;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    m_workYMin = lo;
    m_workYMax = hi;
    m_yMin[unit] = lo;
    m_yMax[unit] = hi;
    RecalcDSet_Signals(unit);
}

void GraphDSeriesMACD::RecalcDSet_Signals(int unit)
{
    GraphDSeries::RecalcDSet_Signals(unit);
    if (unit < 1 || unit > 5)
        return;
    const std::vector<double>& line = m_columns.Results(unit, 2);
    const std::vector<double>& signal = m_columns.Results(unit, 3);
    const size_t n = std::min(line.size(), signal.size());
    int* bos = m_columns.IntOutput(unit, 0);
    int* age = m_columns.IntOutput(unit, 1);
    IndicatorColumns& scratch = IndicatorColumns::Get(n);   // no allocation per recalculation
    double* where = scratch.Column(0);
    double* at = scratch.Column(1);
    Calc_Crossovers(line.data(), signal.data(), n, true, {bos, age, where, at});
    DSeries_AppendCrossings(unit, UnitItems<MACDItem>(unit), bos, where, at, n, m_buySignals, m_sellSignals);
}

void GraphDSeriesMACD::SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax)
{
    ymin = ymax = -DBL_MAX;
    auto widen = [&](double v) {
        ymin = Calc_Has(ymin) ? std::min(ymin, v) : v;
        ymax = Calc_Has(ymax) ? std::max(ymax, v) : v;
    };
    for (const MACDItem* item : UnitItems<MACDItem>(m_unit)) {
        const double line = Line(item), signal = Signal(item);
        if (!(item->ownDate > 0.0) || !Calc_Has(line) || item->ownDate < xmin)
            continue;
        if (item->ownDate > xmax)
            break;
        widen(line);
        if (Calc_Has(signal))
            widen(line - signal);
    }
}

double GraphDSeriesMACD::drawHistogram(QPainter& g, GraphLabelIndicator* label, double vmin, double vmax)
{
    std::vector<SHistogramBar> bars;
    for (const MACDItem* item : UnitItems<MACDItem>(m_unit)) {
        if (item->ownDate < vmin || item->ownDate > vmax || (m_replayOn && item->ownDate > m_replayDate))
            continue;
        const double line = Line(item), signal = Signal(item);
        if (Calc_Has(line) && Calc_Has(signal))
            bars.push_back({item->ownDate, line - signal});
    }
    return IndicatorHistogram_Draw(*this, g, *label, bars);
}

void GraphDSeriesMACD::DoDraw(QPainter& g)
{
    GraphLabelIndicator* label = SelectLabel();
    if (!label || !m_axisX || !m_axisY)
        return;
    label->ClearState();
    GraphDSeries::DoDraw(g);
    const double vmin = m_axisX->GetViewLimitMin();
    const double vmax = m_axisX->GetViewLimitMax();
    if (!Calc_Has(vmin) || !Calc_Has(vmax))
        return;
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    label->SetLegendValue(2, drawHistogram(g, label, vmin, vmax));
    const bool smoothing = GetSmoothing() != 0;
    for (GraphDSet* base : GetGraphDSet())
        base->clientX = -1;
    // The line (smoothed when smoothing is on), then the raw signal line.
    const std::pair<const char*, int> lines[] = {{valueNames()[4], 0}, {"LogPenSignal", 1}};
    for (const auto& [penKey, which] : lines) {
        QPen pen;
        GDIp_SetPenFromLogPen(pen, label->Pen(penKey));
        g.setPen(pen);
        bool havePrevious = false;
        QPoint previous;
        for (MACDItem* item : UnitItems<MACDItem>(m_unit)) {
            if (!GraphDSeries_IsValidDate(item->ownDate) || item->ownDate < vmin)
                continue;
            if (item->ownDate > vmax)
                break;
            if (m_replayOn && item->ownDate > m_replayDate)
                continue;
            const double v = which == 1 ? Signal(item) : smoothing ? Smoothed(item) : Line(item);
            if (!Calc_Has(v)) {
                havePrevious = false;
                continue;
            }
            const QPoint point(m_axisX->Axis2devX(item->ownDate, 0) + BarCenterOS(), m_axisY->Axis2devY(v, 0));
            if (havePrevious)
                g.drawLine(previous, point);
            havePrevious = true;
            previous = point;
            item->clientX = point.x();
            label->SetLegendValue(which, v);
        }
    }
    g.restore();
    DoDrawSignals(g);
}

QPoint GraphDSeriesMACD::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    const QPoint point = GraphDSeries::DoDrawLegend(g, at, size);
    const auto* item = static_cast<const MACDItem*>(Client2DSetItem(point.x()));
    if (!item)
        return point;
    auto value = [](const char* prefix, double v) {
        return Calc_Has(v) ? QString::asprintf("%s %f", prefix, v) : QString::fromLatin1(prefix);
    };
    const double line = Line(item), signal = Signal(item);
    const bool both = Calc_Has(line) && Calc_Has(signal);
    const QStringList lines = {
        DATE_Format(Normalised2DATE(item->ownDate), QStringLiteral("X: %d %b %Y")),
        value("M:", line),
        value("S:", signal),
        value("H:", both ? line - signal : kCalcNone),
        QString::asprintf("Y: %.2f", Client2valueY(point.y())),
    };
    return DSeries_DrawReadout(*this, g, point, lines);
}

double GraphDSeriesMACD::GetValue_d(const QString& name, int unit, int offset)
{
    using GraphDSeriesMACD_detail::is;
    const auto* item = static_cast<const MACDItem*>(CA_SelectDSet(unit, offset));
    if (!item)
        return -DBL_MAX;
    const char* const* names = valueNames();
    const double line = Line(item), signal = Signal(item);
    if (is(name, names[0]))
        return line;
    if (is(name, names[1]))
        return signal;
    if (is(name, names[2]))
        return Calc_Has(line) && Calc_Has(signal) ? line - signal : -DBL_MAX;
    return -DBL_MAX;
}

int GraphDSeriesMACD::GetValue_i(const QString& name, int unit, int offset)
{
    using GraphDSeriesMACD_detail::is;
    const auto* item = static_cast<const MACDItem*>(CA_SelectDSet(unit, offset));
    if (!item)
        return INT_MIN;
    if (is(name, "BoS"))
        return Crossing(item);
    if (is(name, "BoSage"))
        return CrossingAge(item);
    return INT_MIN;
}

int GraphDSeriesMACD::GetParam_i(const QString& name)
{
    using GraphDSeriesMACD_detail::is;
    GraphLabelIndicator* label = SelectLabel();
    if (!label)
        return 0;
    if (is(name, "EMA1periods"))
        return label->Period("EMAperiodLow");
    if (is(name, "EMA2periods"))
        return label->Period("EMAperiodHigh");
    if (is(name, "Signalperiods"))
        return label->Period(valueNames()[3]);
    return INT_MIN;
}

double GraphDSeriesMACD::GetLastValue(const QString& code)
{
    return IndicatorBar_LastValue(UnitItems<MACDItem>(m_unit).back(), code);
}

double GraphDSeriesMACD::MapDate2value(double date, const QString& code)
{
    const auto* item = static_cast<const MACDItem*>(Date2DSetItem(date));
    return IndicatorBar_MapValue(item, code, QLatin1Char('M'), item ? Line(item) : 0.0);
}

void GraphDSeriesMACD::OnDSeriesContextRange(unsigned id)
{
    DSeries_OnSignalsCommand(*this, id);
}

void GraphDSeriesMACD::OnUpdateDSeriesContextRange(VantroCmdUI& ui)
{
    DSeries_OnUpdateSignalsCommand(*this, ui);
}
