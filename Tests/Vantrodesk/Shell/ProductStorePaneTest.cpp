// The product data-store pane in the running program: New and Attach through
// the folder chooser, quit and reopen, a store whose names would leave its folder,
// Remove of a market that holds data sets (links out of the store, a part that
// cannot go).
#include "CWSExplorerView.h"
#include "ShellFixture.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSPaneFrame.h"
#include "WSWorkspace.h"
#include "ZQStore.h"
#include "ZQStoreView.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTreeWidgetItem>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace ShellTest;

namespace {

// Every entry below a folder (links listed, never followed), relative, sorted.
QStringList Entries(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// The children's names of an item of the pane's tree, in tree order.
QStringList Shown(QTreeWidgetItem* item)
{
    QStringList names;
    for (int i = 0; item && i < item->childCount(); ++i)
        names << item->child(i)->text(0);
    return names;
}

// The children's names of a saved store's item at a path of names ("A/B").
QStringList Saved(const QString& rootFile, const QString& path)
{
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(rootFile, VantroMgr::ModeOpen));
    if (!mgr)
        return {QStringLiteral("<unreadable>")};
    DovraField n = mgr->GetRoot();
    for (const QString& part : path.split(u'/'))
        n = n.SelectItem(part);
    QStringList names;
    for (int i = 0; n && i < n.GetCount(); ++i)
        names << n.Child(i).GetName();
    return names;
}

// A folder made immutable, which even root cannot empty or remove, until the
// guard ends. `why` is set when the file system cannot do it.
struct Immutable
{
    Immutable(const QString& path, QString& why) : fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY))
    {
        if (!Set(true))
            why = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~Immutable() { Release(); }
    void Release()
    {
        Set(false);
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    bool Set(bool on)
    {
        int flags = 0;
        if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
            return false;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        return ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    int fd;
};

class ProductStorePane : public ShellFixture
{
protected:
    // The product-store panes' titles (the sample's personal store has a pane too).
    QStringList Titles() const
    {
        QStringList titles;
        for (const CWSExplorerView* pane : app->MainFrame()->Panes()->AllPanes())
            if (qobject_cast<const ZQStoreView*>(pane))
                titles << pane->windowTitle();
        titles.sort();
        return titles;
    }
    // Writes the sample workspace with its product store and finds, on disk, the
    // directory of its market "Kestrel Exchange" (m_market), that path in the store
    // folder (m_rel) and in the tree, extensions dropped ("Country/Market").
    void WriteSampleWithMarket()
    {
        m_ws = Path("Sample.Vdeskws");
        WriteSample(m_ws);
        m_store = SampleStoreFolder(m_ws);
        QDirIterator find(m_store, {QStringLiteral("Kestrel Exchange.Vdeskmarket")}, QDir::Dirs, QDirIterator::Subdirectories);
        ASSERT_TRUE(find.hasNext());
        m_market = find.next();
        m_rel = QDir(m_store).relativeFilePath(m_market);
        m_treePath = m_rel.section(u'/', -2).replace(QRegularExpression(QStringLiteral("\\.Vdesk[a-z]+")), QString());
    }
    // The market's item in the pane's tree; null when there is none.
    QTreeWidgetItem* MarketItem()
    {
        return ProductStoreItem(ShellFixture::ProductStorePane(), ZQStoreMenu::Market, QStringLiteral("Kestrel Exchange"));
    }
    // "Remove" chosen on the market's item, the question answered Yes.
    void RemoveMarket()
    {
        const int asked = int(prompt.Questions().size());
        prompt.AnswerMessage(IDYES);
        EXPECT_TRUE(ChooseInPane(ShellFixture::ProductStorePane(), MarketItem(), ZQStoreCmd::Remove));
        EXPECT_EQ(prompt.PendingAnswers(), 0);
        if (prompt.Questions().size() == asked + 1)
            EXPECT_EQ(prompt.Questions().back().text, "Are you sure you wish to remove a NON-empty Market folder?");
        else
            ADD_FAILURE() << "no question before the removal";
    }
    // Whether the tree shows the market gone, once what the store announced has
    // reached it (a loaded machine may take its time).
    bool MarketGone()
    {
        return VantroTest::PumpUntil([&] { return MarketItem() == nullptr; }, 20000);
    }

    QString m_ws, m_store, m_market, m_rel, m_treePath;
};

TEST_F(ProductStorePane, NewAndAttachThroughTheChooserComeBackAfterReopen)
{
    const QString ws = Path("Desk.Vdeskws");
    WriteSample(ws);
    {
        ZQStore other;   // a store made elsewhere, attached below
        other.New(Path("Other"), nullptr);
    }
    Start({ws});
    CMainFrame* frame = app->MainFrame();
    ASSERT_EQ(Titles(), QStringList{"Datastore Attachment - SampleStore"});

    prompt.AnswerFolder(Path("Fresh"));
    EXPECT_TRUE(frame->OnCommand(ID_FILE_NEW_ZQStore));
    EXPECT_TRUE(QFileInfo::exists(Path("Fresh/Vdeskzqs.Vdeskroot")));
    prompt.AnswerFolder(Path("Other"));
    EXPECT_TRUE(frame->OnCommand(ID_FILE_OPEN_ZQStore));
    EXPECT_EQ(Titles(), (QStringList{"Datastore Attachment - Fresh", "Datastore Attachment - Other",
                                     "Datastore Attachment - SampleStore"}));
    // The same folder again is refused and changes nothing.
    prompt.AnswerFolder(Path("Other"));
    frame->OnCommand(ID_FILE_OPEN_ZQStore);
    EXPECT_EQ(Titles().size(), 3);
    ASSERT_EQ(capture->Count(), 1u);
    capture->Clear();

    app->OnFileSaveWorkspace();
    const QByteArray saved = Bytes(ws);
    EXPECT_TRUE(Exit());
    // Attaching records the store's file name in its root; after that the
    // reopened stores are only read.
    const auto storesBefore = FolderBytes(m_dir.path());

    app->ExitInstance();
    app.reset();
    Start({ws});
    EXPECT_EQ(Titles(), (QStringList{"Datastore Attachment - Fresh", "Datastore Attachment - Other",
                                     "Datastore Attachment - SampleStore"}));
    EXPECT_FALSE(app->IsWorkspaceModified());
    EXPECT_TRUE(Exit());
    EXPECT_EQ(Bytes(ws), saved);
    EXPECT_EQ(FolderBytes(m_dir.path()), storesBefore);
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

// A store written by someone else, with a market and a data set named to climb
// out of the folder: it is shown, but its data set is refused before any disk
// operation, and nothing on disk changes.
TEST_F(ProductStorePane, NamesThatWouldLeaveTheFolderAreRefused)
{
    const QString ws = Path("Sample.Vdeskws");
    const QString folder = SampleStoreFolder(ws);
    {
        ZQStore made;
        made.New(folder, nullptr);
        DovraField market = made.NewMarket(made.NewCountry(made.Root()));
        DovraField set = made.NewOHLCvs(market);
        made.Save();
        // Then another program renamed them to climb out of the folder.
        market.r_name().c_name(QStringLiteral("../../.."));
        set.r_name().c_name(QStringLiteral("../escape"));
        ASSERT_TRUE(made.Mgr()->Save());
    }
    WriteSample(ws);   // keeps the store above
    const auto before = FolderBytes(m_dir.path());
    Start({ws});
    // The product store's pane, the personal store's and the advisor map's.
    const QList<CWSExplorerView*> panes = app->MainFrame()->Panes()->AllPanes();
    ASSERT_EQ(panes.size(), 3);
    auto* pane = qobject_cast<ZQStoreView*>(panes[0]);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->windowTitle(), "Datastore Attachment - SampleStore");
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    const DovraField set = pane->Store().Root().Child(0).Child(0).Child(0);
    ASSERT_FALSE(set.IsVoid());
    try {
        pane->Store().PageInDataset(set.GetQelpos());
        ADD_FAILURE() << "a data set named to leave the folder was paged in";
    } catch (const Qelpevent& e) {
        EXPECT_EQ(e.GetModule(), "ZQStoreView::GetDatasetPath");
    }
    EXPECT_TRUE(Exit());
    EXPECT_EQ(FolderBytes(m_dir.path()), before);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(m_dir.path()).dir().filePath("escape.VdeskOHLCvs")));
}

