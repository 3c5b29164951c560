// The Workspace Explorer's chart nodes in the running program, with no chart window open:
// a data set, or a market, country or folder above it, renamed through its store pane's
// own Rename (the new name typed in the pane's tree) is what every node naming it names
// next, and the node opened by a double click shows it; a node whose data set or folder
// the store removed says so once when double-clicked and opens no window; and the
// explorer's Copy and Paste, chosen in its popup, put a copy of the node where Paste was
// chosen.
#include "ShellFixture.h"

#include "CVantroOHLCvView.h"
#include "CVantroPFigureView.h"
#include "CVantroTreeCtrl.h"
#include "CWSAdvisorScanView.h"
#include "CWSChartsDoc.h"
#include "CWSChartsView.h"
#include "CWSExplorerView.h"
#include "DovrauiCommands.h"
#include "PStoreSample.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSPaneFrame.h"
#include "WSWorkspace.h"
#include "ZQStoreView.h"

#include "ObjectModel/GraphOHLCvsDSet.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTreeWidgetItem>
#include <QtTest/QTest>

#include <algorithm>
#include <memory>

using namespace ShellTest;

namespace {

// The workspace nodes below `parent` (folders walked) that carry the attribute `kind`.
QList<DovraField> NodesOf(const DovraField& parent, const QString& kind)
{
    QList<DovraField> found;
    for (int i = 0; i < parent.GetCount(); ++i) {
        const DovraField node = parent.Child(i);
        if (node.r_Attr().Exists(kind))
            found << node;
        else if (node.r_Attr().Exists(WSKey::Folder))
            found += NodesOf(node, kind);
    }
    return found;
}

QString TextOf(const DovraField& node, const QString& key)
{
    return node.r_Attr().SelectItem(key).r_data().c_wstr();
}

// The attribute naming the store item: a scan names its folder.
QString PathKeyOf(const QString& kind)
{
    return kind == WSKey::EAscan ? WSKey::DatasetFolder : WSKey::DataSetPath;
}

// A price chart on the sample personal store's data set "Mining\BHP", beside the sample's own.
const QString kPersonalChart = QStringLiteral("Personal BHP");

void AddPersonalChart(const QString& workspace)
{
    std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(workspace, VantroMgr::ModeOpen));
    ASSERT_TRUE(ws);
    DovraField chart = ws->GetRoot().r_Desc().PushBack(kPersonalChart);
    chart.r_Attr().DeclareItem(WSKey::Charts);
    chart.r_Attr().DeclareItem(WSKey::DataSetPath).r_data() = QStringLiteral("SamplePDS\\Mining\\BHP");
    chart.DeclareItem(WSKey::OHLCv);
    ASSERT_TRUE(ws->Save(nullptr));
}

