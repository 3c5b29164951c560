// The product data-store pane's user interface: toolbar, commands, context
// menu, mouse, drag, property lists and label editing. The store's work is
// ZQStore's; here it is only chosen, asked for and shown.
#include "ZQStoreView.h"

#include "CQelpropertiesWnd.h"
#include "CVantroTreeCtrl.h"
#include "DovrauiClipboard.h"
#include "DovrauiPrompt.h"
#include "DovrauiWaitCursor.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSNames.h"
#include "WSTreeImage.h"
#include "ZQStoreDialogs.h"
#include "ZQStoreViewMenus.h"

#include <QApplication>
#include <algorithm>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

namespace {

// Prefix of the module names under which the guarded handlers report errors; the handler's own
// name is appended, as in "ZQStoreView::OnSort".
const QString kModule = QStringLiteral("ZQStoreView::");
constexpr uint32_t kAsk = MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL;

// Gives the store a way to ask the user without knowing about message boxes. The box offers Yes,
// No and Cancel, and its answer is handed back unchanged.
ZQStoreAsk BoxAsk()
{
    return [](const QString& text, const QString& caption) { return Vantro_MessageBox(text, caption, kAsk); };
}

bool IsMarkupSet(ZQSKind kind)
{
    // Trade sets are left out on purpose of the test's use: double-clicking one opens no editor.
    return kind == ZQSKind::EventSet || kind == ZQSKind::TimeSet || kind == ZQSKind::ShadeSet;
}

// The property list of a node kind.
ZQStoreView::PropList ListOfKind(ZQSKind kind)
{
    // Price and trade sets share one list. Event and time sets have none of their own and fall to
    // the default, the root list.
    switch (kind) {
    case ZQSKind::Country: return ZQStoreView::PL_Country;
    case ZQSKind::Market: return ZQStoreView::PL_Market;
    case ZQSKind::Markup: return ZQStoreView::PL_Markup;
    case ZQSKind::Folder: return ZQStoreView::PL_Folder;
    case ZQSKind::OHLCvs:
    case ZQSKind::TradeSet: return ZQStoreView::PL_DataSet;
    case ZQSKind::ShadeSet: return ZQStoreView::PL_ShadeSet;
    default: return ZQStoreView::PL_Root;
    }
}

ZQStorePropKind PropKindOf(ZQStoreView::PropList list)
{
    // Indexed by PropList, so the order must match that enumeration entry for entry. PL_Count is a
    // count, not a valid index.
    static const ZQStorePropKind kinds[] = {ZQStorePropKind::Root, ZQStorePropKind::Country, ZQStorePropKind::Market,
                                            ZQStorePropKind::Markup, ZQStorePropKind::Folder, ZQStorePropKind::DataSet,
                                            ZQStorePropKind::ShadeSet};
    return kinds[list];
}

} // namespace

// ---- items ---------------------------------------------------------------------------

int ZQStoreView::ImageOf(const DovraField& node, bool expanded)
{
    if (node.IsVoid())
        return -1;
    ZQStore::IsPriceSet(node);   // older markers are brought up to date first
    // The order of the tests decides when a node carries several markers: a data set or set marker
    // wins over the folder marker below.
    if (ZQStore::Has(node, ZQSKey::DataSet))
        return 7;
    for (const QString& set : {ZQSKey::EventSet, ZQSKey::ShadeSet, ZQSKey::TimeSet, ZQSKey::TradeSet})
        if (ZQStore::Has(node, set))
            return 8;
    if (!node.HasParent() || ZQStore::Has(node, ZQSKey::Root))
        return 0;   // the store's root item, whether or not it carries the marker
    if (ZQStore::Has(node, ZQSKey::Folder))
        return expanded ? 2 : 1;
    // A node with a parent but none of the known markers is drawn like a data set.
    return 7;
}

QTreeWidgetItem* ZQStoreView::Selected() const
{
    // Null while the tree is not connected to a store, and also when nothing is selected; callers
    // have to cope with both.
    return TreeCtrl()->IsConnected() ? TreeCtrl()->GetSelectedItem() : nullptr;
}

ZQSKind ZQStoreView::SelectedKind() const
{
    return ZQStore::KindOf(SelectedNode());
}

ZQStoreMenu ZQStoreView::PopupFor(QTreeWidgetItem* item) const
{
    return ZQStore_ContextMenu(StoreNode(item));
}

void ZQStoreView::Expand(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // The refresh comes first so that children just added to the store have tree items by the time
    // the branch opens.
    TreeCtrl()->RefreshItem(item);
    item->setExpanded(true);
}

// ---- toolbar and commands -------------------------------------------------------------

