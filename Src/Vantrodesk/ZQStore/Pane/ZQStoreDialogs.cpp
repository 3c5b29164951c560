/*
 * Stands between the store's pane and the dialogs behind WS_Dialogs(): the node is checked here,
 * the dialog runs modally, and its answer goes back to the caller. After IDOK, the country,
 * folder, bar-series and markup-set commands announce the node through TriggerUPDATE; the import
 * and merge commands hand the store's manager to the dialog instead. Commands on a single price
 * series page it in before the dialog opens, and the bar editor's result is paged out again.
 */
#include "ZQStoreDialogs.h"

#include "DovrauiPromptCore.h"
#include "VantroMgr.h"
#include "WSDialogs.h"
#include "ZQStore.h"

namespace ZQStoreDialogs_detail {

// The dialogs rename nodes as the tree's label edit does: with their directory or
// page file, refusals and rollback included (no question: they never rename the root).
WSDialogs::Rename Renamer(ZQStore& store)
{
    // The callable holds a reference to the store, not a copy, so it must not be kept beyond the
    // store's life.
    return [&store](const DovraField& node, const QString& name) { return store.Rename(node, name, nullptr); };
}

} // namespace ZQStoreDialogs_detail

using ZQStoreDialogs_detail::Renamer;

int ZQStore_ConfigureStore(ZQStore& store, QWidget* owner)
{
    if (!store.HasStore())
        return IDCANCEL;
    // The dialog works on the root's "Config" item, not on the root itself, so the store's name
    // has to go along as separate text.
    const DovraField config = store.Root().r_Attr().DeclareItem(ZQSKey::Config, DovraData(0));
    return WS_Dialogs().ZQStoreConfig(config, store.Root().GetName(), owner);
}

int ZQStore_ConfigureCountry(ZQStore& store, const DovraField& country, QWidget* owner)
{
    if (!store.HasStore() || ZQStore::KindOf(country) != ZQSKind::Country)
        return IDCANCEL;
    // The root is passed as the parent to fall back on; a country that has a parent of its own is
    // edited below that one.
    const int answer = WS_Dialogs().ZQStoreCountry(store.Root(), country, owner, Renamer(store));
    if (answer == IDOK)
        store.Mgr()->TriggerUPDATE(country);   // the name may have changed
    return answer;
}

int ZQStore_ConfigureMarket(ZQStore& store, const DovraField& market, QWidget* owner)
{
    if (!store.HasStore() || ZQStore::KindOf(market) != ZQSKind::Market)
        return IDCANCEL;
    const DovraField config = market.r_Attr().DeclareItem(ZQSKey::Config, DovraData(0));
    return WS_Dialogs().ZQStoreMarket(config, store.Root().GetName(), market.GetName(), owner);
}

int ZQStore_ConfigureFolder(ZQStore& store, const DovraField& folder, QWidget* owner)
{
    if (!store.HasStore() || ZQStore::KindOf(folder) != ZQSKind::Folder)
        return IDCANCEL;
    const int answer = WS_Dialogs().ZQStoreFolder(store.Root(), folder, owner, Renamer(store));
    if (answer == IDOK)
        store.Mgr()->TriggerUPDATE(folder);
    return answer;
}

int ZQStore_PeriodUpdate(ZQStore& store, const DovraField& dataset, QWidget* owner)
{
    if (!store.HasStore() || ZQStore::KindOf(dataset) != ZQSKind::OHLCvs)
        return IDCANCEL;
    store.PageInDataset(dataset.GetQelpos());
    // The formats come from the enclosing country, so data sets of different markets in one
    // country are read with the same ones.
    const DovraField formats = ZQStore::GetParentCountry(dataset);
    dataset.SetPermissions(DovraPerm_Items, 0);
    return WS_Dialogs().ParseOHLCv(formats, dataset, store.Mgr(), owner);
}

int ZQStore_BulkUpdate(ZQStore& store, const DovraField& node, bool shorts, QWidget* owner)
{
    // A country lies above the markets, so Within finds none and the command is refused. A single
    // price series is turned away too, because ZQStore_PeriodUpdate serves it.
    if (!store.HasStore() || ZQStore::Within(node, ZQSKey::Market).IsVoid() || ZQStore::KindOf(node) == ZQSKind::OHLCvs)
        return IDCANCEL;
    const DovraField formats = ZQStore::GetParentCountry(node);
    node.SetPermissions(DovraPerm_Items, 0);
    return shorts ? WS_Dialogs().ParseBulkShorts(formats, node, store.Mgr(), owner)
                  : WS_Dialogs().ParseBulkOHLCv(formats, node, store.Mgr(), owner);
}

int ZQStore_BulkMerge(ZQStore& store, const DovraField& node, QWidget* owner)
{
    if (!store.HasStore() || node.IsVoid())
        return IDCANCEL;
    return WS_Dialogs().BulkMerge(node, store.Mgr(), owner);
}

int ZQStore_EditOHLCv(ZQStore& store, const DovraField& dataset, QWidget* owner)
{
    if (!store.HasStore() || ZQStore::KindOf(dataset) != ZQSKind::OHLCvs)
        return IDCANCEL;
    // The bars have to be in memory before the editor receives the node, so paging in comes ahead
    // of the dialog.
    store.PageInDataset(dataset.GetQelpos());
    dataset.SetPermissions(DovraPerm_Items, 0);
    const int answer = WS_Dialogs().OHLCvSeries(dataset.GetParent(), dataset, store.Mgr(), owner, Renamer(store));
    if (answer == IDOK) {
        store.Mgr()->TriggerUPDATE(dataset);
        // The editor confirmed its changes: they reach the page file now.
        store.PageFlags(dataset, VantroMgr::PageModified, 0);
        // This follows the PageModified mark above; keep that order, as the mark belongs to the
        // page that is being put out. A cancelled edit reaches neither step.
        store.PageOutDataset(dataset.GetQelpos(), false);
    }
    return answer;
}

int ZQStore_EditMarkupSet(ZQStore& store, const DovraField& set, QWidget* owner)
{
    const ZQSKind kind = ZQStore::KindOf(set);
    if (!store.HasStore()
        || (kind != ZQSKind::EventSet && kind != ZQSKind::TimeSet && kind != ZQSKind::ShadeSet && kind != ZQSKind::TradeSet))
        return IDCANCEL;
    WSDialogs& d = WS_Dialogs();
    const DovraField parent = set.GetParent();
    // Shades is the branch without a test of its own, so it relies on the guard above admitting
    // just these four kinds. A fifth kind added to the guard alone would open the shades editor.
    const int answer = kind == ZQSKind::EventSet   ? d.EventSeries(parent, set, owner)
                       : kind == ZQSKind::TimeSet  ? d.Timelines(parent, set, owner)
                       : kind == ZQSKind::TradeSet ? d.TradePositions(parent, set, owner)
                                                   : d.Shades(parent, set, owner);
    if (answer == IDOK)
        store.Mgr()->TriggerUPDATE(set);
    return answer;
}
