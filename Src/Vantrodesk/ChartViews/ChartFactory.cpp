#include "ChartFactory.h"

#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"

#include "Qelpevent.h"
#include "QelpeerTarget.h"

#include <QHash>

namespace {

using S = ChartStyleAt;

// keyword, alias, named by keyword, add id, series tag, calc type, draw style, style at, style, calc before props
const std::vector<ChartKindInfo> kKinds = {
    {"OHLCv", "OHLC", false, 0, "Price", -1, 3, S::None, 0, false},
    {"Volume", nullptr, false, 32956, "Volume", -1, 2, S::None, 0, false},
    {"Shorts", nullptr, false, 32968, "Shorts", -1, 2, S::None, 0, false},
    {"MACD", nullptr, false, 32960, "MACD", -1, 1, S::None, 0, false},
    {"PPO", nullptr, false, 32973, "PPO", -1, 1, S::None, 0, false},
    {"RSI", nullptr, false, 32953, "RSI", 1, 1, S::BeforeAttach, 1, false},
    {"SLOPE", nullptr, false, 32971, "SLOPE", -1, 1, S::None, 0, false},
    {"StochRSI", nullptr, false, 32962, "StochRSI", 2, 2, S::BeforeAttach, 2, true},
    {"MFI", nullptr, false, 32965, "MFI", 1, 1, S::BeforeAttach, 1, false},
    {"MSA", nullptr, false, 32969, "MSA", -1, 4, S::BeforeAttach, 1, false},
    {"WmR", "Williams", true, 32958, "WmR", -1, 1, S::BeforeAttach, 1, false},
    {"CCI", nullptr, false, 32943, "CCI", -1, 1, S::BeforeAttach, 1, false},
    {"OBV", nullptr, false, 32950, "OBV", -1, 1, S::BeforeAttach, 1, false},
    {"Aroon", nullptr, false, 32940, "Aroon", -1, 6, S::AfterAttach, 6, false},
    {"STO", nullptr, false, 32959, "STO", -1, 4, S::AfterAttach, 4, false},
    {"DPO", nullptr, false, 32948, "DPO", -1, 8, S::AfterAttach, 4, false},
    {"ATR", nullptr, false, 32941, "ATR", -1, 8, S::AfterAttach, 8, false},
    {"Coppock", nullptr, false, 32946, "Coppock", -1, 8, S::AfterAttach, 8, false},
    {"ROC", nullptr, false, 32951, "ROC", -1, 8, S::AfterAttach, 8, false},
    {"STDEV", "StdDev", true, 32952, "STDEV", -1, 8, S::AfterAttach, 8, false},
    {"TRIX", nullptr, false, 32954, "TRIX", -1, 1, S::AfterAttach, 1, false},
    {"PMO", nullptr, false, 32966, "PMO", -1, 1, S::AfterAttach, 1, false},
    {"PVO", nullptr, false, 32967, "PVO", -1, 1, S::AfterAttach, 1, false},
    {"Chaikin", nullptr, false, 32944, "Chaikin", 2, 1, S::AfterAttach, 1, false},
    {"CMF", nullptr, false, 32945, "CMF", 2, 1, S::AfterAttach, 1, false},
    {"ADX", nullptr, false, 32942, "ADX", 2, 1, S::AfterAttach, 1, false},
    {"VORTEX", nullptr, false, 32957, "VORTEX", -1, 1, S::AfterAttach, 1, false},
    {"EFI", nullptr, false, 32947, "EFI", -1, 1, S::AfterAttach, 1, false},
    {"TSI", nullptr, false, 32955, "TSI", -1, 1, S::AfterAttach, 1, false},
    {"KST", nullptr, false, 32949, "KST", -1, 1, S::AfterAttach, 1, false},
    {"Ratio", nullptr, false, 32970, "Ratio", -1, 1, S::AfterAttach, 1, false},
    {"EhlerFT", nullptr, false, 32972, "EhlerFT", -1, 1, S::None, 0, false},
    {"PBars", nullptr, false, 32963, "PBars", -1, 2, S::BeforeProps, 2, false},
    {"Shades", nullptr, false, 32961, nullptr, -1, 0, S::None, 0, false},
    {"Markups", nullptr, false, 32964, nullptr, -1, 0, S::None, 0, false},
};

QHash<QString, ChartKindHooks>& Registry()
{
    static QHash<QString, ChartKindHooks> registry;
    return registry;
}

QString Key(const ChartKindInfo& kind)
{
    return QString::fromLatin1(kind.keyword).toLower();
}

// The matched kind, and whether the text was its older keyword.
const ChartKindInfo* Match(const QString& keyword, bool* viaAlias)
{
    for (const ChartKindInfo& k : kKinds) {
        if (keyword.compare(QLatin1String(k.keyword), Qt::CaseInsensitive) == 0) {
            if (viaAlias)
                *viaAlias = false;
            return &k;
        }
        if (k.alias && keyword.compare(QLatin1String(k.alias), Qt::CaseInsensitive) == 0) {
            if (viaAlias)
                *viaAlias = true;
            return &k;
        }
    }
    return nullptr;
}

} // namespace

const std::vector<ChartKindInfo>& ChartFactory_Kinds()
{
    return kKinds;
}

const ChartKindInfo* ChartFactory_FindKind(const QString& keyword)
{
    return Match(keyword.trimmed(), nullptr);
}