void ZQStoreView::BuildToolBar()
{
    QToolBar* bar = ToolBar();
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 16));
    m_sortButton = AddSortButton(ZQStore_SortMenuTable());
    m_sortMenu = m_sortButton->menu();
    // The third value is an index into m_images, so the images must be loaded before the toolbar
    // is built; an index out of range gives an empty icon instead of failing.
    for (auto [id, text, image] : {std::tuple{ZQStoreCmd::FolderNew, "New Folder", 2}, std::tuple{ZQStoreCmd::Save, "&Save", 0}}) {
        QAction* a = bar->addAction(m_images.value(image), QString::fromLatin1(text));
        // The tooltip shows the label without its mnemonic mark: "&Save" becomes "Save".
        a->setToolTip(QString(QString::fromLatin1(text)).remove(u'&'));
        VantroAction_Bind(a, UINT(id), this);
    }
}

void ZQStoreView::UpdateToolBar()
{
    // Runs the same update handlers as the menus, so a toolbar button and its menu entry agree on
    // being enabled.
    VantroActions_Update(ToolBar()->actions(), this);
}

void ZQStoreView::BuildCommands()
{
    using namespace ZQStoreCmd;
    VantroCommandMap& map = CommandMap();
    // A command with its update handler; `update` decides enabling (and checks).
    auto onUI = [&](std::initializer_list<int> ids, const char* module, std::function<void(int)> body,
                    std::function<void(int, VantroCmdUI&)> update) {
        // Several ids may share one body and one error name. The id is bound into each closure,
        // which is how a shared body learns which command was chosen.
        const QString name = kModule + QString::fromLatin1(module);
        for (int id : ids) {
            // Everything is captured by value because these closures outlive BuildCommands. The
            // toolbar is updated after the guard, since a command can change what is enabled.
            map.On(UINT(id), [this, name, body, id] {
                Qelpevent_Guard(name, [&] { body(id); });
                UpdateToolBar();
            });
            map.OnUpdate(UINT(id), [update, id](VantroCmdUI& ui) { update(id, ui); });
        }
    };
    auto on = [&](std::initializer_list<int> ids, const char* module, std::function<void(int)> body,
                  std::function<bool()> enabled) {
        // The short form for commands without a check mark: the predicate is asked each time the
        // menu or toolbar updates, not once at registration.
        onUI(ids, module, std::move(body), [enabled](int, VantroCmdUI& ui) { ui.Enable(enabled()); });
    };
    auto store = [this] { return m_store.HasStore(); };
    auto always = [] { return true; };
    // Makes a predicate for a fixed id. Calling rule(id) decides nothing yet; the result reads the
    // selection when it is called.
    auto rule = [this](int id) { return [this, id] { return ZQStore_CommandEnabled(id, SelectedNode()); }; };
    auto kindIs = [this](std::initializer_list<ZQSKind> kinds) {
        // Copied into a vector because the array behind an initializer list ends with the call,
        // while the returned predicate lives on in the command map.
        std::vector<ZQSKind> list(kinds);
        return [this, list] { return std::find(list.begin(), list.end(), SelectedKind()) != list.end(); };
    };
    auto rootOrFolder = [this] {
        // A node without a parent counts as the root even if it lacks the root marker, the same
        // view that ImageOf takes. No selection answers false.
        const DovraField n = SelectedNode();
        return !n.IsVoid() && (!n.HasParent() || ZQStore::Has(n, ZQSKey::Folder));
    };
    auto inMarket = [this] { return !ZQStore::Within(SelectedNode(), ZQSKey::Market).IsVoid(); };
    auto priceSet = kindIs({ZQSKind::OHLCvs});
    auto notRoot = [this] { const DovraField n = SelectedNode(); return !n.IsVoid() && n.HasParent(); };

    // Creation.
    onUI({CountryNew, MarketNew, MarkupNew, OHLCvsNew, FolderNew, EventSetNew, TimeSetNew, ShadeSetNew}, "OnItemNew",
         [this](int id) { OnNewItem(id); },
         [this](int id, VantroCmdUI& ui) { ui.Enable(ZQStore_CommandEnabled(id, SelectedNode())); });

    // Configuration, imports and editors.
    on({StoreConfig}, "OnRootZQStoreConfigure", [this](int id) { OnConfigure(id); }, store);
    on({CountryConfig}, "OnCountryConfig", [this](int id) { OnConfigure(id); }, kindIs({ZQSKind::Country}));
    on({MarketConfig}, "OnMarketConfig", [this](int id) { OnConfigure(id); }, kindIs({ZQSKind::Market}));
    on({FolderConfig}, "OnFolderConfig", [this](int id) { OnConfigure(id); }, kindIs({ZQSKind::Folder}));
    on({MarkupConfig}, "OnMarkupConfig", [](int) {}, [] { return false; });
    on({PeriodUpdate}, "OnOHLCvsImport", [this](int id) { OnEdit(id); }, priceSet);
    // Offered inside a market but not on a price set: a market's sub-folder qualifies, an OHLCvs
    // set within that folder does not, as it has the single period update instead.
    on({BulkOHLCvs}, "OnOHLCvsImportBulkEoD", [this](int id) { OnEdit(id); },
       [=] { return inMarket() && !priceSet(); });
    on({BulkShorts}, "OnOHLCvsImportBulkShorts", [this](int id) { OnEdit(id); },
       [=] { return inMarket() && !priceSet(); });
    // Wider than the two bulk updates: it needs no market above the selection, so the root and a
    // country folder qualify, and so does a single price set.
    on({BulkMerge}, "OnImportBulkZAZezozMerge", [this](int id) { OnEdit(id); },
       [=] { return store() && (rootOrFolder() || priceSet()); });
    on({EditOHLCv}, "OnEditOHLCvs", [this](int id) { OnEdit(id); }, priceSet);
    on({EditEvents}, "OnEditEvents", [this](int id) { OnEdit(id); }, kindIs({ZQSKind::EventSet}));
    on({EditTimes}, "OnEditTimes", [this](int id) { OnEdit(id); }, kindIs({ZQSKind::TimeSet}));
    on({EditShades}, "OnEditShades", [this](int id) { OnEdit(id); }, kindIs({ZQSKind::ShadeSet}));

    // Views, charts and scans: posted, never waited for.
    on({ViewOHLCvs}, "OnOHLCvsView", [this](int) {
        // The entry is enabled for any selection, so the kind is tested here and other items are
        // quietly ignored.
        if (SelectedKind() == ZQSKind::OHLCvs)
            PostOnSelected(nullptr, WM_APP_VIEWDATASET, true);
    }, always);
    on({ChartOHLCvs}, "OnItemPost2Chart", [this](int) {
        // Host and kind are tested again because the predicate was evaluated earlier, when the
        // menu or toolbar was last updated.
        if (Host() && SelectedKind() == ZQSKind::OHLCvs)
            PostOnSelected(Host()->ActiveView(int(VantroTemplate::PriceChart)), WM_APP_OHLCVSPOST2CHART, false);
    }, [this, priceSet] { return priceSet() && Host() && Host()->ActiveView(int(VantroTemplate::PriceChart)); });
    on({SetScanItem}, "OnItemSetScan", [this, inMarket](int) {
        if (Host() && inMarket())
            PostOnSelected(Host()->ActiveView(int(VantroTemplate::Scan)), WM_APP_SETSCANDATASET, false);
    }, [this, inMarket] { return inMarket() && Host() && Host()->ActiveView(int(VantroTemplate::Scan)); });

    // The store as a whole.
    on({Release}, "OnRelease", [this](int) { OnRelease(); }, always);
    // Only a changed store is ever written.
    on({Save}, "OnFileZQStoreSave", [this](int) {
        CWaitCursor wait;
        m_store.SaveIfChanged();
    }, [this] { return m_store.HasStore() && m_store.IsChanged(); });
    on({Flush}, "OnFolderFlush", [this](int) { OnFlush(false); }, rootOrFolder);
    onUI({FlushDataset}, "OnItemFlush", [this](int) { OnFlush(true); }, [this, priceSet](int, VantroCmdUI& ui) {
        // The check mark tells whether the set's bars are paged out. It needs both conditions, so
        // an item of another kind is never checked.
        ui.Enable(priceSet());
        ui.SetCheck(priceSet() && (m_store.PageFlags(SelectedNode(), 0, 0) & VantroMgr::PagedOut) ? 1 : 0);
    });
    // The store's own compacting save: bars stay in their page files.
    on({Defragment, ID_WSPANE_DEFRAGMENT}, "OnFileWSpaceDefragment", [this](int) {
        CWaitCursor wait;
        // The tree lets go of its objects before the compacting save and RefreshView fills it
        // again afterwards. The command is disabled while an item is bold, since bold marks a node
        // that is being worked on.
        TreeCtrl()->RecyleThisObject();
        setWindowTitle(QStringLiteral("%1 View").arg(ClassLabel()));
        m_store.Save(true);
        RefreshView();
    }, [this] { return m_store.HasStore() && !TreeCtrl()->GetBoldItem(); });
    on({AssertValid}, "OnItemAssertValid", [this](int) { OnAssertValid(); }, [this] { return Selected() != nullptr; });

    // Clipboard, exchange files, removal, renaming.
    on({Cut}, "OnItemEditCut", [](int) {}, [] { return false; });
    // A format of 0 means that the clipboard format was not registered, and then copying is off
    // whatever is selected.
    on({ZQStoreCmd::Copy}, "OnItemEditCopy", [this](int) { OnCopy(); },
       [this, rule] { return ClipboardFormat() != 0 && rule(ZQStoreCmd::Copy)(); });
    on({ZQStoreCmd::Paste}, "OnItemEditPaste", [this](int) { OnPaste(); },
       [this, rootOrFolder] { return rootOrFolder() && Vantro_IsClipboardFormatAvailable(ClipboardFormat()); });
    on({Import}, "OnItemImport", [this](int) { OnImport(); }, notRoot);
    on({Export}, "OnItemExport", [this](int) { OnExport(false); }, notRoot);
    on({ExportShades}, "OnItemExportShades", [this](int) { OnExport(true); }, kindIs({ZQSKind::ShadeSet}));
    // Both ids are judged by the rule for Remove, so a country's own entry follows the same
    // conditions as the others.
    on({Remove, CountryRemove}, "OnItemRemove", [this](int) { OnRemove(); }, rule(ZQStoreCmd::Remove));
    on({Rename, CountryRename}, "OnItemRename", [this](int) {
        QTreeWidgetItem* item = Selected();
        TreeCtrl()->setFocus();
        // Only opens the editor; the rename itself happens in EndLabelEdit once the text is
        // entered. The root item has no parent and gets no editor.
        if (item && item->parent())
            TreeCtrl()->EditLabel(item);
    }, rule(ZQStoreCmd::Rename));

    // Properties.
    on({RootProperties}, "OnItemProperties", [this](int id) { OnProperties(id); }, always);
    on({CountryProperties, DatasetProperties, FolderProperties, ShadeProperties}, "OnItemProperties",
       [this](int id) { OnProperties(id); }, always);
    on({MarketProperties, MarkupProperties}, "OnItemProperties", [this](int id) { OnProperties(id); }, store);

    // Sorting.
    onUI({SortGroupTypes, SortAlpha, SortGroupFolders, SortAccess}, "OnSort", [this](int id) { OnSort(id); },
         [this](int id, VantroCmdUI& ui) {
             // The four entries behave like radio buttons: the one equal to the current sort
             // command is checked and the rest are cleared.
             ui.Enable(true);
             ui.SetCheck(SortCommand() == id ? 1 : 0);
         });

    // These ids get an update handler but no command, which keeps their menu entries greyed.
    for (int id : kZQStoreNoHandler)
        map.OnUpdate(UINT(id), [](VantroCmdUI& ui) { ui.Enable(false); });
}

