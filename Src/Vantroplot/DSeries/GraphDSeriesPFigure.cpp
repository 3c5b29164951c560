#include "DSeries/GraphDSeriesPFigure.h"

#include "DSeries/DSeriesShared.h"
#include "DSeries/ReadoutBox.h"
#include "Labels/GraphLabelPFigure.h"
#include "Labels/GraphLabelPriceProfile.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphAxisScale.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/VantroplotCodes.h"

#include "CQelpropertiesWnd.h"
#include "Qelpevent.h"
#include "Vantrohub.h"
#include "DovraPrintf.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <climits>
#include <tuple>
#include <utility>
#include <cmath>

namespace GraphDSeriesPFigure_detail {

const QString kLabelTagPF = QStringLiteral("PFigure");
const QString kPBVTagPF = QStringLiteral("PBV");
constexpr char kMonthCharsPF[] = "0123456789ABCD";

// The current unit's closes and results as columns for the kernel; one set per thread.
struct ColumnsPF
{
    std::vector<double> close, column, box, x, boxPrice, boxSize, volume;
    std::vector<char16_t> glyph;
    void Resize(size_t n)
    {
        for (auto* v : {&close, &column, &box, &x, &boxPrice, &boxSize, &volume})
            v->resize(n);
        glyph.resize(n);
    }
};

ColumnsPF& columnsPF()
{
    thread_local ColumnsPF c;
    return c;
}

bool positiveFinitePF(const DovraData& v)
{
    return v.c_type() == DovraData(1.0).c_type() && std::isfinite(v.c_double()) && v.c_double() > 0.0;
}

// The histogram's settings as its label ("PBV", in its point-and-figure form) holds them:
// the extent within its edit range, the brushes checked (a bad record gives the
// default). A "PBV" label of another kind leaves the defaults.
struct PBVSettingsPF
{
    int extent = 40;
    COLORREF buy = 0x00FF00;
    COLORREF sell = 0x0000FF;
};

PBVSettingsPF readPBVPF(GraphLabel* label)
{
    PBVSettingsPF s;
    auto* pbv = dynamic_cast<GraphLabelPBV*>(label);
    if (!pbv)
        return s;
    s.extent = pbv->Extent();
    s.buy = pbv->Brush("BrushBuy").lbColor;
    s.sell = pbv->Brush("BrushSell").lbColor;
    return s;
}

// Year and month of a normalised date (0, 0 when it cannot be converted).
void yearMonthPF(double normalised, int& year, int& month)
{
    SYSTEMTIME st;
    if (!VariantTimeToSystemTime(Normalised2DATE(normalised), &st)) {
        year = month = 0;
        return;
    }
    year = st.wYear;
    month = st.wMonth;
}

}   // namespace GraphDSeriesPFigure_detail

GraphDSeriesPFigure::GraphDSeriesPFigure(const QString& tag, int drawStyle)
    : GraphDSeries(tag, PFigure_Traditional, drawStyle, 0),
      m_boxSize(1.0),
      m_boxPercent(0.5)
{
    m_typeName = QStringLiteral("PFigure");
}

GraphDSeriesPFigure::~GraphDSeriesPFigure() = default;

// --- settings ---------------------------------------------------------------------------------------

DovraField GraphDSeriesPFigure::CreateGridProps(GraphObject* parent, DovraField& under)
{
    if (m_pfProps.IsVoid() || m_pfPropsOwn) {
        m_pfProps = under.DeclareItem(QStringLiteral("DSeriesPFigure"));
        if (m_pfPropsOwn) {   // a label made before binding moves its settings here
            m_pfPropsOwn = false;
            DropOwnLabels();
            makeLabel();
        }
    }
    DovraField result = GraphDSeries::CreateGridProps(parent, m_pfProps);
    for (auto [key, member, fallback] : {std::tuple{"BoxSize", &m_boxSize, 1.0}, std::tuple{"BoxPercent", &m_boxPercent, 0.5}}) {
        const QString name = QString::fromLatin1(key);
        DovraField stored = m_pfProps.SelectItem(name);
        if (stored && !GraphDSeriesPFigure_detail::positiveFinitePF(stored.r_data())) {
            DovraData value = stored.r_data();
            value = DovraData(fallback);
        }
        m_pfProps.BindItem(name, *member, 0);
    }
    syncLabelSizes();
    return result;
}

