/*
 * Turns the calls of the WSDialogs interface into modal runs of the concrete dialog classes. A
 * method builds its dialog on the stack, gives it what it needs beyond the constructor's
 * arguments, and returns DoModal's answer, so nothing outlives the call. Three templates carry the
 * shared patterns: named items with a rename, markup sets, and chart nodes that are handed back.
 * ZQStore_InstallImportDialogs puts the one instance in use, after which WS_Dialogs() callers such
 * as the ZQStore_ functions arrive here.
 */
#include "ZQStoreImportDialogs.h"

#include "BulkMergeDlg.h"
#include "ChartDialogs.h"
#include "DovrauiPromptCore.h"
#include "ExplorerConfigDialogs.h"
#include "ImportDialogs.h"
#include "MonitorSettings.h"
#include "OHLCvSeriesDialog.h"
#include "WatchSettingsDialogs.h"
#include "WorkspaceConfigDialogs.h"
#include "SeriesEditors.h"
#include "WSWorkspace.h"

int ZQStoreImportDialogs::ParseOHLCv(const DovraField& formats, const DovraField& dataset, VantroMgr* mgr, QWidget* owner)
{
    // The dialog gets the addresses of the caller's nodes. They stay valid because DoModal returns
    // before the caller's references end.
    CZAZezozParseOHLCvDlg dlg(&formats, &dataset, owner);
    return dlg.DoModal(mgr);
}

int ZQStoreImportDialogs::ParseBulkOHLCv(const DovraField& formats, const DovraField& node, VantroMgr* mgr, QWidget* owner)
{
    CZAZezozParseBulkOHLCvDlg dlg(&formats, &node, owner);
    return dlg.DoModal(mgr);
}

int ZQStoreImportDialogs::ParseBulkShorts(const DovraField& formats, const DovraField& node, VantroMgr* mgr, QWidget* owner)
{
    CZAZezozParseBulkShortsDlg dlg(&formats, &node, owner);
    return dlg.DoModal(mgr);
}

// ---- explorer, workspace, market and stock-series configuration dialogs

namespace ZQStoreImportDialogs_detail {

// A named item's dialog on the item's own parent (the caller's root for a new item),
// renaming through the caller's rename when it gives one.
template <class Dialog>
int RunItemDialog(const DovraField& root, const DovraField& item, QWidget* owner, const WSDialogs::Rename& rename)
{
    // An existing country two levels down is edited below its own parent. A void item, which means
    // a new one, or an item without a parent takes the caller's root.
    const DovraField parent = item && item.GetParent() ? item.GetParent() : root;
    // A null item pointer tells the dialog that there is nothing to edit yet. The local parent
    // must stay declared before the dialog, which holds its address until it is destroyed.
    Dialog dlg(&parent, item ? &item : nullptr, owner);
    dlg.SetRenamer(rename);
    return dlg.DoModal();
}

} // namespace ZQStoreImportDialogs_detail

using ZQStoreImportDialogs_detail::RunItemDialog;

int ZQStoreImportDialogs::WorkspaceConfig(const DovraField& config, const QString& rootName, QWidget* owner)
{
    CWSChartsConfigDlg dlg(&config, owner);
    dlg.SetNameText(rootName);
    return dlg.DoModal();
}

int ZQStoreImportDialogs::WorkspaceFolder(const DovraField& root, const DovraField& folder, QWidget* owner)
{
    // The empty braces pass an empty rename, since this command's signature has none to hand on.
    return RunItemDialog<CWSChartsConfigFolderDlg>(root, folder, owner, {});
}

int ZQStoreImportDialogs::ZQStoreConfig(const DovraField& config, const QString& rootName, QWidget* owner)
{
    ZQStoreConfigureDlg dlg(&config, owner);
    dlg.SetNameText(rootName);
    return dlg.DoModal();
}

int ZQStoreImportDialogs::ZQStoreCountry(const DovraField& root, const DovraField& country, QWidget* owner,
                                         const Rename& rename)
{
    return RunItemDialog<ZQStoreConfigCountryDlg>(root, country, owner, rename);
}

int ZQStoreImportDialogs::ZQStoreMarket(const DovraField& config, const QString& rootName, const QString& market,
                                        QWidget* owner)
{
    ZQStoreConfigMarketDlg dlg(&config, owner);
    // The rule and both names are set before DoModal, because the dialog runs to its end inside
    // that call. MonitorStore::Product selects the product store's reading of the switch;
    // ZAZezozConfig passes Personal for the same test.
    dlg.SetSwitchRule([](const DovraField& item) { return MonitorGroupSwitchedOn(item, MonitorStore::Product); });
    dlg.SetStoreName(rootName);
    dlg.SetMarketName(market);
    return dlg.DoModal();
}

int ZQStoreImportDialogs::ZQStoreFolder(const DovraField& root, const DovraField& folder, QWidget* owner,
                                        const Rename& rename)
{
    return RunItemDialog<ZQStoreConfigFolderDlg>(root, folder, owner, rename);
}

int ZQStoreImportDialogs::OHLCvSeries(const DovraField& parent, const DovraField& dataset, VantroMgr* mgr, QWidget* owner,
                                      const Rename& rename)
{
    // A void data set becomes a null pointer, as in RunItemDialog, but the parent is taken as the
    // caller gives it, without a fallback.
    COHLCvSeriesDlg dlg(&parent, dataset ? &dataset : nullptr, owner);
    // This dialog's DoModal takes no manager, so the manager must be in place before the run.
    dlg.m_pMgr = mgr;
    dlg.SetRenamer(rename);
    return dlg.DoModal();
}