bool ZQStoreView::PostOnSelected(QObject* window, UINT message, bool thread)
{
    const DovraField node = SelectedNode();
    if (node.IsVoid())
        return false;
    // A node can't travel in a message, so the receiver gets the manager pointer and the node's
    // position and has to look the node up itself. The window argument is ignored for a thread
    // message.
    const WPARAM mgr = WPARAM(reinterpret_cast<quintptr>(m_store.Mgr()));
    const LPARAM pos = LPARAM(node.GetQelpos());
    return thread ? Vantro_PostThreadMessage(message, mgr, pos) : Vantro_PostMessage(window, message, mgr, pos);
}

void ZQStoreView::OnSort(int id)
{
    // Runs for all four ids before the early return, so the three others still go through the base
    // although they reorder nothing here.
    OnSortCommand(id);
    if (id != ZQStoreCmd::SortAlpha)
        return;
    // Only "Sort Alphabeticaly" sorts, and again each time it is chosen.
    const DovraField n = SelectedNode();
    // A plain folder doesn't tell which side it is on, so its ancestors decide. The root, a
    // country and a price set match neither test and stay as they are.
    const ZQSKind kind = ZQStore::KindOf(n);
    const bool marketSide = kind == ZQSKind::Market || (kind == ZQSKind::Folder && !ZQStore::Within(n, ZQSKey::Market).IsVoid());
    const bool markupSide = kind == ZQSKind::Markup || (kind == ZQSKind::Folder && !ZQStore::Within(n, ZQSKey::Markup).IsVoid());
    if (marketSide || markupSide)
        SortByName(Selected());
}