int GraphDSeriesPFigure::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    const QString name = edited.GetName();
    if (name == QLatin1String("BoxSize") || name == QLatin1String("BoxPercent")) {
        SetParam_d(name, edited.r_data().c_double());
        return 1;
    }
    // Rows of the label's page reach the label however the page was opened.
    if (edited.r_Attr().Exists(QStringLiteral("$LabelPFigure")))
        if (GraphLabelPFigure* label = SelectLabelPFigure())
            return label->UpdateGridProps(edited, flags);
    return GraphDSeries::UpdateGridProps(edited, flags);
}

CMFCPropertyGridProperty* GraphDSeriesPFigure::LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group)
{
    if (!wnd)
        return nullptr;
    return wnd->AddGroup_HEADING(group, QStringLiteral("PFigure Data Series"),
                                 QStringLiteral("PFigure data series display management"));
}

CMFCPropertyGridProperty* GraphDSeriesPFigure::LatchWithQelpropsWnd_Label(CQelpropertiesWnd* wnd,
                                                                          CMFCPropertyGridProperty* group)
{
    if (!wnd)
        return nullptr;
    CMFCPropertyGridProperty* heading =
        wnd->AddGroup_HEADING(group, QStringLiteral("PFigure Data Series (Boxes)"),
                              QStringLiteral("PFigure data series property management, boxes representation"));
    GraphLabelPFigure* label = SelectLabelPFigure();
    const DovraField item = label ? label->r_GridProps() : DovraField();
    if (const DovraField up = item ? item.SelectItem(QStringLiteral("BoxColorUp")) : DovraField())
        wnd->AddItem_COLOR(heading, up, QStringLiteral("Traded Up"),
                           QStringLiteral("Specifies the color that will be used to annotate close greater than open data sets"));
    if (const DovraField down = item ? item.SelectItem(QStringLiteral("BoxColorDown")) : DovraField())
        wnd->AddItem_COLOR(heading, down, QStringLiteral("Traded Down"),
                           QStringLiteral("Specifies the color that will be used to annotate close less than open data sets"));
    return heading;
}

GraphLabelPFigure* GraphDSeriesPFigure::SelectLabelPFigure() const
{
    return m_form ? dynamic_cast<GraphLabelPFigure*>(m_form->SelectLabel(GraphDSeriesPFigure_detail::kLabelTagPF, this))
                  : nullptr;
}

void GraphDSeriesPFigure::OnAttach2Form()
{
    makeLabel();
}

void GraphDSeriesPFigure::makeLabel()
{
    if (!m_form || SelectLabelPFigure())
        return;
    if (m_pfProps.IsVoid()) {   // not bound yet: the label's settings stay with the series
        m_pfProps = DovraField(QStringLiteral("DSeriesPFigure"));
        m_pfPropsOwn = true;
    }
    auto* label = new GraphLabelPFigure(this);
    label->CreateGridProps(this, m_pfProps);
    m_form->AttachLabel(label);
    label->Release();
    syncLabelSizes();
}

void GraphDSeriesPFigure::syncLabelSizes()
{
    if (GraphLabelPFigure* label = SelectLabelPFigure())
        label->SetBoxSizes(GetManualSize(), GetPercentSize());
}

unsigned GraphDSeriesPFigure::SetGridSize(unsigned size, const LOGFONTW& font)
{
    m_gridSize = size;
    m_glyphFont = font;
    return 0;
}

bool GraphDSeriesPFigure::SetGridSizeData(unsigned size, const DovraData& font)
{
    LOGFONTW record{};
    if (!DovrauiRecord_FromData(font, record)) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module(QStringLiteral("GraphDSeriesPFigure::SetGridSize"))
            .Message(QStringLiteral("The box font is not a font record"))
            .Advice("The grid size and box font stay as they were")
            .SetFParam(QStringLiteral("Size"), qlonglong(font.c_size()))
            .Cancel();
        return false;
    }
    SetGridSize(size, record);
    return true;
}

unsigned GraphDSeriesPFigure::SetReversals(unsigned n)
{
    m_reversals = n;
    RecalcDSet(GRM_DSet, 1);
    return 0;
}

double GraphDSeriesPFigure::SetManualSize(double size)
{
    m_boxSize = GraphLabelPFigure::ClampManualSize(size);
    syncLabelSizes();
    RecalcDSet(GRM_DSet, 1);
    return GetManualSize();
}

