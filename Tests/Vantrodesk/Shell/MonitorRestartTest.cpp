// The download-folder monitors of both store panes in the running program,
// across restarts (the user saves everything and ends the program, closes and
// opens the workspace, or confirms the watch settings):
//  - a price file that another process wrote whole and keeps open read-write
//    waits while later files are offered; let go, it is offered once after the
//    restart and no file offered before is offered again;
//  - an entry of the folder dated a year ahead hides no later download;
//  - Cancel on one question leaves the files not asked about to be offered,
//    after a later download's question too;
//  - the autumn change of local time offers nothing offered in the hour before
//    it again, and a download after it is offered;
//  - a clock set right after it ran ahead (an hour, a day and more, a year),
//    the program running or closed across, offers every download since and
//    nothing offered before;
//  - the settings dialog shows the monitor as it runs;
//  - the entries kept beside the last update are of files still there;
//  - a store an older version saved with its entries in the tree keeps them,
//    moved out of the tree into their ledger when the monitor starts.
#include "CWSExplorerView.h"
#include "CZAZezozView.h"
#include "CVantroTreeCtrl.h"
#include "MonitorLedger.h"
#include "MonitorScan.h"
#include "MonitorSettings.h"
#include "ShellFixture.h"
#include "TestSupport.h"
#include "VantrodeskCodes.h"
#include "WSPaneFrame.h"
#include "ZQStoreKeys.h"
#include "ZQStoreView.h"
#include "VantroMgr.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <chrono>
#include <functional>
#include <iomanip>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

using namespace ShellTest;

