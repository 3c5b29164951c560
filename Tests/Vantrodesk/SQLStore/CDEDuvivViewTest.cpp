// The SQL data-store pane: its store file, exchange files and its login through the
// real SQL hub to SQLite (ODBC) and to the PostgreSQL server of the test services.
#include "HubSettled.h"
#include "CDEDuvivView.h"
#include "CVantroTreeCtrl.h"
#include "DovrauiPrompt.h"
#include "QelpeerHub.h"
#include "QelpeerHubODBC.h"
#include "Qelpevent.h"
#include "SqlLoginDialogs.h"
#include "SqlSecretScan.h"
#include "SqlTestEnv.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "Vantrohub.h"
#include "VantrodeskCodes.h"
#include "WSTestHost.h"
#include "WSWorkspace.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <memory>

namespace {

using Host = WSTestHost;

// The pane with the base's store release in reach, to leave a hub without a store.
class Pane : public CDEDuvivView
{
public:
    // Recycles the tree first, while the store it shows still exists. With the store gone and the
    // hub left, a refusal by NewStoreMgr can only come from the hub.
    void DropStore()
    {
        TreeCtrl()->RecyleThisObject();
        ReleaseStoreMgr();
    }
};

// What the user types into a login dialog.
struct Typed {
    // The defaults suit a login without credentials. A port of 0 leaves the port field empty, and
    // auth counts from 1, so 1 picks the first entry of the list.
    QString driver, server;
    int port = 0;
    QString database;
    int auth = 1;
    QString user, password;
};

// Gives each test a started Vantro, a workspace in its own temporary folder and a scripted prompt
// in place of the interactive one. The panes are locals of the tests, so they are gone before
// TearDown runs, while the host and the prompt they use outlive them.
class SqlStorePane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartupVantro(64), 1);
        ASSERT_TRUE(m_dir.isValid());
        host.ws.reset(VantroMgr::Factory(Path("W.Vdeskws"), VantroMgr::ModeCreateKind));
        ASSERT_TRUE(host.ws);
        // The replaced prompt is kept because TearDown has to put it back before the scripted one
        // is destroyed with the fixture.
        previousPrompt = Vantro_SetPrompt(&prompt);
    }
    void TearDown() override
    {
        // The order matters: the old prompt returns first, then the script is checked for
        // problems, and the hub must settle before CleanupVantro ends the services its jobs run
        // on. A job still pending fails the test here, whatever the test itself checked.
        Vantro_SetPrompt(previousPrompt);
        EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
        EXPECT_TRUE(VantroTest::HubSettled()) << VantroTest::HubPending() << " hub jobs still pending";
        CleanupVantro();
    }
    // The pane keeps working with the fixture's host, so it must not outlive the fixture. The kind
    // is set before a test creates or opens a store with the pane.
    std::unique_ptr<Pane> MakePane()
    {
        auto pane = std::make_unique<Pane>();
        pane->SetHost(&host);
        pane->SetKind(WSKey::DEDuviv);
        return pane;
    }
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // The next login dialog: typed in, Connect pressed, the reply awaited; then, if
    // still open (refused), closed as the user would with Cancel.
    void AnswerLogin(const Typed& t, int connectId = 1010)
    {
        // Call this before the action that opens the dialog, since that action does not return
        // until the dialog closes. The values are captured by copy because the script runs after
        // AnswerLogin has returned and its argument may be gone. The cast is unchecked, so the
        // next dialog has to be a CDEDuvivLoginDlg.
        prompt.AnswerDialog([t, connectId](QDialog& q) {
            auto& d = static_cast<CDEDuvivLoginDlg&>(q);
            QComboBox* type = d.Control<QComboBox>(1000);
            // A driver name missing from the list gives -1, which leaves the box with no
            // selection.
            type->setCurrentIndex(type->findText(t.driver));
            d.Control<QComboBox>(1001)->setEditText(t.server);
            d.Control<QLineEdit>(1011)->setText(t.port ? QString::number(t.port) : QString());
            d.Control<QLineEdit>(1012)->setText(t.database);
            d.Control<QComboBox>(1002)->setCurrentIndex(t.auth - 1);
            d.Control<QComboBox>(1003)->setEditText(t.user);
            d.Control<QLineEdit>(1004)->setText(t.password);
            d.Control<QPushButton>(connectId)->click();
            // The click only starts the login. Events are pumped until the dialog stops waiting,
            // for at most 30 seconds.
            VantroTest::PumpUntil([&] { return !d.IsWaiting(); }, 30000);
            // A refused or timed-out login leaves the dialog open, and without this click the call
            // that opened it would not return. The caller then sees IDCANCEL.
            if (d.result() != QDialog::Accepted)
                d.Control<QPushButton>(2)->click();
        });
    }
    Typed Sqlite() const { return {.driver = "SQLite3", .server = "", .database = Path("pane.db")}; }
    static bool Enabled(CWSExplorerView& pane, int id)
    {
        // Passing a VantroCmdUI asks for the state of the command. The tests run the same command
        // by passing nullptr instead.
        VantroCmdUI ui{UINT(id)};
        pane.OnCmdMsg(UINT(id), &ui);
        return ui.IsEnabled();
    }
    static QStringList ServerNames(const VantroMgr* mgr)
    {
        QStringList out;
        // The names lie under the root's attributes. A missing list reads as empty, so a store
        // that never had a login needs no special case.
        const DovraField list = mgr->GetRoot().r_Attr().SelectItem("SQL").SelectItem("CDEDuvivConnect2ServerDlg").SelectItem("ServerName");
        for (int i = 0; list && i < list.GetCount(); ++i)
            out << list.Child(i).r_data().c_wstr();
        return out;
    }

    Host host;
    VantroScriptedPrompt prompt;
    VantroPrompt* previousPrompt = nullptr;

