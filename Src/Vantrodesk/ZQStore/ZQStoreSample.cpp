/*
 * Generates product stores filled with random-walk bars, either to match a workspace or to a given
 * size. ZQStore_WriteSample collects the four-part data set paths that the workspace's nodes name,
 * then builds those countries, markets and sets through ZQStore and saves once at the end.
 * ZQStore_WriteBulkStore writes its root file and page files directly through VantroMgr. Both fill
 * bars with ZQStore_FillSampleBars and do their writing inside Qelpevent_Capture, so an event
 * thrown midway becomes a false return. Random values come from seeded generators, so the number
 * and order of draws decide the output.
 */
#include "ZQStoreSample.h"

#include "EventKeys.h"
#include "Qelpevent.h"
#include "StoreExtract.h"
#include "StoredBar.h"
#include "StoredBarTree.h"
#include "VantroMgr.h"
#include "WSWorkspace.h"
#include "ZQStore.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace ZQStoreSample_detail {

// Uniform in [0, 1) from the standard's fully specified generator.
double Uniform(std::minstd_rand& g) { return double(g() - g.min()) / double(g.max() - g.min() + 1.0); }

// Roughly normal: the sum of four uniforms, centred and scaled.
double Gauss(std::minstd_rand& g)
{
    // Four uniforms sum to a mean of 2 and a variance of 4/12, so subtracting 2 and scaling by the
    // root of 3 gives mean 0 and variance 1. The result stays within about plus or minus 3.46,
    // which bounds the daily price step.
    double s = 0;
    for (int i = 0; i < 4; ++i)
        s += Uniform(g);
    return (s - 2.0) * std::sqrt(3.0);
}

// A name of the given kind made by ZQStore and renamed to `name`.
DovraField Named(ZQStore& store, const DovraField& made, const QString& name)
{
    // Callers use the result without testing it, so a failed creation or rename has to throw; the
    // capture in ZQStore_WriteSample takes it from there.
    if (made.IsVoid() || !store.Rename(made, name, nullptr))
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QStringLiteral("ZQStore_WriteSample"))
            .Message(QStringLiteral("Cannot make the sample item [%1]").arg(name))
            .Throw(true);
    return made;
}

// ZQStore_WriteSample picks from these by g() % 8, so the number of words and that divisor must
// change together.
const char* const kWords[] = {"Holdings", "Mining", "Energy", "Bank", "Foods", "Logistics", "Software", "Health"};

} // namespace ZQStoreSample_detail

using namespace ZQStoreSample_detail;

int ZQStore_FillSampleBars(const DovraField& dataset, int years, int lastYmd, unsigned seed, bool gap, bool shorts)
{
    std::minstd_rand g(seed ? seed : 1u);
    const QDate last(lastYmd / 10000, lastYmd / 100 % 100, lastYmd % 100);
    // With one year to 20261130 the first day is 2025-12-01 and the span 364, so the loop visits
    // 365 days, both ends included.
    const QDate first = last.addYears(-years).addDays(1);
    const qint64 span = first.daysTo(last);
    // Starting before span - 20 keeps the 14-day gap clear of the end: at span 364 the latest
    // start is 343 and the gap ends at 356. Only a gapped series makes this draw, so the flag also
    // shifts all later values of the same seed.
    const qint64 gapStart = gap ? qint64(Uniform(g) * double(span - 20)) : -1;
    double price = 1.0 + 99.0 * Uniform(g);
    const double drift = 0.0002 + 0.0004 * Uniform(g);
    const double vol = 0.01 + 0.02 * Uniform(g);
    int count = 0;
    for (qint64 i = 0; i <= span; ++i) {
        const QDate day = first.addDays(i);
        // Qt numbers Saturday 6 and Sunday 7. Fourteen calendar days from any start cover two
        // weekends, which leaves ten weekdays without a bar.
        if (day.dayOfWeek() > 5 || (gapStart >= 0 && i >= gapStart && i < gapStart + 14))
            continue;
        StoredBar bar;
        bar.nDate = BarPeriodStart(day, BarPeriod::Daily);
        bar.dOpen = price;
        // Each bar opens at the previous close. The close moves by a factor of exp(drift + vol *
        // noise), which cannot turn negative, and 0.01 is the floor.
        price = std::max(0.01, price * std::exp(drift + vol * Gauss(g)));
        bar.dClose = price;
        // High and low start from the outer of open and close and move outwards by at most 3
        // percent, so both prices lie within low and high, and low stays above zero.
        bar.dHigh = std::max(bar.dOpen, bar.dClose) * (1.0 + vol * Uniform(g));
        bar.dLow = std::min(bar.dOpen, bar.dClose) * (1.0 - vol * Uniform(g));
        bar.dVolume = std::floor(10000.0 + 990000.0 * Uniform(g));
        if (shorts) {
            bar.bHasShorts = true;
            bar.dShorts = std::floor(bar.dVolume * 0.05 * Uniform(g));
            bar.nShortsShare = int(5000 * Uniform(g));
        }
        StoredBar_DeclareItem(dataset, day, BarPeriod::Daily).r_data() = DovraData(StoredBar_Encode(bar), DovraType_Bars);
        ++count;
    }
    return count;
}

