/*
 * Builds chart controls from keywords, using a fixed table of chart kinds and a registry of hooks
 * that construct the objects. The table gives each kind's names, its command id and the moments at
 * which its series takes calculation type and draw style. Keywords of all entry points pass
 * through one matcher, so an older keyword or another letter case reaches the same registry entry.
 * A kind must have been registered before ChartFactory_CreateChartCtrl can build it. The remaining
 * functions read or tidy the children of a workspace chart node.
 */
#include "ChartFactory.h"

#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"

#include "Qelpevent.h"
#include "QelpeerTarget.h"
#include "VantrodeskCodes.h"

#include <QHash>

namespace {

using S = ChartStyleAt;

// An addId of 0 marks the price chart, and a null seriesTag means the chart gets no series of its
// own. drawStyle goes to the series hook, while style is applied later at the moment styleAt
// names: DPO is constructed with 8 and set to 4 after it is attached. With S::None the style value
// is not used. Registration looks kinds up here, so it must run after this table has been
// constructed.
const std::vector<ChartKindInfo> kKinds = {
    {.keyword = "OHLCv", .alias = "OHLC", .namedByKeyword = false, .addId = 0, .seriesTag = "Price", .calcType = -1,
     .drawStyle = 3, .styleAt = S::None, .style = 0, .calcBeforeProps = false},
    {.keyword = "Volume", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddVolume,
     .seriesTag = "Volume", .calcType = -1, .drawStyle = 2, .styleAt = S::None, .style = 0,
     .calcBeforeProps = false},
    {.keyword = "Shorts", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddShorts,
     .seriesTag = "Shorts", .calcType = -1, .drawStyle = 2, .styleAt = S::None, .style = 0,
     .calcBeforeProps = false},
    {.keyword = "MACD", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddMACD,
     .seriesTag = "MACD", .calcType = -1, .drawStyle = 1, .styleAt = S::None, .style = 0, .calcBeforeProps = false},
    {.keyword = "PPO", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddPPO,
     .seriesTag = "PPO", .calcType = -1, .drawStyle = 1, .styleAt = S::None, .style = 0, .calcBeforeProps = false},
    {.keyword = "RSI", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddRSI,
     .seriesTag = "RSI", .calcType = 1, .drawStyle = 1, .styleAt = S::BeforeAttach, .style = 1,
     .calcBeforeProps = false},
    {.keyword = "SLOPE", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddSLOPE,
     .seriesTag = "SLOPE", .calcType = -1, .drawStyle = 1, .styleAt = S::None, .style = 0, .calcBeforeProps = false},
    {.keyword = "StochRSI", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddStochRSI,
     .seriesTag = "StochRSI", .calcType = 2, .drawStyle = 2, .styleAt = S::BeforeAttach, .style = 2,
     .calcBeforeProps = true},
    {.keyword = "MFI", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddMFI,
     .seriesTag = "MFI", .calcType = 1, .drawStyle = 1, .styleAt = S::BeforeAttach, .style = 1,
     .calcBeforeProps = false},
    {.keyword = "MSA", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddMSA,
     .seriesTag = "MSA", .calcType = -1, .drawStyle = 4, .styleAt = S::BeforeAttach, .style = 1,
     .calcBeforeProps = false},
    {.keyword = "WmR", .alias = "Williams", .namedByKeyword = true, .addId = ChartCmd::ChartAddWmR,
     .seriesTag = "WmR", .calcType = -1, .drawStyle = 1, .styleAt = S::BeforeAttach, .style = 1,
     .calcBeforeProps = false},
    {.keyword = "CCI", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddCCI,
     .seriesTag = "CCI", .calcType = -1, .drawStyle = 1, .styleAt = S::BeforeAttach, .style = 1,
     .calcBeforeProps = false},
    {.keyword = "OBV", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddOBV,
     .seriesTag = "OBV", .calcType = -1, .drawStyle = 1, .styleAt = S::BeforeAttach, .style = 1,
     .calcBeforeProps = false},
    {.keyword = "Aroon", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddAroon,
     .seriesTag = "Aroon", .calcType = -1, .drawStyle = 6, .styleAt = S::AfterAttach, .style = 6,
     .calcBeforeProps = false},
    {.keyword = "STO", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddSTO,
     .seriesTag = "STO", .calcType = -1, .drawStyle = 4, .styleAt = S::AfterAttach, .style = 4,
     .calcBeforeProps = false},
    {.keyword = "DPO", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddDPO,
     .seriesTag = "DPO", .calcType = -1, .drawStyle = 8, .styleAt = S::AfterAttach, .style = 4,
     .calcBeforeProps = false},
    {.keyword = "ATR", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddATR,
     .seriesTag = "ATR", .calcType = -1, .drawStyle = 8, .styleAt = S::AfterAttach, .style = 8,
     .calcBeforeProps = false},
    {.keyword = "Coppock", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddCoppock,
     .seriesTag = "Coppock", .calcType = -1, .drawStyle = 8, .styleAt = S::AfterAttach, .style = 8,
     .calcBeforeProps = false},
    {.keyword = "ROC", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddROC,
     .seriesTag = "ROC", .calcType = -1, .drawStyle = 8, .styleAt = S::AfterAttach, .style = 8,
     .calcBeforeProps = false},
    {.keyword = "STDEV", .alias = "StdDev", .namedByKeyword = true, .addId = ChartCmd::ChartAddSTDEV,
     .seriesTag = "STDEV", .calcType = -1, .drawStyle = 8, .styleAt = S::AfterAttach, .style = 8,
     .calcBeforeProps = false},
    {.keyword = "TRIX", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddTRIX,
     .seriesTag = "TRIX", .calcType = -1, .drawStyle = 1, .styleAt = S::AfterAttach, .style = 1,
     .calcBeforeProps = false},
    {.keyword = "PMO", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddPMO,
     .seriesTag = "PMO", .calcType = -1, .drawStyle = 1, .styleAt = S::AfterAttach, .style = 1,
     .calcBeforeProps = false},
    {.keyword = "PVO", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddPVO,
     .seriesTag = "PVO", .calcType = -1, .drawStyle = 1, .styleAt = S::AfterAttach, .style = 1,
     .calcBeforeProps = false},
    {.keyword = "Chaikin", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddChaikin,
     .seriesTag = "Chaikin", .calcType = 2, .drawStyle = 1, .styleAt = S::AfterAttach, .style = 1,
     .calcBeforeProps = false},
    {.keyword = "CMF", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddCMF,
     .seriesTag = "CMF", .calcType = 2, .drawStyle = 1, .styleAt = S::AfterAttach, .style = 1,
     .calcBeforeProps = false},
    {.keyword = "ADX", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddADX,
     .seriesTag = "ADX", .calcType = 2, .drawStyle = 1, .styleAt = S::AfterAttach, .style = 1,
     .calcBeforeProps = false},
    {.keyword = "VORTEX", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddVORTEX,
     .seriesTag = "VORTEX", .calcType = -1, .drawStyle = 1, .styleAt = S::AfterAttach, .style = 1,
     .calcBeforeProps = false},
    {.keyword = "EFI", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddEFI,
     .seriesTag = "EFI", .calcType = -1, .drawStyle = 1, .styleAt = S::AfterAttach, .style = 1,
     .calcBeforeProps = false},
    {.keyword = "TSI", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddTSI,
     .seriesTag = "TSI", .calcType = -1, .drawStyle = 1, .styleAt = S::AfterAttach, .style = 1,
     .calcBeforeProps = false},
    {.keyword = "KST", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddKST,
     .seriesTag = "KST", .calcType = -1, .drawStyle = 1, .styleAt = S::AfterAttach, .style = 1,
     .calcBeforeProps = false},
    {.keyword = "Ratio", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddRatio,
     .seriesTag = "Ratio", .calcType = -1, .drawStyle = 1, .styleAt = S::AfterAttach, .style = 1,
     .calcBeforeProps = false},
    {.keyword = "EhlerFT", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddEhlerFT,
     .seriesTag = "EhlerFT", .calcType = -1, .drawStyle = 1, .styleAt = S::None, .style = 0,
     .calcBeforeProps = false},
    {.keyword = "PBars", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddPBars,
     .seriesTag = "PBars", .calcType = -1, .drawStyle = 2, .styleAt = S::BeforeProps, .style = 2,
     .calcBeforeProps = false},
    {.keyword = "Shades", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddShades,
     .seriesTag = nullptr, .calcType = -1, .drawStyle = 0, .styleAt = S::None, .style = 0, .calcBeforeProps = false},
    {.keyword = "Markups", .alias = nullptr, .namedByKeyword = false, .addId = ChartCmd::ChartAddMarkups,
     .seriesTag = nullptr, .calcType = -1, .drawStyle = 0, .styleAt = S::None, .style = 0, .calcBeforeProps = false},
};

// A function-local static is constructed on first use, so the hash exists whenever a caller
// reaches it.
QHash<QString, ChartKindHooks>& Registry()
{
    static QHash<QString, ChartKindHooks> registry;
    return registry;
}

// The key comes from the table's keyword and not from the caller's text: "Williams" finds the WmR
// row and gives "wmr", the same key as "WmR".
QString Key(const ChartKindInfo& kind)
{
    return QString::fromLatin1(kind.keyword).toLower();
}

// The matched kind, and whether the text was its older keyword.
const ChartKindInfo* Match(const QString& keyword, bool* viaAlias)
{
    // The first matching row wins, so a new row must not reuse another row's keyword or alias. The
    // caller's flag is written only on a match and keeps its value otherwise.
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
    // Surrounding blanks are ignored here; Match itself compares the text as it stands.
    return Match(keyword.trimmed(), nullptr);
}

const ChartKindInfo* ChartFactory_KindOfAddId(unsigned id)
{
    // The test for a non-zero addId keeps id 0 from finding the price chart, which has no add
    // command.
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
    // Registering a kind again replaces its earlier hooks, also when the two calls used different
    // spellings of the keyword.
    Registry().insert(Key(*kind), std::move(hooks));
    return true;
}

void ChartFactory_Unregister(const QString& keyword)
{
    // An unknown keyword is ignored, and removing a kind that has no hooks changes nothing.
    if (const ChartKindInfo* kind = ChartFactory_FindKind(keyword))
        Registry().remove(Key(*kind));
}

bool ChartFactory_IsRegistered(const QString& keyword)
{
    const ChartKindInfo* kind = ChartFactory_FindKind(keyword);
    return kind && Registry().contains(Key(*kind));
}

// Accepts both layouts of a child and returns the keyword first and the other text second. A child
// "RSI" with the value "Fast" gives {"RSI", "Fast"}, and a child "Fast" with the value "RSI" gives
// the same pair. The name is tried first, so it wins when both texts are keywords. A child that
// fits neither layout gives an empty result.
ChartChildKind ChartFactory_ChildKind(const DovraField& child)
{
    const QString name = child.GetName();
    // A value of another type counts as empty text, so only the name can then identify the kind.
    const QString value = child.r_data().c_type() == DovraType_WStr ? child.r_data().c_wstr() : QString();
    if (ChartFactory_FindKind(name))
        return {name, value};
    if (!value.isEmpty() && ChartFactory_FindKind(value))
        return {value, name};
    return {};
}

// Keeps the first child named "OHLC" or "OHLCv", deletes the later ones and returns how many went.
// Only names are compared, so a price chart stored under its own title with the keyword as its
// value is not counted.
int ChartFactory_KeepOnePriceChart(const DovraField& chartNode)
{
    int deleted = 0;
    bool restart = true;
    while (restart) {
        restart = false;
        bool kept = false;
        // Each pass takes a fresh cursor from the first child, because a deletion ends the pass
        // and the old cursor is not used again. With children OHLC, OHLCv, OHLC the first pass
        // deletes the second, the next pass deletes the third, and the last pass finds nothing to
        // delete; the result is 2.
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

// Returns null when the keyword is unknown, the kind has no construct hook or the hook yields
// nothing. A later failure arrives as an exception, after the chart has been released. On success
// the reference from the construct hook passes to the caller.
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
        // This runs for a kind with an alias whichever keyword was asked for. The old child is
        // renamed only if no child bears the current keyword yet, which avoids two children of the
        // same name.
        DovraField old = ctx.chartNode.SelectItem(QString::fromLatin1(kind->alias));
        if (old && !ctx.chartNode.Exists(type))
            old.r_name().c_name(type);
    }
    // The item's text names the chart only if the kind allows it, the current keyword was used and
    // the text is not blank. "RSI" with "Fast" is named "Fast", while "Williams" with "Fast" is
    // named "WmR".
    QString name = kind->namedByKeyword || viaAlias || itemText.trimmed().isEmpty() ? type : itemText;

    ChartCtrl* chart = hooks->construct(name);
    if (!chart)
        return nullptr;
    // From here on the chart exists and must be released if a step throws, so all further setup
    // stays inside this block.
    try {
        // The type must be set before CreateGridProps, which stores it as the value of the
        // settings child.
        chart->SetChartType(type);
        if (ctx.target)
            ctx.target->RegisterTarget(chart, QELP_REGID);
        // The chart keeps its settings in a child of the chart node named by
        // its name and valued with its type.
        if (ctx.chartNode)
            chart->CreateGridProps(ctx.owner, ctx.chartNode);
        // The chart takes the current count and the counter moves on, even when there is no parent
        // to create a window in: a count of 5 gives id 5 and leaves 6. Without a counter the id is
        // 0.
        const unsigned id = ctx.nextId ? (*ctx.nextId)++ : 0;
        const bool price = kind->addId == 0;
        if (ctx.parent)
            chart->Create(ChartCtrl::Style_Child | ChartCtrl::Style_Visible, price ? kPriceChartRect : kChartRect,
                          ctx.parent, id);

        // A kind without a series still needs an axis name for the shades below, so it uses its
        // keyword, for example "Markups".
        const QString yAxis = kind->seriesTag ? QString::fromLatin1(kind->seriesTag) : type;
        if (kind->seriesTag && hooks->series) {
            GraphDSeries* series = hooks->series(yAxis, kind->calcType, kind->drawStyle);
            if (series) {
                // Gives back this function's reference when the block is left, also when one of
                // the steps below throws.
                struct Release {
                    GraphDSeries* s;
                    ~Release() { s->Release(); }
                } release{series};
                // StochRSI is the one row that asks for this; its calculation type is in place
                // before the series gets its settings.
                if (kind->calcBeforeProps)
                    series->SetCalcType(kind->calcType);
                // The three moments for the draw style are before the settings are created,
                // between settings and attachment, and after attachment. Each row picks at most
                // one, so changing styleAt changes which style CreateGridProps and AttachDSeries
                // find on the series.
                if (kind->styleAt == ChartStyleAt::BeforeProps)
                    series->SetDrawStyle(kind->style);
                // The chart's own settings node is the parent here, so the chart's CreateGridProps
                // has to come first.
                series->CreateGridProps(chart, chart->r_GridProps());
                if (kind->styleAt == ChartStyleAt::BeforeAttach)
                    series->SetDrawStyle(kind->style);
                chart->AttachDSeries(series, QStringLiteral("Period"), yAxis);
                if (kind->styleAt == ChartStyleAt::AfterAttach)
                    series->SetDrawStyle(kind->style);
            }
        }
        // Called for every kind, with the same axis pair the series was attached to.
        chart->EoDShades(1, QStringLiteral("Period"), yAxis);
        // The price chart is handed back through the context, and the other kinds carry their add
        // command's id as key.
        if (price) {
            if (ctx.priceChart)
                *ctx.priceChart = chart;
        } else
            chart->SetKey(kind->addId);

        if (kind->seriesTag && hooks->resultSeries) {
            // This second series is optional. Its settings also go under the chart's node, but
            // with the context's owner, and it is attached through the chart's form on the same
            // axes. The factory's reference is dropped at the end.
            if (GraphDSeries* cta = hooks->resultSeries()) {
                cta->CreateGridProps(ctx.owner, chart->r_GridProps());
                if (GraphForm* form = chart->GetGraphForm())
                    form->AttachDSeries(cta, QStringLiteral("Period"), yAxis);
                cta->ObjectEoD(0);
                cta->Release();
            }
        }
        // Comes last, when the series are already attached to the chart.
        chart->SetPUnits(ctx.periodUnits);
    } catch (...) {
        // The caller's pointer is cleared before the release so that it does not outlive this
        // chart; a pointer to another chart is left alone. The id count and a renamed child are
        // not rolled back.
        if (ctx.priceChart && *ctx.priceChart == chart)
            *ctx.priceChart = nullptr;
        chart->Release();
        throw;
    }
    return chart;
}