private:
    QTemporaryDir m_dir;
};

// The root's name is the file name without its extension: "Prices.VdeskSQL" gives "Prices". For
// the refusal, the test checks the event, the pane, the register of stores and the bytes on disk.
TEST_F(SqlStorePane, NewNamesTheRootAfterTheFileAndOpenRefusesAFileWithoutTheMarkerUntouched)
{
    {
        auto pane = MakePane();
        pane->NewStoreMgr(Path("Prices.VdeskSQL"));
        const DovraField root = pane->GetVantroMgr()->GetRoot();
        EXPECT_EQ(root.GetName(), "Prices");
        EXPECT_TRUE(root.r_Attr().Exists("$DEDuviv"));
        EXPECT_EQ(pane->windowTitle(), "DEDuviv View - Prices");
    }
    // A web store is no SQL store: refused before it is registered or written.
    {
        std::unique_ptr<VantroMgr> other(VantroMgr::Factory(Path("Web.VdeskWEB"), VantroMgr::ModeCreateKind));
        other->GetRoot().r_Attr().DeclareItem("$WDStore");
        ASSERT_TRUE(other->Save());
    }
    // Taken after the block above has closed the web store, so that its own manager can no longer
    // change the file.
    const QByteArray before = SqlSecretScan::FileBytes(Path("Web.VdeskWEB"));
    auto pane = MakePane();
    const auto ev = SqlTestEnv::CaptureEvent([&] { pane->OpenStoreMgr(Path("Web.VdeskWEB")); });
    ASSERT_TRUE(ev);
    EXPECT_TRUE(ev->Text().contains("Invalid or corrupted SQL Data Store file"));
    EXPECT_EQ(pane->GetVantroMgr(), nullptr);
    EXPECT_TRUE(WS_SelectDStore(QStringLiteral("Web")) == nullptr);
    // The pane is destroyed before the comparison, so a write during its destruction would be
    // noticed too.
    pane.reset();
    EXPECT_EQ(SqlSecretScan::FileBytes(Path("Web.VdeskWEB")), before);
}