double GraphDSeriesPFigure::SetPercentSize(double percent)
{
    m_boxPercent = GraphLabelPFigure::ClampPercentSize(percent);
    syncLabelSizes();
    RecalcDSet(GRM_DSet, 1);
    return GetPercentSize();
}

double GraphDSeriesPFigure::SetParam_d(const QString& name, double value)
{
    if (name.compare(QLatin1String("BoxSize"), Qt::CaseInsensitive) == 0)
        return SetManualSize(value);
    if (name.compare(QLatin1String("BoxPercent"), Qt::CaseInsensitive) == 0)
        return SetPercentSize(value);
    return GraphDSeries::SetParam_d(name, value);
}

double GraphDSeriesPFigure::GetParam_d(const QString& name)
{
    if (name.compare(QLatin1String("BoxSize"), Qt::CaseInsensitive) == 0)
        return GetManualSize();
    if (name.compare(QLatin1String("BoxPercent"), Qt::CaseInsensitive) == 0)
        return GetPercentSize();
    return GraphDSeries::GetParam_d(name);
}

// --- feeding -----------------------------------------------------------------------------------------

void GraphDSeriesPFigure::AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close,
                                      double volume)
{
    auto* item = NewItem<PFigureItem>();
    item->SetBar(date, GraphDSeries_UnitCode(unit), open, high, low, close, volume);
    const bool first = GetGraphDSet().empty();
    AppendItem(item);
    // Both ends widen (the base only raises the upper one).
    if (!first && date < m_xMin)
        m_xMin = date;
    if (Calc_Has(close)) {
        if (!Calc_Has(m_workYMax) || close > m_workYMax)
            m_workYMax = close;
        if (!Calc_Has(m_lowClose) || close < m_lowClose)
            m_lowClose = close;
        if (!Calc_Has(m_highClose) || close > m_highClose)
            m_highClose = close;
    }
}

void GraphDSeriesPFigure::AppendIntoOHLCv(GraphDSeries* target)
{
    if (!target || target == this)
        return;
    DSeries_AppendBarsInto<PFigureItem>(*this, *target);
    target->SetPUnits(m_unit);
}

double GraphDSeriesPFigure::GetLastValue(const QString& code)
{
    if (GetGraphDSet().empty())
        return -DBL_MAX;
    const auto* item = static_cast<const PFigureItem*>(GetGraphDSet().back());
    if (code == QLatin1String("Close"))
        return item->close;
    if (code == QLatin1String("Date"))
        return item->ownDate;
    return 0.0;
}

// --- calculation -------------------------------------------------------------------------------------

PFigureBoxing GraphDSeriesPFigure::Boxing(int method) const
{
    return PFigureBoxing{method, GetManualSize(), GetPercentSize(), m_highClose};
}

void GraphDSeriesPFigure::RecalcDSetPUnits(int)
{
    ChartCtrlSinkId();
    makeLabel();
    GraphLabelPFigure* label = SelectLabelPFigure();
    switch (GetCalcType()) {
    case PFigure_Traditional: RecalcDSet_Traditional(label); break;
    case PFigure_Manual: RecalcDSet_Manual(label); break;
    case PFigure_Percent: RecalcDSet_Percent(label); break;
    default: m_computedUnit = m_unit; break;   // another method computes nothing
    }
    if (m_pricebyVolume)
        RecalcDSet_PricebyVolume(label);
}

void GraphDSeriesPFigure::RecalcDSet_Traditional(GraphLabelPFigure*) { computeColumns(PFigure_Traditional); }
void GraphDSeriesPFigure::RecalcDSet_Manual(GraphLabelPFigure*) { computeColumns(PFigure_Manual); }
void GraphDSeriesPFigure::RecalcDSet_Percent(GraphLabelPFigure*) { computeColumns(PFigure_Percent); }