void ZQStoreView::OnNewItem(int id)
{
    const DovraField node = SelectedNode();
    // The rule is applied again because the selection may have changed since the entry was last
    // enabled.
    if (!ZQStore_CommandEnabled(id, node))
        return;
    // Taken before the store is changed: it is the parent item, whose branch is opened afterwards
    // to show the new child.
    QTreeWidgetItem* item = Selected();
    DovraField made;
    switch (id) {
    case ZQStoreCmd::CountryNew: made = m_store.NewCountry(node); break;
    case ZQStoreCmd::MarketNew: made = m_store.NewMarket(node); break;
    case ZQStoreCmd::MarkupNew: made = m_store.NewMarkup(node); break;
    case ZQStoreCmd::OHLCvsNew: made = m_store.NewOHLCvs(node); break;
    case ZQStoreCmd::FolderNew: made = m_store.NewFolder(node); break;
    case ZQStoreCmd::EventSetNew: made = m_store.NewMarkupSet(node, ZQSKind::EventSet); break;
    case ZQStoreCmd::TimeSetNew: made = m_store.NewMarkupSet(node, ZQSKind::TimeSet); break;
    case ZQStoreCmd::ShadeSetNew: made = m_store.NewMarkupSet(node, ZQSKind::ShadeSet); break;
    default: return;
    }
    Expand(item);
}