// A login on SQLite, Login disabled while the hub lives, New refused with a hub,
// logout, and a second login on a new hub.
TEST_F(SqlStorePane, LoginKeepsTheHubUntilLogoutAndLoginWorksAgainAfterwards)
{
    // Stays open for the whole test and must end at zero. The expected refusal is taken by the
    // inner CaptureEvent and is not meant to count here.
    QelpeventCapture reported;
    auto pane = MakePane();
    pane->NewStoreMgr(Path("Db.VdeskSQL"));
    EXPECT_TRUE(Enabled(*pane, DEDuvivCmd::Login));
    AnswerLogin(Sqlite());
    ASSERT_TRUE(pane->OnCmdMsg(UINT(DEDuvivCmd::Login), nullptr));
    ASSERT_NE(pane->Hub(), nullptr);
    EXPECT_TRUE(pane->Hub()->IsConnected());
    // The server field was left empty, and the store is expected to record it as "localhost". That
    // new entry is also why the store counts as modified.
    EXPECT_EQ(ServerNames(pane->GetVantroMgr()), QStringList{"localhost"});
    EXPECT_TRUE(pane->IsStoreModified());
    EXPECT_FALSE(Enabled(*pane, DEDuvivCmd::Login));
    EXPECT_FALSE(Enabled(*pane, DEDuvivCmd::Configuration));
    EXPECT_TRUE(Enabled(*pane, DEDuvivCmd::Logout));

    // Saved before the store is dropped, because the same file is opened again below with the hub
    // still alive.
    pane->SaveStore();
    pane->DropStore();
    const auto refused = SqlTestEnv::CaptureEvent([&] { pane->NewStoreMgr(Path("Second.VdeskSQL")); });
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->Text().contains("Reminant ODBC connection exists"));
    // The refusal has to come before the file is created, so nothing may be left on disk.
    EXPECT_FALSE(QFileInfo::exists(Path("Second.VdeskSQL")));

    // Unlike New, opening an existing store is expected to work while the hub lives; the zero
    // event count at the end confirms it.
    pane->OpenStoreMgr(Path("Db.VdeskSQL"));
    ASSERT_TRUE(pane->OnCmdMsg(UINT(DEDuvivCmd::Logout), nullptr));
    EXPECT_EQ(pane->Hub(), nullptr);
    // The first answer was used up by the first dialog, so the second login needs its own. It
    // calls Connect2Server directly, to check the result that the command does not show.
    AnswerLogin(Sqlite());
    EXPECT_EQ(pane->Connect2Server(), IDOK);
    ASSERT_NE(pane->Hub(), nullptr);
    EXPECT_TRUE(pane->Hub()->IsConnected());
    EXPECT_EQ(reported.Count(), 0u);
}

// The dialog is rejected with nothing typed. The pane must return to its state before the attempt:
// no hub, no server name, and Login enabled for another try.
TEST_F(SqlStorePane, CancellingTheLoginClosesTheHubAndStoresNothing)
{
    auto pane = MakePane();
    pane->NewStoreMgr(Path("Db.VdeskSQL"));
    pane->SaveStore();
    prompt.AnswerDialog([](QDialog& q) { q.reject(); });
    EXPECT_EQ(pane->Connect2Server(), IDCANCEL);
    EXPECT_EQ(pane->Hub(), nullptr);
    EXPECT_TRUE(ServerNames(pane->GetVantroMgr()).isEmpty());
    EXPECT_TRUE(Enabled(*pane, DEDuvivCmd::Login));
}