void GraphDSeriesPFigure::computeColumns(int method)
{
    using namespace GraphDSeriesPFigure_detail;
    const auto items = UnitItems<PFigureItem>(m_unit);
    const size_t n = items.size();
    ColumnsPF& c = columnsPF();
    c.Resize(n);
    for (size_t i = 0; i < n; ++i) {
        c.close[i] = items[i]->close;
        c.boxSize[i] = items[i]->boxSize;
    }
    const PFigureColumnsOut out{c.column.data(), c.box.data(), c.x.data(), c.boxPrice.data(), c.boxSize.data(),
                                c.glyph.data()};
    const PFigureColumnsResult r = PFigure_Columns(c.close.data(), n, Boxing(method), m_reversals, out);
    for (size_t i = 0; i < n; ++i) {
        PFigureItem* item = items[i];
        item->column = c.column[i];
        item->box = c.box[i];
        item->boxPrice = c.boxPrice[i];
        item->glyph = c.glyph[i];
        item->boxSize = c.boxSize[i];
        item->date = c.x[i];
        item->valueY = item->glyph ? c.box[i] : -DBL_MAX;
    }
    m_xMin = 0.0;
    m_columnsEnd = r.columns + 1.0;
    m_xMax = m_columnsEnd;
    m_workYMin = r.boxMin;
    m_workYMax = r.boxMax;
    if (m_unit >= 0 && m_unit <= 5) {
        m_yMin[m_unit] = r.boxMin;
        m_yMax[m_unit] = r.boxMax;
    }
    m_computedUnit = m_unit;
    m_columnsUnit = m_unit;
    m_columnsStamp = ItemsStamp();
    boundColumns();
}

void GraphDSeriesPFigure::OnReplayCursor()
{
    boundColumns();
}

void GraphDSeriesPFigure::boundColumns()
{
    const auto items = UnitItems<PFigureItem>(m_unit);
    // Bars appended since the last computation hold no column yet.
    if (items.empty() || !Calc_Has(items[items.size() - 1]->column) || !Calc_Has(m_columnsEnd))
        return;
    if (!m_replayOn) {
        m_xMax = m_columnsEnd;
        return;
    }
    // The columns of the bars up to the cursor are all the replay tells of: a range that
    // reached the later ones would tell how many follow (a bar's column is the count of
    // columns so far, boxed or not).
    double last = 0.0;
    for (const PFigureItem* item : items)
        if (item->ownDate <= m_replayDate && Calc_Has(item->column))
            last = std::max(last, item->column);
    m_xMax = last + 1.0;
}

void GraphDSeriesPFigure::followUnit()
{
    if (m_computedUnit == m_unit || GetGraphDSet().empty())
        return;
    RecalcDSetPUnits(m_unit);
    if (m_axisX)
        m_axisX->SetRecalcMask(GRM_Scale | GRM_Labels, 0);
    if (m_axisY)
        m_axisY->SetRecalcMask(GRM_Scale | GRM_Labels, 0);
}

unsigned GraphDSeriesPFigure::RecalcLayout(unsigned flags)
{
    // A pending full recalculation computes the shown unit anyway.
    if (!(GetRecalcMask() & GRM_DSet) && m_form)
        followUnit();
    return GraphDSeries::RecalcLayout(flags);
}

void GraphDSeriesPFigure::RecalcDSet_PricebyVolume(GraphLabelPFigure*)
{
    using namespace GraphDSeriesPFigure_detail;
    m_pbvItems.clear();
    GraphLabel* label = pbvLabel(true);
    const PBVSettingsPF settings = readPBVPF(label);
    const double x0 = m_axisX ? m_axisX->GetViewLimitMin() : 0.0;
    const double x1 = m_axisX ? m_axisX->GetViewLimitMax() : 0.0;
    const auto items = UnitItems<PFigureItem>(m_unit);
    // Only the bars replay shows are binned: the later ones' volumes are not known yet.
    size_t n = items.size();
    while (m_replayOn && n > 0 && items[n - 1]->ownDate > m_replayDate)
        --n;
    ColumnsPF& c = columnsPF();
    c.Resize(n);
    for (size_t i = 0; i < n; ++i) {
        c.column[i] = items[i]->column;
        c.box[i] = items[i]->box;
        c.close[i] = items[i]->close;
        c.volume[i] = items[i]->volume;
    }
    std::vector<double> up(kPFigureBins), down(kPFigureBins);
    const double top = PFigure_VolumeBins(c.column.data(), c.box.data(), c.close.data(), c.volume.data(), n, x0, x1,
                                          up.data(), down.data());
    const double e = top > 0.0001 ? settings.extent * ((x1 - x0) / top) / 100.0 : 0.0;
    m_pbvItems.reserve(kPFigureBins);
    for (int k = 0; k < kPFigureBins; ++k)
        m_pbvItems.push_back({double(k), double(k + 1), up[k] * e, down[k] * e});
}

