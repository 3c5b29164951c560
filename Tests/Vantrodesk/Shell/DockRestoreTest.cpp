// The stacked panes at the window's left side across a restart, at the program's
// own window size: eight stores attached to the sample workspace, saved, the program
// left and started again, the workspace opened: the tabs come back in the order they
// had (also one the user changed by dragging a tab), and the Workspace Explorer's tab
// is the current one and lies in the bar's visible part.
#include "CQelpropertiesWnd.h"
#include "CWSExplorerView.h"
#include "ShellFixture.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSPaneFrame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSettings>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace ShellTest;

namespace {

class DockRestore : public ShellFixture
{
protected:
    // The bar's tabs by their docks' whole titles, first to last.
    static std::vector<std::string> Order(const QTabBar* bar)
    {
        std::vector<std::string> titles;
        for (int i = 0; bar && i < bar->count(); ++i)
            titles.push_back(bar->tabToolTip(i).toStdString());
        return titles;
    }

    // Lays the window out and paints it, as showing it on a screen does.
    void Settle()
    {
        Pump();
        app->MainFrame()->grab();
        Pump();
    }

    // The part of the bar along which tabs are seen: the bar less its scroll buttons
    // (shown only while the tabs do not fit).
    static QRect VisibleRect(const QTabBar* bar)
    {
        QRect seen = bar->rect();
        const bool vertical = bar->shape() == QTabBar::RoundedWest || bar->shape() == QTabBar::RoundedEast;
        for (const QAbstractButton* button : bar->findChildren<QAbstractButton*>()) {
            if (!button->isVisible())
                continue;
            const QRect b = button->geometry();
            if (vertical) {
                if (b.top() > seen.center().y())
                    seen.setBottom(std::min(seen.bottom(), b.top() - 1));
                else
                    seen.setTop(std::max(seen.top(), b.bottom() + 1));
            } else {
                if (b.left() > seen.center().x())
                    seen.setRight(std::min(seen.right(), b.left() - 1));
                else
                    seen.setLeft(std::max(seen.left(), b.right() + 1));
            }
        }
        return seen;
    }

    // Eight stores: the sample's product store, personal store and advisor map (at the
    // right), and five more attached as a user does, a modelling book "MyModels" last.
    void AttachFive()
    {
        AttachStores({
            {ID_FILE_OPEN_PORTFOLIO, "Household Portfolio.Vdeskpfo", "$WSFolio"},
            {ID_FILE_OPEN_ZAZEZOZ, "Dividend Picks.Vdeskpds", "$ZAZezoz"},
            {ID_FILE_OPEN_WSMODEL, "Strategy Models 2026.Vdeskmdl", "$WSModel"},
            {ID_FILE_OPEN_PORTFOLIO, "Superannuation Fund.Vdeskpfo", "$WSFolio"},
            {ID_FILE_OPEN_WSMODEL, "MyModels.Vdeskmdl", "$WSModel"},
        });
        ASSERT_EQ(app->MainFrame()->Panes()->AllPanes().size(), 8);
    }

    // Saves the workspace, leaves the program (Exit), starts it again and opens the
    // workspace by the first entry of the recent-file list; `between` runs while no
    // program runs.
    void SaveAndRestart(const QString& wsPath, const std::function<void()>& between = {})
    {
        app->OnFileSaveWorkspace();
        ASSERT_FALSE(app->IsWorkspaceModified());
        ASSERT_TRUE(Exit());
        app->ExitInstance();
        app.reset();
        if (between)
            between();
        Start();
        ASSERT_EQ(app->RecentFiles().value(0), wsPath);
        // The placement stored as the program left (its window closed) shows the docks.
        EXPECT_TRUE(app->MainFrame()->WorkspaceWnd()->isVisible());
        EXPECT_TRUE(app->MainFrame()->PropertiesWnd()->isVisible());
        EXPECT_TRUE(app->MainFrame()->OnCommand(ID_FILE_MRU_FIRST));
        VantroTest::PumpUntil([this] { return app->MainFrame()->Panes()->AllPanes().size() == 8; }, 60000);
        ASSERT_EQ(app->MainFrame()->Panes()->AllPanes().size(), 8);
        Settle();
    }