bool ZQStore_WriteSample(const QString& workspacePath, const ZQStoreSampleShape& shape, bool keepExisting)
{
    std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(workspacePath, VantroMgr::ModeOpen));
    if (!ws)
        return false;
    const DovraField list = ws->GetRoot().r_Attr().SelectItem(WSKey::ZQStore);
    if (list.GetCount() == 0)
        return Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QStringLiteral("ZQStore_WriteSample"))
            .Message(QStringLiteral("The workspace lists no product data store"))
            .SetLast();
    const QString folder = WS_ResolveStoreEntry(ws.get(), list.Child(0).r_data().c_wstr());
    if (keepExisting && QFileInfo::exists(folder + u'/' + ZQSKey::RootFile))
        return true;
    // The last extension goes: a folder Root.Vdeskzqs gives the name Root, which a chart path must
    // start with to count below.
    const QString rootName = QFileInfo(folder).completeBaseName();
    // Store paths named by the chart nodes: root\country\market\code.
    QMap<QString, QMap<QString, QStringList>> wanted;   // country -> market -> codes, sorted
    QString firstChart;   // the data set the first price chart shows: a long history
    for (VantroRecurs r(ws->GetRoot()); !r.IsEoRecurs(); ++r) {
        const QString path = r.r_item().r_Attr().SelectItem(WSKey::DataSetPath).r_data().c_wstr();
        if (firstChart.isEmpty() && r.r_item().r_Attr().Exists(WSKey::Charts))
            firstChart = path;
        // Root\A\B\XYZ adds code XYZ to market B of country A. An empty path splits into a single
        // part and falls out here, as does a deeper path into a sub-folder.
        const QStringList parts = path.split(u'\\');
        if (parts.size() == 4 && parts[0].compare(rootName, Qt::CaseInsensitive) == 0) {
            QStringList& codes = wanted[parts[1]][parts[2]];
            if (!codes.contains(parts[3]))
                codes.push_back(parts[3]);
        }
        r.Push();
    }
    // The strings gathered above are all that the rest needs, so the workspace is closed before
    // the store is written; `list` must not be used from here on.
    ws.reset();
    std::optional<Qelpevent> failure = Qelpevent_Capture(QStringLiteral("ZQStore_WriteSample"), [&] {
        ZQStore store;
        store.New(folder, nullptr);
        store.Root().r_Attr().DeclareItem(ZQSKey::Config, DovraData(0))
            .r_Attr().DeclareItem(ZQSKey::Description).r_data() = QStringLiteral("Sample product data store, generated");
        // Names, spans and bar seeds all come from this one generator in loop order, so one more
        // draw anywhere shifts every later set.
        std::minstd_rand g(shape.seed);
        int index = 0;
        for (auto c = wanted.cbegin(); c != wanted.cend(); ++c) {
            const DovraField country = Named(store, store.NewCountry(store.Root()), c.key());
            country.r_Attr().DeclareItem(ZQSKey::Description).r_data() = QStringLiteral("Sample country %1").arg(c.key());
            for (auto m = c.value().cbegin(); m != c.value().cend(); ++m) {
                const DovraField market = Named(store, store.NewMarket(country), m.key());
                // Every chart path names a data set directly in its market; one more
                // data set lives in a sub-folder of each market.
                const DovraField sector = Named(store, store.NewFolder(market), QStringLiteral("Watch"));
                QStringList codes = m.value();
                // A market enters the map together with its first code, so first() has an element.
                // With codes ABC and XYZ the extra set is ABCW, and being last it goes to the
                // Watch folder.
                codes.push_back(codes.first() + QStringLiteral("W"));
                for (int k = 0; k < codes.size(); ++k) {
                    const QString code = codes[k];
                    const DovraField set = Named(store, store.NewOHLCvs(k + 1 < codes.size() ? market : sector), code);
                    const QString name = QStringLiteral("%1 %2").arg(code, QString::fromLatin1(kWords[g() % 8]));
                    set.r_Desc().PushBack(ZQSKey::Description, name);
                    // The items the chart heading reads (code, name, exchange): the
                    // market stands for the exchange.
                    set.r_Attr().DeclareItem(QStringLiteral("StockName")).r_data() = name;
                    set.r_Attr().DeclareItem(QStringLiteral("ExchangeCode")).r_data() = m.key();
                    // Sets 1, 5, 9 and so on carry short positions, while sets 0, 3, 6, 9 and so
                    // on get a gap, so set 9 is the first with both.
                    const bool shorts = index % 4 == 1;
                    if (shorts)
                        set.r_Attr().DeclareItem(QStringLiteral("$SHORTS"));
                    // With 5 and 30 the divisor is 26 and the result 5 to 30. maxYears must not be
                    // below minYears: one less would make the divisor zero.
                    int years = shape.minYears + int(g() % unsigned(shape.maxYears - shape.minYears + 1));
                    if (QStringList{rootName, c.key(), m.key(), code}.join(u'\\').compare(firstChart, Qt::CaseInsensitive) == 0)
                        years = std::max(years, shape.firstChartYears);
                    ZQStore_FillSampleBars(set, years, shape.lastYmd, g(), index % 3 == 0, shorts);
                    store.PageFlags(set, VantroMgr::PageModified, 0);
                    ++index;
                }
            }
            if (c == wanted.cbegin()) {
                const DovraField markup = Named(store, store.NewMarkup(country), QStringLiteral("Politics"));
                const DovraField events = Named(store, store.NewMarkupSet(markup, ZQSKind::EventSet), QStringLiteral("Elections"));
                const DovraField election =
                    events.r_Desc().PushBack(QStringLiteral("General election"), DovraData(Vantrostore_DateFromYmd(20230415)));
                election.DeclareItem(EventKey::Begin, DovraData(20230415));
                election.DeclareItem(EventKey::End, DovraData(20230415));
                const DovraField times = Named(store, store.NewMarkupSet(markup, ZQSKind::TimeSet), QStringLiteral("Terms"));
                const DovraField term =
                    times.r_Desc().PushBack(QStringLiteral("First term"), DovraData(Vantrostore_DateFromYmd(20190101)));
                term.DeclareItem(EventKey::Begin, DovraData(20190101));
                term.DeclareItem(EventKey::End, DovraData(20221231));
                const DovraField shades = Named(store, store.NewMarkupSet(markup, ZQSKind::ShadeSet), QStringLiteral("Recessions"));
                shades.r_Desc().PushBack(QStringLiteral("Slowdown"), DovraData(Vantrostore_DateFromYmd(20200301)));
            }
        }
        store.Save();
    });
    if (failure)
        return failure->SetLast();
    return true;
}

