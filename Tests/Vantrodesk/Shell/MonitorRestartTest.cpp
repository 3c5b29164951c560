// The download-folder monitors of both store panes across a restart, in the
// running program: a price file that another process wrote whole and keeps open
// read-write waits while later files are offered; the user saves everything and
// ends the program (or closes the workspace, or confirms the watch settings),
// the other process lets go of the file and the program starts again (the
// workspace is opened again): the held file is offered once and no file offered
// before is offered again.
#include "CWSExplorerView.h"
#include "CZAZezozView.h"
#include "CVantroTreeCtrl.h"
#include "ShellFixture.h"
#include "TestSupport.h"
#include "VantrodeskCodes.h"
#include "WSPaneFrame.h"
#include "ZQStoreKeys.h"
#include "ZQStoreView.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <chrono>
#include <thread>

using namespace ShellTest;

namespace {

enum class Side { ProductStore, PersonalStore };
enum class Restart { Program, Workspace, Settings };

struct RestartCase {
    const char* title;
    Side side;
    Restart road;
};

// Another process that wrote the file whole and keeps it open read-write until
// told to let go; closing changes nothing in the file.
class Holder
{
public:
    Holder(const QString& path, const QByteArray& content)
    {
        m_process.start(QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"), QStringLiteral("exec 3<>\"$0\"; printf '%s' \"$1\" >&3; read line"),
                         path, QString::fromLatin1(content)});
        EXPECT_TRUE(m_process.waitForStarted());
        EXPECT_TRUE(VantroTest::PumpUntil([&] { return QFileInfo(path).size() == content.size(); }, 10000));
    }
    ~Holder() { LetGo(); }
    void LetGo()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        EXPECT_TRUE(m_process.waitForFinished());
    }

private:
    QProcess m_process;
};

class MonitorRestarts : public ShellFixture, public ::testing::WithParamInterface<RestartCase>
{
protected:
    CWSExplorerView* Pane() const
    {
        for (CWSExplorerView* pane : app->MainFrame()->Panes()->AllPanes())
            if (GetParam().side == Side::ProductStore ? qobject_cast<ZQStoreView*>(pane) != nullptr
                                                      : qobject_cast<CZAZezozView*>(pane) != nullptr)
                return pane;
        return nullptr;
    }
    // The item whose "Configuration..." holds the end-of-day watch: the first
    // market of the product store, the personal store's root.
    QTreeWidgetItem* WatchItem() const
    {
        auto* pane = qobject_cast<WSDataStorePane*>(Pane());
        if (!pane)
            return nullptr;
        CVantroTreeCtrl* tree = pane->TreeCtrl();
        if (GetParam().side == Side::PersonalStore)
            return tree->GetRootItem();
        tree->expandAll();
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (pane->StoreNode(*it).r_Attr().Exists(ZQSKey::Market))
                return *it;
        return nullptr;
    }
    // Chooses "Configuration..." in the watch item's context menu; on the first
    // page of the dialog, fill (when given) sets the watch, then OK is clicked.
    void ConfirmSettings(const QString& folder = QString())
    {
        const QString page = GetParam().side == Side::ProductStore ? QStringLiteral("ZQStoreConfigMarket1Dlg")
                                                                    : QStringLiteral("CZAZezozConfig1Dlg");
        bool filled = false;
        prompt.AnswerDialog([&](QDialog& d) {
            auto* first = d.findChild<QWidget*>(page);
            ASSERT_NE(first, nullptr);
            if (!folder.isEmpty()) {
                first->findChild<QLineEdit*>(QStringLiteral("2043"))->setText(folder);
                first->findChild<QLineEdit*>(QStringLiteral("2020"))->setText(QStringLiteral("EOD*.txt"));
                first->findChild<QCheckBox*>(QStringLiteral("2042"))->setChecked(true);
            }
            d.findChild<QPushButton*>(QString::number(IDOK))->click();
            filled = true;
        });
        CWSExplorerView* pane = Pane();
        QTreeWidgetItem* item = WatchItem();
        ASSERT_TRUE(pane && item);
        CVantroTreeCtrl* tree = pane->TreeCtrl();
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        QMenu* popup = pane->OnTreeContextMenu(at, tree->viewport()->mapToGlobal(at));
        ASSERT_NE(popup, nullptr);
        QAction* configure = nullptr;
        for (QAction* a : popup->actions())
            if (a->text() == QStringLiteral("Configuration..."))
                configure = a;
        ASSERT_NE(configure, nullptr);
        configure->trigger();
        Pump();
        EXPECT_TRUE(filled);
    }
    // The captions of the monitor's questions so far (the file offered).
    QStringList Offered() const
    {
        QStringList files;
        for (const VantroScriptedPrompt::Question& q : prompt.Questions())
            if (q.kind == VantroScriptedPrompt::Kind::Message && q.text.startsWith(QStringLiteral("New End-of-Day OHLCv file")))
                files << q.caption;
        return files;
    }
    // Waits for `count` offers; the files of one pass are offered in the folder
    // listing's order, so the first three come sorted. One line each, readable
    // when a check fails.
    std::string OfferedWhen(int count)
    {
        VantroTest::PumpUntil([&] { return Offered().size() >= count; }, 20000);
        QStringList files = Offered();
        QStringList first = files.mid(0, 3);
        first.sort();
        return Lines(first + files.mid(3));
    }
    static std::string Lines(const QStringList& files) { return files.join(u'\n').toStdString(); }
    // A finished download: written and closed.
    void Land(const QString& path)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));   // a later last-write time
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ABC,20261201,1,2,0.5,1.5,100\n");
    }
};