// ---- the markup series editors
namespace {
template <class Editor>
int RunEditor(const DovraField& parent, const DovraField& set, QWidget* owner)
{
    // The set's address is passed even when the set is void, unlike in the item dialogs. Callers
    // therefore need an existing set, which ZQStore_EditMarkupSet ensures by checking its kind.
    Editor dlg(&parent, &set, owner);
    return dlg.DoModal();
}
} // namespace

int ZQStoreImportDialogs::EventSeries(const DovraField& parent, const DovraField& set, QWidget* owner)
{
    return RunEditor<CEventSeriesDlg>(parent, set, owner);
}

int ZQStoreImportDialogs::Timelines(const DovraField& parent, const DovraField& set, QWidget* owner)
{
    return RunEditor<CTimelinesDlg>(parent, set, owner);
}

int ZQStoreImportDialogs::Shades(const DovraField& parent, const DovraField& set, QWidget* owner)
{
    return RunEditor<CShadesDlg>(parent, set, owner);
}

int ZQStoreImportDialogs::TradePositions(const DovraField& parent, const DovraField& set, QWidget* owner)
{
    return RunEditor<CTradePositionDlg>(parent, set, owner);
}

// ---- the Explorer's chart and scan dialogs: given the attached stores, they hand back
// the node made or edited.

namespace ZQStoreImportDialogs_detail {

template <class Dialog>
int RunChartsItemDlg(const DovraField& parent, DovraField& node, QWidget* owner)
{
    // The node is both input and output: void asks for a new chart node, anything else is edited.
    Dialog dlg(&parent, node ? &node : nullptr, owner);
    // The dialog works with the process-wide list of attached stores through this pointer, so it
    // has to be set before the dialog runs.
    dlg.m_pLstDStores = &g_lstDStores();
    const int answer = dlg.DoModal();
    // The caller's node is replaced on IDOK alone; after a cancel it still refers to what was
    // passed in. The item is fetched here because the dialog is gone once the function returns.
    if (answer == IDOK)
        node = dlg.Item();
    return answer;
}

} // namespace ZQStoreImportDialogs_detail

using ZQStoreImportDialogs_detail::RunChartsItemDlg;

int ZQStoreImportDialogs::ChartOHLCv(const DovraField& parent, DovraField& node, QWidget* owner)
{
    return RunChartsItemDlg<CChartOHLCvDlg>(parent, node, owner);
}

int ZQStoreImportDialogs::ChartPFigure(const DovraField& parent, DovraField& node, QWidget* owner)
{
    return RunChartsItemDlg<CChartPFigureDlg>(parent, node, owner);
}

int ZQStoreImportDialogs::EAdvisorScan(const DovraField& parent, DovraField& node, QWidget* owner)
{
    return RunChartsItemDlg<CWSChartsEAdvisorScanDlg>(parent, node, owner);
}

// The merge of another personal store.
int ZQStoreImportDialogs::BulkMerge(const DovraField& node, VantroMgr* mgr, QWidget* owner)
{
    CZAZezozBulkMergeDlg dlg(&node, owner);
    dlg.AttachZAZezozMsgMgr(mgr);
    return dlg.DoModal();
}

WSDialogs* ZQStore_InstallImportDialogs()
{
    // A function-local static is built on the first call and lasts until the program ends, so the
    // pointer handed over stays valid. A second call installs the same object again.
    static ZQStoreImportDialogs dialogs;
    return WS_SetDialogs(&dialogs);
}

int ZQStoreImportDialogs::ZAZezozConfig(const DovraField& config, const QString& rootName, QWidget* owner)
{
    CZAZezozConfigDlg dlg(&config, owner);
    dlg.SetSwitchRule([](const DovraField& item) { return MonitorGroupSwitchedOn(item, MonitorStore::Personal); });
    dlg.SetStoreName(rootName);
    return dlg.DoModal();
}

// Runs the importer for a file a monitor has found, so the file is given to DoModal instead of
// being left to the user's choice. The node is the destination in all four cases, but it does not
// reach each dialog in the same way.
int ZQStoreImportDialogs::MonitorFileImport(MonitorImport kind, const DovraField& formats, const DovraField& node,
                                            const QString& file, const QString& style, VantroMgr* mgr, QWidget* owner)
{
    switch (kind) {
    case MonitorImport::BulkEoD: {
        CZAZezozParseBulkOHLCvDlg dlg(&formats, &node, owner);
        return dlg.DoModal(file, style, mgr);
    }
    case MonitorImport::DataSet: {
        // The constructor gets no data set here; the node goes to DoModal together with the file.
        // In ParseOHLCv above, the data set is known beforehand and goes to the constructor.
        CZAZezozParseOHLCvDlg dlg(&formats, nullptr, owner);
        return dlg.DoModal(node, file, style, mgr);
    }
    case MonitorImport::Shorts: {
        CZAZezozParseBulkShortsDlg dlg(&formats, &node, owner);
        return dlg.DoModal(file, style, mgr);
    }
    case MonitorImport::Merge: {
        // A merge uses neither the formats nor the parsing style, so both arguments are ignored in
        // this case.
        CZAZezozBulkMergeDlg dlg(&node, owner);
        dlg.AttachZAZezozMsgMgr(mgr);
        return dlg.DoModal(file);
    }
    }
    // Reached only by a value outside the four enumerators, which counts as a cancelled import.
    return IDCANCEL;
}