void ZQStoreView::OnConfigure(int id)
{
    const DovraField node = SelectedNode();
    QTreeWidgetItem* item = Selected();
    // Stands for "nothing changed", so only an explicit OK leads to the steps below.
    int answer = IDCANCEL;
    if (id == ZQStoreCmd::StoreConfig) {
        answer = ZQStore_ConfigureStore(m_store, this);
    } else {
        // The bold mark is tied to this block and ends with it, before the monitors are restarted.
        // The store's own configuration is not about one item and sets no mark.
        CVantroTreeCtrl::SafeBoldItem bold(TreeCtrl(), item);
        answer = id == ZQStoreCmd::CountryConfig  ? ZQStore_ConfigureCountry(m_store, node, this)
                 : id == ZQStoreCmd::MarketConfig ? ZQStore_ConfigureMarket(m_store, node, this)
                                                  : ZQStore_ConfigureFolder(m_store, node, this);
    }
    // Country and folder configurations leave running monitors alone, as does any dialog that was
    // cancelled.
    if (answer == IDOK && (id == ZQStoreCmd::StoreConfig || id == ZQStoreCmd::MarketConfig)) {
        // The watch settings may have changed: the jobs are built anew.
        StopMonitors();
        StartMonitors();
    }
    // Selects by position rather than through the old item pointer, which the configuration may
    // have invalidated.
    if (answer == IDOK && !node.IsVoid())
        TreeCtrl()->SelectQelpos(node.GetQelpos());
}

void ZQStoreView::OnEdit(int id)
{
    const DovraField node = SelectedNode();
    if (node.IsVoid())
        return;
    // Keeps the item bold for as long as the dialog is open, which also holds Defragment back
    // through its enabling test.
    CVantroTreeCtrl::SafeBoldItem bold(TreeCtrl(), Selected());
    switch (id) {
    case ZQStoreCmd::PeriodUpdate: ZQStore_PeriodUpdate(m_store, node, this); break;
    case ZQStoreCmd::BulkOHLCvs: ZQStore_BulkUpdate(m_store, node, false, this); break;
    case ZQStoreCmd::BulkShorts: ZQStore_BulkUpdate(m_store, node, true, this); break;
    case ZQStoreCmd::BulkMerge: ZQStore_BulkMerge(m_store, node, this); break;
    case ZQStoreCmd::EditOHLCv: ZQStore_EditOHLCv(m_store, node, this); break;
    // All markup sets share one entry point. It receives the node but not the id, so the node's
    // own kind has to settle which editor opens.
    default: ZQStore_EditMarkupSet(m_store, node, this); break;
    }
}

void ZQStoreView::OnFlush(bool dataset)
{
    const DovraField node = SelectedNode();
    if (node.IsVoid())
        return;
    CWaitCursor wait;
    if (dataset) {
        // The bars leave memory: their tree items go first.
        if (QTreeWidgetItem* item = Selected())
            qDeleteAll(item->takeChildren());
        m_store.PageOutDataset(node.GetQelpos(), true);
        return;
    }
    // A folder's data sets are saved to their pages first, then the store itself if it has
    // changes, so changes made by the first step are covered by the second.
    m_store.PageDatasetSave(node, true);
    m_store.SaveIfChanged();
}

void ZQStoreView::OnAssertValid()
{
    const DovraField node = SelectedNode();
    if (!m_store.HasStore() || node.IsVoid())
        return;
    CWaitCursor wait;
    // On the root the whole manager is checked; on any other item only that node. A failed check
    // is raised as an error and reported by the command's guard.
    const bool valid = node.HasParent() ? node.AssertValid() : m_store.Mgr()->AssertValid();
    if (!valid)
        ThrowQelpevent();
}