    // The Explorer's tab is the bar's current one and lies within its visible part.
    void ExpectExplorerShown(const QTabBar* bar)
    {
        const std::vector<std::string> order = Order(bar);
        const int explorer = int(std::find(order.begin(), order.end(), "Workspace Explorer") - order.begin());
        ASSERT_LT(explorer, int(order.size()));
        EXPECT_EQ(bar->currentIndex(), explorer) << "current: " << bar->tabToolTip(bar->currentIndex()).toStdString();
        EXPECT_TRUE(app->MainFrame()->WorkspaceWnd()->isVisible());
        const QRect seen = VisibleRect(bar);
        const QRect tab = bar->tabRect(explorer);
        EXPECT_TRUE(seen.contains(tab)) << "Explorer's tab " << tab.y() << "+" << tab.height() << " / " << tab.x() << "+"
                                        << tab.width() << "; seen " << seen.y() << "+" << seen.height() << " / "
                                        << seen.x() << "+" << seen.width();
    }
};

} // namespace

// Attached in this order, the tabs stay in it after a restart; the Explorer opens first.
TEST_F(DockRestore, TabsComeBackInTheirOrderWithTheExplorerShown)
{
    const QString wsPath = Path(QStringLiteral("Sample.Vdeskws"));
    CopySample(wsPath);
    Start({wsPath});
    AttachFive();
    Settle();
    const QSize size = app->MainFrame()->size();
    QTabBar* bar = ExplorerTabs(app->MainFrame());
    ASSERT_NE(bar, nullptr);
    const std::vector<std::string> saved = Order(bar);
    ASSERT_EQ(saved.size(), 8u);   // the Explorer and seven stores; the map is at the right
    EXPECT_EQ(saved.front(), "Workspace Explorer");
    EXPECT_EQ(saved.back(), "Modelling Attachment - MyModels");

    // The document area between the docks: what the docks' widths leave it.
    const QRect documents = app->MainFrame()->centralWidget()->geometry();
    SaveAndRestart(wsPath);
    EXPECT_EQ(app->MainFrame()->centralWidget()->geometry(), documents) << "the docks keep their widths";
    EXPECT_EQ(app->MainFrame()->size(), size) << "the program's own window size";
    bar = ExplorerTabs(app->MainFrame());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Order(bar), saved);
    ExpectExplorerShown(bar);

    // Closed and opened again in the same run: the same.
    app->OnFileCloseWorkspace();
    ASSERT_TRUE(app->MainFrame()->Panes()->AllPanes().isEmpty());
    EXPECT_TRUE(app->MainFrame()->OnCommand(ID_FILE_MRU_FIRST));
    VantroTest::PumpUntil([this] { return app->MainFrame()->Panes()->AllPanes().size() == 8; }, 60000);
    Settle();
    bar = ExplorerTabs(app->MainFrame());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Order(bar), saved);
    ExpectExplorerShown(bar);
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

