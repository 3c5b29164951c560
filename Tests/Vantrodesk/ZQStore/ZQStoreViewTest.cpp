// The product data-store pane on the attachment-pane framework.
#include "CVantroTreeCtrl.h"
#include "Qelpevent.h"
#include "WSPaneKind.h"
#include "WSTestHost.h"
#include "WSWorkspace.h"
#include "ZQStoreTestSupport.h"
#include "ZQStoreView.h"

#include <QScopeGuard>
#include <QTreeWidgetItem>

using namespace ZQTest;

namespace {

using Host = WSTestHost;

// Takes the store pane through its life: Pane() gives it a host and a kind, one of NewStoreMgr,
// OpenStoreMgr and RestoreStoreMgr attaches a store folder, and destroying the pane releases the
// store, saving changes unless they are to be discarded. Panes made in one test share the
// workspace in m_host, so the entry one pane records with SaveCustomState is there for a later
// pane to restore. The last test does without the fixture and checks the registered pane kind.
class ZQStoreViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host.ws.reset(VantroMgr::Factory(m_dir.filePath("W.Vdeskws"), VantroMgr::ModeCreateKind));
        DeclareWorkspaceDefaults(m_host.ws.get(), true);
    }
    std::unique_ptr<ZQStoreView> Pane()
    {
        auto pane = std::make_unique<ZQStoreView>();
        pane->SetHost(&m_host);
        pane->SetKind(WSKey::ZQStore);
        return pane;
    }
    // Declared before m_host so that it is destroyed after it: the workspace file is let go before
    // its folder is removed.
    QTemporaryDir m_dir;
    Host m_host;
};

TEST_F(ZQStoreViewTest, NewShowsTheStoreAndTheWorkspaceRecordsItsFolder)
{
    auto pane = Pane();
    // The dot matters: title and tree show only the part before it, Exch, while the paths keep the
    // full folder name.
    const QString folder = m_dir.filePath("Exch.Prices");
    pane->NewStoreMgr(folder);
    EXPECT_EQ(pane->windowTitle(), "Datastore Attachment - Exch");
    EXPECT_EQ(pane->StorePath(), folder);
    EXPECT_EQ(pane->StoreFilename(), folder + "/Vdeskzqs.Vdeskroot");
    EXPECT_EQ(pane->GetVantroMgr(), pane->Store().Mgr());
    ASSERT_GE(pane->TreeCtrl()->topLevelItemCount(), 1);
    EXPECT_EQ(pane->TreeCtrl()->topLevelItem(0)->text(0), "Exch");
    pane->SaveCustomState();
    EXPECT_NE(ZQStore::FindCustomState(m_host.ws.get(), folder), 0);
    // The frame's record names the entry as the workspace file always has.
    EXPECT_EQ(m_host.ws->GetRoot().r_Attr().SelectItem("ZQStore").Child(0).GetName(), "ZQS");
}

TEST_F(ZQStoreViewTest, DestructionSavesChangesUnlessDeclinedAndReleasesTheStore)
{
    const QString folder = m_dir.filePath("Prices");
    QByteArray saved;
    // The discarding pass must come first, because it creates the store that the second pass
    // opens.
    for (bool discard : {true, false}) {
        auto pane = Pane();
        if (discard)
            pane->NewStoreMgr(folder);
        else
            pane->OpenStoreMgr(folder);
        // Read after the store is attached and before the change, so that the change alone decides
        // the comparison below.
        saved = ReadFile(folder + "/Vdeskzqs.Vdeskroot");
        pane->Store().Root().r_Attr().DeclareItem(QStringLiteral("Touched%1").arg(discard));
        EXPECT_TRUE(pane->IsStoreModified());
        pane->SetDiscardChanges(discard);
        pane.reset();
        EXPECT_TRUE(g_lstDStores().isEmpty());
        // With discard true the bytes must be equal, with false they must differ; one comparison
        // covers both passes.
        EXPECT_EQ(ReadFile(folder + "/Vdeskzqs.Vdeskroot") == saved, discard) << (discard ? "No" : "Yes");
    }
}

TEST_F(ZQStoreViewTest, UnchangedStoreIsLeftByteForByteAndRestoreNeedsItsEntry)
{
    const QString folder = m_dir.filePath("Prices");
    {
        auto pane = Pane();
        pane->NewStoreMgr(folder);
        pane->SaveCustomState();
    }
    {
        auto pane = Pane();
        pane->RestoreStoreMgr(folder);   // restore writes nothing
    }
    // Taken once both panes above are gone, so anything written while they closed is already
    // included.
    const auto before = Snapshot(folder);
    {
        auto pane = Pane();
        pane->RestoreStoreMgr("Prices");   // a relative entry, against the workspace's folder
        EXPECT_EQ(pane->windowTitle(), "Datastore Attachment - Prices");
    }
    EXPECT_EQ(Snapshot(folder), before);
    auto stranger = Pane();
    // No pane has recorded an entry for this folder in the workspace, so the restore throws.
    EXPECT_THROW(stranger->RestoreStoreMgr(m_dir.filePath("Other")), Qelpevent);
    EXPECT_EQ(stranger->StoreFilename(), m_dir.filePath("Other") + "/Vdeskzqs.Vdeskroot") << "kept for the entry";
}

TEST(ZQStoreViewKind, RegistersTheProductStoreKind)
{
    // The library registered the kind as it loaded, for the whole process: a second
    // registration replaces it, and the test leaves it registered as it found it.
    const bool loaded = WS_FindPaneKind("ZQStore") != nullptr;
    // The guard also runs when the ASSERT_NE below leaves the test early.
    const auto keep = qScopeGuard([loaded] {
        if (!loaded)
            WS_UnregisterPaneKind("ZQStore");
    });
    ZQStoreView_RegisterKind();
    const WSPaneKind* kind = WS_FindPaneKind("ZQStore");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->Limit(), 8);
    EXPECT_EQ(kind->captionFormat.arg(1), "ZQS1");
    EXPECT_EQ(kind->limitMessage.arg(8), "Attempt to exceed Tickmoor Data Store limit[=8]");
    EXPECT_TRUE(kind->folderChooser);
    QTemporaryDir dir;
    EXPECT_FALSE(kind->holdsStore(dir.path()));
    // One byte is enough: the root file's presence is what counts here, not whether it can be read
    // as a store.
    WriteFile(dir.filePath("Vdeskzqs.Vdeskroot"), "x");
    EXPECT_TRUE(kind->holdsStore(dir.path()));
    // The factory hands over a raw pointer, which the unique_ptr takes into ownership.
    std::unique_ptr<CWSExplorerView> pane(kind->factory());
    EXPECT_NE(dynamic_cast<ZQStoreView*>(pane.get()), nullptr);
}

} // namespace
