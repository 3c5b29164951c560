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

// MACD and PPO: one calculation (PPO as a percentage), two names, labels and pens.
SIndicatorDesc emaDifference(const char* name, const char* classItem, const SIndicatorLabelDesc& (*label)(),
                             const char* signalName, const char* diffName, const char* signalKey, const char* pen)
{
    return {
        .type = name,
        .classItem = classItem,
        .label = label,
        .params = {{"EMA1periods", "EMAperiodLow"}, {"EMA2periods", "EMAperiodHigh"}, {"Signalperiods", signalKey}},
        .values = {{name, 2}, {signalName, 3}, {diffName, kIndicatorDifference}},
        .letter = 'M',
        .mainColumn = 2,
        .rangeColumns = {2, kIndicatorDifference},
        .rangeGate = 2,
        .readout = {{"M: %f", "M:", 2}, {"S: %f", "S:", 3}, {"H: %f", "H:", kIndicatorDifference}},
        .cursorFormat = "Y: %.2f",
        .lines = {{2, pen}, {3, "LogPenSignal"}},
    };
}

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

const SIndicatorDesc& GraphDSeriesMACD::indicator() const
{
    using GraphDSeriesMACD_detail::emaDifference;
    static const SIndicatorDesc macd = emaDifference("MACD", "DSeriesMACD", GraphLabelMACD::DescMACD, "MACDsignal",
                                                     "MACDiff", "EMAperiodMACD", "LogPenMACD");
    static const SIndicatorDesc ppo = emaDifference("PPO", "DSeriesPPO", GraphLabelMACD::DescPPO, "PPOsignal",
                                                    "PPOdiff", "EMAperiodPPO", "LogPenPPO");
    return m_percent ? ppo : macd;
}

double GraphDSeriesMACD::column(const GraphDSet* item, size_t k) const
{
    return k == kIndicatorDifference ? IndicatorDesc_Difference(Line(item), Signal(item)) : m_columns.Value(item, k);
}

const SGraphSettings& GraphDSeriesMACD::SmoothingSettings()
{
    const auto recalc = [](GraphObject& o) { static_cast<GraphDSeries&>(o).RecalcDSet(GRM_DSet, 1); };
    static const SGraphSettings table{{
        {.key = "Smoothing", .kind = EGraphSettingKind::UInt,
         .member = GraphSettings_Member<GraphDSeriesMACD, &GraphDSeriesMACD::m_smoothing>,
         .makeDefault = [] { return DovraData(1u); }, .flags = GSF_Checked, .after = recalc},
        {.key = "SmoothingAlpha", .kind = EGraphSettingKind::Double,
         .member = GraphSettings_Member<GraphDSeriesMACD, &GraphDSeriesMACD::m_smoothingAlpha>,
         .makeDefault = [] { return DovraData(0.5); }, .flags = GSF_Checked, .after = recalc},
    }};
    return table;
}

DovraField GraphDSeriesMACD::CreateGridProps(GraphObject* parent, DovraField& under)
{
    if (!m_classItem && under)
        m_classItem = under.DeclareItem(QString::fromLatin1(indicator().classItem));
    GraphDSeries::CreateGridProps(parent, m_classItem);
    BindSettings(SmoothingSettings(), m_classItem);
    OnAttach2Form();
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
    const QString name = QString::fromLatin1(indicator().type);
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
    if (!m_form)
        return nullptr;
    return dynamic_cast<GraphLabelIndicator*>(m_form->SelectLabel(QString::fromLatin1(indicator().label().name)));
}

void GraphDSeriesMACD::OnAttach2Form()
{
    const SIndicatorLabelDesc& desc = indicator().label();
    IndicatorLabel_FindOrMake<GraphLabelIndicator>(m_form, QString::fromLatin1(desc.name), this, m_classItem,
                                                   [this, &desc] { return new GraphLabelIndicator(this, desc); });
}

void GraphDSeriesMACD::RecalcDSetPUnits(int unit)
{
    ChartCtrlSinkId();
    GraphLabelIndicator* label = SelectLabel();
    const int n1 = label ? label->Period("EMAperiodLow") : 12;
    const int n2 = label ? label->Period("EMAperiodHigh") : 26;
    const int n3 = label ? label->Period(indicator().params[2].key) : 9;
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
    IndicatorDesc_Range(indicator(), UnitItems(m_unit), xmin, xmax, ymin, ymax, columnOf());
}

double GraphDSeriesMACD::drawHistogram(QPainter& g, GraphLabelIndicator* label, double vmin, double vmax)
{
    return IndicatorHistogram_DrawDifference(
        *this, g, *label, UnitItems<MACDItem>(m_unit), vmin, vmax, [this](const MACDItem* i) { return Line(i); },
        [this](const MACDItem* i) { return Signal(i); });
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
    const std::vector<SIndicatorLine>& pens = indicator().lines;
    const std::pair<const char*, int> lines[] = {{pens[0].penKey, 0}, {pens[1].penKey, 1}};
    for (const auto& [penKey, line] : lines) {
        const int which = line;   // captured below: clang before 16 cannot capture a binding
        QPen pen;
        GDIp_SetPenFromLogPen(pen, label->Pen(penKey));
        g.setPen(pen);
        IndicatorLine_Draw(*this, g, UnitItems<MACDItem>(m_unit), vmin, vmax, *label, which,
                           [this, which, smoothing](const MACDItem* item) {
                               return which == 1 ? Signal(item) : smoothing ? Smoothed(item) : Line(item);
                           });
    }
    g.restore();
    DoDrawSignals(g);
}

QPoint GraphDSeriesMACD::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    return IndicatorDesc_DrawLegend(*this, g, at, size, indicator(), columnOf());
}

double GraphDSeriesMACD::GetValue_d(const QString& name, int unit, int offset)
{
    const std::optional<size_t> k = IndicatorDesc_ValueColumn(indicator(), name);
    return k ? column(CA_SelectDSet(unit, offset), *k) : -DBL_MAX;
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
    return IndicatorDesc_ParamInt(indicator(), SelectLabel(), name, [&] { return GraphDSeries::GetParam_i(name); });
}

double GraphDSeriesMACD::GetLastValue(const QString& code)
{
    return IndicatorBar_LastValue(UnitItems<MACDItem>(m_unit).back(), code);
}

double GraphDSeriesMACD::MapDate2value(double date, const QString& code)
{
    const auto* item = static_cast<const MACDItem*>(Date2DSetItem(date));
    return IndicatorBar_MapValue(item, code, QLatin1Char(indicator().letter), item ? Line(item) : 0.0);
}

void GraphDSeriesMACD::OnDSeriesContextRange(unsigned id)
{
    DSeries_OnSignalsCommand(*this, id);
}

void GraphDSeriesMACD::OnUpdateDSeriesContextRange(VantroCmdUI& ui)
{
    DSeries_OnUpdateSignalsCommand(*this, ui);
}
