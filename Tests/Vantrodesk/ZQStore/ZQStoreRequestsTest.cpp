// The product store pane answers the store panes' peer requests over the
// program's hub as the personal pane does.
#include "DovrauiPrompt.h"
#include "QelpeerHub.h"
#include "Qelpevent.h"
#include "TestSupport.h"
#include "Vantrohub.h"
#include "WSStockAsker.h"
#include "WSTestHost.h"
#include "ZQStoreTestSupport.h"
#include "ZQStoreView.h"

using namespace ZQTest;

class ZQStoreRequests : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        if (!VantroIsStarted()) {
            ASSERT_EQ(StartupVantro(64), 1);
        }
    }
};

// The first matching data set in tree order (inside country and market) answers,
// a later match in another market does not, no match gets no reply, and a
// broadcast store command is taken without any change or reply.
TEST_F(ZQStoreRequests, StockRequestsAreAnsweredFromTheFirstMatchOverTheHub)
{
    ASSERT_TRUE(m_store->Rename(m_set, QStringLiteral("BHP"), nullptr));
    m_set.r_Attr().DeclareItem("StockName", DovraData(QStringLiteral("Broken Hill")));
    m_set.r_Attr().DeclareItem("ExchangeCode", DovraData(QStringLiteral("KX")));
    const DovraField second = m_store->NewMarket(m_country);
    const DovraField later = m_store->NewOHLCvs(second);
    ASSERT_TRUE(m_store->Rename(later, QStringLiteral("BHPL"), nullptr));
    later.r_Attr().DeclareItem("StockName", DovraData(QStringLiteral("Later")));
    m_store->Save();
    m_store.reset();

    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    QelpeventCapture capture;
    QelpeerHub hub("MFC");
    WSTestHost host;
    auto pane = std::make_unique<ZQStoreView>();
    pane->SetHost(&host);
    pane->OpenStoreMgr(m_folder);
    pane->SaveStore();   // what the opening recorded
    ASSERT_FALSE(pane->Store().Mgr()->IsModified());
    hub.RegisterTarget(pane.get());
    WSStockAsker asker;
    pane->RegisterTarget(&asker);
    WSExpectStockAnswers(asker, QStringLiteral("bhp*"), QStringLiteral("Broken Hill"), QStringLiteral("KX"));
    EXPECT_FALSE(pane->Store().Mgr()->IsModified());
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_TRUE(prompt.Problems().isEmpty()) << prompt.Problems().join("; ").toStdString();
    pane->DetachTarget();
    pane->SetDiscardChanges(true);
}