void ZQStoreView::OnCopy()
{
    // Clears a pending cut mark first, even when the copy is then refused.
    TreeCtrl()->SelectCutItem(nullptr);
    const DovraField node = SelectedNode();
    if (!ZQStore_CommandEnabled(ZQStoreCmd::Copy, node))
        return;
    CWaitCursor wait;
    const DovraField clip = m_store.CopyField(node);
    // A void copy leaves the clipboard's present contents alone.
    if (!clip.IsVoid())
        Vantro_Copy2Clipboard(this, ClipboardFormat(), clip);
}

void ZQStoreView::OnPaste()
{
    const DovraField target = SelectedNode();
    if (target.IsVoid() || !Vantro_IsClipboardFormatAvailable(ClipboardFormat()))
        return;
    CWaitCursor wait;
    const DovraField clip = Vantro_Clipboard2Paste(this, ClipboardFormat());
    // The format was available a moment ago, so a void result means that reading it failed, which
    // is raised instead of being treated as an empty paste.
    if (clip.IsVoid())
        ThrowQelpevent();
    m_store.Paste(target, clip);
    Expand(Selected());
}

void ZQStoreView::OnImport()
{
    const DovraField target = SelectedNode();
    if (target.IsVoid() || !target.HasParent())
        return;
    // A price set doesn't take an exchange file; its import is the period update, with the dialog
    // and bold mark that OnEdit supplies.
    if (ZQStore::KindOf(target) == ZQSKind::OHLCvs) {
        OnEdit(ZQStoreCmd::PeriodUpdate);
        return;
    }
    QString path;
    // Cancelling the file dialog ends the import without a message. The wait cursor is set only
    // afterwards, so it doesn't cover the dialog.
    if (!ChooseExchangeFile(ImportRequest(), path))
        return;
    CWaitCursor wait;
    m_store.Import(target, path);
    Expand(Selected());
}

void ZQStoreView::OnExport(bool shadesOwn)
{
    const DovraField node = SelectedNode();
    if (node.IsVoid() || !node.HasParent())
        return;
    QString path;
    // The exchange format depends on two facts: whether the shade sets' own export entry was used,
    // and whether the node is a shade set.
    if (!ChooseExchangeFile(ExportRequest(ExchangeOf(shadesOwn, ZQStore::KindOf(node) == ZQSKind::ShadeSet)), path))
        return;
    CWaitCursor wait;
    m_store.Export(node, path);
}

void ZQStoreView::OnRemove()
{
    const DovraField node = SelectedNode();
    if (!ZQStore_CommandEnabled(ZQStoreCmd::Remove, node))
        return;
    CWaitCursor wait;
    // The store asks its questions through the callback, so the user can still decline after
    // choosing the command.
    m_store.Remove(node, BoxAsk());
}

// ---- mouse, menu and drag ----------------------------------------------------------------

QMenu* ZQStoreView::OnTreeContextMenu(const QPoint& viewportPos, const QPoint& globalPos)
{
    QTreeWidgetItem* item = TreeCtrl()->itemAt(viewportPos);
    // Commands act on the selection, not on the clicked point, so the item is selected before the
    // popup opens. A click on empty space clears the selection, which keeps the popup from acting
    // on an earlier item.
    if (item)
        TreeCtrl()->SelectItem(item);
    else
        TreeCtrl()->clearSelection();
    TreeCtrl()->setFocus();
    // The popup's index is the ZQStoreMenu value, which ties this call to the order of
    // ZQStore_ContextMenuTable.
    QMenu* popup = VantroMenu_SubMenu(m_contextMenu, int(PopupFor(item)));
    Vantro_TrackPopupMenu(popup, globalPos, this);
    UpdateToolBar();
    m_lastPopup = popup;
    return popup;
}

void ZQStoreView::OnTreeClick(QTreeWidgetItem* item)
{
    Qelpevent_Guard(kModule + QStringLiteral("OnNMClick"), [&] {
        if (item)
            TreeCtrl()->SelectItem(item);
        // Runs for a click on empty space too: a null item leads to the root list.
        ShowItemProperties(item);
    });
}