GraphLabel* GraphDSeriesPFigure::pbvLabel(bool make)
{
    using namespace GraphDSeriesPFigure_detail;
    if (!m_form)
        return nullptr;
    if (GraphLabel* label = m_form->SelectLabel(kPBVTagPF))
        return label;
    if (!make || m_pfProps.IsVoid())
        return nullptr;
    // The point-and-figure form: its bands are the boxes, so no band count is offered.
    auto* label = new GraphLabelPBV(this, 0);
    label->CreateGridProps(this, m_pfProps);
    m_form->AttachLabel(label);
    label->Release();
    return label;
}

// --- maps between dates, prices, columns and boxes ---------------------------------------------------

double GraphDSeriesPFigure::Preworld2WorldX(double date)
{
    followUnit();
    const auto items = UnitItems<PFigureItem>(m_unit);
    if (items.empty())
        return 0.0;   // no column to answer from: the first column's place
    // A date lies in the column that was being drawn on it: that of the last bar dated
    // up to it (its own day included, the first bar's too). The next bar's column would
    // tell whether a reversal follows, which the replay cursor's line must not. While
    // replay is on the bars after its cursor do not count (a later date, the replay's
    // limit among them, lies past the columns shown): where they stand tells of the bars
    // after it.
    const double until = m_replayOn ? m_replayDate : DBL_MAX;
    const PFigureItem* at = nullptr;     // the last bar dated up to `date`
    const PFigureItem* last = nullptr;   // the last bar of all (up to the cursor)
    for (const PFigureItem* item : items) {
        if (!(item->column >= 0.0) || item->ownDate > until)
            continue;
        if (!last || !(item->ownDate < last->ownDate))
            last = item;
        if (item->ownDate <= date && (!at || !(item->ownDate < at->ownDate)))
            at = item;
    }
    if (!last)
        return 0.0;
    if (!at)
        return -1.0;   // before the first bar: left of every column
    // A bar is dated by the start of its period (a week, a month...) and stands for each
    // day of it: only a date past the last bar's period lies after the columns.
    if (at == last && date > GraphAxisPeriod_EndOf(m_unit, last->ownDate))
        return last->column + 100.0;
    return at->column;
}

bool GraphDSeriesPFigure::ColumnDates(double c0, double c1, double& first, double& last)
{
    followUnit();
    bool any = false;
    for (const PFigureItem* item : UnitItems<PFigureItem>(m_unit)) {
        if (!(item->column >= c0 && item->column <= c1))
            continue;
        first = any ? std::min(first, item->ownDate) : item->ownDate;
        last = any ? std::max(last, item->ownDate) : item->ownDate;
        any = true;
    }
    return any;
}

bool GraphDSeriesPFigure::BarDateRange(double& first, double& last)
{
    return ColumnDates(-DBL_MAX, DBL_MAX, first, last);
}

double GraphDSeriesPFigure::World2BarDate(double x)
{
    const double column = std::floor(x);
    double first = 0.0, last = 0.0;
    if (std::isfinite(column) && ColumnDates(column, column, first, last))
        return last;
    return World2PreworldX(x);
}

double GraphDSeriesPFigure::World2PreworldX(double column)
{
    followUnit();
    const auto items = UnitItems<PFigureItem>(m_unit);
    if (items.empty())
        return 0.0;
    const PFigureItem* p = items[0];
    for (size_t i = 1; i < items.size(); ++i) {
        const PFigureItem* item = items[i];
        if (!(item->column >= 0.0))
            continue;
        if (p->column < column && column <= item->column)
            return item->ownDate;
        p = item;
    }
    return p->ownDate + 1.0;
}

double GraphDSeriesPFigure::Preworld2WorldY(double price)
{
    const int method = GetCalcType();
    switch (method) {
    case PFigure_Traditional:
    case PFigure_Percent: {
        const double k = PFigure_BoxNumber(Boxing(method), price);
        return Calc_Has(k) ? k : 0.0;
    }
    case PFigure_Manual: return price / GetManualSize();
    default: return price;
    }
}

double GraphDSeriesPFigure::World2PreworldY(double box)
{
    const int method = GetCalcType();
    if (method != PFigure_Traditional && method != PFigure_Manual && method != PFigure_Percent)
        return box;
    if (method == PFigure_Manual)
        return box * GetManualSize();
    const double k = std::isfinite(box) && std::trunc(box) >= INT_MIN && std::trunc(box) <= INT_MAX ? std::trunc(box)
                                                                                                  : double(INT_MIN);
    return PFigure_BoxPrice(Boxing(method), k);
}