namespace {

enum class Side { ProductStore, PersonalStore };
enum class Restart { Program, Workspace, Settings, None };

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

// The program with one end-of-day watch of either pane, driven as a user does.
class MonitorDesk : public ShellFixture
{
protected:
    CWSExplorerView* Pane() const
    {
        for (CWSExplorerView* pane : app->MainFrame()->Panes()->AllPanes())
            if (side == Side::ProductStore ? qobject_cast<ZQStoreView*>(pane) != nullptr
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
        if (side == Side::PersonalStore)
            return tree->GetRootItem();
        tree->expandAll();
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (pane->StoreNode(*it).r_Attr().Exists(ZQSKey::Market))
                return *it;
        return nullptr;
    }
    // The end-of-day watch's settings group in the pane's store (void without one).
    DovraField WatchGroup() const
    {
        auto* pane = qobject_cast<WSDataStorePane*>(Pane());
        QTreeWidgetItem* item = WatchItem();
        if (!pane || !item)
            return DovraField();
        const DovraField node = pane->StoreNode(item);
        if (!node.r_Attr().Exists(QStringLiteral("Config")))
            return DovraField();
        return node.r_Attr().SelectItem(QStringLiteral("Config")).SelectItem(QStringLiteral("BulkOHLCvEoD"));
    }
    // The folder of the ledgers beside the pane's store.
    QString LedgerFolder() const
    {
        auto* pane = qobject_cast<WSDataStorePane*>(Pane());
        return pane && pane->StoreMgr() ? MonitorLedgerFolder(pane->StoreMgr()->GetFilename()) : QString();
    }
    // The entries the group's point keeps (in its ledger, or in the group as an
    // older version kept them); none without a point.
    std::optional<MonitorSeen> StoredSeen() const
    {
        const MonitorGroup g = MonitorReadGroup(WatchGroup(), QString());
        return g.ledger ? MonitorLedgerEntries(LedgerFolder(), *g.ledger) : g.seen;
    }
    // The names of the stored entries, sorted, one line each.
    std::string StoredEntries() const
    {
        const std::optional<MonitorSeen> seen = StoredSeen();
        QStringList names = seen ? seen->keys() : QStringList();
        names.sort();
        return Lines(names);
    }
    // Chooses "Configuration..." in the watch item's context menu; on the first
    // page of the dialog, fill (when given) sets the watch, then OK is clicked.
    // ticked (when given) gets the monitor box's state as the dialog opened.
    void ConfirmSettings(const QString& folder = QString(), bool* ticked = nullptr)
    {
        const QString page = side == Side::ProductStore ? QStringLiteral("ZQStoreConfigMarket1Dlg")
                                                        : QStringLiteral("CZAZezozConfig1Dlg");
        bool filled = false;
        prompt.AnswerDialog([&](QDialog& d) {
            auto* first = d.findChild<QWidget*>(page);
            ASSERT_NE(first, nullptr);
            auto* box = first->findChild<QCheckBox*>(QStringLiteral("2042"));
            ASSERT_NE(box, nullptr);
            if (ticked)
                *ticked = box->isChecked();
            if (!folder.isEmpty()) {
                first->findChild<QLineEdit*>(QStringLiteral("2043"))->setText(folder);
                first->findChild<QLineEdit*>(QStringLiteral("2020"))->setText(QStringLiteral("EOD*.txt"));
                box->setChecked(true);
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
    // The monitors stop and start again by one of the user's roads (the
    // workspace was written to ws); `between` runs while they are stopped (for
    // the settings, which stop and start them in one step, right after).
    void RestartBy(Restart road, const QString& ws, const std::function<void()>& between = {})
    {
        switch (road) {
        case Restart::Program:
            app->MainFrame()->OnCommand(ID_FILE_SAVEALL);
            Pump();
            ASSERT_TRUE(Exit());
            app->ExitInstance();
            app.reset();
            if (between)
                between();
            Start({ws});
            break;
        case Restart::Workspace:
            app->MainFrame()->OnCommand(ID_FILE_SAVEALL);
            Pump();
            app->OnFileCloseWorkspace();
            Pump();
            if (between)
                between();
            prompt.AnswerFile(ws);
            app->OnFileOpenWorkspace();
            Pump();
            break;
        case Restart::Settings:
            ConfirmSettings();   // confirmed unchanged: the monitors start again
            if (between)
                between();
            break;
        case Restart::None:
            if (between)
                between();
            break;
        }
        ASSERT_NE(Pane(), nullptr);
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
    // Waits for `count` offers: every offer so far, in order.
    std::string OfferedInOrder(int count)
    {
        VantroTest::PumpUntil([&] { return Offered().size() >= count; }, 20000);
        return Lines(Offered());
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
    // A download the user is asked about and answers No (offered gets it): true
    // when the offers so far are `offered`, in order.
    bool LandAnsweredNo(const QString& path, QStringList& offered)
    {
        prompt.AnswerMessage(IDNO);
        Land(path);
        offered << path;
        const std::string got = OfferedInOrder(int(offered.size()));
        EXPECT_EQ(got, Lines(offered));
        return got == Lines(offered);
    }
    // The program started on a new sample workspace (returned), with the pane of `on`.
    QString StartDesk(Side on)
    {
        side = on;
        const QString ws = Path("Desk.Vdeskws");
        WriteSample(ws);
        EXPECT_TRUE(QDir().mkpath(Path("unpacked")));   // beside the watch, for what is moved in
        Start({ws});
        EXPECT_NE(Pane(), nullptr);
        return ws;
    }
    // A watch on a new folder of downloads, set and confirmed in the dialog; the
    // files that land from now on are later than the second the dialog stored.
    QString SetWatch()
    {
        const QString watch = Path("downloads");
        EXPECT_TRUE(QDir().mkpath(watch));
        ConfirmSettings(watch);
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        return watch;
    }

    // The end-of-day monitor's runner of the pane (null without one).
    MonitorRunner* Runner() const
    {
        auto* pane = qobject_cast<WSDataStorePane*>(Pane());
        return pane ? pane->Monitors() : nullptr;
    }
    // A file the watch does not take lands; waits until the pass it brings has
    // been dealt with: whatever that pass, or one before it, asks is asked then.
    void PassOnce(const QString& watch)
    {
        const qint64 t = MonitorPassClock();
        QFile f(watch + QStringLiteral("/readme-%1.dat").arg(t));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return Runner() && Runner()->LastPassBegan(0) > t; }, 20000))
            << "no pass of the monitor after the change";
    }

    // The stored "LastUpdate" of the watch (0 without one).
    double StoredLastUpdate() const
    {
        const DovraField last = WatchGroup().SelectItem(QStringLiteral("LastUpdate"));
        return last ? last.r_data().c_double() : 0.0;
    }
    void MarkStoreChanged() const
    {
        auto* pane = qobject_cast<WSDataStorePane*>(Pane());
        ASSERT_TRUE(pane && pane->StoreMgr());
        pane->StoreMgr()->SetModified();
    }
    // A pass more offers nothing beyond `offered`, the stored last update is at
    // or below the clock, nothing failed; the program ends.
    void OffersNothingMoreAndEnds(const QString& watch, const QStringList& offered);

    Side side = Side::ProductStore;
};

class MonitorRestarts : public MonitorDesk, public ::testing::WithParamInterface<RestartCase>
{
};

TEST_P(MonitorRestarts, AFileHeldAcrossARestartIsOfferedOnceWhenLetGo)
{
    const RestartCase& c = GetParam();
    const QString ws = StartDesk(c.side);
    const QString watch = SetWatch();   // the user sets the end-of-day watch and confirms
    const QString held = watch + "/EOD1.txt";
    Holder holder(held, "ABC,20261130,1,2,0.5,1.5,100\n");
    const QStringList landed = {watch + "/EOD2.txt", watch + "/EOD3.txt", watch + "/EOD4.txt"};
    for (const QString& path : landed) {
        prompt.AnswerMessage(IDNO);
        Land(path);
    }
    ASSERT_EQ(OfferedWhen(3), Lines(landed));
    PassOnce(watch);   // a pass more while the file is held: nothing offered
    ASSERT_EQ(OfferedWhen(3), Lines(landed));

    RestartBy(c.road, ws, [&] { holder.LetGo(); });
    prompt.AnswerMessage(IDNO);
    ASSERT_EQ(OfferedWhen(4), Lines(landed + QStringList{held}));
    // One more file: its pass lists every earlier one again and offers none of them.
    prompt.AnswerMessage(IDNO);
    const QString later = watch + "/EOD5.txt";
    Land(later);
    ASSERT_EQ(OfferedWhen(5), Lines(landed + QStringList({held, later})));
    PassOnce(watch);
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

// ---- entries dated ahead of the clock

// The clock as a DATE of local time (days since 1899-12-30 and the day's
// fraction), worked out from Qt's calendar.
double ClockDate()
{
    const QDateTime now = QDateTime::currentDateTime();
    return double(QDate(1899, 12, 30).daysTo(now.date())) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

void MonitorDesk::OffersNothingMoreAndEnds(const QString& watch, const QStringList& offered)
{
    PassOnce(watch);
    EXPECT_EQ(Lines(Offered()), Lines(offered));
    EXPECT_LE(StoredLastUpdate(), ClockDate()) << std::setprecision(15) << StoredLastUpdate() << " " << ClockDate();
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(Exit());
}

enum class Ahead { OtherName, Subfolder, DotFile, MatchingFile };

// An entry made beside the folder, its last-write time set a year past the
// clock (as `touch -d` does, or an archive unpacked with its stored times),
// then moved in whole. Returns its name.
QString MoveInAYearAhead(const QString& folder, const QString& beside, Ahead kind)
{
    const QString name = kind == Ahead::OtherName   ? QStringLiteral("notes.dat")
                         : kind == Ahead::Subfolder ? QStringLiteral("EOD-unpacked.txt")
                         : kind == Ahead::DotFile   ? QStringLiteral(".EOD-partial.txt")
                                                    : QStringLiteral("EOD9.txt");
    const QString made = beside + u'/' + name;
    if (kind == Ahead::Subfolder) {
        EXPECT_TRUE(QDir().mkpath(made));
    } else {
        QFile f(made);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ABC,20271201,1,2,0.5,1.5,100\n");
    }
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const timespec ahead{now.tv_sec + 365 * 86400, 0};
    const timespec times[2] = {ahead, ahead};
    EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(made).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_TRUE(QDir().rename(made, folder + u'/' + name));
    return name;
}

struct AheadCase {
    const char* title;
    Side side;
    Ahead entry;
    Restart road;
};

class MonitorAhead : public MonitorDesk, public ::testing::WithParamInterface<AheadCase>
{
};

// One entry of the watched folder dated a year ahead, between downloads: every
// later download is offered (a matching file dated ahead once, itself), the
// stored last update stays at or below the clock, and after a restart the next
// download is offered and nothing offered before; once the entry is gone the
// store keeps no entry for it.
TEST_P(MonitorAhead, AnEntryDatedAheadHidesNoLaterDownload)
{
    const AheadCase& c = GetParam();
    const QString ws = StartDesk(c.side);
    const QString beside = Path("unpacked");
    const QString watch = SetWatch();
    QStringList offered;
    auto land = [&](const char* name) { return LandAnsweredNo(watch + u'/' + name, offered); };
    ASSERT_TRUE(land("EOD1.txt"));
    if (c.entry == Ahead::MatchingFile)
        prompt.AnswerMessage(IDNO);
    const QString ahead = MoveInAYearAhead(watch, beside, c.entry);
    if (c.entry == Ahead::MatchingFile) {
        offered << watch + u'/' + ahead;
        ASSERT_EQ(OfferedInOrder(int(offered.size())), Lines(offered));
    }
    ASSERT_TRUE(land("EOD2.txt"));
    ASSERT_TRUE(land("EOD3.txt"));
    EXPECT_LE(StoredLastUpdate(), ClockDate()) << std::setprecision(15) << StoredLastUpdate() << " " << ClockDate();

    RestartBy(c.road, ws);
    // The settings dialog stores the moment it shows, to the second (rounded):
    // at most a second past the point the monitor stored.
    const double dialogSecond = c.road == Restart::Settings ? 1.0 / 86400 : 0.0;
    EXPECT_LE(StoredLastUpdate(), ClockDate() + dialogSecond)
        << std::setprecision(15) << StoredLastUpdate() << " " << ClockDate();
    // A matching file dated ahead keeps its entry while it is there, so it is not offered again.
    EXPECT_EQ(StoredEntries().find(ahead.toStdString()) != std::string::npos, c.entry == Ahead::MatchingFile)
        << StoredEntries();
    ASSERT_TRUE(land("EOD4.txt"));
    // The entry goes; the next download's restart point keeps nothing of it.
    if (c.entry == Ahead::Subfolder)
        ASSERT_TRUE(QDir(watch + u'/' + ahead).removeRecursively());
    else
        ASSERT_TRUE(QFile::remove(watch + u'/' + ahead));
    ASSERT_TRUE(land("EOD5.txt"));
    PassOnce(watch);   // a pass more: nothing offered again
    EXPECT_EQ(Lines(Offered()), Lines(offered));
    // The files still there, counted from a day below the last update on.
    EXPECT_EQ(StoredEntries(), Lines({"EOD1.txt", "EOD2.txt", "EOD3.txt", "EOD4.txt", "EOD5.txt"}));
    EXPECT_LE(StoredLastUpdate(), ClockDate()) << std::setprecision(15) << StoredLastUpdate() << " " << ClockDate();
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(Exit());
}

INSTANTIATE_TEST_SUITE_P(
    BothPanes, MonitorAhead,
    ::testing::Values(
        AheadCase{"ProductStoreOtherNameProgramRestarted", Side::ProductStore, Ahead::OtherName, Restart::Program},
        AheadCase{"ProductStoreSubfolderWorkspaceReopened", Side::ProductStore, Ahead::Subfolder, Restart::Workspace},
        AheadCase{"ProductStoreDotFileSettingsConfirmed", Side::ProductStore, Ahead::DotFile, Restart::Settings},
        AheadCase{"ProductStoreMatchingFileProgramRestarted", Side::ProductStore, Ahead::MatchingFile, Restart::Program},
        AheadCase{"PersonalStoreOtherNameProgramRestarted", Side::PersonalStore, Ahead::OtherName, Restart::Program},
        AheadCase{"PersonalStoreSubfolderSettingsConfirmed", Side::PersonalStore, Ahead::Subfolder, Restart::Settings},
        AheadCase{"PersonalStoreDotFileWorkspaceReopened", Side::PersonalStore, Ahead::DotFile, Restart::Workspace},
        AheadCase{"PersonalStoreMatchingFileSettingsConfirmed", Side::PersonalStore, Ahead::MatchingFile, Restart::Settings}),
    [](const ::testing::TestParamInfo<AheadCase>& info) { return std::string(info.param.title); });

// ---- Cancel on one question of a pass

class MonitorCancel : public MonitorDesk, public ::testing::WithParamInterface<Side>
{
};

// Three downloads found in one pass; Cancel on the first question. The other
// two are asked about after a restart, and the first is not asked again.
TEST_P(MonitorCancel, CancelLeavesTheFilesNotAskedAboutToBeOfferedAgain)
{
    const QString ws = StartDesk(GetParam());
    const QString watch = SetWatch();
    const QStringList together = {watch + "/EODa.txt", watch + "/EODb.txt", watch + "/EODc.txt"};
    // They land while the program is not running: its first pass finds all three.
    RestartBy(Restart::Program, ws, [&] {
        for (const QString& path : together)
            Land(path);
    });
    prompt.AnswerMessage(IDCANCEL);
    VantroTest::PumpUntil([&] { return !Offered().isEmpty(); }, 20000);
    ASSERT_EQ(Offered().size(), 1);
    PassOnce(watch);   // a pass more: nothing asked
    ASSERT_EQ(Offered().size(), 1);
    const QString cancelled = Offered().first();
    QStringList others = together;
    others.removeOne(cancelled);
    ASSERT_EQ(others.size(), 2);

    RestartBy(Restart::Program, ws);
    prompt.AnswerMessage(IDNO);
    prompt.AnswerMessage(IDNO);
    EXPECT_EQ(OfferedWhen(3), Lines(together));
    PassOnce(watch);
    QStringList asked = Offered();
    ASSERT_EQ(asked.size(), 3);
    asked.removeFirst();
    asked.sort();
    EXPECT_EQ(Lines(asked), Lines(others));
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(Exit());
}

INSTANTIATE_TEST_SUITE_P(BothPanes, MonitorCancel, ::testing::Values(Side::ProductStore, Side::PersonalStore),
                         [](const ::testing::TestParamInfo<Side>& info) {
                             return std::string(info.param == Side::ProductStore ? "ProductStore" : "PersonalStore");
                         });

// ---- Cancel, then a later download of the same run

struct SideRoadCase {
    const char* title;
    Side side;
    Restart road;
};

class MonitorCancelThenLater : public MonitorDesk, public ::testing::WithParamInterface<SideRoadCase>
{
};

// Three downloads found in one pass; Cancel on the first question. A later
// download of the same run is asked about (No); after a restart the two files
// the Cancel left are asked about, and neither the cancelled file nor the later
// one again.
TEST_P(MonitorCancelThenLater, TheCancelledReportsOtherFilesAreAskedAfterARestart)
{
    const SideRoadCase& c = GetParam();
    const QString ws = StartDesk(c.side);
    const QString watch = SetWatch();
    const QStringList together = {watch + "/EODa.txt", watch + "/EODb.txt", watch + "/EODc.txt"};
    RestartBy(Restart::Program, ws, [&] {
        for (const QString& path : together)
            Land(path);
    });
    prompt.AnswerMessage(IDCANCEL);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return !Offered().isEmpty(); }, 20000));
    PassOnce(watch);
    ASSERT_EQ(Offered().size(), 1) << Lines(Offered());
    const QString cancelled = Offered().first();
    QStringList others = together;
    others.removeOne(cancelled);

    QStringList offered = {cancelled};
    ASSERT_TRUE(LandAnsweredNo(watch + "/EODd.txt", offered));

    RestartBy(c.road, ws);
    prompt.AnswerMessage(IDNO);
    prompt.AnswerMessage(IDNO);
    VantroTest::PumpUntil([&] { return Offered().size() >= 4; }, 20000);
    PassOnce(watch);
    QStringList asked = Offered();
    EXPECT_EQ(Lines(asked.mid(0, 2)), Lines(offered));
    asked = asked.mid(2);
    asked.sort();   // one pass asks them in the folder listing's order
    EXPECT_EQ(Lines(asked), Lines(others));
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(Exit());
}

INSTANTIATE_TEST_SUITE_P(
    BothPanes, MonitorCancelThenLater,
    ::testing::Values(
        SideRoadCase{"ProductStoreProgramRestarted", Side::ProductStore, Restart::Program},
        SideRoadCase{"ProductStoreSettingsConfirmed", Side::ProductStore, Restart::Settings},
        SideRoadCase{"PersonalStoreProgramRestarted", Side::PersonalStore, Restart::Program},
        SideRoadCase{"PersonalStoreWorkspaceReopened", Side::PersonalStore, Restart::Workspace}),
    [](const ::testing::TestParamInfo<SideRoadCase>& info) { return std::string(info.param.title); });

// ---- the autumn change of local time

// Sets the time zone for the program (restored when it goes): one hour east of
// UTC, with summer time two hours east.
class TimeZone
{
public:
    TimeZone() : m_had(qEnvironmentVariableIsSet("TZ")), m_was(qgetenv("TZ")) {}
    ~TimeZone()
    {
        if (m_had)
            qputenv("TZ", m_was);
        else
            qunsetenv("TZ");
        ::tzset();
    }
    // Summer time all along.
    void Summer() { Set("XDT-2"); }
    // Summer time that ended now (to the second): the autumn change, as the
    // program meets it. A file written before keeps its summer-time date.
    void SummerEnded()
    {
        const time_t endsInSummerTime = ::time(nullptr) + 7200;
        struct tm at {};
        gmtime_r(&endsInSummerTime, &at);
        Set(QByteArrayLiteral("XST-1XDT,0/0,") + QByteArray::number(at.tm_yday) + '/' + QByteArray::number(at.tm_hour) + ':'
            + QByteArray::number(at.tm_min) + ':' + QByteArray::number(at.tm_sec));
    }

private:
    static void Set(const QByteArray& tz)
    {
        qputenv("TZ", tz);
        ::tzset();
    }
    bool m_had;
    QByteArray m_was;
};

class MonitorAutumn : public MonitorDesk, public ::testing::WithParamInterface<SideRoadCase>
{
};

// Two downloads offered in summer time (answered No); the clocks go back an
// hour, so they are dated ahead of the local clock; the monitors go on (or
// start again by one of the user's roads). Neither is asked about again, a
// download after the change is, and the stored last update stays at or below
// the clock.
TEST_P(MonitorAutumn, NothingOfferedBeforeTheChangeIsAskedAgain)
{
    const SideRoadCase& c = GetParam();
    TimeZone zone;
    zone.Summer();
    const QString ws = StartDesk(c.side);
    const QString watch = SetWatch();
    QStringList offered;
    ASSERT_TRUE(LandAnsweredNo(watch + "/EOD1.txt", offered));
    ASSERT_TRUE(LandAnsweredNo(watch + "/EOD2.txt", offered));
    const double summerLastUpdate = StoredLastUpdate();
    // Offered a pause after it landed, the last download is older than the change.
    ASSERT_LT(QFileInfo(watch + "/EOD2.txt").lastModified().toSecsSinceEpoch(), ::time(nullptr));

    zone.SummerEnded();
    ASSERT_GT(summerLastUpdate, ClockDate()) << "the change takes the local clock back below the stored last update";
    RestartBy(c.road, ws);
    PassOnce(watch);
    EXPECT_EQ(Lines(Offered()), Lines(offered));
    ASSERT_TRUE(LandAnsweredNo(watch + "/EOD3.txt", offered));
    OffersNothingMoreAndEnds(watch, offered);
}

INSTANTIATE_TEST_SUITE_P(
    BothPanes, MonitorAutumn,
    ::testing::Values(
        SideRoadCase{"ProductStoreRunningOn", Side::ProductStore, Restart::None},
        SideRoadCase{"ProductStoreProgramRestarted", Side::ProductStore, Restart::Program},
        SideRoadCase{"PersonalStoreRunningOn", Side::PersonalStore, Restart::None},
        SideRoadCase{"PersonalStoreWorkspaceReopened", Side::PersonalStore, Restart::Workspace},
        SideRoadCase{"PersonalStoreSettingsConfirmed", Side::PersonalStore, Restart::Settings}),
    [](const ::testing::TestParamInfo<SideRoadCase>& info) { return std::string(info.param.title); });

// ---- the clock set right after it ran ahead

enum class Across { Running, Closed, ClosedWithoutEntries };

struct ClockCase {
    std::string title;
    Side side;
    qint64 ahead;   // seconds the clock ran ahead
    Across across;
};

void PrintTo(const ClockCase& c, std::ostream* os)
{
    *os << c.title;
}

// The monitors' clock as the test sets it; set right again when it goes.
class MonitorClock
{
public:
    ~MonitorClock() { Set(0); }
    void Set(qint64 aheadSeconds) { MonitorSetClockShift(aheadSeconds); }
};

class MonitorClockBack : public MonitorDesk, public ::testing::WithParamInterface<ClockCase>
{
protected:
    // A download written while the clock read `ahead` seconds ahead, so dated,
    // moved in whole.
    void LandAhead(const QString& path, qint64 ahead)
    {
        const QString made = Path("unpacked") + u'/' + QFileInfo(path).fileName();
        {
            QFile f(made);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("ABC,20261201,1,2,0.5,1.5,100\n");
        }
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const timespec at{now.tv_sec + ahead, now.tv_nsec};
        const timespec times[2] = {at, at};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(made).constData(), times, 0), 0);
        ASSERT_TRUE(QDir().rename(made, path));
    }
};

// A download while the clock is right, two while it runs ahead (each offered,
// answered No), then the clock is set right: with the program running, each
// download since is offered; with it closed across the change, the first pass
// offers every download that landed meanwhile. Nothing offered before is
// offered again, except that a store whose watch lost its entries (as an older
// version or the settings dialog leaves it) asks again about the download
// below the clock it cannot tell from one since. A later download is offered,
// and the stored last update stays at or below the clock.
TEST_P(MonitorClockBack, EveryDownloadSinceIsOfferedAndNothingBefore)
{
    const ClockCase& c = GetParam();
    const QString ws = StartDesk(c.side);
    const QString watch = SetWatch();
    MonitorClock clock;
    QStringList offered;
    ASSERT_TRUE(LandAnsweredNo(watch + "/EOD0.txt", offered));
    clock.Set(c.ahead);
    for (const char* name : {"EOD1.txt", "EOD2.txt"}) {
        prompt.AnswerMessage(IDNO);
        LandAhead(watch + u'/' + name, c.ahead);
        offered << watch + u'/' + name;
        ASSERT_EQ(OfferedInOrder(int(offered.size())), Lines(offered));
    }
    ASSERT_GT(StoredLastUpdate(), ClockDate() + (c.ahead - 60) / 86400.0) << "the last update stored while ahead";

    const QStringList since = {watch + "/EOD3.txt", watch + "/EOD4.txt", watch + "/EOD5.txt", watch + "/EOD6.txt",
                               watch + "/EOD7.txt"};
    if (c.across == Across::Running) {
        clock.Set(0);
        for (const QString& path : since)
            ASSERT_TRUE(LandAnsweredNo(path, offered));
    } else {
        if (c.across == Across::ClosedWithoutEntries) {
            ASSERT_TRUE(WatchGroup().Exists(QStringLiteral("SeenFiles")));
            WatchGroup().Delete(QStringLiteral("SeenFiles"));
            MarkStoreChanged();
        }
        RestartBy(Restart::Program, ws, [&] {
            clock.Set(0);
            for (const QString& path : since)
                Land(path);
        });
        QStringList want = since;
        if (c.across == Across::ClosedWithoutEntries)
            want << watch + "/EOD0.txt";
        for (qsizetype i = 0; i < want.size(); ++i)
            prompt.AnswerMessage(IDNO);
        VantroTest::PumpUntil([&] { return Offered().size() >= offered.size() + want.size(); }, 20000);
        const QStringList asked = Offered().mid(offered.size());
        QStringList sorted = asked;   // one pass asks them in the folder listing's order
        sorted.sort();
        want.sort();
        ASSERT_EQ(Lines(sorted), Lines(want));
        offered += asked;
    }
    ASSERT_TRUE(LandAnsweredNo(watch + "/EOD8.txt", offered));
    OffersNothingMoreAndEnds(watch, offered);
}

std::vector<ClockCase> ClockCases()
{
    struct Step {
        const char* name;
        qint64 seconds;
    };
    const Step steps[] = {{"AnHour", 3600}, {"25Hours", 25 * 3600}, {"7Days", 7 * 86400}, {"AYear", 365 * 86400}};
    const std::pair<Across, const char*> roads[] = {{Across::Running, "RunningOn"},
                                                    {Across::Closed, "ClosedAcross"},
                                                    {Across::ClosedWithoutEntries, "ClosedAcrossWithoutEntries"}};
    std::vector<ClockCase> cases;
    for (const Side side : {Side::ProductStore, Side::PersonalStore})
        for (const Step& step : steps)
            for (const auto& [across, road] : roads)
                cases.push_back({std::string(side == Side::ProductStore ? "ProductStore" : "PersonalStore") + "Ahead"
                                     + step.name + road,
                                 side, step.seconds, across});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BothPanes, MonitorClockBack, ::testing::ValuesIn(ClockCases()),
                         [](const ::testing::TestParamInfo<ClockCase>& info) { return info.param.title; });

// ---- the monitor's switch in the settings dialog

struct SwitchCase {
    const char* title;
    Side side;
    bool on;   // what a group without "Monitor4Updates" means to the monitors
};

class MonitorSwitch : public MonitorDesk, public ::testing::WithParamInterface<SwitchCase>
{
};

// A watch stored without "Monitor4Updates" (as older versions wrote it): the
// Configuration dialog shows the monitor as it runs, and OK keeps it so.
TEST_P(MonitorSwitch, TheDialogShowsTheMonitorAsItRuns)
{
    const SwitchCase& c = GetParam();
    const QString ws = StartDesk(c.side);
    const QString watch = SetWatch();
    ASSERT_TRUE(WatchGroup().Exists(QStringLiteral("Monitor4Updates")));
    WatchGroup().Delete(QStringLiteral("Monitor4Updates"));
    MarkStoreChanged();
    RestartBy(Restart::Program, ws);
    ASSERT_FALSE(WatchGroup().Exists(QStringLiteral("Monitor4Updates")));

    QStringList offered;
    auto land = [&](const char* name) {
        if (c.on) {
            prompt.AnswerMessage(IDNO);
            offered << watch + u'/' + name;
        }
        Land(watch + u'/' + name);
        if (c.on) {
            EXPECT_EQ(OfferedInOrder(int(offered.size())), Lines(offered));
            PassOnce(watch);   // a pass more: nothing asked again
        } else {
            ASSERT_NE(Runner(), nullptr);
            EXPECT_FALSE(Runner()->Running(0)) << "no monitor to ask";
        }
        EXPECT_EQ(Lines(Offered()), Lines(offered));
    };
    land("EOD1.txt");
    bool ticked = !c.on;
    ConfirmSettings(QString(), &ticked);
    EXPECT_EQ(ticked, c.on);
    EXPECT_EQ(WatchGroup().SelectItem(QStringLiteral("Monitor4Updates")).r_data().c_int(), c.on ? 1 : 0);
    land("EOD2.txt");
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(Exit());
}

INSTANTIATE_TEST_SUITE_P(BothPanes, MonitorSwitch,
                         ::testing::Values(SwitchCase{"ProductStoreOff", Side::ProductStore, false},
                                           SwitchCase{"PersonalStoreOn", Side::PersonalStore, true}),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.title); });