bool ZQStore_WriteBulkStore(const QString& folder, int sets, int years)
{
    const std::optional<Qelpevent> failure = Qelpevent_Capture(QStringLiteral("ZQStore_WriteBulkStore"), [&] {
        if (!QDir().mkpath(folder))
            Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(QStringLiteral("ZQStore_WriteBulkStore"))
                .Message(QStringLiteral("Cannot make the folder [%1]").arg(folder)).Throw(true);
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(folder + u'/' + ZQSKey::RootFile, VantroMgr::ModeCreateKind,
                                                          VantroMgr::KindDataStore, 0));
        if (!mgr)
            ThrowQelpevent();
        DovraField root = mgr->GetRoot();
        root.r_name().c_name(QFileInfo(folder).completeBaseName());
        root.r_Attr().DeclareItem(ZQSKey::ZQStore);
        root.r_Attr().DeclareItem(ZQSKey::WSEvent);
        // Where the store lies, as Open records it: opening it then changes nothing.
        root.r_Attr().DeclareItem(ZQSKey::Filename).r_data() =
            QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + u'/' + ZQSKey::RootFile;
        DovraField country, market;
        for (int i = 0; i < sets; ++i) {
            // Set 0 passes both tests, so country and market are set before first use. Market
            // numbers run on across countries: set 750 opens Market3 inside Country1, which set
            // 500 opened.
            if (i % 500 == 0) {
                country = root.r_Desc().PushBack(QStringLiteral("Country%1").arg(i / 500));
                country.r_Attr().DeclareItem(ZQSKey::Country);
                country.r_Attr().DeclareItem(ZQSKey::Folder);
            }
            if (i % 250 == 0) {
                market = country.r_Desc().PushBack(QStringLiteral("Market%1").arg(i / 250));
                market.r_Attr().DeclareItem(ZQSKey::Market);
                market.r_Attr().DeclareItem(ZQSKey::Folder);
            }
            DovraField set = market.r_Desc().PushBack(QStringLiteral("SET%1").arg(i, 5, 10, QChar(u'0')));
            set.r_Attr().DeclareItem(ZQSKey::DataSet);
            set.r_Attr().DeclareItem(ZQSKey::OHLCvs);
            if (years <= 0)
                continue;
            // The path is worked out from the set node, so the node gets its place in the tree and
            // its markers first.
            const QString path = ZQStore::DatasetPath(folder, set);
            QDir().mkpath(QFileInfo(path).path());
            std::unique_ptr<VantroMgr> page(
                VantroMgr::Factory(path, VantroMgr::ModeCreateKind, VantroMgr::KindDataStore, 0));
            if (!page)
                ThrowQelpevent();
            page->GetRoot().r_name().c_name(set.GetName());
            page->GetRoot().r_Attr().DeclareItem(ZQSKey::OHLCvs);
            // Seeding with i + 1 gives each set its own series and, from set 0 on, avoids seed 0,
            // which ZQStore_FillSampleBars treats as 1.
            ZQStore_FillSampleBars(page->GetRoot(), years, 20261130, unsigned(i + 1), false, false);
            if (!page->Save())
                ThrowQelpevent();
        }
        // The root file is saved after the page files, and a failed save of either kind throws to
        // the capture above.
        if (!mgr->Save())
            ThrowQelpevent();
    });
    if (failure)
        return failure->SetLast();
    return true;
}
