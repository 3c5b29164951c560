// A user's road through the running program: New OHLCv Chart in the Workspace
// Explorer, a data set of the attached sample store picked in the chart
// dialog's picker, then the new chart opened as a double-click does: the price
// window shows that data set's bars.
#include "CVantroOHLCvView.h"
#include "CVantroTreeCtrl.h"
#include "DovrauiCommands.h"
#include "ShellFixture.h"
#include "VantroMgr.h"
#include "WSChartsCommands.h"
#include "WSWorkspace.h"

#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphLegend.h"
#include "ObjectModel/GraphOHLCvsDSet.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

using namespace ShellTest;

namespace {

class NewChart : public ShellFixture
{
protected:
    // The first price data set of the store, in tree order.
    static DovraField FirstDataSet(VantroMgr* store)
    {
        for (VantroRecurs r(store->GetRoot()); !r.IsEoRecurs(); ++r) {
            if (r.r_item().r_Attr().Exists(QStringLiteral("$DataSet")))
                return r.r_item();
            r.Push();
        }
        return DovraField();
    }
};

TEST_F(NewChart, APickedDataSetOpensInTheNewPriceChart)
{
    const QString ws = Path("Desk.Vdeskws");
    WriteSample(ws);
    Start({ws});
    // The product store, then the sample's personal store and advisor map.
    ASSERT_EQ(g_lstDStores().size(), 3);
    VantroMgr* store = g_lstDStores().first();
    const DovraField dataset = FirstDataSet(store);
    ASSERT_TRUE(dataset);
    const QString datasetPath = Dovra_GetPath(dataset);

    CWSChartsView* explorer = app->MainFrame()->WorkspaceWnd();
    ASSERT_NE(explorer, nullptr);
    CVantroTreeCtrl* tree = explorer->Tree();
    ASSERT_TRUE(tree->SelectItem(tree->GetRootItem()));

    QStringList offered;
    prompt.AnswerDialog([](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("2004"))->setText(QStringLiteral("Picked"));
        d.findChild<QPushButton*>(QStringLiteral("2005"))->click();
        d.findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    prompt.AnswerDialog([&](QDialog& d) {
        auto* list = d.findChild<QListWidget*>(QStringLiteral("2035"));
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        list->setCurrentRow(0);
        ASSERT_TRUE(d.findChild<CVantroTreeCtrl*>(QStringLiteral("2001"))->SelectQelpos(dataset.GetQelpos()));
        d.findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    ASSERT_TRUE(Vantro_ExecuteCommand(explorer, ID_WSCHARTS_NEW_OHLCV));
    EXPECT_EQ(offered, QStringList{store->GetRootname()}) << "the picker offers the product store only";

    const DovraField chart = app->m_pWorkspaceMgr->GetRoot().SelectItem(QStringLiteral("Picked"));
    ASSERT_TRUE(chart);
    EXPECT_TRUE(chart.r_Attr().Exists(WSKey::Charts));
    EXPECT_EQ(chart.r_Attr().SelectItem(WSKey::DataSetPath).r_data().c_wstr(), datasetPath);
    EXPECT_TRUE(chart.Exists(WSKey::OHLCv));

    // The new node is selected; a double-click on it opens the chart.
    QTreeWidgetItem* item = tree->GetSelectedItem();
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(tree->GetItemQelpos(item), chart.GetQelpos());
    emit tree->itemDoubleClicked(item, 0);
    ASSERT_SOON_TRUE(PriceWindow() != nullptr);
    CVantroOHLCvView* view = PriceWindow();
    ASSERT_NE(view, nullptr);
    view->resize(1000, 700);
    view->grab();
    EXPECT_EQ(view->Doc().Node(), chart);
    const GraphOHLCvsDSet* bars = view->Stack().GetOHLCvsDSet();
    ASSERT_NE(bars, nullptr);
    EXPECT_GE(bars->GetCount(), 200);   // a year of weekday bars at least
    EXPECT_EQ(view->Legend()->Code(), dataset.GetName());
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

} // namespace