class ExplorerNodes : public ShellFixture
{
protected:
    void OpenWorkspace(bool personalChart = false)
    {
        workspace = Path(QStringLiteral("Nodes.Vdeskws"));
        WriteSample(workspace);
        if (personalChart)
            AddPersonalChart(workspace);
        Start({workspace});
        ASSERT_NE(app->m_pWorkspaceMgr, nullptr);
        Pump();
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return PaneOf(WSKey::ZQStore) && PaneOf(WSKey::ZAZezoz); }, 20000));
        ASSERT_TRUE(Windows().isEmpty()) << "a window opened with the workspace";
    }
    CWSExplorerView* PaneOf(const QString& kind) const
    {
        for (CWSExplorerView* p : app->MainFrame()->Panes()->Panes(kind))
            if (p && p->GetVantroMgr())
                return p;
        return nullptr;
    }
    QList<QMdiSubWindow*> Windows() const { return app->MainFrame()->MdiArea()->subWindowList(); }
    CWSChartsView* Explorer() const { return app->MainFrame()->WorkspaceWnd(); }
    DovraField Root() const { return app->m_pWorkspaceMgr->GetRoot(); }
    QTreeWidgetItem* ExplorerItem(const DovraField& node) const
    {
        CVantroTreeCtrl* tree = Explorer()->Tree();
        tree->expandAll();
        return tree->FindItem(node.GetQelpos());
    }
    // A double click on the node's item in the explorer's tree, as the user's.
    void DoubleClick(const DovraField& node)
    {
        QTreeWidgetItem* item = ExplorerItem(node);
        ASSERT_NE(item, nullptr) << node.GetName().toStdString();
        CVantroTreeCtrl* tree = Explorer()->Tree();
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        Pump();
    }
    // A right click on the node's item in the explorer's tree: the popup it shows.
    QMenu* ExplorerPopup(const DovraField& node)
    {
        QTreeWidgetItem* item = ExplorerItem(node);
        if (!item)
            return nullptr;
        CVantroTreeCtrl* tree = Explorer()->Tree();
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mousePress(tree->viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &e);
        return VantroMenu_SubMenu(Explorer()->ContextMenu(), Explorer()->ContextPopupFor(item));
    }
    // Chooses the entry `id` of the node's popup in the explorer; false when not offered.
    bool ChooseInExplorer(const DovraField& node, UINT id) { return ChooseOffered(ExplorerPopup(node), int(id)); }
    // Types `name` as the new name of the store item in its pane's tree (the popup's `id`).
    void RenameStoreItem(CWSExplorerView* pane, const DovraField& storeItem, int id, const QString& name)
    {
        pane->TreeCtrl()->expandAll();
        QTreeWidgetItem* item = pane->TreeCtrl()->FindItem(storeItem.GetQelpos());
        ASSERT_NE(item, nullptr) << storeItem.GetName().toStdString();
        ASSERT_TRUE(RenameInPane(pane, item, id, name)) << "not renamed: " << storeItem.GetName().toStdString();
    }
    // The store item a path names, and the pane of its store.
    DovraField StoreItem(const QString& path, CWSExplorerView** pane = nullptr)
    {
        for (const QString& kind : {WSKey::ZQStore, WSKey::ZAZezoz})
            if (CWSExplorerView* p = PaneOf(kind);
                p && p->GetVantroMgr()->GetRootname().compare(Dovra_GetRootname(path), Qt::CaseInsensitive) == 0) {
                if (pane)
                    *pane = p;
                return p->GetVantroMgr()->GetRoot().SelectObject(path);
            }
        return DovraField();
    }

    QString workspace;
};

// ---- renames --------------------------------------------------------------------------

struct RenameCase {
    const char* name;
    const char* kind;      // the node's kind attribute
    bool personal;         // the personal store's chart, else the sample's first node of the kind
    int level;             // which element of the node's path is renamed: 0 the last, 1 the one above...
    int paneEntry;         // the store pane's popup entry that renames it
    const char* newName;
};

void PrintTo(const RenameCase& c, std::ostream* out)
{
    *out << c.name;
}

const RenameCase kRenames[] = {
    {.name = "price_chart_its_data_set", .kind = "$Charts", .personal = false, .level = 0,
     .paneEntry = ZQStoreCmd::Rename, .newName = "Renamed"},
    {.name = "price_chart_its_market", .kind = "$Charts", .personal = false, .level = 1,
     .paneEntry = ZQStoreCmd::Rename, .newName = "Bourse"},
    {.name = "price_chart_its_country", .kind = "$Charts", .personal = false, .level = 2,
     .paneEntry = ZQStoreCmd::CountryRename, .newName = "Elsewhere"},
    {.name = "point_and_figure_its_data_set", .kind = "$PFigure", .personal = false, .level = 0,
     .paneEntry = ZQStoreCmd::Rename, .newName = "Renamed"},
    {.name = "point_and_figure_its_market", .kind = "$PFigure", .personal = false, .level = 1,
     .paneEntry = ZQStoreCmd::Rename, .newName = "Bourse"},
    {.name = "scan_its_market", .kind = "$EAscan", .personal = false, .level = 0,
     .paneEntry = ZQStoreCmd::Rename, .newName = "Bourse"},
    {.name = "scan_its_country", .kind = "$EAscan", .personal = false, .level = 1,
     .paneEntry = ZQStoreCmd::CountryRename, .newName = "Elsewhere"},
    {.name = "personal_store_chart_its_data_set", .kind = "$Charts", .personal = true, .level = 0,
     .paneEntry = ID_WSPANE_RENAME, .newName = "Renamed"},
    {.name = "personal_store_chart_its_folder", .kind = "$Charts", .personal = true, .level = 1,
     .paneEntry = ID_WSPANE_RENAME, .newName = "Metals"},
};

class ClosedNodeFollowsRename : public ExplorerNodes, public ::testing::WithParamInterface<RenameCase>
{
};