// Without a stored placement, or with one that cannot be read, the panes come back as
// tabs beside the Explorer, kind by kind, and the Explorer's tab is the one shown.
TEST_F(DockRestore, WithoutAStoredPlacementTheExplorerIsShown)
{
    const struct
    {
        const char* name;
        QVariant stored;   // null: none
    } rows[] = {
        {"none stored", QVariant()},
        {"unreadable", QByteArray("not a window state")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString wsPath = Path(QStringLiteral("%1.Vdeskws").arg(QString::fromLatin1(row.name).remove(u' ')));
        CopySample(wsPath);
        Start({wsPath});
        AttachFive();
        SaveAndRestart(wsPath, [&] {
            if (row.stored.isNull())
                QSettings().remove(QStringLiteral("DockState"));
            else
                QSettings().setValue(QStringLiteral("DockState"), row.stored);
        });
        QTabBar* bar = ExplorerTabs(app->MainFrame());
        ASSERT_NE(bar, nullptr);
        // The workspace's lists in their fixed order, each kind's stores as listed.
        const std::vector<std::string> byKind = {"Workspace Explorer",
                                                 "Datastore Attachment - SampleStore",
                                                 "ZAZezoz View - SamplePDS",
                                                 "ZAZezoz View - Dividend Picks",
                                                 "Portfolio Attachment - Household Portfolio",
                                                 "Portfolio Attachment - Superannuation Fund",
                                                 "Modelling Attachment - Strategy Models 2026",
                                                 "Modelling Attachment - MyModels"};
        EXPECT_EQ(Order(bar), byKind);
        ExpectExplorerShown(bar);
        EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
        app->ExitInstance();
        app.reset();
        QSettings().clear();
    }
}

namespace {

// Tabs the user dragged to other places keep them across a restart.
struct Drag
{
    const char* name;
    int from, to;   // tab places, first = 0
};

void PrintTo(const Drag& d, std::ostream* os)
{
    *os << d.name;
}

class MovedTabs : public DockRestore, public ::testing::WithParamInterface<Drag>
{
protected:
    // Drags tab `from` to place `to` with the mouse, one place at a time as a hand
    // does: pressed on the part of the tab in view, let go over the neighbour's far end.
    void DragTab(QTabBar* bar, int from, int to)
    {
        for (int at = from; at != to; at += to > from ? 1 : -1) {
            const int next = to > from ? at + 1 : at - 1;
            bar->setCurrentIndex(at);   // the bar scrolls it into view
            Settle();
            const QRect tab = bar->tabRect(at).intersected(VisibleRect(bar));
            ASSERT_FALSE(tab.isEmpty()) << "tab " << at << " in view";
            const QRect over = bar->tabRect(next);
            const QPoint start = tab.center();
            const QPoint aim(start.x(), next > at ? over.bottom() - over.height() / 4 : over.top() + over.height() / 4);
            QTest::mousePress(bar, Qt::LeftButton, {}, start);
            for (int step = 1; step <= 8; ++step)
                QTest::mouseMove(bar, start + (aim - start) * step / 8);
            QTest::mouseRelease(bar, Qt::LeftButton, {}, aim);
            Settle();
        }
    }
};

} // namespace

TEST_P(MovedTabs, KeepTheirPlacesAcrossARestart)
{
    const Drag drag = GetParam();
    const QString wsPath = Path(QStringLiteral("Sample.Vdeskws"));
    CopySample(wsPath);
    Start({wsPath});
    AttachFive();
    Settle();
    QTabBar* bar = ExplorerTabs(app->MainFrame());
    ASSERT_NE(bar, nullptr);
    const std::vector<std::string> before = Order(bar);
    ASSERT_EQ(before.size(), 8u);
    DragTab(bar, drag.from, drag.to);
    std::vector<std::string> moved = before;
    const std::string tab = moved[drag.from];
    moved.erase(moved.begin() + drag.from);
    moved.insert(moved.begin() + drag.to, tab);
    ASSERT_EQ(Order(bar), moved) << "as dragged";

    SaveAndRestart(wsPath);
    bar = ExplorerTabs(app->MainFrame());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Order(bar), moved);
    ExpectExplorerShown(bar);
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Drags, MovedTabs,
                         ::testing::Values(Drag{"LastStoreToTheTop", 7, 1}, Drag{"ExplorerToTheBottom", 0, 7},
                                           Drag{"StoreDownTwo", 2, 4}),
                         [](const ::testing::TestParamInfo<Drag>& info) { return std::string(info.param.name); });