// ---- the entries kept while a download is held

class MonitorHeldEntries : public MonitorDesk, public ::testing::WithParamInterface<Side>
{
};

// While a download is held open, the later files offered are kept as entries
// beside the last update; one that is gone (imported and removed, or dated
// ahead and removed) leaves no entry, and the held file is still offered once
// after a restart.
TEST_P(MonitorHeldEntries, OnlyFilesStillThereKeepTheirEntries)
{
    const QString ws = StartDesk(GetParam());
    const QString beside = Path("unpacked");
    const QString watch = SetWatch();
    const QString held = watch + "/EOD1.txt";
    Holder holder(held, "ABC,20261130,1,2,0.5,1.5,100\n");
    QStringList offered;
    ASSERT_TRUE(LandAnsweredNo(watch + "/EOD2.txt", offered));
    ASSERT_TRUE(QFile::remove(watch + "/EOD2.txt"));
    prompt.AnswerMessage(IDNO);
    const QString ahead = MoveInAYearAhead(watch, beside, Ahead::MatchingFile);
    offered << watch + u'/' + ahead;
    ASSERT_EQ(OfferedInOrder(2), Lines(offered));
    ASSERT_TRUE(QFile::remove(watch + u'/' + ahead));
    ASSERT_TRUE(LandAnsweredNo(watch + "/EOD3.txt", offered));
    EXPECT_EQ(StoredEntries(), "EOD3.txt");
    EXPECT_LE(StoredLastUpdate(), ClockDate()) << std::setprecision(15) << StoredLastUpdate() << " " << ClockDate();

    RestartBy(Restart::Program, ws, [&] { holder.LetGo(); });
    EXPECT_EQ(StoredEntries(), "EOD3.txt");
    prompt.AnswerMessage(IDNO);
    offered << held;
    EXPECT_EQ(OfferedInOrder(4), Lines(offered));
    PassOnce(watch);
    EXPECT_EQ(Lines(Offered()), Lines(offered));
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(Exit());
}