TEST_P(MonitorRestarts, AFileHeldAcrossARestartIsOfferedOnceWhenLetGo)
{
    const RestartCase& c = GetParam();
    const QString ws = Path("Desk.Vdeskws");
    WriteSample(ws);
    const QString watch = Path("downloads");
    ASSERT_TRUE(QDir().mkpath(watch));
    Start({ws});
    ASSERT_NE(Pane(), nullptr);
    ConfirmSettings(watch);   // the user sets the end-of-day watch and confirms

    std::this_thread::sleep_for(std::chrono::milliseconds(1100));   // past the second the dialog stored
    const QString held = watch + "/EOD1.txt";
    Holder holder(held, "ABC,20261130,1,2,0.5,1.5,100\n");
    const QStringList landed = {watch + "/EOD2.txt", watch + "/EOD3.txt", watch + "/EOD4.txt"};
    for (const QString& path : landed) {
        prompt.AnswerMessage(IDNO);
        Land(path);
    }
    ASSERT_EQ(OfferedWhen(3), Lines(landed));
    Pump(1500);   // a pass more while the file is held: nothing offered

    switch (c.road) {
    case Restart::Program:
        app->MainFrame()->OnCommand(ID_FILE_SAVEALL);
        Pump();
        ASSERT_TRUE(Exit());
        app->ExitInstance();
        app.reset();
        holder.LetGo();
        Start({ws});
        break;
    case Restart::Workspace:
        app->MainFrame()->OnCommand(ID_FILE_SAVEALL);
        Pump();
        app->OnFileCloseWorkspace();
        Pump();
        holder.LetGo();
        prompt.AnswerFile(ws);
        app->OnFileOpenWorkspace();
        Pump();
        break;
    case Restart::Settings:
        ConfirmSettings();   // confirmed unchanged: the monitors start again
        holder.LetGo();
        break;
    }
    ASSERT_NE(Pane(), nullptr);
    prompt.AnswerMessage(IDNO);
    ASSERT_EQ(OfferedWhen(4), Lines(landed + QStringList{held}));
    // One more file: its pass lists every earlier one again and offers none of them.
    prompt.AnswerMessage(IDNO);
    const QString later = watch + "/EOD5.txt";
    Land(later);
    ASSERT_EQ(OfferedWhen(5), Lines(landed + QStringList({held, later})));
    Pump(1500);
    EXPECT_EQ(OfferedWhen(5), Lines(landed + QStringList({held, later})));
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(Exit());
}

INSTANTIATE_TEST_SUITE_P(
    BothPanes, MonitorRestarts,
    ::testing::Values(
        RestartCase{.title = "ProductStoreProgramRestarted", .side = Side::ProductStore, .road = Restart::Program},
        RestartCase{.title = "ProductStoreWorkspaceReopened", .side = Side::ProductStore, .road = Restart::Workspace},
        RestartCase{.title = "ProductStoreSettingsConfirmed", .side = Side::ProductStore, .road = Restart::Settings},
        RestartCase{.title = "PersonalStoreProgramRestarted", .side = Side::PersonalStore, .road = Restart::Program},
        RestartCase{.title = "PersonalStoreWorkspaceReopened", .side = Side::PersonalStore, .road = Restart::Workspace},
        RestartCase{.title = "PersonalStoreSettingsConfirmed", .side = Side::PersonalStore, .road = Restart::Settings}),
    [](const ::testing::TestParamInfo<RestartCase>& info) { return std::string(info.param.title); });

} // namespace