TEST_P(ClosedNodeFollowsRename, EveryNodeNamingItTakesTheNewPathAndOpensOnIt)
{
    const RenameCase& c = GetParam();
    const QString kind = QString::fromLatin1(c.kind);
    const QString key = PathKeyOf(kind);
    OpenWorkspace(c.personal);
    if (HasFatalFailure())
        return;
    DovraField node;
    for (const DovraField& n : NodesOf(Root(), kind))
        if (!node && (n.GetName() == kPersonalChart) == c.personal)
            node = n;
    ASSERT_TRUE(node) << "no node of kind " << c.kind;
    const QString oldPath = TextOf(node, key);
    const QStringList parts = oldPath.split(u'\\');
    ASSERT_GT(parts.size(), c.level + 1);
    const int count = int(parts.size()) - c.level;   // elements of the renamed item's path
    const QString oldItemPath = parts.mid(0, count).join(u'\\');
    QStringList renamed = parts.mid(0, count);
    renamed.last() = QString::fromLatin1(c.newName);
    const QString newItemPath = renamed.join(u'\\');

    // Every node of every kind that names the item or something below it: all of them follow.
    struct Naming {
        DovraField node;
        QString key;
        QString path;
    };
    QList<Naming> naming;
    for (const QString& k : {WSKey::Charts, WSKey::PFigure, WSKey::EAscan})
        for (const DovraField& n : NodesOf(Root(), k)) {
            const QString p = TextOf(n, PathKeyOf(k));
            if (p == oldItemPath || p.startsWith(oldItemPath + u'\\'))
                naming.push_back({n, PathKeyOf(k), p});
        }
    ASSERT_FALSE(naming.isEmpty());

    CWSExplorerView* pane = nullptr;
    const DovraField item = StoreItem(oldItemPath, &pane);
    ASSERT_TRUE(item) << oldItemPath.toStdString();
    const DovraField target = StoreItem(oldPath);
    ASSERT_TRUE(target) << oldPath.toStdString();
    RenameStoreItem(pane, item, c.paneEntry, QString::fromLatin1(c.newName));
    if (HasFatalFailure())
        return;
    ASSERT_EQ(Dovra_GetPath(item).toStdString(), newItemPath.toStdString()) << "the store renamed it";
    ASSERT_TRUE(Windows().isEmpty()) << "the rename opened a window";

    // Each names the item's new path, with what followed the item's old path.
    const auto expectedOf = [&](const Naming& n) { return newItemPath + n.path.mid(oldItemPath.size()); };
    VantroTest::PumpUntil([&] {
        return std::all_of(naming.begin(), naming.end(), [&](const Naming& n) { return TextOf(n.node, n.key) == expectedOf(n); });
    }, VantroTest::kSoonMs);
    for (const Naming& n : naming)
        EXPECT_EQ(TextOf(n.node, n.key).toStdString(), expectedOf(n).toStdString()) << n.node.GetName().toStdString();
    EXPECT_TRUE(app->IsWorkspaceModified()) << "the workspace was not marked changed";

    // Saved with the explorer's own Save: the file holds the new path.
    ASSERT_TRUE(ChooseInExplorer(Root(), ID_WSCHARTS_SAVE));
    ASSERT_FALSE(app->IsWorkspaceModified()) << "not saved";
    {
        std::unique_ptr<VantroMgr> saved(VantroMgr::Factory(workspace, VantroMgr::ModeOpen));
        ASSERT_TRUE(saved);
        const QList<DovraField> nodes = NodesOf(saved->GetRoot(), kind);
        const auto found = std::find_if(nodes.begin(), nodes.end(), [&](const DovraField& n) { return n.GetName() == node.GetName(); });
        ASSERT_NE(found, nodes.end());
        EXPECT_EQ(TextOf(*found, key).toStdString(), (newItemPath + oldPath.mid(oldItemPath.size())).toStdString());
    }

    // Opened by a double click: the window shows the renamed item.
    capture->Clear();
    DoubleClick(node);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return !Windows().isEmpty(); }, 20000)) << "no window opened";
    Pump();
    QWidget* shown = Windows().front()->widget();
    if (kind == WSKey::EAscan) {
        auto* scan = qobject_cast<CWSAdvisorScanView*>(shown);
        ASSERT_NE(scan, nullptr);
        EXPECT_EQ(scan->ScanPosition(), 0) << "the scan's folder was not found";
    } else {
        auto* view = dynamic_cast<CVantroChartView*>(shown);
        ASSERT_NE(view, nullptr);
        const GraphOHLCvsDSet* bars = view->Doc().CachedBars();
        EXPECT_TRUE(bars && bars->GetCount() > 0) << "the chart opened without bars";
        const DovraField set = view->Doc().GetOHLCvsDSet_r();
        ASSERT_TRUE(set);
        EXPECT_TRUE(set == target) << Dovra_GetPath(set).toStdString();
    }
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Renames, ClosedNodeFollowsRename, ::testing::ValuesIn(kRenames),
                         [](const ::testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.name); });