// ---- entries an older version kept in the store's tree

class MonitorOlderEntries : public MonitorDesk, public ::testing::WithParamInterface<Side>
{
};

// Two downloads offered (answered No), the second while the clock ran a year
// ahead; their point stored as an older version stored it, the entries in
// the watch's group; the program closed, the clock set right, the program
// started: the entries have left the group for their ledger with the
// monitor's start, none lost: the first download, dated below the clock,
// which only its entry tells from one since, is not asked about again; a
// download since is.
TEST_P(MonitorOlderEntries, TheyLeaveTheTreeAndNoneIsLost)
{
    const QString ws = StartDesk(GetParam());
    const QString watch = SetWatch();
    MonitorClock clock;
    QStringList offered;
    ASSERT_TRUE(LandAnsweredNo(watch + "/EOD0.txt", offered));
    clock.Set(365 * 86400);
    prompt.AnswerMessage(IDNO);
    const QString ahead = MoveInAYearAhead(watch, Path("unpacked"), Ahead::MatchingFile);
    offered << watch + u'/' + ahead;
    ASSERT_EQ(OfferedInOrder(2), Lines(offered));
    const std::optional<MonitorSeen> entries = StoredSeen();
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(StoredEntries(), Lines({"EOD0.txt", ahead}));
    const double mark = MonitorReadGroup(WatchGroup(), QString()).seenMark;
    MonitorWriteRestart(WatchGroup(), {.lastUpdate = mark, .seen = entries});
    ASSERT_EQ(WatchGroup().SelectItem(QStringLiteral("SeenFiles")).GetCount(), 2) << "the older version's form";
    MarkStoreChanged();

    RestartBy(Restart::Program, ws, [&] { clock.Set(0); });
    PassOnce(watch);
    EXPECT_EQ(Lines(Offered()), Lines(offered)) << "nothing offered before is asked again";
    const DovraField seen = WatchGroup().SelectItem(QStringLiteral("SeenFiles"));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen.GetCount(), 0) << "no entry left in the store's tree once the monitor started";
    EXPECT_EQ(StoredEntries(), Lines({"EOD0.txt", ahead}));
    ASSERT_TRUE(LandAnsweredNo(watch + "/EOD1.txt", offered));
    EXPECT_EQ(StoredEntries(), Lines({"EOD0.txt", "EOD1.txt", ahead}));
    OffersNothingMoreAndEnds(watch, offered);
}

INSTANTIATE_TEST_SUITE_P(BothPanes, MonitorOlderEntries, ::testing::Values(Side::ProductStore, Side::PersonalStore),
                         [](const ::testing::TestParamInfo<Side>& info) {
                             return std::string(info.param == Side::ProductStore ? "ProductStore" : "PersonalStore");
                         });

INSTANTIATE_TEST_SUITE_P(BothPanes, MonitorHeldEntries, ::testing::Values(Side::ProductStore, Side::PersonalStore),
                         [](const ::testing::TestParamInfo<Side>& info) {
                             return std::string(info.param == Side::ProductStore ? "ProductStore" : "PersonalStore");
                         });

} // namespace