void ZQStoreView::OnTreeDoubleClick(QTreeWidgetItem* item)
{
    (void)item;
    Qelpevent_Guard(kModule + QStringLiteral("OnNMDblclk"), [&] {
        // Works on the selection rather than the item passed in, because the posted message and
        // commands read the selection as well.
        QTreeWidgetItem* selected = Selected();
        const DovraField node = StoreNode(selected);
        const ZQSKind kind = ZQStore::KindOf(node);
        if (kind != ZQSKind::OHLCvs && !IsMarkupSet(kind))
            return;
        // Unlike the scoped mark in OnEdit, this one stays when the handler returns, since the
        // view or editor opens later.
        TreeCtrl()->SetBoldItem(selected);
        switch (kind) {
        case ZQSKind::OHLCvs: PostOnSelected(nullptr, WM_APP_VIEWDATASET, true); break;
        // Posted, so the editor opens after the double-click has been fully handled and passes
        // through the normal command path. The default case can only be a time set, given the
        // filter above.
        case ZQSKind::ShadeSet: Vantro_PostCommand(this, ZQStoreCmd::EditShades); break;
        case ZQSKind::EventSet: Vantro_PostCommand(this, ZQStoreCmd::EditEvents); break;
        default: Vantro_PostCommand(this, ZQStoreCmd::EditTimes); break;
        }
    });
}

QMimeData* ZQStoreView::DragData(QTreeWidgetItem* item) const
{
    const DovraField node = StoreNode(item);
    if (ZQStore::KindOf(node) != ZQSKind::OHLCvs)
        return nullptr;
    // Created without a parent, so it must be deleted or handed on; BeginDrag passes it to the
    // QDrag.
    auto* data = new QMimeData;
    data->setText(Dovra_GetPath(node));
    return data;
}

bool ZQStoreView::BeginDrag(QTreeWidgetItem* item)
{
    bool started = false;
    Qelpevent_Guard(kModule + QStringLiteral("OnTvnBeginDrag"), [&] {
        QMimeData* data = DragData(item);
        if (!data)
            return;
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        // The signal goes out before exec, which doesn't return until the drag is over. The text
        // is read while the data is still at hand.
        emit dragOffered(data->text(), actions);
        auto* drag = new QDrag(TreeCtrl());
        // From here the drag owns the data, and Qt disposes of the drag object after exec.
        drag->setMimeData(data);
        drag->exec(actions, Qt::CopyAction);
        // Reports that a drag took place, not that it was accepted: the drop action returned by
        // exec is not looked at.
        started = true;
    });
    return started;
}

// ---- property lists ------------------------------------------------------------------------

ZQStoreView::PropList ZQStoreView::PropListFor(QTreeWidgetItem* item) const
{
    // Covers both empty space and the root item, so neither needs a node lookup.
    if (!item || !item->parent())
        return PL_Root;
    return ListOfKind(ZQStore::KindOf(StoreNode(item)));
}

void ZQStoreView::ShowItemProperties(QTreeWidgetItem* item)
{
    ShowPropList(PropListFor(item), item);
}

void ZQStoreView::OnProperties(int id)
{
    using namespace ZQStoreCmd;
    // Most entries describe the item under the cursor. The country list falls back to the
    // selection when there is none, and the folder list uses the selection alone.
    QTreeWidgetItem* cursor = TreeCtrl()->GetCursorItem();
    switch (id) {
    case CountryProperties: ShowPropList(PL_Country, cursor ? cursor : Selected()); break;
    case MarketProperties: ShowPropList(PL_Market, cursor); break;
    case MarkupProperties: ShowPropList(PL_Markup, cursor); break;
    case DatasetProperties: ShowPropList(PL_DataSet, cursor); break;
    case ShadeProperties: ShowPropList(PL_ShadeSet, cursor); break;
    case FolderProperties:
        if (ZQStore::KindOf(SelectedNode()) == ZQSKind::Folder)
            ShowPropList(PL_Folder, Selected());
        break;
    default:
        // The item under the cursor is selected first so that the tree and the property window
        // agree; without one, the root list is shown.
        if (cursor)
            TreeCtrl()->SelectItem(cursor);
        ShowItemProperties(cursor);
        break;
    }
}

bool ZQStoreView::ShowPropList(PropList list, QTreeWidgetItem* item)
{
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    if (!wnd)
        return false;
    // Every list except the root's describes one item and can't start without it.
    if (list != PL_Root && !item)
        return false;
    const DovraField node = list == PL_Root ? DovraField() : StoreNode(item);
    // The root list uses position 0. For other lists the node's position identifies the item, or
    // the tree item's own position when it has no store node.
    const Qelpos pos = list == PL_Root ? 0 : (node.IsVoid() ? TreeCtrl()->GetItemQelpos(item) : node.GetQelpos());
    if (!BeginPropList(list, pos))
        return false;
    // The list has been begun but has nothing to show, which still counts as started: the window
    // stays empty for this item.
    if (list != PL_Root && node.IsVoid())
        return true;
    FillPropList(wnd, list, node);
    return true;
}