void GraphDSeriesPFigure::SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax)
{
    followUnit();
    ymin = -DBL_MAX;
    ymax = -DBL_MAX;
    const auto items = UnitItems<PFigureItem>(m_unit);
    // While the items hold the columns the last computation gave them, their column
    // numbers never fall: the items of columns before xmin and after xmax are runs at
    // the two ends, and none of them counts below (a box's date is its column).
    size_t first = 0, end = items.size();
    if (m_columnsUnit == m_unit && m_columnsStamp == ItemsStamp()) {
        first = items.PartitionPoint([xmin](const PFigureItem* item) { return item->column < xmin; });
        end = items.PartitionPoint([xmax](const PFigureItem* item) { return !(item->column > xmax); });
    }
    for (size_t i = first; i < end; ++i) {
        const PFigureItem* item = items[i];
        if (!Calc_Has(item->date) || !Calc_Has(item->close) || !Calc_Has(item->valueY))
            continue;
        if (item->date < xmin || item->date > xmax)
            continue;
        // A box the replay has not reached yet is not shown: no range may tell of it.
        if (m_replayOn && item->ownDate > m_replayDate)
            continue;
        ymin = Calc_Has(ymin) ? std::min(ymin, item->valueY) : item->valueY;
        ymax = Calc_Has(ymax) ? std::max(ymax, item->valueY) : item->valueY;
    }
}

// --- drawing -----------------------------------------------------------------------------------------------

void GraphDSeriesPFigure::DoDraw(QPainter& g)
{
    GraphLabelPFigure* label = SelectLabelPFigure();
    if (!label)
        return;
    followUnit();
    label->ClearState();
    if (m_axisX)
        m_axisX->SetDSeriesPretrans(this);
    if (m_axisY)
        m_axisY->SetDSeriesPretrans(this);
    GraphDSeries::DoDraw(g);
    PFigureItem* last = nullptr;
    if (m_axisX && m_axisY) {
        g.save();
        if (m_pricebyVolume)
            DoDraw_PricebyVolume(g, label);
        last = DoDraw_Boxes(g, label);
        g.restore();
    }
    m_lastBox = SPFigureLastBox{};
    if (last) {
        m_lastBox.open = last->open;
        m_lastBox.close = last->close;
        m_lastBox.high = last->high;
        m_lastBox.low = last->low;
        m_lastBox.volume = last->volume;
        m_lastBox.date = lastShownBarDate(last);
        if (Calc_Has(last->close))
            label->SetLegendValue(0, last->close);
    }
    if (m_sinkId && VantroSinkIsValid(m_sinkId)) {
        const DovraField record(QStringLiteral("PFigure"),
                                DovraData(&m_lastBox, qsizetype(sizeof m_lastBox), DovraType_Blob));
        PostVantroSink(m_sinkId, SNK_ChartNotn, nullptr, &record, WPARAM(this), 0);
    }
}

double GraphDSeriesPFigure::lastShownBarDate(const PFigureItem* lastBox)
{
    // A bar that moves no box still belongs to the column it left as it was: the last
    // column shown ends with the last bar up to the view's end (and the replay cursor),
    // not with the bar that drew its last box.
    const double xMax = m_axisX ? m_axisX->GetViewLimitMax() : -DBL_MAX;
    const auto items = UnitItems<PFigureItem>(m_unit);
    for (size_t i = items.size(); i-- > 0;) {
        const PFigureItem* n = items[i];
        if (n == lastBox)
            break;
        if (m_replayOn && n->ownDate > m_replayDate)
            continue;
        if (!Calc_Has(n->column) || n->column > xMax)
            continue;
        return n->ownDate;
    }
    return lastBox->ownDate;
}

