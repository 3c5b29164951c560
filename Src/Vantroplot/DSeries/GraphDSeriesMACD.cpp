#include "DSeries/GraphDSeriesMACD.h"

#include "CQelpropertiesWnd.h"
#include "Calc/EMADifference.h"
#include "DSeries/DSeriesShared.h"
#include "DSeries/IndicatorColumns.h"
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

// Scratch of the crossings (ints beside the double columns).
struct CrossingColumns
{
    std::vector<int> bos, age;
    static CrossingColumns& Get(size_t n)
    {
        thread_local CrossingColumns c;
        if (c.bos.size() < n) {
            c.bos.resize(n);
            c.age.resize(n);
        }
        return c;
    }
};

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
    AppendItem(IndicatorBar_Make<MACDItem>(date, unit, open, high, low, close, volume));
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
    const auto items = UnitItems<MACDItem>(unit);
    const size_t n = items.size();
    IndicatorColumns& c = IndicatorColumns::Get(n);
    double* close = c.Column(0);
    double* fast = c.Column(1);
    double* slow = c.Column(2);
    double* line = c.Column(3);
    double* signal = c.Column(4);
    double* smoothed = c.Column(5);
    for (size_t i = 0; i < n; ++i)
        close[i] = items[i]->close;
    Calc_EMADifference(close, n, n1, n2, n3, m_percent, {fast, slow, line, signal});
    const bool smoothing = GetSmoothing() != 0;
    if (smoothing)
        Calc_SmoothedLine(line, signal, n, GetSmoothingAlpha(), smoothed);
    // The Y range always holds 0.
    double lo = 0.0, hi = 0.0;
    for (size_t i = 0; i < n; ++i) {
        MACDItem* item = items[i];
        item->fast = fast[i];
        item->slow = slow[i];
        item->line = line[i];
        item->valueY = line[i];
        item->signal = signal[i];
        item->smoothed = smoothing ? smoothed[i] : kCalcNone;
        if (Calc_Has(line[i])) {
            lo = std::min(lo, line[i]);
            hi = std::max(hi, line[i]);
        }
    }
    m_workYMin = lo;
    m_workYMax = hi;
    if (unit >= 0 && unit <= 5) {
        m_yMin[unit] = lo;
        m_yMax[unit] = hi;
    }
    RecalcDSet_Signals(unit);
}

void GraphDSeriesMACD::RecalcDSet_Signals(int unit)
{
    GraphDSeries::RecalcDSet_Signals(unit);
    const auto items = UnitItems<MACDItem>(unit);
    const size_t n = items.size();
    IndicatorColumns& c = IndicatorColumns::Get(n);
    double* line = c.Column(6);
    double* signal = c.Column(7);
    for (size_t i = 0; i < n; ++i) {
        line[i] = items[i]->line;
        signal[i] = items[i]->signal;
    }
    auto& x = GraphDSeriesMACD_detail::CrossingColumns::Get(n);
    std::vector<double> where(n), at(n);
    Calc_Crossovers(line, signal, n, true, {x.bos.data(), x.age.data(), where.data(), at.data()});
    for (size_t i = 0; i < n; ++i) {
        MACDItem* q = items[i];
        q->bos = x.bos[i];
        q->bosAge = x.age[i];
        if (!q->bos)
            continue;
        const MACDItem* p = items[i - 1];
        const STradeSignal s{unit, (p->ownDate + q->ownDate) * 0.5, p->ownDate + where[i] * (q->ownDate - p->ownDate),
                             at[i]};
        (q->bos > 0 ? m_buySignals : m_sellSignals).push_back(s);
    }
}

void GraphDSeriesMACD::SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax)
{
    ymin = ymax = -DBL_MAX;
    auto widen = [&](double v) {
        ymin = Calc_Has(ymin) ? std::min(ymin, v) : v;
        ymax = Calc_Has(ymax) ? std::max(ymax, v) : v;
    };
    for (const MACDItem* item : UnitItems<MACDItem>(m_unit)) {
        if (!(item->ownDate > 0.0) || !Calc_Has(item->line) || item->ownDate < xmin)
            continue;
        if (item->ownDate > xmax)
            break;
        widen(item->line);
        if (Calc_Has(item->signal))
            widen(item->line - item->signal);
    }
}

double GraphDSeriesMACD::drawHistogram(QPainter& g, GraphLabelIndicator* label, double vmin, double vmax)
{
    const int zero = m_axisY->Axis2devY(0.0, 0);
    QPen pen = GDIp_Pen(GDIp_ColorRef2ARGB(label->Setting("HistogramColor")->c_uint()) | 0xFF000000u, 1.0);
    QBrush brush(Qt::SolidPattern);
    GDIp_SetBrushFromLogBrushCrx(brush, label->Brush("HistogramBrush"));
    double last = 0.0;
    int prevEnd = 0;
    for (const MACDItem* item : UnitItems<MACDItem>(m_unit)) {
        if (item->ownDate < vmin || item->ownDate > vmax || (m_replayOn && item->ownDate > m_replayDate))
            continue;
        if (!Calc_Has(item->line) || !Calc_Has(item->signal))
            continue;
        const double d = item->line - item->signal;
        const int top = m_axisY->Axis2devY(d, 0);
        const int x = int(std::ceil(m_axisX->Axis2devX_d(item->ownDate, 0) + 0.05));
        const int left = x > prevEnd ? x : prevEnd + 1;
        GDIp_DrawRect(g, pen, left, top, x + int(m_barSize), zero, &brush);
        prevEnd = x + int(m_barSize) + int(m_barGap);
        last = d;
    }
    return last;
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
            const double v = which == 1 ? item->signal : smoothing ? item->smoothed : item->line;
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
    const bool both = Calc_Has(item->line) && Calc_Has(item->signal);
    const QStringList lines = {
        DATE_Format(Normalised2DATE(item->ownDate), QStringLiteral("X: %d %b %Y")),
        value("M:", item->line),
        value("S:", item->signal),
        value("H:", both ? item->line - item->signal : kCalcNone),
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
    if (is(name, names[0]))
        return item->line;
    if (is(name, names[1]))
        return item->signal;
    if (is(name, names[2]))
        return Calc_Has(item->line) && Calc_Has(item->signal) ? item->line - item->signal : -DBL_MAX;
    return -DBL_MAX;
}

int GraphDSeriesMACD::GetValue_i(const QString& name, int unit, int offset)
{
    using GraphDSeriesMACD_detail::is;
    const auto* item = static_cast<const MACDItem*>(CA_SelectDSet(unit, offset));
    if (!item)
        return INT_MIN;
    if (is(name, "BoS"))
        return item->bos;
    if (is(name, "BoSage"))
        return item->bosAge;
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
    return IndicatorBar_MapValue(item, code, QLatin1Char('M'), item ? item->line : 0.0);
}

void GraphDSeriesMACD::OnDSeriesContextRange(unsigned id)
{
    DSeries_OnSignalsCommand(*this, id);
}

void GraphDSeriesMACD::OnUpdateDSeriesContextRange(VantroCmdUI& ui)
{
    DSeries_OnUpdateSignalsCommand(*this, ui);
}