void ZQStoreView::FillPropList(CQelpropertiesWnd* wnd, int list, const DovraField& node)
{
    const ZQStorePropList rows = ZQStore_PropList(m_store, PropKindOf(PropList(list)), node);
    if (rows.heading.isEmpty())
        return;   // an item of another kind: the list stays empty
    wnd->SetComboTag(rows.selector);
    CMFCPropertyGridProperty* heading = wnd->AddGroup_HEADING(nullptr, rows.heading, rows.headingDescription);
    // The descriptions kept as attributes (the store's and a shade set's) are
    // edited in place; every other row is read-only.
    DovraField description;
    // Follows the root's attributes to the configuration and then to its description. If either is
    // missing the result is void and the row is added as read-only text below.
    if (list == PL_Root && m_store.HasStore())
        description = m_store.Root().r_Attr().SelectItem(ZQSKey::Config).r_Attr().SelectItem(ZQSKey::Description);
    else if (list == PL_ShadeSet)
        description = node.r_Attr().SelectItem(ZQSKey::Description);
    // A read-only store takes no edit: the row edits a copy, and the edit is
    // refused as it reaches the pane (On_VantroProperties).
    if (!m_store.ReadOnlyReason().isEmpty() && !description.IsVoid())
        description = description.Clone();
    for (const ZQStorePropRow& row : rows.rows) {
        // Matches by row name, so only the description row is bound to the stored attribute; the
        // other rows pass a value to display.
        if (row.name == ZQSKey::Description && !description.IsVoid())
            wnd->AddItem(heading, description, row.name, row.description);
        else
            wnd->AddGroup(heading, row.value, row.name, row.description);
    }
}

int ZQStoreView::On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam)
{
    (void)edited;
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    if (!wnd)
        return 0;
    // Only edits of the list the window shows now, and of the lists whose rows
    // change what the tree shows, are taken.
    for (PropList list : {PL_Root, PL_Folder, PL_DataSet, PL_ShadeSet}) {
        const QUuid& guid = ListGuid(list);
        if (!CQelpropertiesWnd::IsEditOfList(wParam, lParam, guid))
            continue;
        if (!m_store.ReadOnlyReason().isEmpty()) {
            // The row wrote into its copy only: shown again as the store holds it.
            if (wnd->IsPropList(guid)) {
                // The position is read before the list is emptied. Emptying is needed because
                // ShowPropList does nothing for a list that is already shown.
                const Qelpos pos = ShownPropListPos(list);
                wnd->EmptyPropList();
                ShowPropList(list, list == PL_Root ? nullptr : TreeCtrl()->FindItem(pos));
            }
            // The refusal is raised as an error inside the guard, which reports it after the list
            // has been restored.
            Qelpevent_Guard(kModule + QStringLiteral("OnPropertyChanged"),
                            [&] { m_store.RefuseIfReadOnly(QStringLiteral("OnPropertyChanged")); });
            // The edit counts as handled although it was refused, so it is not offered further.
            return 1;
        }
        if (wnd->IsPropList(guid)) {
            // The row wrote into the store: it has unsaved changes now.
            if (edited && m_store.HasStore())
                m_store.Mgr()->SetModified(true);
            // A repaint is enough, as the edit changes values and not the tree's structure.
            TreeCtrl()->viewport()->update();
            update();
            return 1;
        }
    }
    // Reached for edits of the country, market and markup lists, of foreign lists, and of a list
    // the window no longer shows.
    return 0;
}

// ---- label editing -------------------------------------------------------------------------

bool ZQStoreView::EndLabelEdit(QTreeWidgetItem* item, const QString& text)
{
    // Stays false unless the rename succeeds, so a name check or store error that ends the guarded
    // block leaves the old label.
    bool answer = false;
    Qelpevent_Guard(kModule + QStringLiteral("OnTvnEndLabelEditTree"), [&] {
        // Empty text is treated as no edit: the old name stays and no error is reported.
        if (!item || text.isEmpty())
            return;
        // Checks the new name against the old one before the store is asked, so a refused name
        // touches neither the node nor its files.
        WS_CheckName(text, item->text(0), kModule + QStringLiteral("OnTvnEndLabelEditTree"), ZQStore::kNameRefused);
        const DovraField node = StoreNode(item);
        if (node.IsVoid()) {
            answer = true;   // an item of no store node keeps the text as its label only
            return;
        }
        // The store decides the answer, and may first ask the user through the callback; only true
        // lets the tree keep the new text.
        answer = m_store.Rename(node, text, BoxAsk());
    });
    UpdateToolBar();
    return answer;
}