PFigureItem* GraphDSeriesPFigure::DoDraw_Boxes(QPainter& g, GraphLabelPFigure* label)
{
    using namespace GraphDSeriesPFigure_detail;
    for (GraphDSet* item : GetGraphDSet())
        item->clientX = -1;
    const double xMin = m_axisX->GetViewLimitMin();
    const double xMax = m_axisX->GetViewLimitMax();
    if (!Calc_Has(xMin) || !Calc_Has(xMax))
        return nullptr;
    const double yMin = m_axisY->GetViewLimitMin();
    const double yMax = m_axisY->GetViewLimitMax();
    const int method = GetCalcType();

    LOGFONTW lf = m_glyphFont;
    lf.lfEscapement = 0;
    lf.lfOrientation = 0;
    const QFont font = LOGFONTW_ToQFont(lf);
    const QFontMetrics metrics(font);
    g.setFont(font);
    g.setBackgroundMode(Qt::TransparentMode);
    const int half = int(m_gridSize / 2);
    // Text centred on x with its baseline at y.
    auto write = [&](int x, double b, QChar text) {
        const QString s(text);
        g.drawText(x + half - metrics.horizontalAdvance(s) / 2, m_axisY->Axis2devY(b, 0) - 1, s);
    };
    std::vector<std::pair<double, QString>> years;   // column and text of each year's first box
    const bool fullYear = (m_axisX->GetLabellings() & 0x80) != 0;

    PFigureItem* p = nullptr;
    int monthMemory = -1;
    int yearLabelled = INT_MIN;
    const bool finiteView = Calc_Has(yMin) && Calc_Has(yMax) && std::isfinite(yMin) && std::isfinite(yMax);
    for (PFigureItem* n : UnitItems<PFigureItem>(m_unit)) {
        if (!n->glyph || !Calc_Has(n->box) || n->column < xMin || n->column > xMax)
            continue;
        if (m_replayOn && n->ownDate > m_replayDate)
            continue;
        int year = 0, month = 0;
        yearMonthPF(n->ownDate, year, month);
        const int x = m_axisX->Axis2devX(n->column, 0);
        if (!p || p->glyph != n->glyph)
            g.setPen(COLORREF_ToQColor(n->glyph == u'X' ? label->BoxColorUp() : label->BoxColorDown()));
        const QChar glyph(n->glyph);
        auto textOf = [&](double) {
            if (month != monthMemory) {
                monthMemory = month;
                return QChar::fromLatin1(kMonthCharsPF[std::clamp(month, 0, 13)]);
            }
            return glyph;
        };
        if (!p) {
            if (finiteView && yMin <= n->box && n->box < yMax)
                write(x, n->box, glyph);
        } else if (n->glyph == u'X' && finiteView) {
            double b = p->box + 1;
            // Boxes below the view are stepped over, not written: only the first of them
            // can take the month character, so the walk starts at the view.
            if (b < yMin && b <= n->box + 0.001) {
                textOf(b);
                b = std::max(b + 1, std::ceil(yMin));
            }
            for (; b <= n->box + 0.001; b += 1) {
                const QChar t = textOf(b);
                if (b >= yMax)
                    break;
                if (b >= yMin)
                    write(x, b, t);
            }
        } else if (n->glyph == u'O' && finiteView) {
            double b = p->box - 1;
            // Boxes above the view: the same shortcut from the top.
            if (b >= yMax && b >= n->box - 0.001) {
                textOf(b);
                b = std::min(b - 1, std::floor(yMax));
            }
            for (; b >= n->box - 0.001; b -= 1) {
                const QChar t = textOf(b);
                if (b < yMin)
                    break;
                if (b < yMax)
                    write(x, b, t);
            }
        }
        if (year != yearLabelled) {
            yearLabelled = year;
            years.emplace_back(n->column, fullYear ? QString::asprintf("%i", year) : QString::asprintf("%02i", year % 100));
        }
        n->clientX = x;
        p = n;
    }
    // Years under the columns and box prices along the price axis, drawn at once in the
    // axes' margins (outside the plot's clip); at most one price label per pixel row.
    g.save();
    g.setClipping(false);
    for (const auto& [column, text] : years)
        m_axisX->DoLabelGDI(g, column, text, 1, false);
    if (finiteView) {
        const double rows = std::max(1, m_axisY->GetLength());
        const double step = std::max(1.0, std::ceil((yMax - yMin) / rows));
        for (double r = yMin; r <= yMax; r += step) {
            double value = r;
            if (method == PFigure_Traditional || method == PFigure_Percent)
                value = PFigure_BoxPrice(Boxing(method), std::trunc(r + 0.001));
            else if (method == PFigure_Manual)
                value = GetManualSize() * r;
            m_axisY->DoLabelGDI(g, r, m_axisY->Encode(value), 1, false);
        }
    }
    g.restore();
    return p;
}