const ChartKindInfo* ChartFactory_KindOfAddId(unsigned id)
{
    for (const ChartKindInfo& k : kKinds)
        if (k.addId && k.addId == id)
            return &k;
    return nullptr;
}

bool ChartFactory_Register(const QString& keyword, ChartKindHooks hooks)
{
    const ChartKindInfo* kind = ChartFactory_FindKind(keyword);
    if (!kind)
        return false;
    Registry().insert(Key(*kind), std::move(hooks));
    return true;
}

void ChartFactory_Unregister(const QString& keyword)
{
    if (const ChartKindInfo* kind = ChartFactory_FindKind(keyword))
        Registry().remove(Key(*kind));
}

bool ChartFactory_IsRegistered(const QString& keyword)
{
    const ChartKindInfo* kind = ChartFactory_FindKind(keyword);
    return kind && Registry().contains(Key(*kind));
}

ChartChildKind ChartFactory_ChildKind(const DovraField& child)
{
    const QString name = child.GetName();
    const QString value = child.r_data().c_type() == DovraType_WStr ? child.r_data().c_wstr() : QString();
    if (ChartFactory_FindKind(name))
        return {name, value};
    if (!value.isEmpty() && ChartFactory_FindKind(value))
        return {value, name};
    return {};
}

int ChartFactory_KeepOnePriceChart(const DovraField& chartNode)
{
    int deleted = 0;
    bool restart = true;
    while (restart) {
        restart = false;
        bool kept = false;
        DovraCurs c(chartNode);
        for (int i = 0; c.Goto(i); ++i) {
            const QString name = c.r_name().c_name();
            const bool price = name.compare(QLatin1String("OHLC"), Qt::CaseInsensitive) == 0
                || name.compare(QLatin1String("OHLCv"), Qt::CaseInsensitive) == 0;
            if (!price)
                continue;
            if (!kept) {
                kept = true;
                continue;
            }
            c.Delete();
            ++deleted;
            restart = true;
            break;
        }
    }
    return deleted;
}

ChartCtrl* ChartFactory_CreateChartCtrl(ChartFactoryContext& ctx, const QString& keyword, const QString& itemText)
{
    bool viaAlias = false;
    const ChartKindInfo* kind = Match(keyword.trimmed(), &viaAlias);
    if (!kind)
        return nullptr;
    const auto hooks = Registry().constFind(Key(*kind));
    if (hooks == Registry().constEnd() || !hooks->construct)
        return nullptr;
    const QString type = QString::fromLatin1(kind->keyword);

    // Items of an older keyword take the current one.
    if (kind->alias && ctx.chartNode) {
        DovraField old = ctx.chartNode.SelectItem(QString::fromLatin1(kind->alias));
        if (old && !ctx.chartNode.Exists(type))
            old.r_name().c_name(type);
    }
    QString name = kind->namedByKeyword || viaAlias || itemText.trimmed().isEmpty() ? type : itemText;

    ChartCtrl* chart = hooks->construct(name);
    if (!chart)
        return nullptr;
    try {
        chart->SetChartType(type);
        if (ctx.target)
            ctx.target->RegisterTarget(chart, QELP_REGID);
        // The chart keeps its settings in a child of the chart node named by
        // its name and valued with its type.
        if (ctx.chartNode)
            chart->CreateGridProps(ctx.owner, ctx.chartNode);
        const unsigned id = ctx.nextId ? (*ctx.nextId)++ : 0;
        const bool price = kind->addId == 0;
        if (ctx.parent)
            chart->Create(ChartCtrl::Style_Child | ChartCtrl::Style_Visible, price ? kPriceChartRect : kChartRect,
                          ctx.parent, id);

        const QString yAxis = kind->seriesTag ? QString::fromLatin1(kind->seriesTag) : type;
        if (kind->seriesTag && hooks->series) {
            GraphDSeries* series = hooks->series(yAxis, kind->calcType, kind->drawStyle);
            if (series) {
                struct Release {
                    GraphDSeries* s;
                    ~Release() { s->Release(); }
                } release{series};
                if (kind->calcBeforeProps)
                    series->SetCalcType(kind->calcType);
                if (kind->styleAt == ChartStyleAt::BeforeProps)
                    series->SetDrawStyle(kind->style);
                series->CreateGridProps(chart, chart->r_GridProps());
                if (kind->styleAt == ChartStyleAt::BeforeAttach)
                    series->SetDrawStyle(kind->style);
                chart->AttachDSeries(series, QStringLiteral("Period"), yAxis);
                if (kind->styleAt == ChartStyleAt::AfterAttach)
                    series->SetDrawStyle(kind->style);
            }
        }
        chart->EoDShades(1, QStringLiteral("Period"), yAxis);
        if (price) {
            if (ctx.priceChart)
                *ctx.priceChart = chart;
        } else
            chart->SetKey(kind->addId);

        if (kind->seriesTag && hooks->resultSeries) {
            if (GraphDSeries* cta = hooks->resultSeries()) {
                cta->CreateGridProps(ctx.owner, chart->r_GridProps());
                if (GraphForm* form = chart->GetGraphForm())
                    form->AttachDSeries(cta, QStringLiteral("Period"), yAxis);
                cta->ObjectEoD(0);
                cta->Release();
            }
        }
        chart->SetPUnits(ctx.periodUnits);
    } catch (...) {
        if (ctx.priceChart && *ctx.priceChart == chart)
            *ctx.priceChart = nullptr;
        chart->Release();
        throw;
    }
    return chart;
}