// A refused PostgreSQL login, then the right one through the configuration dialog:
// the passwords (one with non-ASCII characters and separators) are in no output,
// error text, store file, workspace file or file of the test's home.
TEST_F(SqlStorePane, PostgresLoginLeavesThePasswordInNoOutputOrFile)
{
    SqlTestEnv::Pg pg;
    VANTRO_REQUIRE_PG(pg);
    // The characters ; { } = have a meaning in an ODBC connection string, so this password also
    // tests how the string is quoted. The escapes keep the source itself in ASCII.
    const QString wrong = QStringLiteral("Gr\u00fc\u00dfe;{\u20ac}=\u2713");
    // Capture starts before the pane exists, so that everything it prints is covered. It also
    // swallows what gtest prints, which is why that text is written to standard error further
    // down.
    SqlSecretScan::StdoutCapture out;
    QelpeventCapture reported;
    auto pane = MakePane();
    pane->NewStoreMgr(Path("Pg.VdeskSQL"));
    AnswerLogin({.driver = "PostgreSQL Unicode", .server = pg.host, .port = pg.port, .database = pg.database,
                 .auth = 2, .user = pg.user, .password = wrong});
    EXPECT_EQ(pane->Connect2Server(), IDCANCEL);
    EXPECT_EQ(pane->Hub(), nullptr);
    EXPECT_TRUE(ServerNames(pane->GetVantroMgr()).isEmpty());
    // At least one event must have been reported, otherwise the search of the error texts below
    // would pass on empty text.
    EXPECT_GE(reported.Count(), 1u);

    // The configuration dialog connects through the button 2039 instead of the default 1010; the
    // remaining steps are those of the plain login.
    AnswerLogin({.driver = "PostgreSQL Unicode", .server = pg.host, .port = pg.port, .database = pg.database,
                 .auth = 2, .user = pg.user, .password = pg.password}, 2039);
    EXPECT_EQ(pane->Configure(), IDOK);
    ASSERT_NE(pane->Hub(), nullptr);
    EXPECT_TRUE(pane->Hub()->IsConnected());
    // State, store and workspace are all written and the pane is destroyed before the search, so
    // the files are searched in their final form.
    pane->SaveCustomState();
    pane->SaveStore();
    ASSERT_TRUE(host.ws->Save());
    pane.reset();

    const QByteArray printed = out.Text();
    if (HasFailure())   // what gtest said while standard output was captured
        std::fputs(printed.constData(), stderr);
    QByteArray texts;
    for (const Qelpevent& e : reported.Events())
        texts += e.Text().toUtf8();
    for (const QString& secret : {wrong, pg.password}) {
        // The trace names which password was found without printing it, so a failing test does not
        // reveal it either.
        SCOPED_TRACE(secret == wrong ? "refused password" : "server password");
        EXPECT_FALSE(SqlSecretScan::Holds(printed, secret));
        EXPECT_FALSE(SqlSecretScan::Holds(texts, secret));
        EXPECT_FALSE(SqlSecretScan::Holds(SqlSecretScan::FileBytes(Path("Pg.VdeskSQL")), secret));
        EXPECT_FALSE(SqlSecretScan::Holds(SqlSecretScan::FileBytes(Path("W.Vdeskws")), secret));
        // Hidden files and subfolders are included, since settings and logs often lie there. A hit
        // reports the path of the file just read.
        for (QDirIterator it(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
            EXPECT_FALSE(SqlSecretScan::Holds(SqlSecretScan::FileBytes(it.next()), secret)) << qPrintable(it.filePath());
    }
}

// Exchange files: every imported item gets a name no sibling has; a file of the
// web store's kind is refused with nothing added; export asks with the save form.
TEST_F(SqlStorePane, ExchangeImportNamesEveryItemUniquelyAndExportAsksWhereToSave)
{
    auto pane = MakePane();
    pane->NewStoreMgr(Path("Db.VdeskSQL"));
    DovraField root = pane->GetVantroMgr()->GetRoot();
    // Takes the plain name beforehand, so even the first imported item has to be renamed.
    DovraField taken = root.r_Desc().PushBack("OHLCvItem");
    taken.r_Attr().DeclareItem("$DataSet");
    {
        std::unique_ptr<VantroMgr> file(VantroMgr::Factory(Path("x.DEDuviv#DataSets"), VantroMgr::ModeCreateKind));
        DovraField r = file->GetRoot();
        // The root's name and value mark the kind of an exchange file. This one carries "DEDuviv"
        // and is accepted; the second carries "WDStore" and is refused, though the item in it is
        // an ordinary folder.
        r.r_name().c_name("Vdeskws");
        r.r_data() = QStringLiteral("DEDuviv");
        // Four items share one name, but "$Other" is not a kind the import takes. The two data
        // sets become (0) and (1), the folder (2), and with the item already there the root has
        // four children.
        for (const char* kind : {"$DataSet", "$DataSet", "$Folder", "$Other"})
            r.r_Desc().PushBack("OHLCvItem").r_Attr().DeclareItem(QString::fromLatin1(kind));
        ASSERT_TRUE(file->Save());
        file.reset(VantroMgr::Factory(Path("web.WDStore#DataSets"), VantroMgr::ModeCreateKind));
        r = file->GetRoot();
        r.r_name().c_name("Vdeskws");
        r.r_data() = QStringLiteral("WDStore");
        r.r_Desc().PushBack("Folder").r_Attr().DeclareItem("$Folder");
        ASSERT_TRUE(file->Save());
    }
    const QList<DovraField> added = pane->ImportExchange(root, Path("x.DEDuviv#DataSets"));
    QStringList names;
    for (int i = 0; i < root.GetCount(); ++i)
        names << root.Child(i).GetName();
    EXPECT_EQ(added.size(), 3);
    EXPECT_EQ(names, (QStringList{"OHLCvItem", "OHLCvItem(0)", "OHLCvItem(1)", "OHLCvItem(2)"}));
    // The item with the highest number is the folder, so the order of the file is kept.
    EXPECT_TRUE(root.SelectItem("OHLCvItem(2)").r_Attr().Exists("$Folder"));

    const auto refused = SqlTestEnv::CaptureEvent([&] { pane->ImportExchange(root, Path("web.WDStore#DataSets")); });
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->Text().contains("SQL Service Import file not #Dataset compatible chunk"));
    EXPECT_EQ(root.GetCount(), 4);

    // Export of the data set just imported, through the command (the tree shows it
    // once the store's insert notices have been delivered).
    QCoreApplication::sendPostedEvents();
    // Looked up by the field's position, not by its text, so the item is tied to this very field.
    QTreeWidgetItem* item = pane->TreeCtrl()->FindItem(root.SelectItem("OHLCvItem(0)").GetQelpos());
    ASSERT_NE(item, nullptr);
    pane->TreeCtrl()->SelectItem(item);
    // The answer must be waiting before the command runs, because the command asks for the file
    // name while it executes.
    prompt.AnswerFile(Path("out.DEDuviv#DataSets"));
    ASSERT_TRUE(pane->OnCmdMsg(UINT(DEDuvivCmd::Export), nullptr));
    ASSERT_EQ(prompt.Questions().size(), 1);
    EXPECT_FALSE(prompt.Questions()[0].file.open);
    EXPECT_EQ(prompt.Questions()[0].file.defaultExt, "DEDuviv#DataSets");
    // Read back from disk with a new manager. The export must carry the same root name and value
    // that the import asks for, and only the selected item.
    std::unique_ptr<VantroMgr> written(VantroMgr::Factory(Path("out.DEDuviv#DataSets"), VantroMgr::ModeOpen));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->GetRoot().GetName(), "Vdeskws");
    EXPECT_EQ(written->GetRoot().r_data().c_wstr(), "DEDuviv");
    ASSERT_EQ(written->GetRoot().GetCount(), 1);
    EXPECT_EQ(written->GetRoot().Child(0).GetName(), "OHLCvItem(0)");
    // Import and Export are for items, not the root.
    pane->TreeCtrl()->SelectItem(pane->TreeCtrl()->GetRootItem());
    EXPECT_FALSE(Enabled(*pane, DEDuvivCmd::Import));
    EXPECT_FALSE(Enabled(*pane, DEDuvivCmd::Export));
}

