/*
 * Resolves the first personal-store entry of a workspace to a path and builds a small store there
 * through VantroMgr. The workspace is opened just to find that path and is closed again before the
 * store is created. Item lays down each folder and set with its kind attribute, AddBars fills the
 * two data sets with computed bars, and one save at the end writes the tree out.
 */
#include "PStoreSample.h"

#include "PStoreItems.h"
#include "Qelpevent.h"
#include "StoreExtract.h"
#include "StoredBar.h"
#include "StoredBarTree.h"
#include "VantroMgr.h"
#include "WSWorkspace.h"

#include <QDate>
#include <QFileInfo>
#include <memory>

namespace {

// The attribute named by kind is what later tells a folder from a data set, so an item is not
// usable by kind until it is declared here.
DovraField Item(const DovraField& parent, const QString& name, const QString& kind)
{
    const DovraField item = parent.r_Desc().PushBack(name, DovraData(0));
    item.r_Attr().DeclareItem(kind, DovraData(0));
    return item;
}

// Weekday bars of 2024 from a start price, shorts on request, in the data set's bar
// items as every writer lays them out (StoredBarTree.h).
void AddBars(const DovraField& set, double price, bool shorts)
{
    set.SetPermissions(4, 0);
    int step = 0;
    for (QDate d(2024, 1, 2); d <= QDate(2024, 3, 28); d = d.addDays(1)) {
        if (d.dayOfWeek() > 5)
            continue;
        // The factor repeats every five bars: steps 0 to 4 give -2, 0, 2, -1, 1, hence 0.992, 1,
        // 1.008, 0.996 and 1.004. From 45.0 the first bar opens at 44.64, and the price stays near
        // its start.
        price *= 1.0 + 0.004 * ((step * 7) % 5 - 2);
        StoredBar bar = StoredBar_Make(BarPeriodStart(d, BarPeriod::Daily), price, price * 1.01, price * 0.99,
                                       price * 1.002, 100000 + 1000 * (step % 13));
        if (shorts) {
            bar.bHasShorts = true;
            bar.dShorts = 5000 + 100 * (step % 11);
            bar.nShortsShare = 1250 + 10 * (step % 7);
        }
        StoredBar_DeclareItem(set, d, BarPeriod::Daily).r_data() = DovraData(StoredBar_Encode(bar), DovraType_Bars);
        ++step;
    }
}

} // namespace

bool PStore_WriteSample(const QString& workspacePath, bool keepExisting)
{
    std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(workspacePath, VantroMgr::ModeOpen));
    if (!ws)
        return false;
    const DovraField list = ws->GetRoot().r_Attr().SelectItem(WSKey::ZAZezoz);
    if (list.GetCount() == 0)
        return true;   // the workspace lists no personal store
    const QString path = WS_ResolveStoreEntry(ws.get(), list.Child(0).r_data().c_wstr());
    // The path is a string of its own by now; list belongs to the workspace and must not be used
    // after this.
    ws.reset();
    if (keepExisting && QFileInfo::exists(path))
        return true;
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeCreate));
    if (!mgr)
        return false;
    const DovraField root = mgr->GetRoot();
    // completeBaseName drops just the last suffix, so a file "my.store.dat" names the root
    // "my.store".
    root.r_name().c_name(QFileInfo(path).completeBaseName());
    root.r_Attr().DeclareItem(PStoreKey::Marker);
    root.r_Attr().DeclareItem(PStoreKey::WSEvent);

    const DovraField mining = Item(root, QStringLiteral("Mining"), PStoreKey::Folder);
    const DovraField bhp = Item(mining, QStringLiteral("BHP"), PStoreKey::DataSet);
    bhp.r_Attr().DeclareItem(PStoreKey::OHLCv, DovraData(0));
    // Goes together with the true passed to AddBars below; RIO has neither the attribute nor short
    // figures.
    bhp.r_Attr().DeclareItem(PStoreKey::Shorts);
    bhp.r_Attr().DeclareItem(QStringLiteral("StockName")).r_data() = DovraData(QStringLiteral("Broken Hill Metals"));
    bhp.r_Attr().DeclareItem(QStringLiteral("ExchangeCode")).r_data() = DovraData(QStringLiteral("XASX"));
    AddBars(bhp, 45.0, true);
    const DovraField rio = Item(mining, QStringLiteral("RIO"), PStoreKey::DataSet);
    rio.r_Attr().DeclareItem(PStoreKey::OHLCv, DovraData(0));
    AddBars(rio, 118.0, false);

    const DovraField mine = Item(root, QStringLiteral("My records"), PStoreKey::Folder);
    const DovraField events = Item(mine, QStringLiteral("Results days"), PStoreKey::EventSet);
    events.r_Desc().PushBack(QStringLiteral("Half-year result"), DovraData(Vantrostore_DateFromYmd(20240220)));
    events.r_Desc().PushBack(QStringLiteral("Quarterly report"), DovraData(Vantrostore_DateFromYmd(20240318)));
    Item(mine, QStringLiteral("Trades"), PStoreKey::TradeSet);

    if (!mgr->Save(nullptr, false))
        return false;
    return true;
}