// A quit that skips the Exit command (the event loop just ends) still lets the
// panes go before their stores.
TEST_F(ProductStorePane, ShutDownWithoutExitClosesTheStorePaneFirst)
{
    const QString ws = Path("Sample.Vdeskws");
    WriteSample(ws);
    const auto before = FolderBytes(m_dir.path());
    Start({ws});
    ASSERT_EQ(app->MainFrame()->Panes()->AllPanes().size(), 3);
    EXPECT_EQ(app->ExitInstance(), 0);
    EXPECT_TRUE(app->MainFrame()->Panes()->AllPanes().isEmpty());
    app.reset();
    EXPECT_EQ(FolderBytes(m_dir.path()), before);
}

// New of a single-file store, chosen over a data set's page file of the product
// store this program holds open, is refused naming the store; the page file
// keeps its bytes and no pane of the kind holds it.
TEST_F(ProductStorePane, NewOverAPageFileOfTheOpenStoreIsRefused)
{
    const QString ws = Path("Sample.Vdeskws");
    WriteSample(ws);
    const QString folder = SampleStoreFolder(ws);
    QDirIterator pages(folder, {QStringLiteral("*.VdeskOHLCvs")}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(pages.hasNext());
    const QString page = pages.next();
    const QByteArray before = Bytes(page);
    ASSERT_FALSE(before.isEmpty());
    Start({ws});
    ASSERT_EQ(Titles(), QStringList{"Datastore Attachment - SampleStore"});
    const struct {
        const char* name;
        int newId;
        const char* listItem;
        const char* storeName;
    } cases[] = {
        {"Portfolio", ID_FILE_NEW_PORTFOLIO, "WSFolio", "Portfolio"},
        {"Modelling", ID_FILE_NEW_WSMODEL, "WSModel", "Modelling"},
        {"PersonalStore", ID_FILE_NEW_ZAZEZOZ, "ZAZezoz", "Personnel Data Store"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        capture->Clear();
        prompt.AnswerFile(page);
        app->MainFrame()->OnCommand(c.newId);
        Pump();
        EXPECT_EQ(Bytes(page), before);
        for (const CWSExplorerView* pane : app->MainFrame()->Panes()->Panes(QString::fromLatin1(c.listItem)))
            if (pane)
                EXPECT_NE(QFileInfo(pane->StoreFilename()).absoluteFilePath(), page);
        EXPECT_EQ(WS_FindStoreEntry(app->m_pWorkspaceMgr, QString::fromLatin1(c.listItem), page), 0);
        const QStringList errors = ErrorMessages();
        ASSERT_EQ(errors.size(), 1) << qPrintable(errors.join('\n'));
        EXPECT_TRUE(errors[0].startsWith(
            QStringLiteral("%1 cannot be opened for writing: it belongs to the store \"%2\", which is open in this program")
                .arg(QString::fromLatin1(c.storeName), QDir(folder).filePath("Vdeskzqs.Vdeskroot"))))
            << qPrintable(errors[0]);
    }
    EXPECT_TRUE(Exit());
    EXPECT_EQ(Bytes(page), before);
}

// "Remove" on a market holding data sets, a sub-folder and links out of the
// store: its directory goes with everything in it, each link as a link (what it
// leads to is left as it was), nothing else of the store changes but its root
// file, which is saved without the market.
TEST_F(ProductStorePane, RemovingAMarketTakesItsFilesButNotWhatItsLinksLeadTo)
{
    WriteSampleWithMarket();
    const QStringList held = Entries(m_market);
    ASSERT_GE(held.filter(QRegularExpression(QStringLiteral("^[^/]+\\.VdeskOHLCvs$"))).size(), 2) << held.join(' ').toStdString();
    ASSERT_EQ(held.filter(QRegularExpression(QStringLiteral("^Watch\\.Vdeskfolder/[^/]+\\.VdeskOHLCvs$"))).size(), 1);
    // Links out of the store: to a folder, inside the sub-folder, and to a file.
    const QString outside = Path("Outside");
    ASSERT_TRUE(QDir().mkpath(outside + "/Deeper"));
    for (const QString& f : {outside + "/keep.txt", outside + "/Deeper/too.txt"}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not the store's");
    }
    ASSERT_TRUE(QFile::link(outside, m_market + "/Watch.Vdeskfolder/Elsewhere"));
    ASSERT_TRUE(QFile::link(outside + "/keep.txt", m_market + "/keep.lnk"));
    const auto outsideBefore = FolderBytes(outside);
    ASSERT_EQ(outsideBefore.size(), 2);
    auto rest = [&] {
        // The store's files outside the market, but its root file and lock.
        QMap<QString, QByteArray> files = FolderBytes(m_store);
        files.removeIf([&](const auto& f) { return f.key().startsWith(m_rel + '/') || f.key().startsWith("Vdeskzqs.Vdeskroot"); });
        return files;
    };
    const auto restBefore = rest();
    ASSERT_FALSE(restBefore.isEmpty());
    const QString country = m_treePath.section(u'/', 0, 0);
    QStringList savedAfter = Saved(m_store + "/Vdeskzqs.Vdeskroot", country);
    ASSERT_EQ(savedAfter.removeAll(QStringLiteral("Kestrel Exchange")), 1);

    Start({m_ws});
    RemoveMarket();
    EXPECT_TRUE(MarketGone());
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_NE(ProductStoreItem(ShellFixture::ProductStorePane(), ZQStoreMenu::Market, QStringLiteral("Northgate Board")), nullptr);
    EXPECT_FALSE(QFileInfo(m_market).exists());
    EXPECT_FALSE(QFileInfo(m_market).isSymLink());
    EXPECT_EQ(FolderBytes(outside), outsideBefore);
    EXPECT_EQ(rest(), restBefore);
    EXPECT_EQ(Saved(m_store + "/Vdeskzqs.Vdeskroot", country), savedAfter);
    EXPECT_TRUE(Exit());
}

// A market part of which cannot go (its sub-folder made immutable): everything
// else goes, the tree keeps exactly what is left on disk and the saved store
// agrees, the error names what is left; freed, a second Remove takes the rest.
TEST_F(ProductStorePane, ARemovalThatCannotFinishKeepsWhatIsLeftAndSaysSo)
{
    WriteSampleWithMarket();
    const QStringList watched = QDir(m_market + "/Watch.Vdeskfolder").entryList(QDir::Files);
    ASSERT_EQ(watched.size(), 1);
    const QString watchedSet = QFileInfo(watched[0]).completeBaseName();
    QString why;
    Immutable stuck(m_market + "/Watch.Vdeskfolder", why);
    if (!why.isEmpty())
        GTEST_SKIP() << "this file system cannot make a folder immutable: " << why.toStdString();

    Start({m_ws});
    RemoveMarket();
    // The tree follows the store's announcements: the items that went leave it.
    const QStringList kept{"Watch"};
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return Shown(MarketItem()) == kept; }, 20000));
    QTreeWidgetItem* left = MarketItem();
    ASSERT_NE(left, nullptr);
    const QString eperm = QString::fromLocal8Bit(std::strerror(EPERM));
    const QStringList errors = ErrorMessages();
    ASSERT_EQ(errors.size(), 1) << qPrintable(errors.join('\n'));
    EXPECT_EQ(errors[0].split('\n'),
              (QStringList{"Failed to delete Datastore mapped Market directory", m_market, "Left on disk, and kept in the store:",
                           QStringLiteral("  %1/Watch.Vdeskfolder/%2: %3").arg(m_rel, watched[0], eperm),
                           QStringLiteral("  %1/Watch.Vdeskfolder: %2").arg(m_rel, eperm)}));
    EXPECT_EQ(Shown(left), kept);
    EXPECT_EQ(Shown(left->child(0)), QStringList{watchedSet});
    EXPECT_EQ(Entries(m_market), (QStringList{"Watch.Vdeskfolder", "Watch.Vdeskfolder/" + watched[0]}));
    EXPECT_EQ(Saved(m_store + "/Vdeskzqs.Vdeskroot", m_treePath), QStringList{"Watch"});
    EXPECT_EQ(Saved(m_store + "/Vdeskzqs.Vdeskroot", m_treePath + "/Watch"), QStringList{watchedSet});

    stuck.Release();
    capture->Clear();
    RemoveMarket();
    EXPECT_TRUE(MarketGone());
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_FALSE(QFileInfo(m_market).exists());
    EXPECT_TRUE(Exit());
}

} // namespace
