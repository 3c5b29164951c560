// The dialogs the store's pane runs, called through the workspace dialogs
// interface so that tests and the dialog library can put their own in place.
#include "ZQStore.h"

#include "DovrauiPrompt.h"
#include "VantroMgr.h"
#include "WSDialogs.h"
#include "ZQStoreDetail.h"

using namespace ZQStoreEvents;

// The dialogs rename nodes as the tree's label edit does: with their directory or
// page file, refusals and rollback included.
WSDialogs::Rename ZQStore::Renamer()
{
    // The null `ask` means a dialog can never rename the store itself: for the root item Rename
    // needs a confirmed question and returns false without one. The lambda captures `this`, so the
    // returned Rename must not be called after the store is gone.
    return [this](const DovraField& node, const QString& name) { return Rename(node, name, nullptr); };
}

int ZQStore::ConfigureStore(QWidget* owner)
{
    // Without a manager there is no tree to configure, so the caller gets the same answer as when
    // the user cancels.
    if (!m_mgr)
        return IDCANCEL;
    const DovraField config = Root().r_Attr().DeclareItem(ZQSKey::Config, DovraData(0));
    return WS_Dialogs().ZQStoreConfig(config, Root().GetName(), owner);
}

int ZQStore::ConfigureCountry(const DovraField& country, QWidget* owner)
{
    if (!m_mgr || KindOf(country) != ZQSKind::Country)
        return IDCANCEL;
    // A new name typed in the dialog goes through Renamer() and so through Rename, which moves the
    // directory and saves the store before the dialog returns.
    const int answer = WS_Dialogs().ZQStoreCountry(Root(), country, owner, Renamer());
    if (answer == IDOK)
        m_mgr->TriggerUPDATE(country);   // the name may have changed
    return answer;
}

int ZQStore::ConfigureMarket(const DovraField& market, QWidget* owner)
{
    if (!m_mgr || KindOf(market) != ZQSKind::Market)
        return IDCANCEL;
    const DovraField config = market.r_Attr().DeclareItem(ZQSKey::Config, DovraData(0));
    return WS_Dialogs().ZQStoreMarket(config, Root().GetName(), market.GetName(), owner);
}

int ZQStore::ConfigureFolder(const DovraField& folder, QWidget* owner)
{
    if (!m_mgr || KindOf(folder) != ZQSKind::Folder)
        return IDCANCEL;
    const int answer = WS_Dialogs().ZQStoreFolder(Root(), folder, owner, Renamer());
    if (answer == IDOK)
        m_mgr->TriggerUPDATE(folder);
    return answer;
}

int ZQStore::PeriodUpdate(const DovraField& dataset, QWidget* owner)
{
    if (!m_mgr || KindOf(dataset) != ZQSKind::OHLCvs)
        return IDCANCEL;
    // The bars of a paged-out set live only in its page file, so they are loaded before the dialog
    // works on them.
    PageInDataset(dataset.GetQelpos());
    const DovraField formats = GetParentCountry(dataset);
    dataset.SetPermissions(DovraPerm_Items, 0);
    return WS_Dialogs().ParseOHLCv(formats, dataset, m_mgr, owner);
}

int ZQStore::BulkUpdate(const DovraField& node, bool shorts, QWidget* owner)
{
    // A single price set is refused here and accepted by PeriodUpdate; the two methods split the
    // nodes of a market between them.
    if (!m_mgr || Within(node, ZQSKey::Market).IsVoid() || KindOf(node) == ZQSKind::OHLCvs)
        return IDCANCEL;
    const DovraField formats = GetParentCountry(node);
    node.SetPermissions(DovraPerm_Items, 0);
    return shorts ? WS_Dialogs().ParseBulkShorts(formats, node, m_mgr, owner)
                  : WS_Dialogs().ParseBulkOHLCv(formats, node, m_mgr, owner);
}

int ZQStore::BulkMerge(const DovraField& node, QWidget* owner)
{
    if (!m_mgr || node.IsVoid())
        return IDCANCEL;
    return WS_Dialogs().BulkMerge(node, m_mgr, owner);
}

int ZQStore::EditOHLCv(const DovraField& dataset, QWidget* owner)
{
    if (!m_mgr || KindOf(dataset) != ZQSKind::OHLCvs)
        return IDCANCEL;
    PageInDataset(dataset.GetQelpos());
    dataset.SetPermissions(DovraPerm_Items, 0);
    // The dialog edits the set in place, so it has to be paged in by now. With an answer other
    // than IDOK the set is neither flagged as modified nor paged out here.
    const int answer = WS_Dialogs().OHLCvSeries(dataset.GetParent(), dataset, m_mgr, owner, Renamer());
    if (answer == IDOK) {
        m_mgr->TriggerUPDATE(dataset);
        // The editor confirmed its changes: they reach the page file now.
        PageFlags(dataset, VantroMgr::PageModified, 0);
        // Comes after PageFlags, because the modified flag is what marks the bars as needing to be
        // written.
        PageOutDataset(dataset.GetQelpos(), false);
    }
    return answer;
}

int ZQStore::EditMarkupSet(const DovraField& set, QWidget* owner)
{
    const ZQSKind kind = KindOf(set);
    if (!m_mgr || (kind != ZQSKind::EventSet && kind != ZQSKind::TimeSet && kind != ZQSKind::ShadeSet
                   && kind != ZQSKind::TradeSet))
        return IDCANCEL;
    WSDialogs& d = WS_Dialogs();
    const DovraField parent = set.GetParent();
    // The last arm relies on the guard above: only a shade set is left by then. A kind added to
    // the guard needs its own arm here, or it would open the Shades dialog.
    const int answer = kind == ZQSKind::EventSet   ? d.EventSeries(parent, set, owner)
                       : kind == ZQSKind::TimeSet  ? d.Timelines(parent, set, owner)
                       : kind == ZQSKind::TradeSet ? d.TradePositions(parent, set, owner)
                                                   : d.Shades(parent, set, owner);
    if (answer == IDOK)
        m_mgr->TriggerUPDATE(set);
    return answer;
}