void GraphDSeriesPFigure::DoDraw_PricebyVolume(QPainter& g, GraphLabelPFigure* label)
{
    using namespace GraphDSeriesPFigure_detail;
    GraphLabel* pbv = pbvLabel(false);
    if (!pbv)
        return;
    pbv->ClearState();
    const double x0 = m_axisX->GetViewLimitMin();
    const double x1 = m_axisX->GetViewLimitMax();
    const double replay = m_replayOn ? m_replayDate : -DBL_MAX;
    if (x0 != m_pbvX0 || x1 != m_pbvX1 || replay != m_pbvReplay || m_pbvItems.empty())
        RecalcDSet_PricebyVolume(label);
    m_pbvX0 = x0;
    m_pbvX1 = x1;
    m_pbvReplay = replay;
    const PBVSettingsPF settings = readPBVPF(pbv);
    const QColor buy = COLORREF_ToQColor(settings.buy, 0x28);
    const QColor sell = COLORREF_ToQColor(settings.sell, 0x28);
    const double yMin = m_axisY->GetViewLimitMin();
    const double yMax = m_axisY->GetViewLimitMax();
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(Qt::NoPen);
    for (const PFigurePBVItem& r : m_pbvItems) {
        if (!(r.lowBox < yMax && r.highBox > yMin) || (r.upLength <= 0.0 && r.downLength <= 0.0))
            continue;
        const int yH = m_axisY->Axis2devY(r.highBox, 0);
        const int yL = m_axisY->Axis2devY(r.lowBox, 0);
        const int a = m_axisX->Axis2devX(x0, 0);
        const int b = m_axisX->Axis2devX(x0 + r.upLength, 0);
        const int c = m_axisX->Axis2devX(x0 + r.upLength + r.downLength, 0);
        g.fillRect(QRect(QPoint(a, std::min(yH, yL)), QPoint(b, std::max(yH, yL))).normalized(), buy);
        g.fillRect(QRect(QPoint(b, std::min(yH, yL)), QPoint(c, std::max(yH, yL))).normalized(), sell);
    }
}

GraphDSet* GraphDSeriesPFigure::Client2DSetItem(int x)
{
    const auto items = UnitItems(m_unit);
    // The drawing places the boxed bars of the columns in view, up to the replay date: the
    // columns never fall along the items and the bars' own dates were appended in order
    // (an item's date holds its column only once computed), so both ends are found by search.
    size_t first = 0, last = items.size();
    if (m_columnsUnit == m_unit && m_columnsStamp == ItemsStamp() && m_axisX) {
        const double xMin = m_axisX->GetViewLimitMin();
        const double xMax = m_axisX->GetViewLimitMax();
        if (Calc_Has(xMin) && Calc_Has(xMax)) {
            first = items.PartitionPoint([xMin](const GraphDSet* item) {
                return static_cast<const PFigureItem*>(item)->column < xMin;
            });
            last = items.PartitionPoint([xMax](const GraphDSet* item) {
                return !(static_cast<const PFigureItem*>(item)->column > xMax);
            });
        }
    }
    if (m_replayOn && items.datesInOrder()) {
        const double replay = m_replayDate;
        last = std::min(last, items.PartitionPoint([replay](const GraphDSet* item) {
            return !(static_cast<const PFigureItem*>(item)->ownDate > replay);
        }));
    }
    return GraphDSeries_PlacedAt(items, first, std::max(first, last), x);
}

QPoint GraphDSeriesPFigure::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    const QPoint point = GraphDSeries::DoDrawLegend(g, at, size);
    auto* item = static_cast<PFigureItem*>(Client2DSetItem(point.x()));
    if (!item)
        return point;
    auto value = [](const char* prefix, double v, const char* format) {
        return Calc_Has(v) ? CString_Printf(format, v) : QString::fromLatin1(prefix);
    };
    const double boxes = m_axisY ? m_axisY->Dev2ValueY(point.y()) : 0.0;
    const QStringList lines = {
        DATE_Format(Normalised2DATE(item->ownDate), QStringLiteral("X: %d %b %Y")),
        value("C:", item->close, "C: %.2f"),
        value("V:", item->volume, "V: %.0f"),
        DSeries_ReadoutHeight("Y: %.2f", boxes),
    };
    return DSeries_DrawReadout(*this, g, point, lines);
}