// The units are decimal and there is no step for kilobytes: 999999 is still shown in bytes, and
// 1000000 is the first value in Mbytes. Larger values are rounded to three decimals, so 123456789
// / 1000000 = 123.456789 shows as 123.457.
TEST_F(SqlStorePane, PropertySizesReadAsTheListShowsThem)
{
    struct Row { qint64 bytes; const char* text; };
    const Row rows[] = {{0, "0 bytes"}, {999999, "999999 bytes"}, {1000000, "1.000 Mbytes"},
                        {123456789, "123.457 Mbytes"}, {1000000000, "1.000 Gbytes"}, {2500000000LL, "2.500 Gbytes"}};
    for (const Row& r : rows)
        EXPECT_EQ(CDEDuvivView::SizeText(r.bytes), QString::fromLatin1(r.text)) << r.bytes;
}


// Nothing sends "OHLCvQResponse"; a pane that receives one reads it and keeps nothing.
class Sender : public QelpeerTarget
{
    QELP_DECLARE_MSGMAP()
public:
    int replies = 0;   // error replies
    int On_Any(QelpeerMsg*) { ++replies; return 1; }
};

const Qelp_MSGMAP* Sender::QelpeerMsgMap()
{
    // Only the exception entry is added to the base's map, so replies counts error replies and no
    // other message.
    static const Qelp_MSGMAP map(QelpeerTarget::QelpeerMsgMap(), {
        Qelp_MSGMAP::Exception(&Sender::On_Any),
    });
    return &map;
}

