// The product data-store pane in the running program: New and Attach through
// the folder chooser, quit and reopen, a store whose names would leave its folder.
#include "CWSExplorerView.h"
#include "ShellFixture.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSPaneFrame.h"
#include "WSWorkspace.h"
#include "ZQStore.h"
#include "ZQStoreView.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

using namespace ShellTest;

namespace {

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

} // namespace
