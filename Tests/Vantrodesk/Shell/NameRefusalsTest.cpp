// A name refused in any tree the user renames in (F2 on the item, the name typed,
// Enter): the Workspace Explorer's chart node, the store panes' items and the
// Python Experts pane's script keep their names, and the user is told which
// characters were refused and why, with the name that stays.
#include "ShellFixture.h"

#include "CVantroTreeCtrl.h"
#include "CWSChartsView.h"
#include "CWSExplorerView.h"
#include "FolioKeys.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSPaneFrame.h"
#include "WSWorkspace.h"

#include <QTreeWidgetItem>
#include <QtTest/QTest>

#include <functional>
#include <memory>

using namespace ShellTest;

namespace {

// The three names of the report: each holds some of < > ".
const char* const kXqk = "XQK renamed «ä» & <x> \"q\" 日本";
const char* const kS = "S & <x> q";
const char* const kQ = "Q \"q\"";

// A tree the user renames in, and the item renamed: the first item with no
// children below the top (a chart, a data set, an account, a script).
struct NameField {
    const char* row;
    const char* paneKind;   // the pane's list item; null: the Workspace Explorer
    const char* name;       // typed
    const char* held;       // the refused characters it holds, by hand
};

const NameField kFields[] = {
    {"Explorer node, all three", nullptr, kXqk, "< > \""},
    {"Explorer node, angle brackets", nullptr, kS, "< >"},
    {"Explorer node, quotes", nullptr, kQ, "\""},
    {"product store item", "ZQStore", kXqk, "< > \""},
    {"personal store item", "ZAZezoz", kS, "< >"},
    {"web store item", "WDStore", kQ, "\""},
    {"portfolio account", "WSFolio", kXqk, "< > \""},
    {"Python Experts script", "WSAdvisor", kS, "< >"},
};

QTreeWidgetItem* FirstLeaf(QTreeWidgetItem* item)
{
    while (item && item->childCount() > 0)
        item = item->child(0);
    return item;
}

// A store file of the kind with one item below its root, to attach.
void WriteStore(const QString& path, const QString& marker, const QString& item, const QString& itemKind)
{
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeCreate));
    ASSERT_TRUE(mgr);
    mgr->GetRoot().r_Attr().DeclareItem(marker);
    mgr->GetRoot().r_Desc().PushBack(item).r_Attr().DeclareItem(itemKind);
    ASSERT_TRUE(mgr->Save());
}

class NameRefusals : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        const QString workspace = Path(QStringLiteral("Names.Vdeskws"));
        WriteSample(workspace);
        Start({workspace});
        ASSERT_NE(app->m_pWorkspaceMgr, nullptr);
        ASSERT_SOON_TRUE(Pane("ZQStore") && Pane("ZAZezoz") && Pane("WSAdvisor"));
        const struct { int command; const char* file; const char* marker; const char* item; const char* kind; } more[] = {
            {ID_FILE_OPEN_WDSTORE, "Web.VdeskWEB", "$WDStore", "Quotes", "$Folder"},
            {ID_FILE_OPEN_PORTFOLIO, "Book.Vdeskpfo", "$WSFolio", "Acc1", FolioKey::Account},
        };
        for (const auto& m : more) {
            WriteStore(Path(QString::fromUtf8(m.file)), QString::fromUtf8(m.marker), QString::fromUtf8(m.item),
                       QString::fromUtf8(m.kind));
            prompt.AnswerFile(Path(QString::fromUtf8(m.file)));
            ASSERT_TRUE(app->MainFrame()->OnCommand(m.command));
            Pump();
        }
        ASSERT_SOON_TRUE(Pane("WDStore") && Pane("WSFolio"));
    }
    CWSExplorerView* Pane(const char* kind) const
    {
        for (CWSExplorerView* p : app->MainFrame()->Panes()->Panes(QString::fromUtf8(kind)))
            if (p && p->GetVantroMgr())
                return p;
        return nullptr;
    }
};

} // namespace

TEST_F(NameRefusals, ARefusedNameIsSaidWithWhyAndTheOldNameStays)
{
    for (const NameField& f : kFields) {
        SCOPED_TRACE(f.row);
        CWSExplorerView* pane = f.paneKind ? Pane(f.paneKind) : nullptr;
        CVantroTreeCtrl* tree = pane ? pane->TreeCtrl() : app->MainFrame()->WorkspaceWnd()->Tree();
        tree->expandAll();
        QTreeWidgetItem* item = FirstLeaf(tree->GetRootItem());
        ASSERT_TRUE(item && item != tree->GetRootItem());
        const DovraField node = tree->GetItemItem(item);
        ASSERT_TRUE(node);
        const QString before = node.GetName();
        capture->Clear();

        // F2 on the item, the name typed, Enter.
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        ASSERT_EQ(tree->GetSelectedItem(), item);
        QTest::keyClick(tree, Qt::Key_F2);
        const QString name = QString::fromUtf8(f.name);
        ASSERT_TRUE(TypeTreeLabel(tree, name));
        Pump();

        const QString held = QString::fromUtf8(f.held);
        EXPECT_EQ(node.GetName(), before);
        EXPECT_EQ(tree->GetItemItem(item).GetName(), before);
        EXPECT_EQ(item->text(0), before);
        ASSERT_EQ(capture->Events().size(), 1u) << qPrintable(ErrorMessages().join('\n'));
        const Qelpevent e = capture->Events()[0];
        EXPECT_TRUE(e.GetMessage().contains(QStringLiteral("[%1] holds %2").arg(name, held))) << qPrintable(e.Text());
        EXPECT_TRUE(e.GetMessage().contains(held + QStringLiteral(": kept out of file names"))) << qPrintable(e.Text());
        EXPECT_EQ(e.GetAdvice(), QStringList{QStringLiteral("The name [%1] stays.").arg(before)});
    }
}