TEST_F(SqlStorePane, APriceResponseIsReadAndNothingIsKeptOrAnswered)
{
    // Declared before the pane and the sender, so it is destroyed after both of them.
    QelpeerHub hub("MFC");
    auto pane = MakePane();
    pane->NewStoreMgr(Path("Q.VdeskSQL"));
    // Saving gives a file to compare with and clears the modified state, so a change found later
    // comes from the message.
    pane->SaveStore();
    const QByteArray before = SqlSecretScan::FileBytes(Path("Q.VdeskSQL"));
    hub.RegisterTarget(pane.get());
    Sender sender;
    // The sender hangs below the pane and the pane below the hub. Both registrations come before
    // the message, which is built from the sender's hub address.
    pane->RegisterTarget(&sender);
    QelpeerMsg msg(sender.GetQelpaddrHub(), Qelpaddr("MFC"), "OHLCvQResponse");
    DovraField rows = msg.r_datn().DeclareItem("SQL");
    DovraField row = rows.r_Desc().PushBack("0");
    // One row, "0", with seven items. The value is 1.5 throughout, even for DATE, because the test
    // checks only that nothing is kept.
    for (const char* item : {"Open", "High", "Low", "Close", "Volume", "DATE", "Units"})
        row.r_Desc().PushBack(QString::fromLatin1(item), DovraData(1.5));
    // The message is made the sender's own before it is posted, since error replies are counted
    // there. After the move below, msg must not be used again.
    sender.AssignOwnership(msg);
    QelpeventCapture reported;
    ASSERT_EQ(sender.PostQelpeerMsg(std::move(msg)), 1);
    ASSERT_TRUE(VantroTest::HubSettled());   // the pane took the message: an answer would have come
    EXPECT_EQ(sender.replies, 0);
    EXPECT_EQ(reported.Count(), 0u);
    EXPECT_FALSE(pane->IsStoreModified());
    EXPECT_EQ(pane->GetVantroMgr()->GetRoot().GetCount(), 0);
    // Destroying the pane first brings a late save into the comparison.
    pane.reset();
    EXPECT_EQ(SqlSecretScan::FileBytes(Path("Q.VdeskSQL")), before);
}

} // namespace
