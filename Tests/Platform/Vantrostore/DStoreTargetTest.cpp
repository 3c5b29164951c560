// The stock-details request from a portfolio dialog to the store panes and back.
#include "DStoreTarget.h"
#include "DovraField.h"
#include "HubSettled.h"
#include "QelpeerHub.h"
#include "TestSupport.h"
#include <QStringList>
#include <gtest/gtest.h>

namespace DStoreTargetTest_ns {

// Stands in for a data-store pane: answers a request whose code it knows.
class FakePane : public QelpeerTarget
{
    QELP_DECLARE_MSGMAP()
public:
    QStringList asked;
    QString knownCode = QStringLiteral("BHP");

    // The code is noted before it is compared, so a request that gets no reply still shows up in
    // asked. Both paths return 1, so the return value does not tell whether a reply was posted.
    int On_DStoreStockDetailsREQ(QelpeerMsg* msg)
    {
        const QString code = msg->r_datn().SelectItem(QStringLiteral("StockCode")).r_data().c_wstr();
        asked << code;
        // Case does not matter here: "bhp" would match "BHP", and the reply would carry "bhp", the
        // code as it was asked.
        if (code.compare(knownCode, Qt::CaseInsensitive) != 0)
            return 1;
        QelpeerMsg rsp = msg->ResponseFactory(CDStoreTarget::ResponseName());
        // The calls are chained, so StockName is declared on what the first DeclareItem returns.
        // The dialog's handler relies on this nesting and looks for the name below StkCde.
        rsp.r_datn().DeclareItem(QStringLiteral("StkCde"), DovraData(code))
            .DeclareItem(QStringLiteral("StockName"), DovraData(QStringLiteral("Broken Hill")));
        PostQelpeerMsg(std::move(rsp));
        return 1;
    }
};

const Qelp_MSGMAP* FakePane::QelpeerMsgMap()
{
    // Built on the first call and kept for the whole run, so the returned pointer stays valid. The
    // base class's map is passed in as the parent.
    static const Qelp_MSGMAP map(QelpeerTarget::QelpeerMsgMap(), {
        Qelp_MSGMAP::Request("DStoreStockDetailsREQ", &FakePane::On_DStoreStockDetailsREQ),
    });
    return &map;
}

// Stands in for a portfolio dialog.
class FakeDialog : public CDStoreTarget
{
    QELP_DECLARE_MSGMAP()
public:
    QString stockName;
    int replies = 0;

    int On_DStoreStockDetailsRSP(QelpeerMsg* msg)
    {
        ++replies;
        const DovraField stk = msg->r_datn().SelectItem(QStringLiteral("StkCde"));
        stockName = stk.SelectItem(QStringLiteral("StockName")).r_data().c_wstr();
        return 1;
    }
};

const Qelp_MSGMAP* FakeDialog::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(CDStoreTarget::QelpeerMsgMap(), {
        Qelp_MSGMAP::Request("DStoreStockDetailsRSP", &FakeDialog::On_DStoreStockDetailsRSP),
    });
    return &map;
}

TEST(DStoreTarget, RequestReachesThePanesAndTheReplyComesBack)
{
    // Declared before the pane and the dialog, so it is destroyed after both.
    QelpeerHub hub("MFC");
    FakePane pane;
    FakeDialog dialog;
    hub.RegisterTarget(&pane);
    pane.RegisterTarget(&dialog);   // the pane registers the dialog it runs

    // A result of 1 comes back before any reply has been counted; the reply is waited for
    // separately below.
    EXPECT_EQ(dialog.Post_DStoreStockDetailsREQ(nullptr, nullptr, QStringLiteral("BHP")), 1);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return dialog.replies == 1; }));
    EXPECT_EQ(pane.asked, QStringList{QStringLiteral("BHP")});
    EXPECT_EQ(dialog.stockName, QStringLiteral("Broken Hill"));

    // An unknown code is asked but never answered.
    EXPECT_EQ(dialog.Post_DStoreStockDetailsREQ(nullptr, nullptr, QStringLiteral("ZZZ")), 1);
    // Wait for the second request to be noted first; otherwise an unchanged reply count could just
    // mean that the pane had not been asked yet.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return pane.asked.size() == 2; }, VantroTest::kSoonMs));
    ASSERT_TRUE(VantroTest::HubSettled());   // an answer would have come by now
    EXPECT_EQ(dialog.replies, 1);
}

TEST(DStoreTarget, NothingIsPostedForAnEmptyCodeOrAnUnknownHub)
{
    FakeDialog dialog;
    EXPECT_EQ(dialog.Post_DStoreStockDetailsREQ(nullptr, nullptr, QString()), 0);
    const Qelpaddr nowhere(QStringLiteral("NoSuchHub"));
    EXPECT_EQ(dialog.Post_DStoreStockDetailsREQ(nullptr, &nowhere, QStringLiteral("BHP")), 0);
}

} // namespace DStoreTargetTest_ns
