/*
 * Builds a workspace tree of folders, charts and scans from a shape and a seed, and can save it to
 * a file. WS_WriteSample creates the manager, has WS_FillSample fill it and then saves. One Random
 * runs by reference through the AddCharts calls, so the order of the draws is part of the output:
 * an extra draw changes the codes that follow it. The chart markups come last, because they need a
 * finished chart to attach to.
 */
#include "WSSample.h"
#include "WSAdvisorSample.h"
#include "VantroMgr.h"
#include "WSWorkspace.h"

#include <memory>

namespace WSSample_detail {

// xorshift32: small, fixed and ours, so the sample never depends on a library's generator.
class Random
{
public:
    // A zero state would stay zero through the shifts and XORs, so seed 0 is replaced by 1 and
    // gives the same sequence as seed 1.
    explicit Random(unsigned seed) : m_state(seed ? seed : 1u) {}
    // The sequence relies on a 32-bit unsigned, where the left shifts drop their high bits. From
    // state 1 the steps give 8193, 8193 and 270369, and the last is returned.
    unsigned Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // `n` must be above zero, as it is the divisor; results run from 0 to n - 1. With 270369 and n
    // = 26 the result is 21, which Code turns into 'V'.
    int Below(int n) { return int(Next() % unsigned(n)); }
    QString Code(int letters)
    {
        QString code;
        for (int i = 0; i < letters; ++i)
            code += QChar(u'A' + Below(26));
        return code;
    }

private:
    unsigned m_state;
};

// Runs parallel to kCountries: both are read with the same index, folder number modulo 4, so an
// entry added to one needs its partner in the other and a new modulus in WS_FillSample.
const char* const kMarkets[] = {"Kestrel Exchange", "Northgate Board", "Harbour Market", "Summit Exchange"};
// The country of each market in the sample product store (two markets each).
const char* const kCountries[] = {"Avalon", "Avalon", "Brightland", "Brightland"};
const char* const kSectors[] = {"Resources", "Banks", "Energy", "Industrials", "Retail", "Health"};
const QString kStore = QStringLiteral("SampleStore");

// Without a value the attribute is only declared; its presence alone marks the node's kind, as
// with WSKey::Folder or WSKey::Charts.
void Attr(const DovraField& node, const QString& key, const QString& value = QString())
{
    DovraField item = node.r_Attr().DeclareItem(key);
    if (!value.isEmpty())
        item.r_data() = value;
}

// Adds the charts of one folder and then its scan. Each pass draws three letters, and an even pass
// draws once more for the box size, so four charts use 14 draws and add seven nodes: four price
// charts, two point-and-figure charts and one scan.
void AddCharts(const DovraField& folder, const QString& country, const QString& market, const WSSampleShape& shape,
               Random& random)
{
    const QString place = QStringLiteral("%1\\%2\\%3").arg(kStore, country, market);
    for (int i = 0; i < shape.chartsPerFolder; ++i) {
        const QString code = random.Code(3);
        DovraField chart = folder.r_Desc().PushBack(QStringLiteral("%1 %2").arg(code).arg(i + 1));
        Attr(chart, WSKey::Charts);
        Attr(chart, WSKey::Description, QStringLiteral("%1 daily prices").arg(code));
        // The path has four steps, such as SampleStore\Avalon\Kestrel Exchange\ABC.
        // AddChartMarkups later reads the code back from its last step.
        Attr(chart, WSKey::DataSetPath, QStringLiteral("%1\\%2").arg(place, code));
        Attr(chart, WSKey::CopyrightStamp, QStringLiteral("Sample data, generated"));
        chart.DeclareItem(WSKey::OHLCv);
        // Even passes pair the price chart with a point-and-figure chart on the same data set, so
        // an odd count rounds up: three charts get two.
        if (i % 2 == 0) {
            DovraField pf = folder.r_Desc().PushBack(QStringLiteral("%1 %2 P&F").arg(code).arg(i + 1));
            Attr(pf, WSKey::PFigure);
            Attr(pf, WSKey::Description, QStringLiteral("%1 point and figure, box %2").arg(code).arg(1 + random.Below(5)));
            Attr(pf, WSKey::DataSetPath, QStringLiteral("%1\\%2").arg(place, code));
            pf.DeclareItem(WSKey::ViewList).DeclareItem(QStringLiteral("PFigure"));
        }
    }
    DovraField scan = folder.r_Desc().PushBack(QStringLiteral("Scan %1").arg(folder.GetName()));
    Attr(scan, WSKey::EAscan);
    Attr(scan, WSKey::Description, QStringLiteral("Scan of every data set of %1").arg(market));
    Attr(scan, WSKey::DatasetFolder, place);
}

// The first price chart shows the sample store's time lines "Terms" (saved with the
// chart) and its events "Elections" (subscribed from the store's pane when the chart
// opens), both in the markup layout the chart library restores.
void AddChartMarkups(const DovraField& chart)
{
    // Counts on AddCharts having declared the OHLCv item on this chart; the markups hang below it,
    // not on the chart node itself.
    const DovraField item = chart.SelectItem(WSKey::OHLCv);
    DovraField times = item.DeclareItem(QStringLiteral("MarkupTimelines"));
    times.r_Attr().DeclareItem(QStringLiteral("$MarkupTimelines"), DovraData(0));
    DovraField terms = times.DeclareItem(QStringLiteral("Terms"));
    Attr(terms, QStringLiteral("$Timelines"));
    DovraField term = terms.DeclareItem(QStringLiteral("First term"));
    Attr(term, QStringLiteral("$Timeline"));
    // 2019-01-01 and 2022-12-31 as days from 1899-12-30.
    term.DeclareItem(QStringLiteral("ValueX1"), DovraData(43466.0));
    term.DeclareItem(QStringLiteral("ValueX2"), DovraData(44926.0));
    term.DeclareItem(QStringLiteral("ValueY"), DovraData(-1.7976931348623157e308));
    for (const char* key : {"URL", "Desc", "Comments"})
        term.DeclareItem(QString::fromLatin1(key), DovraData(QString()));
    DovraField events = item.DeclareItem(QStringLiteral("MarkupEvents"));
    events.r_Attr().DeclareItem(QStringLiteral("$MarkupEvents"), DovraData(0));
    DovraField elections = events.DeclareItem(QStringLiteral("Elections"));
    Attr(elections, QStringLiteral("$Events"));
    Attr(elections, QStringLiteral("EvtDatPth"), QStringLiteral("%1\\%2\\Politics\\Elections").arg(kStore, QString::fromLatin1(kCountries[0])));
    // Taking the last step of the chart's data set path leaves the bare code, so
    // SampleStore\Avalon\Kestrel Exchange\ABC yields ABC.
    const QString path = chart.r_Attr().SelectItem(WSKey::DataSetPath).r_data().c_wstr();
    Attr(elections, QStringLiteral("WldCrdEvt"), path.section(u'\\', -1));
}

} // namespace WSSample_detail

