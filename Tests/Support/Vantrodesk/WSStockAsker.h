#pragma once
// Test equipment: a stand-in for a portfolio dialog asking the store panes for
// a stock over the program's hub, and the check every store pane with a store
// tree must pass. Header only; the test links the store library (Vantrostore).
#include "DStoreTarget.h"
#include "QelpeerMsg.h"
#include "HubSettled.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <vector>

class WSStockAsker : public CDStoreTarget
{
    QELP_DECLARE_MSGMAP()
public:
    std::vector<DovraField> replies;
    int errors = 0;
    int On_Reply(QelpeerMsg* msg)
    {
        replies.push_back(msg->r_datn().Clone());
        return 1;
    }
    int On_Error(QelpeerMsg*)
    {
        ++errors;
        return 1;
    }
};

inline const Qelp_MSGMAP* WSStockAsker::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(CDStoreTarget::QelpeerMsgMap(), {
        Qelp_MSGMAP::Request("DStoreStockDetailsRSP", &WSStockAsker::On_Reply),
        Qelp_MSGMAP::Exception(&WSStockAsker::On_Error),
    });
    return &map;
}

// The asker, registered beside a store pane on the "MFC" hub: `pattern` gets one
// reply with the first match's name and exchange; "RIO" (no match) and a
// broadcast store command get none, and no error reply comes back.
inline void WSExpectStockAnswers(WSStockAsker& asker, const QString& pattern, const QString& name,
                                 const QString& exchange)
{
    ASSERT_EQ(asker.Post_DStoreStockDetailsREQ(nullptr, nullptr, pattern), 1);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return !asker.replies.empty(); }, VantroTest::kSoonMs));
    ASSERT_TRUE(VantroTest::HubSettled()) << GetVantroCount(-1) << " jobs still queued";
    ASSERT_EQ(asker.replies.size(), 1u);
    const DovraField stock = asker.replies[0].SelectItem("StkCde");
    EXPECT_EQ(stock.r_data().c_wstr(), pattern);
    EXPECT_EQ(stock.SelectItem("StockName").r_data().c_wstr(), name);
    EXPECT_EQ(stock.SelectItem("ExchangeCode").r_data().c_wstr(), exchange);

    ASSERT_EQ(asker.Post_DStoreStockDetailsREQ(nullptr, nullptr, QStringLiteral("RIO")), 1);
    QelpeerMsg command(asker.GetQelpaddrHub(), CDStoreTarget::StoreHubAddress(), QStringLiteral("BCastDStoreCmd"));
    command.r_datn().DeclareItem("Command", DovraData(QStringLiteral("Start")));
    ASSERT_EQ(asker.PostQelpeerMsg(std::move(command)), 1);
    ASSERT_TRUE(VantroTest::HubSettled()) << GetVantroCount(-1) << " jobs still queued";
    EXPECT_EQ(asker.replies.size(), 1u) << "no match and a store command get no reply";
    EXPECT_EQ(asker.errors, 0);
}