// ---- removals -------------------------------------------------------------------------

struct RemovalCase {
    const char* name;
    const char* kind;   // the node's kind attribute
    int level;          // which element of the node's path the store removes: 0 the last...
    bool asked;         // the pane asks before it removes (a market that holds data sets)
};

void PrintTo(const RemovalCase& c, std::ostream* out)
{
    *out << c.name;
}

const RemovalCase kRemovals[] = {
    {.name = "price_chart_its_data_set", .kind = "$Charts", .level = 0, .asked = false},
    {.name = "price_chart_its_market", .kind = "$Charts", .level = 1, .asked = true},
    {.name = "point_and_figure_its_data_set", .kind = "$PFigure", .level = 0, .asked = false},
    {.name = "scan_its_market", .kind = "$EAscan", .level = 0, .asked = true},
};

class NodeOfARemovedItem : public ExplorerNodes, public ::testing::WithParamInterface<RemovalCase>
{
};

TEST_P(NodeOfARemovedItem, SaysOnceThatItIsGoneAndOpensNoWindow)
{
    const RemovalCase& c = GetParam();
    const QString kind = QString::fromLatin1(c.kind);
    OpenWorkspace();
    if (HasFatalFailure())
        return;
    const QList<DovraField> nodes = NodesOf(Root(), kind);
    ASSERT_FALSE(nodes.isEmpty());
    const DovraField node = nodes.front();
    const QString path = TextOf(node, PathKeyOf(kind));
    const QStringList parts = path.split(u'\\');
    const QString removedPath = parts.mid(0, parts.size() - c.level).join(u'\\');
    CWSExplorerView* pane = nullptr;
    const DovraField removed = StoreItem(removedPath, &pane);
    ASSERT_TRUE(removed) << removedPath.toStdString();

    // Removed with the store pane's own Remove.
    if (c.asked)
        prompt.AnswerMessage(IDYES);
    pane->TreeCtrl()->expandAll();
    ASSERT_TRUE(ChooseInPane(pane, pane->TreeCtrl()->FindItem(removed.GetQelpos()), ZQStoreCmd::Remove));
    ASSERT_SOON_TRUE(!StoreItem(path));
    ASSERT_EQ(prompt.PendingAnswers(), 0);
    Pump();

    // The node keeps its path: nothing else is named in its place.
    EXPECT_EQ(TextOf(node, PathKeyOf(kind)).toStdString(), path.toStdString());
    capture->Clear();
    DoubleClick(node);
    Pump();
    const QString root = Dovra_GetRootname(path);
    const QString expected = kind == WSKey::EAscan
        ? path + QStringLiteral("\nRequested scan dataset does not exist in Datastore[%1]").arg(path)
        : path + QStringLiteral("\nDataset [%1] does not exist in Datastore[%2]").arg(path, root);
    EXPECT_EQ(ErrorMessages(), QStringList{expected});
    EXPECT_TRUE(Windows().isEmpty()) << "a window opened on " << Windows().front()->windowTitle().toStdString();

    // Chosen again from the popup's View entry: the same, once more.
    capture->Clear();
    const UINT view = kind == WSKey::EAscan ? ID_WSCHARTS_VIEW_EASCAN : ID_WSCHARTS_VIEW_OHLCV;
    if (kind != WSKey::PFigure) {
        ASSERT_TRUE(ChooseInExplorer(node, view));
        EXPECT_EQ(ErrorMessages(), QStringList{expected});
        EXPECT_TRUE(Windows().isEmpty());
    }
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Removals, NodeOfARemovedItem, ::testing::ValuesIn(kRemovals),
                         [](const ::testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

// ---- copy and paste -------------------------------------------------------------------

struct PasteCase {
    const char* name;
    const char* kind;     // the copied node's kind attribute
    bool sameFolder;      // pasted where it was copied, else in the next folder of the root
    bool ontoSibling;     // Paste chosen on a chart of the target folder, else on the folder
    const char* suffix;   // what the pasted node's name adds to the copied node's
};

void PrintTo(const PasteCase& c, std::ostream* out)
{
    *out << c.name;
}

const PasteCase kPastes[] = {
    {.name = "price_chart_into_another_folder", .kind = "$Charts", .sameFolder = false, .ontoSibling = false, .suffix = ""},
    {.name = "price_chart_onto_a_chart_of_another_folder", .kind = "$Charts", .sameFolder = false, .ontoSibling = true, .suffix = ""},
    {.name = "price_chart_into_its_own_folder", .kind = "$Charts", .sameFolder = true, .ontoSibling = false, .suffix = " - Copy"},
    {.name = "point_and_figure_into_another_folder", .kind = "$PFigure", .sameFolder = false, .ontoSibling = false, .suffix = ""},
    {.name = "scan_into_its_own_folder", .kind = "$EAscan", .sameFolder = true, .ontoSibling = false, .suffix = " - Copy"},
    {.name = "folder_into_another_folder", .kind = "$Folder", .sameFolder = false, .ontoSibling = false, .suffix = ""},
};

class ExplorerCopyPaste : public ExplorerNodes, public ::testing::WithParamInterface<PasteCase>
{
};

TEST_P(ExplorerCopyPaste, PastePutsACopyWhereItWasChosen)
{
    const PasteCase& c = GetParam();
    const QString kind = QString::fromLatin1(c.kind);
    OpenWorkspace();
    if (HasFatalFailure())
        return;
    // The copied node: the first of its kind in the root's first folder (a folder: that folder).
    QList<DovraField> top;
    for (int i = 0; i < Root().GetCount(); ++i)
        if (const DovraField n = Root().Child(i); n.r_Attr().Exists(WSKey::Folder))
            top << n;
    ASSERT_GE(top.size(), 2);
    const DovraField first = top[0], second = top[1];
    DovraField copied = kind == WSKey::Folder ? first : DovraField();
    for (int i = 0; i < first.GetCount() && !copied; ++i)
        if (first.Child(i).r_Attr().Exists(kind))
            copied = first.Child(i);
    ASSERT_TRUE(copied) << "no " << c.kind << " in " << first.GetName().toStdString();
    const DovraField folder = c.sameFolder ? first : second;
    DovraField pasteOn = folder;
    if (c.ontoSibling)
        for (int i = 0; i < folder.GetCount() && pasteOn == folder; ++i)
            if (folder.Child(i).r_Attr().Exists(WSKey::Charts))
                pasteOn = folder.Child(i);
    ASSERT_FALSE(c.ontoSibling && pasteOn == folder);
    const QString name = copied.GetName() + QString::fromLatin1(c.suffix);
    ASSERT_FALSE(folder.Exists(name));
    const int before = folder.GetCount();
    const QString copiedText = copied.PrintText(1, 1);

    ASSERT_TRUE(ChooseInExplorer(copied, ID_WSCHARTS_COPY)) << "Copy not offered";
    ASSERT_TRUE(ChooseInExplorer(pasteOn, ID_WSCHARTS_PASTE)) << "Paste not offered";

    // One node more in the folder: the copy, under its name, the same in every other respect.
    ASSERT_SOON_EQ(folder.GetCount(), before + 1);
    const DovraField pasted = folder.SelectItem(name);
    ASSERT_TRUE(pasted) << name.toStdString();
    DovraField renamedBack = pasted.Clone();
    renamedBack.r_name().c_name(copied.GetName());
    EXPECT_EQ(renamedBack.PrintText(1, 1).toStdString(), copiedText.toStdString());
    EXPECT_TRUE(copied.HasParent()) << "the copied node left its place";
    EXPECT_EQ(copied.PrintText(1, 1).toStdString(), copiedText.toStdString());
    // The tree shows it in the folder, and the workspace has a change to save.
    QTreeWidgetItem* folderItem = ExplorerItem(folder);
    ASSERT_NE(folderItem, nullptr);
    QStringList shown;
    for (int i = 0; i < folderItem->childCount(); ++i)
        shown << folderItem->child(i)->text(0);
    EXPECT_TRUE(shown.contains(name)) << qPrintable(shown.join(u'|'));
    EXPECT_TRUE(app->IsWorkspaceModified());
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Pastes, ExplorerCopyPaste, ::testing::ValuesIn(kPastes),
                         [](const ::testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

} // namespace