void WS_FillSample(VantroMgr* workspace, const WSSampleShape& shape)
{
    using namespace WSSample_detail;
    // Starts afresh on each call, so equal shapes draw equal codes whatever was generated before.
    Random random(shape.seed);
    DeclareWorkspaceDefaults(workspace, true);
    DovraField root = workspace->GetRoot();
    DovraAttr attrs = root.r_Attr();
    DovraField config = attrs.DeclareItem(WSKey::Config);
    config.DeclareItem(WSKey::Description).r_data() =
        QStringLiteral("Sample workspace: charts, point-and-figure charts and scans of a generated store");
    attrs.DeclareItem(WSKey::WSChartsView);
    for (const WSStoreList& list : WS_StoreLists()) {
        DovraField item = attrs.DeclareItem(list.attribute);
        // Each list gets its attribute even when it stays empty; only the children depend on
        // `fill`.
        const bool fill = shape.allStoreLists || list.attribute == WSKey::ZQStore;
        // The first entry has no number: three entries are SampleStore, SampleStore1 and
        // SampleStore2.
        for (int i = 0; fill && i < shape.storeEntries; ++i)
            item.r_Desc().PushBack(list.child, QStringLiteral("%1%2").arg(kStore).arg(i ? QString::number(i) : QString()));
    }
    // A personal store beside the product store (written by the generator's --store step).
    if (shape.personalStore && !shape.allStoreLists)
        attrs.SelectItem(WSKey::ZAZezoz).r_Desc().PushBack(QStringLiteral("PDS"), QStringLiteral("SamplePDS.Vdeskpds"));
    // Names come from kSectors for the first six folders and from the number after that, while
    // markets repeat every four. Folder 6 is therefore "Folder 6" on kMarkets[2], Harbour Market,
    // in Brightland.
    for (int f = 0; f < shape.folders; ++f) {
        const QString market = QString::fromLatin1(kMarkets[f % 4]);
        DovraField folder = root.r_Desc().PushBack(f < 6 ? QString::fromLatin1(kSectors[f]) : QStringLiteral("Folder %1").arg(f));
        Attr(folder, WSKey::Folder);
        Attr(folder, WSKey::Description, QStringLiteral("%1 of the %2").arg(folder.GetName(), market));
        const QString country = QString::fromLatin1(kCountries[f % 4]);
        AddCharts(folder, country, market, shape, random);
        // Subfolders keep the market and country of their parent but go on drawing from the same
        // generator, so their codes follow on from the parent's.
        for (int s = 0; s < shape.subfolders; ++s) {
            DovraField sub = folder.r_Desc().PushBack(QStringLiteral("Watch list %1").arg(s + 1));
            Attr(sub, WSKey::Folder);
            AddCharts(sub, country, market, shape, random);
        }
    }
    // The sample advisor map (written by the generator's --store step) and a scan
    // of one market with its scan script.
    if (shape.advisorSample && !shape.allStoreLists) {
        // The map entry and the scan node are added together, since the node's script path leads
        // through that map.
        attrs.SelectItem(WSKey::WSAdvisor).r_Desc().PushBack(QStringLiteral("WSA"), WSAdvisorSample::MapFile);
        DovraField scan = root.r_Desc().PushBack(WSAdvisorSample::ScanNode);
        Attr(scan, WSKey::EAscan);
        Attr(scan, WSKey::Description, QStringLiteral("Stocks whose 20-day mean close is above their 50-day mean"));
        Attr(scan, WSKey::DatasetFolder, WSAdvisorSample::ScanFolder);
        Attr(scan, WSKey::EAdvisorScan, WSAdvisorSample::ScanScriptPath());
        Attr(scan, WSKey::EAdvisorFile, WSAdvisorSample::Folder + u'/' + WSAdvisorSample::ScanScript);
    }
    // Looks for the first item with the Charts attribute, passing over folders, scans and
    // point-and-figure charts. Push takes the walk into the children of the current item, where
    // the charts are; the break leaves just one chart with markups.
    for (VantroRecurs r(root); !r.IsEoRecurs(); ++r) {
        if (r.r_item().r_Attr().Exists(WSKey::Charts)) {
            AddChartMarkups(r.r_item());
            break;
        }
        r.Push();
    }
}

bool WS_WriteSample(const QString& path, const WSSampleShape& shape)
{
    // The unique_ptr frees the manager on each way out, also when Save fails.
    std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(path, VantroMgr::ModeCreateKind, VantroMgr::KindSingleFile, 0));
    if (!ws)
        return false;
    WS_FillSample(ws.get(), shape);
    return ws->Save();
}

int WS_CountNodes(VantroMgr* workspace)
{
    if (!workspace)
        return 0;
    int count = 0;
    for (VantroRecurs r(workspace->GetRoot()); !r.IsEoRecurs(); ++r) {
        // Items inside a chart count too, such as its OHLCv item, so the result is larger than the
        // number of folders, charts and scans.
        ++count;
        r.Push();
    }
    return count;
}
