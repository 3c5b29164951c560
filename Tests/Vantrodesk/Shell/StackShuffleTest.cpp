// Shuffle Up and Shuffle Down in a price chart window of the sample workspace, as a
// user reaches them: the panes added through the ribbon's "Add 2 Stack" menu, each
// pane's own popup opened where the user right-clicks it. Each entry is enabled exactly
// when it moves the pane, moves it the way its name says on the screen, and the saved
// chart keeps the new order.
#include "CVantroOHLCvView.h"
#include "CVantroTreeCtrl.h"
#include "DovrauiCommands.h"
#include "ShellFixture.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"

#include "Controls/ChartCtrl.h"
#include "Controls/ChartIndicatorCtrl.h"
#include "Controls/ChartOHLCCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/VantroplotCodes.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

using namespace ShellTest;

namespace {

class StackShuffle : public ShellFixture
{
protected:
    CVantroOHLCvView* OpenChart()
    {
        const QString ws = Path("Shuffle.Vdeskws");
        WriteSample(ws);
        Start({ws});
        CVantroTreeCtrl* explorer = app->MainFrame()->WorkspaceWnd()->Tree();
        // A price chart: a node named by its code and number ("ABC 1").
        const QList<QTreeWidgetItem*> found = explorer->findItems(
            QStringLiteral("^[A-Z]+ [0-9]+$"), Qt::MatchRegularExpression | Qt::MatchRecursive);
        if (found.isEmpty())
            return nullptr;
        m_chartName = found.front()->text(0);
        emit explorer->itemDoubleClicked(found.front(), 0);
        if (!VantroTest::PumpUntil([&] { return PriceWindow() != nullptr; }, 20000))
            return nullptr;
        CVantroOHLCvView* view = PriceWindow();
        view->resize(1000, 900);
        view->grab();
        VantroTest::PumpUntil([&] { return app->MainFrame()->IsCategoryVisible(ID_CONTEXT_CHART_OHLCv); }, 10000);
        return view;
    }
    // "Add 2 Stack" on the chart's ribbon tab, then the kind from its menu.
    void AddFromRibbon(const QString& kind)
    {
        app->MainFrame()->UpdateCommandUI();
        QAction* add = app->MainFrame()->Action(ChartCmd::AddChart);
        ASSERT_NE(add, nullptr);
        ASSERT_NE(add->menu(), nullptr);
        emit add->menu()->aboutToShow();
        QAction* entry = nullptr;
        for (QAction* a : add->menu()->actions())
            if (a->text() == kind)
                entry = a;
        ASSERT_NE(entry, nullptr) << kind.toStdString();
        ASSERT_TRUE(entry->isEnabled()) << kind.toStdString();
        entry->trigger();
        Pump();
    }
    // The panes as the screen shows them once painted.
    QStringList Painted(CVantroOHLCvView* view) const
    {
        view->grab();
        return OnScreen(view);
    }
    // The panes from the top of the window down, by their tags.
    QStringList OnScreen(CVantroOHLCvView* view) const
    {
        std::vector<ChartCtrl*> shown = view->Stack().GetShownCharts();
        std::sort(shown.begin(), shown.end(),
                  [&](ChartCtrl* a, ChartCtrl* b) { return view->ChartRect(a).top() < view->ChartRect(b).top(); });
        QStringList tags;
        for (ChartCtrl* c : shown)
            tags << c->GetUniqueTag();
        return tags;
    }
    // The chart's items in the workspace, in their saved order.
    QStringList Saved() const
    {
        QStringList names;
        for (VantroRecurs r(app->m_pWorkspaceMgr->GetRoot()); !r.IsEoRecurs(); ++r) {
            if (r.r_item().GetName() == m_chartName) {
                for (int i = 0; i < r.r_item().GetCount(); ++i)
                    names << r.r_item().Child(i).GetName();
                return names;
            }
            r.Push();
        }
        return names;
    }
    ChartCtrl* Pane(CVantroOHLCvView* view, const QString& tag) const
    {
        for (ChartCtrl* c = view->Stack().GetHeadChartCtrl(); c; c = c->GetNextChart())
            if (c->GetUniqueTag() == tag)
                return c;
        return nullptr;
    }
    QString m_chartName;
    // The pane's own popup, where the user right-clicks an empty spot of its plot (off
    // its labels, lines and axes, which bring their own popups).
    static QMenu* Popup(ChartCtrl* pane)
    {
        GraphForm* form = pane->GetGraphForm();
        if (!form)
            return nullptr;
        const QRect plot =
            form->GetClientRectGraph().ToQRect().translated(-form->GetObjectRect().ToQRect().topLeft());
        for (int fy = 1; fy < 8; ++fy)
            for (int fx = 1; fx < 8; ++fx) {
                const QPoint at(plot.left() + plot.width() * fx / 8, plot.top() + plot.height() * fy / 8);
                const QPoint global = pane->mapToGlobal(at);
                QMenu* menu = nullptr;
                if (auto* c = dynamic_cast<ChartOHLCCtrl*>(pane))
                    menu = c->OnContextMenu(global);
                else if (auto* c = dynamic_cast<ChartIndicatorCtrl*>(pane))
                    menu = c->OnContextMenu(global);
                if (menu && Entry(menu, ID_ChartShuffleUp))
                    return menu;
            }
        return nullptr;
    }
    static QAction* Entry(QMenu* menu, unsigned id)
    {
        QList<QMenu*> menus = menu->findChildren<QMenu*>();
        menus.prepend(menu);
        for (QMenu* m : menus)
            for (QAction* a : m->actions())
                if (VantroAction_Id(a) == id)
                    return a;
        return nullptr;
    }
};

TEST_F(StackShuffle, EachEntryIsOnExactlyWhenItMovesThePaneAndMovesItThatWay)
{
    CVantroOHLCvView* view = OpenChart();
    ASSERT_NE(view, nullptr);
    for (const char* kind : {"ROC", "Volume", "STO"})
        AddFromRibbon(QString::fromLatin1(kind));
    ASSERT_SOON_EQ(Painted(view), (QStringList{"OHLCv", "ROC", "Volume", "STO"}));

    struct Row {
        const char* name;
        const char* pane;
        bool upEnabled, downEnabled;
        unsigned choose;          // 0: nothing chosen
        QStringList after;        // on the screen and saved
    };
    const unsigned up = ID_ChartShuffleUp, down = ID_ChartShuffleDown;
    // The price pane's own popup has no shuffles: the indicator panes move around it.
    const Row rows[] = {
        {"bottom pane: only up", "STO", true, false, up, {"OHLCv", "ROC", "STO", "Volume"}},
        {"middle pane down", "ROC", true, true, down, {"OHLCv", "STO", "ROC", "Volume"}},
        {"pane under the price pane up", "STO", true, true, up, {"STO", "OHLCv", "ROC", "Volume"}},
        {"top pane: only down", "STO", false, true, down, {"OHLCv", "STO", "ROC", "Volume"}},
        {"bottom pane up", "Volume", true, false, up, {"OHLCv", "STO", "Volume", "ROC"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ChartCtrl* pane = Pane(view, QString::fromLatin1(r.pane));
        ASSERT_NE(pane, nullptr);
        QMenu* menu = Popup(pane);
        ASSERT_NE(menu, nullptr);
        QAction* upEntry = Entry(menu, up);
        QAction* downEntry = Entry(menu, down);
        ASSERT_NE(upEntry, nullptr);
        ASSERT_NE(downEntry, nullptr);
        EXPECT_EQ(upEntry->isEnabled(), r.upEnabled);
        EXPECT_EQ(downEntry->isEnabled(), r.downEnabled);
        (r.choose == up ? upEntry : downEntry)->trigger();
        EXPECT_SOON_EQ(Painted(view), r.after);
        EXPECT_SOON_EQ(Saved(), r.after);
    }

    // A hidden pane keeps its place: passing it alone would change nothing on the screen.
    ChartCtrl* sto = Pane(view, QStringLiteral("STO"));
    ASSERT_NE(sto, nullptr);
    QMenu* stoMenu = Popup(sto);
    ASSERT_NE(stoMenu, nullptr);
    QAction* hide = Entry(stoMenu, ID_ChartHide);
    ASSERT_NE(hide, nullptr);
    hide->trigger();
    ASSERT_SOON_EQ(Painted(view), (QStringList{"OHLCv", "Volume", "ROC"}));
    QMenu* menu = Popup(Pane(view, QStringLiteral("Volume")));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Entry(menu, up)->isEnabled());
    EXPECT_TRUE(Entry(menu, down)->isEnabled());
    Entry(menu, up)->trigger();
    EXPECT_SOON_EQ(Painted(view), (QStringList{"Volume", "OHLCv", "ROC"}));
    EXPECT_SOON_EQ(Saved(), (QStringList{"Volume", "STO", "OHLCv", "ROC"}));
    // The bottom pane moves only up.
    menu = Popup(Pane(view, QStringLiteral("ROC")));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(Entry(menu, up)->isEnabled());
    EXPECT_FALSE(Entry(menu, down)->isEnabled());
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

} // namespace
